// Filling the tree list as the local media branch does: 100,000 names
// sorted with std::sort, appended in order under ten categories without a
// refresh, then one Refresh; against std::sort of the same keys alone. The
// Refresh (layout of every row) is also timed alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "mls_treelist_bench.h"
#include "platform_ui_ratio.h"

namespace {

constexpr int kNames = 100000;
constexpr int kCategories = 10;

const std::vector<std::u16string>& Names() {
    // The names are built once, on the first call, from the fixed seed 7, so every benchmark and
    // every run sorts the same keys: a prefix, twelve random lowercase letters, and ".mp4".
    static const std::vector<std::u16string> names = [] {
        std::mt19937 random(7);
        std::vector<std::u16string> out;
        out.reserve(kNames);
        for (int i = 0; i < kNames; ++i) {
            std::u16string name = u"文件 ";
            for (int c = 0; c < 12; ++c) {
                name += static_cast<char16_t>(u'a' + random() % 26);
            }
            name += u".mp4";
            out.push_back(std::move(name));
        }
        return out;
    }();
    return names;
}

void BM_SortKeys(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // Copying the unsorted names is left out of the timing, so only the sort itself is
        // measured.
        std::vector<std::u16string> keys = Names();
        state.ResumeTiming();
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
}

// Sorted, appended and refreshed; the list is emptied outside the timing.
void Fill(benchmark::State& state, bool refreshOnly) {
    // One window serves the whole benchmark run, and the list is rebuilt inside each iteration.
    mls_bench::ListWindow<CTreeListCtrl> window;
    CTreeListCtrl& list = window.list;
    for (auto _ : state) {
        state.PauseTiming();
        // The reset is untimed: it clears the list, adds a root with ten categories, and expands
        // the root and the first category.
        list.DeleteAllItems();
        auto* root = list.InsertItem(u"Root", nullptr, nullptr, nullptr, TRUE, FALSE);
        std::vector<tagTreeListItem*> categories;
        for (int c = 0; c < kCategories; ++c) {
            categories.push_back(list.InsertItem(u"分类", nullptr, root, nullptr, TRUE, FALSE));
        }
        list.Expand(root, FALSE);
        list.Expand(categories[0], FALSE);
        std::vector<std::u16string> keys = Names();
        // With refreshOnly false, timing resumes here and covers the sort, the inserts and
        // Refresh; with it true, only Refresh is timed.
        if (!refreshOnly) {
            state.ResumeTiming();
        }
        std::sort(keys.begin(), keys.end());
        for (int i = 0; i < kNames; ++i) {
            // i % kCategories deals the sorted names out in turn: name 0 to category 0, name 9 to
            // category 9, name 10 back to category 0. Each category ends with 10,000 names, still
            // in sorted order.
            list.InsertItem(keys[i].c_str(), nullptr, categories[i % kCategories], nullptr, TRUE,
                            FALSE);
        }
        if (refreshOnly) {
            state.ResumeTiming();
        }
        list.Refresh();
        // Dispatching the messages queued by Refresh is kept out of the timing.
        state.PauseTiming();
        mls_bench::Pump();
        state.ResumeTiming();
    }
}

void BM_SortAppendRefresh(benchmark::State& state) {
    Fill(state, false);
}
void BM_RefreshAlone(benchmark::State& state) {
    Fill(state, true);
}

BENCHMARK(BM_SortKeys)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SortAppendRefresh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RefreshAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    if (!mls_bench::PrepareRun()) {
        return 1;
    }
    theSetting.Init();
    benchmark::Initialize(&argc, argv);
    PlatformUiRatioReporter reporter(
        {{"BM_SortAppendRefresh", "BM_SortKeys"}, {"BM_RefreshAlone", "BM_SortKeys"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    mls_bench::EndRun();
    return 0;
}
