// CGDIDrawHelper: skin bitmaps blended onto the target through a memory DC.
#include "mls/skin/gdi_draw_helper.h"

namespace ui = plat::ui;

namespace SkinControl {

// The target's HDC is borrowed through Attach, and the memory DC is made to match it. With a null
// target or DC the helper has no DC, so every draw returns FALSE.
CGDIDrawHelper::CGDIDrawHelper(CDC* target) {
    if (target != nullptr && target->GetSafeHdc() != nullptr) {
        Attach(target->GetSafeHdc());
        m_memDC.CreateCompatibleDC(this);
    }
}

// Detach hands the target's HDC back without destroying it. The memory DC and the fill bitmap
// belong to the helper and are freed.
CGDIDrawHelper::~CGDIDrawHelper() {
    m_memDC.DeleteDC();
    m_bitmap.DeleteObject();
    Detach();
}

// The source is given as position and size. For example, srcX 4, srcY 0, width 16, height 16 gives
// {4, 0, 20, 16}.
BOOL CGDIDrawHelper::AlphaDraw(HBITMAP bitmap, const RECT* dest, int srcX, int srcY, int srcWidth,
                               int srcHeight, BYTE alpha) {
    const RECT src{srcX, srcY, srcX + srcWidth, srcY + srcHeight};
    return AlphaDraw(bitmap, dest, &src, alpha);
}

BOOL CGDIDrawHelper::AlphaDraw(HBITMAP bitmap, const RECT* dest, const RECT* src, BYTE alpha) {
    if (GetSafeHdc() == nullptr || dest == nullptr || src == nullptr) {
        return FALSE;
    }
    // A null bitmap reuses whatever the memory DC already holds, for example the bitmap from an
    // earlier draw.
    if (bitmap != nullptr) {
        m_memDC.SelectObject(static_cast<HGDIOBJ>(bitmap));
    }
    // AC_SRC_ALPHA blends with each pixel's own alpha, scaled by the constant alpha; 255 leaves
    // the per-pixel alpha unchanged.
    m_blend = ui::BlendFunction{ui::AC_SRC_OVER, 0, alpha, ui::AC_SRC_ALPHA};
    return CDC::AlphaBlend(dest->left, dest->top, dest->right - dest->left,
                           dest->bottom - dest->top, &m_memDC, src->left, src->top,
                           src->right - src->left, src->bottom - src->top, m_blend);
}

BOOL CGDIDrawHelper::StretchDraw(HBITMAP bitmap, const RECT* dest, const RECT* src) {
    if (GetSafeHdc() == nullptr || dest == nullptr || src == nullptr) {
        return FALSE;
    }
    if (bitmap != nullptr) {
        m_memDC.SelectObject(static_cast<HGDIOBJ>(bitmap));
    }
    // A plain stretched copy, with no blending.
    return StretchBlt(dest->left, dest->top, dest->right - dest->left, dest->bottom - dest->top,
                      &m_memDC, src->left, src->top, src->right - src->left, src->bottom - src->top,
                      ui::SRCCOPY);
}

BOOL CGDIDrawHelper::StretchDraw(HBITMAP bitmap, const RECT* dest, int srcX, int srcY, int srcWidth,
                                 int srcHeight) {
    const RECT src{srcX, srcY, srcX + srcWidth, srcY + srcHeight};
    return StretchDraw(bitmap, dest, &src);
}

BOOL CGDIDrawHelper::FillAlpha(const RECT* rect, COLORREF color, BYTE alpha) {
    if (GetSafeHdc() == nullptr || rect == nullptr) {
        return FALSE;
    }
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    // The fill bitmap is remade only when the rectangle changes, so repeated fills of one
    // rectangle reuse it.
    if (rect->left != m_rcFill.left || rect->top != m_rcFill.top || rect->right != m_rcFill.right ||
        rect->bottom != m_rcFill.bottom) {
        m_rcFill = *rect;
        // The new bitmap goes in first, so the old one is free to delete.
        CBitmap fresh;
        fresh.CreateCompatibleBitmap(this, width, height);
        m_memDC.SelectObject(&fresh);
        m_bitmap.DeleteObject();
        m_bitmap.Attach(fresh.Detach());
    }
    // Without AC_SRC_ALPHA the whole fill is blended at the constant alpha; 128 mixes the colour
    // about half and half with the target.
    m_blend = ui::BlendFunction{ui::AC_SRC_OVER, 0, alpha, 0};
    // The fill starts at (0, 0) because the memory bitmap is exactly the rectangle's size.
    m_memDC.FillSolidRect(0, 0, width, height, color);
    return CDC::AlphaBlend(rect->left, rect->top, width, height, &m_memDC, 0, 0, width, height,
                           m_blend);
}

}  // namespace SkinControl
