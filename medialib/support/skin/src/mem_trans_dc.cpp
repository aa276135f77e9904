// CMemTransDC: a memory copy of a rectangle whose content goes back onto
// the target with magenta left out (the picture route's transparent draw).
#include "mls/skin/skin_image.h"
#include "platform/ui/gdi.h"

namespace ui = plat::ui;

namespace {

constexpr COLORREF kMagenta = ui::Rgb(255, 0, 255);

}  // namespace

CMemTransDC::CMemTransDC(CDC* target, const RECT& rect) : m_pTarget(target), m_rect(rect) {
    if (target->IsPrinting()) {
        m_bPrinting = target->m_bPrinting;
        m_hDC = target->m_hDC;
        m_hAttribDC = target->m_hAttribDC;
        return;
    }
    // The bitmap reaches from (0, 0) to the rectangle's far corner, so
    // drawing at the rectangle's own coordinates lands inside it. One that
    // cannot be made (empty, or past the drawing layer's limits) leaves
    // the object without a buffer: nothing is drawn or copied.
    if (rect.right <= 0 || rect.bottom <= 0 || !CreateCompatibleDC(target)) {
        return;
    }
    if (!m_bitmap.CreateCompatibleBitmap(target, rect.right, rect.bottom)) {
        return;
    }
    m_oldBitmap = SelectObject(&m_bitmap);
    m_bMemDC = TRUE;
}

CMemTransDC::~CMemTransDC() {
    if (m_pTarget->IsPrinting() && m_hDC == m_pTarget->m_hDC) {
        m_hDC = nullptr;
        m_hAttribDC = nullptr;
        return;
    }
    if (m_bMemDC) {
        TransparentCopy(m_pTarget, this, m_rect, kMagenta);
        if (m_oldBitmap != nullptr) {
            SelectObject(m_oldBitmap);
        }
    }
    m_bitmap.DeleteObject();
}

void CMemTransDC::TransparentCopy(CDC* target, CDC* memory, const RECT& rect,
                                  COLORREF transparent) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    CDC maskDC;
    CBitmap mask;
    if (!maskDC.CreateCompatibleDC(target) ||
        !mask.CreateBitmap(rect.right, rect.bottom, 1, 1, nullptr)) {
        return;
    }
    CBitmap* oldMask = maskDC.SelectObject(&mask);
    const COLORREF oldBk = target->SetBkColor(ui::Rgb(255, 255, 255));
    const COLORREF oldText = target->SetTextColor(ui::Rgb(0, 0, 0));
    memory->SetBkColor(transparent);
    maskDC.BitBlt(rect.left, rect.top, width, height, memory, rect.left, rect.top, ui::SRCCOPY);
    target->BitBlt(rect.left, rect.top, width, height, memory, rect.left, rect.top, ui::SRCINVERT);
    target->BitBlt(rect.left, rect.top, width, height, &maskDC, rect.left, rect.top, ui::SRCAND);
    target->BitBlt(rect.left, rect.top, width, height, memory, rect.left, rect.top, ui::SRCINVERT);
    target->SetBkColor(oldBk);
    target->SetTextColor(oldText);
    maskDC.SelectObject(oldMask);
    mask.DeleteObject();
}
