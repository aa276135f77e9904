#include "image_shape.h"

#include <vector>

namespace glintcast {
#if defined(__x86_64__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
// Wider vectors where the processor has them, chosen once at load (not
// under the thread sanitizer: the choice runs before its run-time starts).
__attribute__((target_clones("avx2", "default")))
#endif
void SetAlphaFromTwoRenders(uint32_t* __restrict onBlack, const uint32_t* __restrict onWhite,
                            size_t count) {
    // Branch-free and without aliasing, so the compiler can work on many
    // pixels at once; x / 3 for x <= 765 is (x * 43691) >> 17 exactly.
    for (size_t i = 0; i < count; ++i) {
        const uint32_t b = onBlack[i];
        const uint32_t w = onWhite[i];
        const uint32_t spread =
            ((w - b) & 0xFF) + (((w >> 8) - (b >> 8)) & 0xFF) + (((w >> 16) - (b >> 16)) & 0xFF);
        onBlack[i] = (b & 0x00FFFFFFu) | ((255 - ((spread * 43691) >> 17)) << 24);
    }
}

namespace {

// The opaque runs of every row as rectangles; rows that repeat the row
// above grow its rectangles instead.
template <typename Transparent>
void CollectOpaqueRuns(const uint32_t* pixels, int width, int height, Transparent transparent,
                       RegionScratch& scratch) {
    using Run = RegionScratch::Run;
    std::vector<plat::ui::Rect>& rects = scratch.rects;
    std::vector<Run>& previous = scratch.previous;
    std::vector<Run>& current = scratch.current;
    previous.clear();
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
}

}  // namespace

std::optional<plat::ui::Region> BuildRegionFromImage(const uint32_t* pixels, int width, int height,
                                                     int bitsPerPixel, plat::ui::ColorRef key,
                                                     RegionScratch* scratch) {
    if (pixels == nullptr || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    // The frame less its transparent runs is the union of its opaque runs.
    RegionScratch own;
    RegionScratch& work = scratch != nullptr ? *scratch : own;
    work.rects.clear();
    if (bitsPerPixel < 24) {
        // The key counts as black; "black" is below 8 in each channel.
        CollectOpaqueRuns(
            pixels, width, height, [](uint32_t p) { return (p & 0xF8F8F8u) == 0; }, work);
    } else {
        // Pixels are 0xAARRGGBB; the key is a COLORREF (0x00BBGGRR).
        const uint32_t keyPixel = ((key & 0xFF) << 16) | (key & 0xFF00) | ((key >> 16) & 0xFF);
        CollectOpaqueRuns(
            pixels, width, height, [keyPixel](uint32_t p) { return (p & 0xFFFFFFu) == keyPixel; },
            work);
    }
    return plat::ui::Region::FromRects(work.rects);
}

}  // namespace glintcast
