// CSkinMemDC: the theme library's buffered paint when the skin module bound
// it, else a memory DC copied back through the target's clip box.
#include "mls/skin/skin_mem_dc.h"

#include "mls/skin/skin_module.h"

namespace ui = plat::ui;

namespace SkinControl {

CSkinMemDC::CSkinMemDC(CDC* target, CWnd* window, BYTE alpha) : m_pTarget(target), m_alpha(alpha) {
    if (window != nullptr && window->GetSafeHwnd() != HWND{}) {
        window->GetClientRect(&m_rect);
    }
    Begin();
}

CSkinMemDC::CSkinMemDC(CDC* target, const RECT* rect, BYTE alpha)
    : m_pTarget(target), m_alpha(alpha) {
    if (rect != nullptr) {
        m_rect = *rect;
    }
    Begin();
}

void CSkinMemDC::Begin() {
    if (m_pTarget == nullptr || m_pTarget->GetSafeHdc() == nullptr) {
        return;
    }
    const CSkinModule& module = GetSkinModule();
    if (module.m_pfnBeginBufferedPaint != nullptr && module.m_pfnEndBufferedPaint != nullptr) {
        HDC buffer = nullptr;
        ui::HPAINTBUFFER paint = module.m_pfnBeginBufferedPaint(
            m_pTarget->GetSafeHdc(), &m_rect, ui::BPBF_TOPDOWNDIB, nullptr, &buffer);
        if (paint != nullptr && buffer != nullptr) {
            m_hBufferedPaint = paint;
            m_dc.Attach(buffer);
            m_bActive = TRUE;
            return;
        }
        if (paint != nullptr) {
            module.m_pfnEndBufferedPaint(paint, FALSE);
        }
    }
    const CRect rect(m_rect);
    // An empty rectangle, or one past the drawing layer's limits, gets no
    // buffer: drawing then lands nowhere and nothing is copied.
    if (!m_dc.CreateCompatibleDC(m_pTarget) ||
        !m_bitmap.CreateCompatibleBitmap(m_pTarget, rect.Width(), rect.Height())) {
        return;
    }
    m_pOldBitmap = m_dc.SelectObject(&m_bitmap);
    // The bitmap holds the rectangle only: its corner is the rectangle's, so
    // drawing at the target's coordinates lands in it, as with the buffered
    // paint.
    m_dc.SetWindowOrg(rect.left, rect.top);
    m_bActive = TRUE;
}

CSkinMemDC::~CSkinMemDC() {
    if (m_hBufferedPaint != nullptr) {
        m_dc.Detach();
        const CSkinModule& module = GetSkinModule();
        if (m_alpha != 0 && module.m_pfnBufferedPaintSetAlpha != nullptr) {
            module.m_pfnBufferedPaintSetAlpha(m_hBufferedPaint, nullptr, m_alpha);
        }
        module.m_pfnEndBufferedPaint(m_hBufferedPaint, TRUE);
        return;
    }
    if (m_bActive) {
        CopyToTarget();
    }
    if (m_pOldBitmap != nullptr) {
        m_dc.SelectObject(m_pOldBitmap);
    }
    m_dc.DeleteDC();
    m_bitmap.DeleteObject();
}

void CSkinMemDC::CopyToTarget() {
    CRect box;
    switch (m_pTarget->GetClipBox(&box)) {
        case ui::NULLREGION:
            return;
        case ui::SIMPLEREGION:
            // The bitmap holds nothing outside the rectangle to copy.
            box.IntersectRect(box, m_rect);
            break;
        default:  // a complex region, or no answer
            box = m_rect;
            break;
    }
    if (!box.IsRectEmpty()) {
        m_pTarget->BitBlt(box.left, box.top, box.Width(), box.Height(), &m_dc, box.left, box.top,
                          ui::SRCCOPY);
    }
}

}  // namespace SkinControl
