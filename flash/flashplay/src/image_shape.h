// Whole-image passes of the transparent painting: the alpha of a movie
// drawn on black and on white, and the region of a child window's frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ui/gdi.h"

namespace glintcast {

// Sets the alpha byte of every pixel of `onBlack` from how far the same
// pixel drawn on white lies from it: 255 - (sum over blue, green, red of
// ((white - black) mod 256)) / 3. The colour bytes stay as drawn on black.
// Pixels are 0xAARRGGBB.
void SetAlphaFromTwoRenders(uint32_t* onBlack, const uint32_t* onWhite, size_t count);

// Working memory of the region builder, kept by a caller that builds
// regions again and again (a window at every paint).
struct RegionScratch {
    struct Run {
        int left;
        int right;
        bool operator==(const Run&) const = default;
    };
    std::vector<plat::ui::Rect> rects;
    std::vector<Run> previous;
    std::vector<Run> current;
};

// The region of a frame without its transparent pixels: every row's
// maximal runs of transparent pixels cut out of the frame's rectangle. At
// 24 bits and more a pixel is transparent when its colour equals `key`
// exactly; below, when its red, green and blue are each below 8. nullopt
// without pixels.
std::optional<plat::ui::Region> BuildRegionFromImage(const uint32_t* pixels, int width, int height,
                                                     int bitsPerPixel, plat::ui::ColorRef key,
                                                     RegionScratch* scratch = nullptr);

}  // namespace glintcast
