// CFlatHeaderCtrl: the skinned column header of the media tree list. The
// tree list window makes a plain header child; the media tree list
// subclasses it with this class. From then on the header paints itself
// entirely from skin images, tracks the item under the pointer, keeps
// column widths within per-column limits and shows a small search button
// at the right end of the first column while the list has a search keyword
// (the list's IMediaTreeServices, media_tree_services.h, found through the
// parent window's object).
//
// The header does no hot tracking or item dragging of its own: mouse moves
// reach the header's own handling only during a divider drag.
#pragma once

#include "mls/widgets/poly_button.h"
#include "platform/framework/fw_array.h"
#include "platform/framework/fw_controls.h"

class CSkin;
class IMediaTreeServices;

class CFlatHeaderCtrl : public plat::fw::CHeaderCtrl {
    DECLARE_DYNCREATE(CFlatHeaderCtrl)

public:
    // Column limits and behaviour, one record per header item.
    struct tagHdItemEx {
        // 1: the width follows the content; 2: the content width includes
        // the sort arrow; 4: the width is fixed (no sizing at all).
        unsigned int uFlags = 0;
        int nMinWidth = 0;
        // Below the minimum: no limit.
        int nMaxWidth = -1;
    };
    static constexpr unsigned int kWidthFollowsContent = 1;
    static constexpr unsigned int kContentWithArrow = 2;
    static constexpr unsigned int kFixedWidth = 4;

    // The search button's control id.
    static constexpr unsigned int kSearchButtonId = 180;

    CFlatHeaderCtrl();
    ~CFlatHeaderCtrl() override;

    void SetSkin(CSkin* skin) { m_pSkin = skin; }
    plat::fw::BOOL GetItemEx(int index, tagHdItemEx* record) const;
    plat::fw::BOOL SetItemEx(int index, const tagHdItemEx& record);
    int GetItemExCount() const { return static_cast<int>(m_itemEx.GetSize()); }

    // 1: spacing; 2: arrow size (width in the low word, height in the
    // high word); 3 to 5 are kept without effect. FALSE for other numbers.
    plat::fw::BOOL SetHeaderProperty(unsigned int property, plat::fw::LPARAM value);
    void SetSortColumn(int column, plat::fw::BOOL ascending);
    int GetSortColumn(plat::fw::BOOL* ascending = nullptr) const;
    // -1 when no item was hot; else clears it and repaints.
    int ResetHotItem();
    int GetHotItem() const { return m_nHotItem; }
    plat::fw::BOOL IsPressedLook() const { return m_nMouseFlags != 0; }
    plat::fw::BOOL IsCursorConfined() const { return m_bClipped; }
    CPolyButton& GetSearchButton() { return m_button; }

    void PreSubclassWindow() override;
    void DrawItem(plat::fw::LPDRAWITEMSTRUCT item) override;
    // Draws one item's content (text, bitmap, sort arrow) in `rect`.
    virtual void DrawItemContent(plat::fw::CDC* dc, plat::fw::CRect rect,
                                 const plat::fw::HDITEM& item, plat::fw::BOOL sortArrow,
                                 plat::fw::BOOL ascending);

    plat::fw::LRESULT WindowProc(unsigned int message, plat::fw::WPARAM wParam,
                                 plat::fw::LPARAM lParam) override;

protected:
    plat::fw::BOOL OnCommand(plat::fw::WPARAM wParam, plat::fw::LPARAM lParam) override;

    void PaintHeader(plat::fw::CDC* dc);
    int DrawItemText(plat::fw::CDC* dc, plat::fw::CRect rect, const plat::fw::HDITEM& item);
    int DrawItemBitmap(plat::fw::CDC* dc, plat::fw::CRect rect, const plat::fw::HDITEM& item,
                       plat::fw::BOOL right);
    int DrawItemImage(plat::fw::CDC* dc, plat::fw::CRect rect, const plat::fw::HDITEM& item,
                      plat::fw::BOOL right);
    void DrawSortArrow(plat::fw::CDC* dc, plat::fw::CRect rect, plat::fw::BOOL ascending,
                       plat::fw::BOOL right);
    int GetItemContentWidth(int index, const tagHdItemEx& record);

private:
    IMediaTreeServices* ListServices() const;
    void LayoutSearchButton();
    void ReleaseConfinement();
    void HitTestScreen(plat::fw::CPoint screen);
    plat::fw::LRESULT OnMouseLeaveMessage();

    CPolyButton m_button;
    CSkin* m_pSkin = nullptr;
    plat::fw::BOOL m_bLeaveRequestFree = 1;  // no WM_MOUSELEAVE request pending
    plat::fw::BOOL m_bSortAscending = 0;
    int m_nSortColumn = -1;
    int m_nSpacing = 3;
    plat::fw::CSize m_sizeImage{0, 0};
    plat::fw::CSize m_sizeArrow{6, 6};
    int m_nHitItem = -1;
    int m_nHitOrder = -1;
    plat::fw::BOOL m_bHitSizable = 0;
    plat::fw::HDHITTESTINFO m_hitTest{};
    plat::fw::BOOL m_bClipped = 0;
    int m_nHotItem = -1;
    unsigned int m_nMouseFlags = 0;
    plat::fw::CPoint m_ptMouse;
    plat::fw::CArray<tagHdItemEx, const tagHdItemEx&> m_itemEx;
    plat::fw::LPARAM m_extraProperties[3] = {};
};
