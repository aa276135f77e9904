// Copying a tree of 10,000 files (100 folders of 100 files of 4 KiB) with the
// cache-copy action, against `cp -r`. The action's pauses are skipped by the
// platform clock's automatic mode, as tests do.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "common/app_path.h"
#include "common_bench_ratio.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "updater/action_cache_copy.h"
#include "updater_bench_support.h"

namespace {

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;
// 100 × 100 files of 4,096 bytes, 40,960,000 bytes in all.
constexpr size_t kFileSize = 4096;

std::string g_source;       // native
CTextString g_sourceMacro;  // as a descriptor gives it

void PrepareTree() {
    // The action gets the cache folder in the suite's own form; cp -r and the file writes use its
    // native form.
    g_sourceMacro = CAppPath::GetInstance().GetCachePath();
    g_source = plat::ToNativePathUtf8(g_sourceMacro).value_or("");
    const std::string content(kFileSize, 'c');
    for (int d = 0; d < kFolders; ++d) {
        for (int f = 0; f < kFilesPerFolder; ++f) {
            updater_bench::WriteText(g_source + "/d" + std::to_string(d) + "/f" + std::to_string(f),
                                     content);
        }
    }
}

std::string Destination() {
    return updater_bench::Root() + "/userdata/tree";
}

void BM_CacheCopy(benchmark::State& state) {
    // Set once, before the loop, so the pauses of every action are skipped.
    plat::SetClockMode(plat::ClockMode::Auto);
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(Destination());
        CEventQueue::GetInstance().Create();
        CActionCacheCopy action(g_sourceMacro, CTextString(Destination()),
                                {g_sourceMacro + "/none"});
        state.ResumeTiming();
        // With kInfinite the timing covers the whole copy; a failed start or wait marks the run as
        // an error.
        if (action.Start() != 0 || !action.WaitDone(plat::kInfinite)) {
            state.SkipWithError("cache copy did not run");
        }
    }
    state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}

void BM_CpR(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(Destination());
        // Only the parent is made: with no destination, cp -r names the copy "tree" instead of
        // putting the source folder inside it.
        std::filesystem::create_directories(std::filesystem::path(Destination()).parent_path());
        state.ResumeTiming();
        if (!updater_bench::Shell("cp -r '" + g_source + "' '" + Destination() + "'")) {
            state.SkipWithError("cp -r failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}

BENCHMARK(BM_CpR)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_CacheCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
    // Root() first, so VXT_ROOT and the working folder are in place before any folder name is
    // worked out and kept.
    updater_bench::Root();
    updater_bench::SetUpUpdater("http://127.0.0.1:1/");
    // The tree is written after the set-up and outside any timed part.
    PrepareTree();
    benchmark::Initialize(&argc, argv);
    // Pairs BM_CacheCopy with BM_CpR on items per second.
    RatioReporter reporter({{"BM_CacheCopy", "BM_CpR"}}, "items_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    updater_bench::Cleanup();
    return 0;
}
