// The child window's region at 1280 x 720: built from a frame's pixels
// (runs of transparent black cut out, the region made) against one pass
// over the same pixels that only finds the runs. Three frames: a movie
// frame (picture with black bars and black patches), all black, and a
// checkerboard of 8-pixel squares.
#include <benchmark/benchmark.h>

#include <vector>

#include "image_shape.h"
#include "platform_ui_ratio.h"

namespace {

// 1280 x 720 is 921,600 pixels per frame.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

std::vector<uint32_t> MovieFrame() {
    // Starts all opaque black; rows 0 to 59 and 660 to 719 are never written and stay as black
    // bars.
    std::vector<uint32_t> frame(static_cast<size_t>(kWidth) * kHeight, 0xFF000000u);
    for (int y = 60; y < kHeight - 60; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int dx = x - 900;
            const int dy = y - 300;
            // A patch is the disc of radius 120 around (900, 300) or a diagonal band where (x/37 +
            // y/23) % 11 == 0; elsewhere red follows x, green follows y and blue is 0x40: (640,
            // 360) is outside the disc, 17 + 15 = 32 leaves 10 mod 11, so the pixel is 0xFF7F7F40.
            const bool patch = dx * dx + dy * dy < 120 * 120 || ((x / 37 + y / 23) % 11 == 0);
            frame[static_cast<size_t>(y) * kWidth + x] =
                patch ? 0xFF000000u
                      : 0xFF000000u | static_cast<uint32_t>(((x * 255 / kWidth) << 16) |
                                                            ((y * 255 / kHeight) << 8) | 0x40);
        }
    }
    return frame;
}

std::vector<uint32_t> AllBlack() {
    return std::vector<uint32_t>(static_cast<size_t>(kWidth) * kHeight, 0xFF000000u);
}

// Each row alternates 8-pixel squares, starting black, so it holds 80 white runs of 8 pixels: 160
// squares per row, half white, 57,600 runs over 720 rows.
std::vector<uint32_t> Checkerboard() {
    std::vector<uint32_t> frame(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            frame[static_cast<size_t>(y) * kWidth + x] =
                ((x / 8 + y / 8) % 2) != 0 ? 0xFFFFFFFFu : 0xFF000000u;
        }
    }
    return frame;
}

// The floor: one pass finding the opaque runs, nothing built.
size_t CountRuns(const std::vector<uint32_t>& frame) {
    // Runs never cross rows: each row is scanned from x = 0 on its own.
    size_t runs = 0;
    for (int y = 0; y < kHeight; ++y) {
        const uint32_t* row = frame.data() + static_cast<size_t>(y) * kWidth;
        int x = 0;
        while (x < kWidth) {
            // Only the colour bytes are tested, so 0xFF000000 counts as black despite its alpha
            // byte; the all-black frame therefore has no runs at all.
            while (x < kWidth && (row[x] & 0xFFFFFFu) == 0) {
                ++x;
            }
            // Stops a row that ends in black from being counted as one more, empty run.
            if (x == kWidth) {
                break;
            }
            while (x < kWidth && (row[x] & 0xFFFFFFu) != 0) {
                ++x;
            }
            ++runs;
        }
    }
    return runs;
}

void Build(benchmark::State& state, const std::vector<uint32_t>& frame) {
    glintcast::RegionScratch scratch;  // as a window keeps it between paints
    for (auto _ : state) {
        auto region =
            glintcast::BuildRegionFromImage(frame.data(), kWidth, kHeight, 32, 0, &scratch);
        // Keeps the built region live so the build cannot be optimised away.
        benchmark::DoNotOptimize(region);
    }
}

void Scan(benchmark::State& state, const std::vector<uint32_t>& frame) {
    for (auto _ : state) {
        // The run count is kept live for the same reason, so the scan is really performed.
        benchmark::DoNotOptimize(CountRuns(frame));
    }
}

// Frames are generated during static initialisation, before main, and each Build and Scan pair
// reads the same frame.
const std::vector<uint32_t> g_movie = MovieFrame();
const std::vector<uint32_t> g_black = AllBlack();
const std::vector<uint32_t> g_checker = Checkerboard();

void BM_RegionMovie(benchmark::State& s) {
    Build(s, g_movie);
}
void BM_RunsMovie(benchmark::State& s) {
    Scan(s, g_movie);
}
void BM_RegionBlack(benchmark::State& s) {
    Build(s, g_black);
}
void BM_RunsBlack(benchmark::State& s) {
    Scan(s, g_black);
}
void BM_RegionChecker(benchmark::State& s) {
    Build(s, g_checker);
}
void BM_RunsChecker(benchmark::State& s) {
    Scan(s, g_checker);
}

BENCHMARK(BM_RegionMovie)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunsMovie)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionBlack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunsBlack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionChecker)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunsChecker)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Each region build is paired with the run scan of the same frame as its floor.
    PlatformUiRatioReporter reporter(
        std::vector<std::pair<std::string, std::string>>{{"BM_RegionMovie", "BM_RunsMovie"},
                                                         {"BM_RegionBlack", "BM_RunsBlack"},
                                                         {"BM_RegionChecker", "BM_RunsChecker"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
