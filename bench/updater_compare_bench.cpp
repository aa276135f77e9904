// Comparing two update descriptors of 100,000 items each (a tenth changed,
// one in twenty removed, one in twenty new, in shuffled order): time and
// peak memory of CUpdateXMLCompare::Compare, file reading and planning
// included, against `sort | comm` over the same ids and versions as a floor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "common_bench_ratio.h"
#include "updater/update_xml_compare.h"
#include "updater_bench_support.h"

namespace {

constexpr int kItems = 100000;

std::string ItemId(int i) {
    return "dir" + std::to_string(i % 100) + "/file" + std::to_string(i) + ".dll";
}

// Writes both descriptors and the id lists the shell baseline compares.
void PrepareDescriptors() {
    std::vector<int> order(kItems);
    std::iota(order.begin(), order.end(), 0);
    std::mt19937 random(7);
    std::shuffle(order.begin(), order.end(), random);

    std::string installed = "<update><compare><list id=\"files\">";
    std::string downloaded = installed;
    std::string installedIds;
    std::string downloadedIds;
    for (int i : order) {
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
    const std::string actions =
        "<actions><action type=\"download\"><params><downloadroot>${server}</downloadroot>"
        "<savedir>${cache}</savedir><files ref=\"files\"/></params></action>"
        "<action type=\"deletefile\"><params><files ref=\"files\"/></params></action></actions>";
    installed += "</list></compare><actions/></update>";
    downloaded += "</list></compare>" + actions + "</update>";
    const std::string& root = updater_bench::Root();
    updater_bench::WriteText(root + "/app/update.xml", installed);
    updater_bench::WriteText(root + "/cache/update.xml", downloaded);
    updater_bench::WriteText(root + "/ids/installed.txt", installedIds);
    updater_bench::WriteText(root + "/ids/downloaded.txt", downloadedIds);
    CUpdateXMLCompare::GetInstance().SetXmlPaths(CTextString(root + "/app/update.xml"),
                                                 CTextString(root + "/cache/update.xml"));
}

void BM_Compare(benchmark::State& state) {
    const double before = updater_bench::PeakRssMiB();
    for (auto _ : state) {
        if (!CUpdateXMLCompare::GetInstance().Compare()) {
            state.SkipWithError("compare failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * 2 * kItems);
    state.counters["peak_rss_growth_MiB"] = updater_bench::PeakRssMiB() - before;
    const auto& lists = CUpdateXMLCompare::GetInstance().GetLists();
    if (!lists.empty()) {
        state.counters["changed"] = static_cast<double>(lists[0].changed.size());
        state.counters["removed"] = static_cast<double>(lists[0].removed.size());
    }
}

void BM_SortComm(benchmark::State& state) {
    const std::string ids = updater_bench::Root() + "/ids";
    const std::string command = "cd '" + ids +
                                "' && LC_ALL=C sort installed.txt > i.s && LC_ALL=C sort "
                                "downloaded.txt > d.s && LC_ALL=C comm -3 i.s d.s > /dev/null";
    for (auto _ : state) {
        if (!updater_bench::Shell(command)) {
            state.SkipWithError("sort | comm failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * 2 * kItems);
}

BENCHMARK(BM_SortComm)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Compare)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
    updater_bench::Root();
    updater_bench::SetUpUpdater("http://127.0.0.1:1/");
    PrepareDescriptors();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"BM_Compare", "BM_SortComm"}}, "items_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    updater_bench::Cleanup();
    return 0;
}
