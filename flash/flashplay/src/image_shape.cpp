#include "image_shape.h"

#include <vector>

namespace glintcast {
namespace {

struct Run {
    int left;
    int right;
    bool operator==(const Run&) const = default;
};

}  // namespace

void SetAlphaFromTwoRenders(uint32_t* onBlack, const uint32_t* onWhite, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t b = onBlack[i];
        const uint32_t w = onWhite[i];
        const uint32_t spread =
            ((w - b) & 0xFF) + (((w >> 8) - (b >> 8)) & 0xFF) + (((w >> 16) - (b >> 16)) & 0xFF);
        onBlack[i] = (b & 0x00FFFFFFu) | ((255 - spread / 3) << 24);
    }
}

std::optional<plat::ui::Region> BuildRegionFromImage(const uint32_t* pixels, int width, int height,
                                                     int bitsPerPixel, plat::ui::ColorRef key) {
    if (pixels == nullptr || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    // Pixels are 0xAARRGGBB; the key is a COLORREF (0x00BBGGRR).
    const bool lowDepth = bitsPerPixel < 24;
    const uint32_t keyPixel = ((key & 0xFF) << 16) | (key & 0xFF00) | ((key >> 16) & 0xFF);
    auto transparent = [&](uint32_t p) {
        if (lowDepth) {
            return (p & 0xF8F8F8u) == 0;
        }
        return (p & 0xFFFFFFu) == keyPixel;
    };
    // The frame less its transparent runs is the union of its opaque runs;
    // rows that repeat the row above grow its rectangles instead.
    std::vector<plat::ui::Rect> rects;
    std::vector<Run> previous;
    std::vector<Run> current;
    size_t previousStart = 0;
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = pixels + static_cast<size_t>(y) * width;
        current.clear();
        int x = 0;
        while (x < width) {
            while (x < width && transparent(row[x])) {
                ++x;
            }
            if (x == width) {
                break;
            }
            const int left = x;
            while (x < width && !transparent(row[x])) {
                ++x;
            }
            current.push_back({left, x});
        }
        if (y > 0 && current == previous) {
            for (size_t i = previousStart; i < rects.size(); ++i) {
                rects[i].bottom = y + 1;
            }
            continue;
        }
        previousStart = rects.size();
        for (const Run& run : current) {
            rects.push_back({run.left, y, run.right, y + 1});
        }
        previous.swap(current);
    }
    return plat::ui::Region::FromRects(rects);
}

}  // namespace glintcast
