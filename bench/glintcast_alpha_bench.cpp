// The pop-up's alpha pass over its two 300 x 225 renders (on black and on
// white) against copying the two images with memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "image_shape.h"
#include "platform_ui_ratio.h"

namespace {

// 300 x 225 gives 67,500 pixels; at 4 bytes each, every image is 270,000 bytes, which is the count
// each memcpy below moves.
constexpr size_t kPixels = 300 * 225;

// The two input renders and two copy targets; the copy targets are written only by the memcpy
// floor.
struct Renders {
    std::vector<uint32_t> black = std::vector<uint32_t>(kPixels);
    std::vector<uint32_t> white = std::vector<uint32_t>(kPixels);
    std::vector<uint32_t> copyBlack = std::vector<uint32_t>(kPixels);
    std::vector<uint32_t> copyWhite = std::vector<uint32_t>(kPixels);
    Renders() {
        for (size_t i = 0; i < kPixels; ++i) {
            // The gray level a cycles 0 to 255 along the buffer and goes into all three colour
            // bytes, leaving the top byte zero; the white render adds 0x10 per channel for each
            // step of the row index mod 16: i = 600 (row 2) gives black 0x585858 and white
            // 0x787878.
            const uint32_t a = static_cast<uint32_t>(i % 256);
            black[i] = (a << 16) | (a << 8) | a;
            white[i] = black[i] + 0x00101010u * ((i / 300) % 16);
        }
    }
};

// Built once on first use and shared by both benchmarks, so filling the buffers is never inside a
// timed loop.
Renders& Images() {
    static Renders renders;
    return renders;
}

void BM_AlphaPass(benchmark::State& state) {
    Renders& r = Images();
    for (auto _ : state) {
        glintcast::SetAlphaFromTwoRenders(r.black.data(), r.white.data(), kPixels);
        // Makes pending writes count as observed, so the compiler cannot drop the pass.
        benchmark::ClobberMemory();
    }
}

void BM_CopyTwoImages(benchmark::State& state) {
    Renders& r = Images();
    for (auto _ : state) {
        std::memcpy(r.copyBlack.data(), r.black.data(), kPixels * 4);
        std::memcpy(r.copyWhite.data(), r.white.data(), kPixels * 4);
        benchmark::ClobberMemory();
    }
}

// Five repetitions reported as aggregates only, so the reporter receives the summary runs rather
// than each repetition.
BENCHMARK(BM_AlphaPass)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CopyTwoImages)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    PlatformUiRatioReporter reporter(
        std::vector<std::pair<std::string, std::string>>{{"BM_AlphaPass", "BM_CopyTwoImages"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
