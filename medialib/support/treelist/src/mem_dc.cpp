// CMemDC: one off-screen copy of the target's clipping box, copied back in
// one piece when the object goes.
#include "mls/treelist/mem_dc.h"

namespace ui = plat::ui;

CMemDC::CMemDC(CDC* target) : m_pDC(target) {
    m_bMemDC = target->IsPrinting() ? FALSE : TRUE;
    target->GetClipBox(&m_rect);
    if (m_bMemDC) {
        CreateCompatibleDC(target);
        target->LPtoDP(&m_rect);
        // An empty box, or one past the drawing layer's limits, gets no
        // bitmap: the drawing then lands nowhere and nothing is copied.
        if (m_rect.Width() <= 0 || m_rect.Height() <= 0 ||
            !m_bitmap.CreateCompatibleBitmap(target, m_rect.Width(), m_rect.Height())) {
            m_bMemDC = FALSE;
        } else {
            m_oldBitmap = SelectObject(&m_bitmap);
        }
        SetMapMode(target->GetMapMode());
        target->DPtoLP(&m_rect);
        SetWindowOrg(m_rect.left, m_rect.top);
        m_bPrinting = FALSE;
    } else {
        m_bPrinting = target->m_bPrinting;
        m_hDC = target->m_hDC;
        m_hAttribDC = target->m_hAttribDC;
    }
    FillSolidRect(&m_rect, target->GetBkColor());
}

CMemDC::~CMemDC() {
    if (m_hDC == m_pDC->m_hDC) {
        // Drew straight into a printing target: its handles are only borrowed.
        m_hDC = nullptr;
        m_hAttribDC = nullptr;
        return;
    }
    if (m_bMemDC) {
        m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left,
                      m_rect.top, ui::SRCCOPY);
    }
    if (m_oldBitmap != nullptr) {
        SelectObject(m_oldBitmap);
    }
    m_bitmap.DeleteObject();
}
