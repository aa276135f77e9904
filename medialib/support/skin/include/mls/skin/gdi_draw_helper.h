// SkinControl::CGDIDrawHelper: a drawing context over a window's DC that
// blends the skin's 32-bit bitmaps onto it with per-pixel alpha (and draws
// text through its own CDC members, which are the target's). And the
// region builder that shapes pop-ups after a bitmap.
#pragma once

#include "mls/skin/window_names.h"
#include "platform/ui/gdi.h"

namespace SkinControl {

class CGDIDrawHelper : public CDC {
public:
    // A null target draws nothing.
    explicit CGDIDrawHelper(CDC* target);
    ~CGDIDrawHelper() override;
    CGDIDrawHelper(const CGDIDrawHelper&) = delete;
    CGDIDrawHelper& operator=(const CGDIDrawHelper&) = delete;

    BOOL AlphaDraw(HBITMAP bitmap, const RECT* dest, int srcX, int srcY, int srcWidth,
                   int srcHeight, BYTE alpha);
    BOOL AlphaDraw(HBITMAP bitmap, const RECT* dest, const RECT* src, BYTE alpha);
    BOOL StretchDraw(HBITMAP bitmap, const RECT* dest, const RECT* src);
    BOOL StretchDraw(HBITMAP bitmap, const RECT* dest, int srcX, int srcY, int srcWidth,
                     int srcHeight);
    BOOL FillAlpha(const RECT* rect, COLORREF color, BYTE alpha);

    // Tests: the bitmap of the last translucent fill.
    HBITMAP FillBitmap() const { return static_cast<HBITMAP>(m_bitmap.GetSafeHandle()); }

private:
    plat::ui::BlendFunction m_blend{0, 0, 0, 0};
    CDC m_memDC;
    CBitmap m_bitmap;
    RECT m_rcFill{};
};

// The region of the bitmap's pixels that differ from `transparent`, as one
// rectangle per run of such pixels in a row; the caller owns it. Null when
// it cannot be made.
HRGN CreateRegionFromBitmap(HBITMAP bitmap, COLORREF transparent);

}  // namespace SkinControl
