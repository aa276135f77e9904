// Comparing two update descriptors of 1,000, 10,000 and 100,000 items each
// (a tenth changed, one in twenty removed, one in twenty new, in shuffled
// order): time of CUpdateXMLCompare::Compare, file reading and planning
// included, against `sort | comm` over the same ids and versions as a floor;
// and the peak of the heap it holds, against the size of the two files.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common_bench_ratio.h"
#include "heap_counter.h"
#include "updater/update_xml_compare.h"
#include "updater_bench_support.h"

namespace {

// Peak heap of the last compare per size, and the size of its two files.
std::map<int, std::pair<int64_t, int64_t>> g_memory;

// Spreads ids over 100 folders by i % 100 and keeps each id unique through the whole i; for
// example i = 1234 gives "dir34/file1234.dll".
std::string ItemId(int i) {
    return "dir" + std::to_string(i % 100) + "/file" + std::to_string(i) + ".dll";
}

// One folder per size, such as Root()/n1000, so the three sizes' descriptors and id lists sit side
// by side.
std::string Folder(int items) {
    return updater_bench::Root() + "/n" + std::to_string(items);
}

// Writes both descriptors and the id lists the shell baseline compares.
void PrepareDescriptors(int items) {
    std::vector<int> order(items);
    std::iota(order.begin(), order.end(), 0);
    // The fixed seed gives every run the same shuffled order, and both descriptors list their
    // items in it.
    std::mt19937 random(7);
    std::shuffle(order.begin(), order.end(), random);

    std::string installed = "<update><compare><list id=\"files\">";
    std::string downloaded = installed;
    std::string installedIds;
    std::string downloadedIds;
    for (int i : order) {
        // The three cases never meet: i % 20 == 1 and i % 20 == 3 are odd, while a changed version
        // needs i % 10 == 0, which is even. For 1,000 items that is 50 removed, 100 changed and 50
        // new.
        const bool removed = i % 20 == 1;
        const std::string version = i % 10 == 0 ? "2" : "1";
        installed += "<item id=\"" + ItemId(i) + "\" version=\"1\" mode=\"file\"/>";
        installedIds += ItemId(i) + " 1\n";
        if (!removed) {
            downloaded +=
                "<item id=\"" + ItemId(i) + "\" version=\"" + version + "\" mode=\"file\"/>";
            downloadedIds += ItemId(i) + " " + version + "\n";
        }
        if (i % 20 == 3) {  // a new file beside every twentieth
            const std::string fresh = ItemId(i) + ".new";
            downloaded += "<item id=\"" + fresh + "\" version=\"1\" mode=\"file\"/>";
            downloadedIds += fresh + " 1\n";
        }
    }
    // Only the downloaded descriptor carries actions; both name the list by its id "files", and
    // the ${server} and ${cache} macros stay in the text as written.
    const std::string actions =
        "<actions><action type=\"download\"><params><downloadroot>${server}</downloadroot>"
        "<savedir>${cache}</savedir><files ref=\"files\"/></params></action>"
        "<action type=\"deletefile\"><params><files ref=\"files\"/></params></action></actions>";
    installed += "</list></compare><actions/></update>";
    downloaded += "</list></compare>" + actions + "</update>";
    const std::string root = Folder(items);
    updater_bench::WriteText(root + "/app/update.xml", installed);
    updater_bench::WriteText(root + "/cache/update.xml", downloaded);
    updater_bench::WriteText(root + "/ids/installed.txt", installedIds);
    updater_bench::WriteText(root + "/ids/downloaded.txt", downloadedIds);
    // The denominator of peak_x_files and of the summary in main; BM_Compare fills the first
    // member.
    g_memory[items].second = static_cast<int64_t>(installed.size() + downloaded.size());
}

void BM_Compare(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    const std::string root = Folder(items);
    CUpdateXMLCompare& compare = CUpdateXMLCompare::GetInstance();
    compare.SetXmlPaths(CTextString(root + "/app/update.xml"),
                        CTextString(root + "/cache/update.xml"));
    int64_t peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        compare.Compare();  // the last run's lists go first: not part of the peak
        // Taken after the untimed compare, so the peak below counts only what the timed compare
        // adds on top of the heap already live; a peak of 95 MiB over 40 MiB live records 55 MiB.
        const int64_t before = heap_counter::Live();
        heap_counter::ResetPeak();
        state.ResumeTiming();
        if (!compare.Compare()) {
            state.SkipWithError("compare failed");
        }
        // The largest growth over all iterations is kept, not the last one.
        peak = std::max(peak, heap_counter::Peak() - before);
    }
    // Each item is read from both descriptors, so 1,000 items count 2,000 per iteration.
    state.SetItemsProcessed(state.iterations() * 2 * items);
    g_memory[items].first = peak;
    state.counters["peak_heap_MiB"] = static_cast<double>(peak) / (1 << 20);
    state.counters["peak_x_files"] =
        static_cast<double>(peak) / static_cast<double>(g_memory[items].second);
    // The counters read the result of the last timed compare; the empty check covers a compare
    // that left no list.
    const auto& lists = CUpdateXMLCompare::GetInstance().GetLists();
    if (!lists.empty()) {
        state.counters["changed"] = static_cast<double>(lists[0].changed.size());
        state.counters["removed"] = static_cast<double>(lists[0].removed.size());
    }
}

void BM_SortComm(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    const std::string ids = Folder(items) + "/ids";
    // LC_ALL=C gives sort and comm the same byte order, which comm needs; comm -3 keeps lines
    // found on one side only, so a changed item shows twice and a removed or new one once, and the
    // output is dropped because only the time counts.
    const std::string command = "cd '" + ids +
                                "' && LC_ALL=C sort installed.txt > i.s && LC_ALL=C sort "
                                "downloaded.txt > d.s && LC_ALL=C comm -3 i.s d.s > /dev/null";
    for (auto _ : state) {
        if (!updater_bench::Shell(command)) {
            state.SkipWithError("sort | comm failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * 2 * items);
}

void Sizes(benchmark::internal::Benchmark* b) {
    // Real time is needed because the baseline's work runs in child processes, whose CPU time this
    // process does not see.
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
}

BENCHMARK(BM_SortComm)->Apply(Sizes);
BENCHMARK(BM_Compare)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
    updater_bench::Root();
    updater_bench::SetUpUpdater("http://127.0.0.1:1/");
    for (int items : {1000, 10000, 100000}) {
        // Written before Initialize, so their cost stays out of every measurement.
        PrepareDescriptors(items);
    }
    benchmark::Initialize(&argc, argv);
    // Pairs BM_Compare with BM_SortComm on items per second.
    RatioReporter reporter({{"BM_Compare", "BM_SortComm"}}, "items_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nPeak heap of one compare against the size of the two files:\n");
    for (const auto& [items, memory] : g_memory) {
        // A size whose BM_Compare did not run has no peak and is skipped.
        if (memory.first > 0 && memory.second > 0) {
            const double ratio =
                static_cast<double>(memory.first) / static_cast<double>(memory.second);
            std::printf("  BM_Compare/%-8d %8.1f MiB  files %6.1f MiB  %5.2f x\n", items,
                        static_cast<double>(memory.first) / (1 << 20),
                        static_cast<double>(memory.second) / (1 << 20), ratio);
            PrintBenchRow("BM_Compare/" + std::to_string(items) + " peak heap",
                          static_cast<double>(memory.first), static_cast<double>(memory.second),
                          ratio, "bytes");
        }
    }
    benchmark::Shutdown();
    updater_bench::Cleanup();
    return 0;
}
