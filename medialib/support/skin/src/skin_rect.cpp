// CSkinRect: the edges, and the corner and size derived from them.
#include "mls/skin/skin_rect.h"

namespace Gdiplus = plat::fw::Gdiplus;

namespace SkinControl {

CSkinRect::CSkinRect(int left, int top, int right, int bottom) : m_rect{left, top, right, bottom} {}

CSkinRect::CSkinRect(const RECT& rect) : m_rect(rect) {}

// Rebuilt from the edges into a member on every call, so the returned reference changes with the
// next call. For example, edges (30, 20, 60, 50) give X 30, Y 20, width 30 and height 30.
const Gdiplus::RectF& CSkinRect::ToRectF() {
    m_rectF = Gdiplus::RectF(static_cast<Gdiplus::REAL>(m_rect.left),
                             static_cast<Gdiplus::REAL>(m_rect.top),
                             static_cast<Gdiplus::REAL>(m_rect.right - m_rect.left),
                             static_cast<Gdiplus::REAL>(m_rect.bottom - m_rect.top));
    return m_rectF;
}

// The same conversion as ToRectF with integer fields, held in its own member.
const Gdiplus::Rect& CSkinRect::ToRect() {
    m_rectI = Gdiplus::Rect(m_rect.left, m_rect.top, m_rect.right - m_rect.left,
                            m_rect.bottom - m_rect.top);
    return m_rectI;
}

}  // namespace SkinControl
