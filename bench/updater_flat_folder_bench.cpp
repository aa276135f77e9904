// New files in one flat folder: N files (1k, 10k, 30k) copied into an empty
// folder through the platform layer's file calls and through the cache-copy
// action, against `cp -r` of the same folder in the same run. The ratio per
// size shows how the cost grows: the layer's case-insensitive lookup must
// stay linear. The action's built-in pause after each percent is skipped by
// the platform clock's automatic (virtual) mode, as the tests do.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/app_path.h"
#include "common_bench_ratio.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "updater/action_cache_copy.h"
#include "updater_bench_support.h"

namespace {

constexpr size_t kFileSize = 64;

std::string FileName(int i) {
    char name[32];
    std::snprintf(name, sizeof(name), "/File%05d.dat", i);
    return name;
}

// The source folder of `count` files (native), made once per size in the
// download cache, where the cache-copy action may read.
std::string Source(int count) {
    const std::string cache =
        plat::ToNativePathUtf8(CAppPath::GetInstance().GetCachePath()).value_or("");
    const std::string folder = cache + "/src" + std::to_string(count);
    if (!std::filesystem::exists(folder)) {
        const std::string content(kFileSize, 'f');
        for (int i = 0; i < count; ++i) {
            updater_bench::WriteText(folder + FileName(i), content);
        }
    }
    return folder;
}

std::string Destination() {
    return updater_bench::Root() + "/userdata/flat";
}

void ClearDestination() {
    std::filesystem::remove_all(Destination());
    std::filesystem::create_directories(std::filesystem::path(Destination()).parent_path());
}

void BM_CpR(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string source = Source(count);
    for (auto _ : state) {
        state.PauseTiming();
        ClearDestination();
        state.ResumeTiming();
        if (!updater_bench::Shell("cp -r '" + source + "' '" + Destination() + "'")) {
            state.SkipWithError("cp -r failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_LayerCopy(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string source = Source(count);
    // Windows-form names, as the system's code gives them.
    const std::string from = plat::ToWindowsPathUtf8(source);
    const std::string to = plat::ToWindowsPathUtf8(Destination());
    for (auto _ : state) {
        state.PauseTiming();
        ClearDestination();
        state.ResumeTiming();
        plat::fs::CreateDirectories(to);
        for (int i = 0; i < count; ++i) {
            std::string name = FileName(i);
            name[0] = '\\';
            if (!plat::fs::CopyFile(from + name, to + name, false)) {
                state.SkipWithError("copy failed");
                break;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_ActionCopy(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const CTextString source(Source(count));
    plat::SetClockMode(plat::ClockMode::Auto);
    for (auto _ : state) {
        state.PauseTiming();
        ClearDestination();
        CActionCacheCopy action(source, CTextString(Destination()), {});
        state.ResumeTiming();
        if (action.Start() != 0 || !action.WaitDone(plat::kInfinite)) {
            state.SkipWithError("cache copy did not run");
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)
        ->Arg(10000)
        ->Arg(30000)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
}

BENCHMARK(BM_CpR)->Apply(Sizes);
BENCHMARK(BM_LayerCopy)->Apply(Sizes);
BENCHMARK(BM_ActionCopy)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
    updater_bench::Root();
    updater_bench::SetUpUpdater("http://127.0.0.1:1/");
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"BM_LayerCopy", "BM_CpR"}, {"BM_ActionCopy", "BM_CpR"}},
                           "items_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    updater_bench::Cleanup();
    return 0;
}
