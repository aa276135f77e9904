// SkinControl::CSkinRect: one rectangle in the three forms the skin's
// drawing code passes around: GDI's edges, and GDI+'s corner and size as
// floats and as integers.
#pragma once

#include "mls/skin/window_names.h"
#include "platform/framework/fw_gdiplus.h"

namespace SkinControl {

class CSkinRect {
public:
    CSkinRect() = default;
    CSkinRect(int left, int top, int right, int bottom);
    explicit CSkinRect(const RECT& rect);

    const RECT& GetRect() const { return m_rect; }
    // Both refresh their form from the edges.
    const plat::fw::Gdiplus::RectF& ToRectF();
    const plat::fw::Gdiplus::Rect& ToRect();

private:
    RECT m_rect{};
    plat::fw::Gdiplus::RectF m_rectF;
    plat::fw::Gdiplus::Rect m_rectI;
};

}  // namespace SkinControl
