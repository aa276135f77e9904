// Frame hand-over of a 1280 x 720 frame as a host does it (lock, copy
// pitch x height bytes out of the shared frame buffer, unlock) against a
// plain memcpy of the same bytes from the same place.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "common_bench_ratio.h"
#include "swfbridge_bench_support.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

FlashClient* g_client = nullptr;

void BM_FrameHandOver(benchmark::State& state) {
    if (g_client == nullptr) {
        state.SkipWithError("no player");
        return;
    }
    std::vector<unsigned char> frame(static_cast<size_t>(kWidth) * 4 * kHeight);
    for (auto _ : state) {
        if (!FlashLockImage(g_client)) {
            state.SkipWithError("lock failed");
            return;
        }
        const size_t bytes = static_cast<size_t>(FlashGetPitch(g_client)) *
                             static_cast<size_t>(FlashGetHeight(g_client));
        std::memcpy(frame.data(), FlashGetImage(g_client), bytes);
        FlashUnlockImage(g_client);
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(frame.size()));
}

void BM_Memcpy(benchmark::State& state) {
    if (g_client == nullptr) {
        state.SkipWithError("no player");
        return;
    }
    std::vector<unsigned char> frame(static_cast<size_t>(kWidth) * 4 * kHeight);
    const void* source = FlashGetImage(g_client);
    for (auto _ : state) {
        std::memcpy(frame.data(), source, frame.size());
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(frame.size()));
}

BENCHMARK(BM_FrameHandOver);
BENCHMARK(BM_Memcpy);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    BenchPlayer player;
    // No frames from the player: the lock is free, as between two frames.
    g_client = player.Open(kWidth, kHeight, {{"standin_fps", "0"}});
    RatioReporter reporter({{"BM_FrameHandOver", "BM_Memcpy"}}, "frames");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
