// AlphaBlend of a 1920 x 1080 premultiplied bitmap over another through the
// DC handles, against a plain premultiplied source-over loop on the same
// pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/ui/gdi/handles.h"
#include "platform_ui_ratio.h"

namespace {

namespace ui = plat::ui;

// Each picture is 1920 × 1080 = 2,073,600 pixels of one 32-bit word, about 8.3 MB, so one pass of
// either benchmark touches two such arrays.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A premultiplied picture with every alpha level.
std::vector<uint32_t> Pixels(uint32_t seed) {
    std::vector<uint32_t> px(static_cast<size_t>(kWidth) * kHeight);
    for (size_t i = 0; i < px.size(); ++i) {
        // Since 7 is odd it shares no factor with 256, so any 256 consecutive pixels take every
        // alpha from 0 to 255 exactly once.
        const uint32_t a = (i * 7 + seed) & 0xFF;
        const uint32_t c = (i * 13 + seed) & 0xFF;
        // Scaling the colour by alpha keeps it at or below alpha, which premultiplied pixels need:
        // a = 128 and c = 200 give v = 200·128/255 = 100.
        const uint32_t v = c * a / 255;
        // Alpha sits in the top byte; the other three channels are v, v/2 and a − v/3, each
        // between 0 and a. The example above packs to 0x8064325F.
        px[i] = (a << 24) | (v << 16) | ((v / 2) << 8) | (a - v / 3);
    }
    return px;
}

void BM_AlphaBlendHandles(benchmark::State& state) {
    ui::HDC dst = ui::CreateCompatibleDcHandle(nullptr);
    ui::HDC src = ui::CreateCompatibleDcHandle(nullptr);
    ui::HBITMAP back = ui::CreateBitmap(kWidth, kHeight, 1, 32, Pixels(1).data());
    ui::HBITMAP front = ui::CreateBitmap(kWidth, kHeight, 1, 32, Pixels(2).data());
    // The previous objects are kept so they can be selected back before the bitmaps are deleted
    // below; the teardown order is deselect, then delete the bitmaps, then delete the DCs.
    ui::HGDIOBJ oldDst = ui::SelectObject(dst, back);
    ui::HGDIOBJ oldSrc = ui::SelectObject(src, front);
    ui::BlendFunction blend;
    blend.alphaFormat = ui::AC_SRC_ALPHA;
    const ui::Rect all{0, 0, kWidth, kHeight};
    for (auto _ : state) {
        // Both handles are resolved to DC objects on every iteration, so the lookup is part of the
        // measured cost. The destination keeps the result and is blended again on the next pass,
        // as the loop below does with back.
        ui::AlphaBlend(*ui::DcFromHandle(dst), all, *ui::DcFromHandle(src), all, blend);
    }
    ui::SelectObject(dst, oldDst);
    ui::SelectObject(src, oldSrc);
    ui::DeleteObject(back);
    ui::DeleteObject(front);
    ui::DeleteDC(dst);
    ui::DeleteDC(src);
}
BENCHMARK(BM_AlphaBlendHandles)->Unit(benchmark::kMillisecond);

void BM_PlainSourceOver(benchmark::State& state) {
    std::vector<uint32_t> back = Pixels(1);
    const std::vector<uint32_t> front = Pixels(2);
    for (auto _ : state) {
        for (size_t i = 0; i < back.size(); ++i) {
            const uint32_t s = front[i];
            const uint32_t d = back[i];
            // Each channel becomes s + round(d · inv / 255), clamped to 255. With a source alpha
            // of 128, inv is 127, so a destination channel of 200 under a source channel of 100
            // gives 100 + (25400 + 127) / 255 = 200.
            const uint32_t inv = 255 - (s >> 24);
            uint32_t out = 0;
            // The alpha byte goes through the same formula as the three colours.
            for (int shift = 0; shift < 32; shift += 8) {
                const uint32_t v =
                    ((s >> shift) & 0xFF) + (((d >> shift) & 0xFF) * inv + 127) / 255;
                out |= (v > 255 ? 255 : v) << shift;
            }
            back[i] = out;
        }
        benchmark::DoNotOptimize(back.data());
    }
}
BENCHMARK(BM_PlainSourceOver)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    PlatformUiRatioReporter reporter(std::vector<std::pair<std::string, std::string>>{
        {"BM_AlphaBlendHandles", "BM_PlainSourceOver"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
