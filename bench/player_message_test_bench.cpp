// The player message test as the host calls it, for every message its loop
// sees, against an empty call through the same kind of pointer; and the
// allocations one test makes (none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

#include "counting_new.h"
#include "platform_ui_ratio.h"
#include "player/deck_exports.h"

extern "C" int32_t isTunedeckMsg(int32_t unused, uint32_t message, uintptr_t wParam);

namespace {

extern "C" __attribute__((noinline)) int32_t EmptyTest(int32_t, uint32_t, uintptr_t) {
    benchmark::ClobberMemory();
    return 0;
}

// A key the table does not hold: the test walks all 40 records.
constexpr uint32_t kKeyDown = 0x0100;
constexpr uintptr_t kUnknownKey = 72;

void Run(benchmark::State& state, DeckIsMsgFn test) {
    DeckIsMsgFn volatile call = test;
    for (auto _ : state) {
        benchmark::DoNotOptimize(call(0, kKeyDown, kUnknownKey));
    }
}

void BM_IsTunedeckMsg(benchmark::State& state) {
    Run(state, isTunedeckMsg);
}
void BM_EmptyCall(benchmark::State& state) {
    Run(state, EmptyTest);
}
BENCHMARK(BM_IsTunedeckMsg);
BENCHMARK(BM_EmptyCall);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    PlatformUiRatioReporter reporter(
        {std::make_pair(std::string("BM_IsTunedeckMsg"), std::string("BM_EmptyCall"))});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const uint64_t before = vxt_testing::NewCalls();
    for (int i = 0; i < 1000; ++i) {
        benchmark::DoNotOptimize(isTunedeckMsg(0, kKeyDown, kUnknownKey));
    }
    std::printf("  allocations per test %34.3f\n",
                static_cast<double>(vxt_testing::NewCalls() - before) / 1000.0);
    return 0;
}
