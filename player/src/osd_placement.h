// Placement arithmetic shared by the on-screen windows: every window is laid
// out in the 1280 x 720 design space and scaled to the view's size.
#pragma once

#include <cstdint>

#include "platform/ui/types.h"

struct ViewScale {
    float sx;
    float sy;
};

inline ViewScale ScaleOf(const plat::ui::Rect& view) {
    return ViewScale{static_cast<float>(view.right - view.left) / 1280.0f,
                     static_cast<float>(view.bottom - view.top) / 720.0f};
}

// A window of the design size at (left, top), scaled; every edge truncated.
inline plat::ui::Rect ScaledRect(float left, float top, int32_t designWidth, int32_t designHeight,
                                 ViewScale scale) {
    plat::ui::Rect out;
    out.left = static_cast<int>(left);
    out.top = static_cast<int>(top);
    out.right =
        static_cast<int>(static_cast<float>(out.left) + static_cast<float>(designWidth) * scale.sx);
    out.bottom =
        static_cast<int>(static_cast<float>(out.top) + static_cast<float>(designHeight) * scale.sy);
    return out;
}

// The near edge of a window of the design extent centred between `low` and
// `high` (half the view an integer division).
inline float Centred(int low, int high, int32_t design, float scale) {
    return static_cast<float>(low + (high - low) / 2) - scale * static_cast<float>(design) * 0.5f;
}
