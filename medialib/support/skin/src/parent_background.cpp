// The skin module's parent-background painter: a child without a
// background of its own shows what its parent paints behind it.
#include "mls/skin/skin_module.h"

namespace ui = plat::ui;

namespace SkinControl {

BOOL CSkinModule::DrawParentBackground(CWnd* child, CDC* dc, const RECT* rect) {
    if (child == nullptr || child->GetSafeHwnd() == HWND{} || dc == nullptr ||
        dc->GetSafeHdc() == nullptr) {
        return FALSE;
    }
    // The clip is the caller's again afterwards, whatever it was before.
    const int saved = rect != nullptr ? dc->SaveDC() : 0;
    if (rect != nullptr) {
        dc->IntersectClipRect(rect);
    }
    BOOL result = FALSE;
    if (m_pfnDrawThemeParentBackground != nullptr &&
        m_pfnDrawThemeParentBackground(child->GetSafeHwnd(), dc->GetSafeHdc(), rect) >= 0) {
        result = TRUE;
    } else if (CWnd* parent = child->GetParent(); parent != nullptr) {
        // The parent paints in its own client coordinates: move the DC's
        // origin so that the child's corner is where it lies in the parent.
        CPoint offset(0, 0);
        child->ClientToScreen(&offset);
        parent->ScreenToClient(&offset);
        const CPoint origin = dc->GetWindowOrg();
        dc->SetWindowOrg(origin.x + offset.x, origin.y + offset.y);
        result = parent->SendMessage(ui::WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc->GetSafeHdc()),
                                     0) != 0
                     ? TRUE
                     : FALSE;
        dc->SetWindowOrg(origin);
    }
    if (rect != nullptr) {
        dc->RestoreDC(saved);
    }
    return result;
}

}  // namespace SkinControl
