// CCritSection lock and unlock against std::recursive_mutex, uncontended
// (one thread, also re-entered) and shared by four threads.
#include <benchmark/benchmark.h>

#include <mutex>

#include "common_bench_ratio.h"
#include "mls/threads/crit_section.h"

namespace {

// Both locks are globals, so under Threads(4) all four benchmark threads contend for the same
// object, while the Threads(1) runs take it uncontended.
CCritSection g_section;
std::recursive_mutex g_mutex;

// Takes and leaves a lock `depth` times over per iteration.
template <typename Enter, typename Leave>
void LockLoop(benchmark::State& state, int depth, Enter enter, Leave leave) {
    for (auto _ : state) {
        // All `depth` acquisitions happen before any release, so at depth 2 the same thread
        // re-enters a lock it already holds.
        for (int i = 0; i < depth; ++i) {
            enter();
        }
        for (int i = 0; i < depth; ++i) {
            leave();
        }
    }
    // One item is one iteration whatever the depth, so at depth 2 an item stands for two enter and
    // two leave calls.
    state.SetItemsProcessed(state.iterations());
}

void BM_CCritSection(benchmark::State& state) {
    LockLoop(
        state, 1, [] { g_section.Lock(); }, [] { g_section.Unlock(); });
}

void BM_RecursiveMutex(benchmark::State& state) {
    LockLoop(
        state, 1, [] { g_mutex.lock(); }, [] { g_mutex.unlock(); });
}

void BM_ReenteredCCritSection(benchmark::State& state) {
    LockLoop(
        state, 2, [] { g_section.Lock(); }, [] { g_section.Unlock(); });
}

void BM_ReenteredRecursiveMutex(benchmark::State& state) {
    LockLoop(
        state, 2, [] { g_mutex.lock(); }, [] { g_mutex.unlock(); });
}

}  // namespace

BENCHMARK(BM_CCritSection)->Threads(1)->Threads(4)->Repetitions(5);
BENCHMARK(BM_RecursiveMutex)->Threads(1)->Threads(4)->Repetitions(5);
// The re-entered variants run only on the default single thread.
BENCHMARK(BM_ReenteredCCritSection)->Repetitions(5);
BENCHMARK(BM_ReenteredRecursiveMutex)->Repetitions(5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Each pair sets a CCritSection benchmark beside its std::recursive_mutex counterpart, with
    // items_per_second named as the counter to compare.
    RatioReporter reporter({{"BM_CCritSection", "BM_RecursiveMutex"},
                            {"BM_ReenteredCCritSection", "BM_ReenteredRecursiveMutex"}},
                           "items_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
