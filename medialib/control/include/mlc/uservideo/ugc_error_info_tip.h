// CUGCErrorInfoTipWnd: the small skinned balloon the upload speed dialog
// shows under its edit box when the input is wrong — a pointer at the top
// left, an icon and one line of text. It hides itself after three seconds
// or at the next mouse click inside its owner.
#pragma once

#include <functional>

#include "platform/framework/framework.h"

// Skin images of the tip (PNG resources of the control).
inline constexpr int kTipImageBody = 284;     // 1 x 25, stretched under the text
inline constexpr int kTipImageIcon = 285;     // 14 x 15
inline constexpr int kTipImagePointer = 286;  // 18 x 30, left part; also the shape
inline constexpr int kTipImageRight = 287;    // 3 x 25
inline constexpr plat::fw::UINT_PTR kTipHideTimer = 100;
inline constexpr plat::fw::UINT kTipHideMs = 3000;

class CUGCErrorInfoTipWnd : public plat::fw::CWnd {
public:
    CUGCErrorInfoTipWnd();
    ~CUGCErrorInfoTipWnd() override;

    // Shows `text` with the window's top-left corner at the screen point
    // (x, y); the first call makes the window, owned by `owner`. An empty
    // text does nothing.
    void ShowTip(int x, int y, const plat::fw::CString& text, plat::fw::CWnd* owner, int tag);
    void HideTip();
    // Hides a visible tip when the cursor lies inside the owner's window.
    void HideIfClickInOwner();
    // The font the text is measured and drawn with (borrowed, not owned).
    void SetTipFont(plat::fw::HFONT font) { m_hFont = font; }

    plat::fw::CSize GetTextBoxSize() const { return m_TextBoxSize; }
    int GetTag() const { return m_nTag; }
    const plat::fw::CString& GetText() const { return m_strText; }

    // Where the tip takes its images from: the control's skin by default
    // ResetImageSource goes back to it.
    using ImageSource = std::function<plat::fw::HBITMAP(int id)>;
    static void SetImageSource(ImageSource source);
    static void ResetImageSource();

protected:
    int OnCreate(plat::fw::LPCREATESTRUCT cs);
    BOOL OnEraseBkgnd(plat::fw::CDC* dc);
    void OnTimer(plat::fw::UINT_PTR id);
    void OnLButtonDown(plat::fw::UINT flags, plat::fw::CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    static plat::fw::HBITMAP Image(int id);
    void ApplyShape();

    plat::fw::CString m_strText;
    plat::fw::HFONT m_hFont = nullptr;
    plat::fw::COLORREF m_clrText = 0;
    plat::fw::CSize m_TextBoxSize{0, 0};
    int m_nTag = -1;
};
