// CListTip: the pop-up that lists the facts of the media item the pointer
// rests on (tip_lines.h), in the skin's tool-tip colours. The media tree
// window creates it once, then on each hover gives it the item and starts
// its show timer; the tip appears after the show delay (800 ms: the eighth
// 100 ms tick) when no mouse button is down and the pointer is still over
// the list's rows, measures itself, opens beside the pointer inside the
// monitor's work area, repaints once a second and hides itself once the
// pointer has been over it and left.
//
// Timers: 201 counts the show delay, 202 checks (100 ms) whether the
// pointer left the shown tip, 203 repaints (1000 ms) while the window exists.
#pragma once

#include <cstdint>

#include "mls/widgets/tip_lines.h"
#include "platform/framework/fw_gdi_object.h"
#include "platform/framework/fw_window.h"

class CSkin;
class CTreeListCtrl;
struct tagTreeListItem;

// A clickable line of the tip. Nothing enables it, so it never shows.
struct tagTipLink {
    char16_t text[260] = {};
    char16_t path[260] = {};
    plat::fw::BOOL underline = 0;
    plat::fw::RECT rect = {};
    plat::fw::BOOL enabled = 0;
    plat::fw::BOOL visible = 0;
};

// What the tip shows: a tree item and its node type.
struct tagTipItem {
    int32_t type = 0;
    tagTreeListItem* item = nullptr;
};

class CListTip : public plat::fw::CWnd {
public:
    static constexpr plat::fw::UINT_PTR kShowTimer = 201;
    static constexpr plat::fw::UINT_PTR kLeaveTimer = 202;
    static constexpr plat::fw::UINT_PTR kRefreshTimer = 203;
    static constexpr unsigned int kTickMs = 100;
    static constexpr unsigned int kDefaultShowDelayMs = 800;
    // Width of a tip whose lines are narrower; a wider measured line gives
    // its width + 30.
    static constexpr int kMinWidth = 250;
    static constexpr int kMargin = 8;

    CListTip();
    ~CListTip() override;

    // Creates the hidden pop-up (no owner window) and keeps the list whose
    // items it shows.
    plat::fw::BOOL Create(const plat::fw::RECT& rect, CTreeListCtrl* ownerList);
    plat::fw::BOOL DestroyWindow() override;

    void SetSkin(CSkin* skin) { m_pSkin = skin; }
    void SetAnchorPoint(int x, int y) {
        m_ptAnchor.x = x;
        m_ptAnchor.y = y;
    }
    void SetTipItem(const tagTipItem& item) { m_item = item; }
    void SetShowDelay(unsigned int milliseconds) { m_nShowDelay = milliseconds; }
    // Restarts the count to the show delay.
    void StartShowTimer();
    // Stops the timers, hides the tip and forgets the item.
    void HideTip();

    const tagTipItem& GetTipItem() const { return m_item; }
    unsigned int GetTickCount() const { return m_nTicks; }

    // Lays the lines of the item out in `dc`: drawing them (`draw`) or
    // measuring the tip into `out` (placed beside the cursor unless
    // `noPlace`). FALSE when there is no list or the item has no data.
    plat::fw::BOOL LayoutTip(plat::fw::CRect& out, plat::fw::CDC* dc, plat::fw::BOOL draw,
                             plat::fw::BOOL noPlace);

    // Draw an enabled, visible link in `color`, on one line (cut to `width`)
    // or wrapped to `width` at line step `step` (which returns the total
    // height); both set the link's rectangle.
    void DrawLink(plat::fw::CDC* dc, tagTipLink& link, int left, int top, int width,
                  plat::fw::COLORREF color);
    void DrawLinkWrapped(plat::fw::CDC* dc, tagTipLink& link, int left, int top, int width,
                         int& step, plat::fw::COLORREF color);

protected:
    int OnCreate(plat::fw::LPCREATESTRUCT cs);
    void OnTimer(plat::fw::UINT_PTR id);
    void OnMouseMove(unsigned int flags, plat::fw::CPoint point);
    void OnLButtonUp(unsigned int flags, plat::fw::CPoint point);
    plat::fw::BOOL OnEraseBkgnd(plat::fw::CDC* dc);
    void OnPaint();

private:
    // Selects the link's font and colour; the font to put back, or null
    // when the link is not to be drawn.
    plat::fw::CFont* PrepareLink(plat::fw::CDC* dc, const tagTipLink& link,
                                 plat::fw::COLORREF color);
    void ShowNow();
    bool CursorOverListRows() const;

    tagTipItem m_item;
    CTreeListCtrl* m_pOwnerList = nullptr;
    unsigned int m_nTicks = 0;
    unsigned int m_nShowDelay = kDefaultShowDelayMs;
    plat::fw::CPoint m_ptAnchor;
    CSkin* m_pSkin = nullptr;
    tagTipLink m_link;

    DECLARE_MESSAGE_MAP()
};
