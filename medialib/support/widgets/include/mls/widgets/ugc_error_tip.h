// CWndUGCErrorInfoTip: the one-line callout the media tree shows beside a
// failed upload with its error text: a body with a small pointer at its
// top (skin bitmaps 279 and 278 of theSkinResource), shaped to them. It
// hides itself once the pointer has been over it and left; the media tree
// hides it too.
#pragma once

#include "platform/framework/fw_window.h"

class CWndUGCErrorInfoTip : public plat::fw::CWnd {
public:
    // The window class the tip registers.
    static constexpr const char16_t* kClassName = u"ORV_REELBOX_UGCERRORINFO_CLASS";
    // Bitmaps of theSkinResource: the pointer and the (one-pixel) body.
    static constexpr unsigned int kPointerBitmap = 278;
    static constexpr unsigned int kBodyBitmap = 279;
    // The pointer's left edge in the tip.
    static constexpr int kPointerX = 37;
    // Checks every 100 ms, once the pointer has been over the tip, whether
    // it has left.
    static constexpr plat::fw::UINT_PTR kLeaveTimer = 200;

    CWndUGCErrorInfoTip();
    ~CWndUGCErrorInfoTip() override;

    // Registers the class and creates the hidden pop-up owned by `parent`.
    plat::fw::BOOL Create(const plat::fw::RECT& rect, plat::fw::CWnd* parent);
    // Shows `text` in a tip whose top-left corner is (x, y) in screen
    // coordinates: the text's width + 17 pixels wide, 22 high. An empty
    // text, a tip without a window or a skin without the pointer bitmap
    // leaves the tip as it was.
    void ShowTip(int x, int y, const plat::fw::CString& text);
    void HideTip();

    // A borrowed font (null: the DC's) and the text colour (black).
    void SetTipFont(plat::fw::HFONT font) { m_hFont = font; }
    void SetTipTextColor(plat::fw::COLORREF color) { m_clrText = color; }
    const plat::fw::CString& GetTipText() const { return m_strText; }
    plat::fw::CSize GetTextSize() const { return m_sizeText; }

protected:
    plat::fw::BOOL OnEraseBkgnd(plat::fw::CDC* dc);
    void OnMouseMove(unsigned int flags, plat::fw::CPoint point);
    void OnTimer(plat::fw::UINT_PTR id);

private:
    plat::fw::CString m_strText;
    plat::fw::HFONT m_hFont = nullptr;
    plat::fw::COLORREF m_clrText = 0;
    plat::fw::CSize m_sizeText;

    DECLARE_MESSAGE_MAP()
};
