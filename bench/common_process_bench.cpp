// FindProcessId (one scan of /proc for a name that does not run) against
// `pgrep -x` looking for the same name, both on this machine.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "common/process_helpers.h"
#include "common_bench_ratio.h"

namespace {

// Short enough for pgrep, which matches the 15-character process name.
constexpr const char* kAbsentName = "NoSuchProg.exe";

void BM_FindProcessId(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindProcessId(kAbsentName));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PgrepExact(benchmark::State& state) {
    const std::string command = std::string("pgrep -x '") + kAbsentName + "' > /dev/null";
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::system(command.c_str()));
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_PgrepExact)->UseRealTime();
BENCHMARK(BM_FindProcessId)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"BM_FindProcessId", "BM_PgrepExact"}}, "items_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
