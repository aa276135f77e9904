// One progress report of one of 100 running downloads, as the tree window's
// thread handles it (look-up, record update, the save of "ChsDownload.xml",
// the repaint request), against the store's save of the same record into
// the same file alone: the floor, since every report rewrites the file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common_bench_ratio.h"
#include "mlc/downloads/download_branch.h"
#include "mlc/media_library_store.h"
#include "mlr/tree_messages.h"
#include "mls/settings/setting.h"

namespace {

// Both benchmarks cycle their report index modulo this count, and FreshDataFolder saves this many
// records, so every save rewrites a file holding 100 downloads.
constexpr int kDownloads = 100;

// Made once per process by the static initializer: mkdtemp fills in the trailing XXXXXX of the
// path in place and returns null on failure, which exits the process with status 1; main removes
// the whole folder at the end.
const std::string& Folder() {
    static const std::string folder = [] {
        std::string path =
            (std::filesystem::temp_directory_path() / "downloads-bench-XXXXXX").string();
        if (mkdtemp(path.data()) == nullptr) {
            std::perror("scratch folder");
            std::exit(1);
        }
        return path;
    }();
    return folder;
}

// A window with no rows to show: only the store behind it does work.
class StoreOnlyHost : public IDownloadTreeHost {
public:
    explicit StoreOnlyHost(CMediaLibraryStore& store) : store_(store) {}
    plat::ui::Hwnd TreeWindow() override { return {}; }
    void PostToTree(uint32_t, plat::ui::WParam, plat::ui::LParam) override {}
    MediaTreeItem FixedNode(int32_t) override { return nullptr; }
    std::vector<MediaTreeItem> Children(MediaTreeItem) override { return {}; }
    tagMediaItemData* ItemData(MediaTreeItem) override { return nullptr; }
    MediaTreeItem ParentOf(MediaTreeItem) override { return nullptr; }
    MediaTreeItem InsertLast(MediaTreeItem, const plat::WString&, tagMediaItemData*) override {
        // Returns a non-null dummy handle so the branch sees each insert as made; no method of
        // this host ever reads it.
        return reinterpret_cast<MediaTreeItem>(1);
    }
    void DeleteItem(MediaTreeItem) override {}
    void FreeItemData(tagMediaItemData* data) override { delete data; }
    bool IsExpanded(MediaTreeItem) override { return true; }
    void Expand(MediaTreeItem) override {}
    void SelectOnly(MediaTreeItem) override {}
    void EnsureVisible(MediaTreeItem) override {}
    std::vector<MediaTreeItem> SelectedItems() override { return {}; }
    void RepaintNow() override {}
    void Invalidate() override {}
    int MessageBox(const plat::WString&, const plat::WString&, uint32_t) override { return 0; }
    void SendToPlayer(uint32_t, const std::string&) override {}
    void SendToList(uint32_t, const std::string&) override {}
    void PlayUrl(const plat::WString&) override {}
    void ClearCurrentPlayItem() override {}
    void ReportLocalPlay(const plat::WString&, int32_t) override {}
    void FireMLEvent() override {}
    // Save and remove are the only calls passed on, both to the one store the benchmark made.
    void SaveDownload(const tagChannelDownload* download) override {
        store_.SaveDownload(download);
    }
    void RemoveDownload(const tagChannelDownload* download) override {
        store_.RemoveDownload(download);
    }
    void AddMediaFile(const plat::WString&) override {}
    void LocateFile(const plat::WString&) override {}
    void ShowOnlineFileProperty(tagChannelDownload*) override {}
    uint32_t EngineMessageThreadId() override { return 0; }
    void PostToEngineThread(uint32_t) override {}
    uint32_t EngineThreadIdSlot(int) override { return 0; }

private:
    CMediaLibraryStore& store_;
};

tagChannelDownload* NewDownload(int i) {
    auto* download = new tagChannelDownload;
    download->address = plat::Utf8ToUtf16("zep://host/film/" + std::to_string(i));
    download->name = u"\u7535\u5f71 " + plat::Utf8ToUtf16(std::to_string(i));
    download->namePinYin = u"dianying";
    download->saveDir = u"D:\\Movies\\";
    download->saveFileName = plat::Utf8ToUtf16("film" + std::to_string(i) + ".rmvb");
    download->fullPath = download->saveDir + download->saveFileName;
    download->state = kDownloadRunning;
    download->fileSize = 700000000;
    return download;
}

// A data folder whose "ChsDownload.xml" holds the 100 downloads.
void FreshDataFolder(const std::string& name) {
    // The data-folder setting is changed before any store is made, and each benchmark makes its
    // own store after this call, so all of them use this folder.
    const std::string folder = Folder() + "/" + name;
    std::filesystem::create_directories(folder);
    theSetting.m_strDataFolder = plat::Utf8ToUtf16(folder);
    CMediaLibraryStore store(nullptr);
    for (int i = 0; i < kDownloads; ++i) {
        // Each record is deleted at the end of its loop turn, once its save has returned.
        std::unique_ptr<tagChannelDownload> download(NewDownload(i));
        store.SaveDownload(download.get());
    }
}

void SetRate(benchmark::State& state) {
    // kIsRate divides the iteration count by the elapsed seconds, so "rate" is reports per second,
    // the counter main compares.
    state.counters["rate"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DownloadProgressReport(benchmark::State& state) {
    FreshDataFolder("window");
    CMediaLibraryStore store(nullptr);
    StoreOnlyHost host(store);
    CDownloadBranch branch(host);
    for (int i = 0; i < kDownloads; ++i) {
        // These records are handed to the branch and not deleted here.
        branch.OnDownloadAdded(NewDownload(i), kDownloadFromStore);
    }
    int round = 0;
    for (auto _ : state) {
        // i is taken before round grows, so it runs 0 to 99 and wraps: rounds 0 and 100 both
        // report download 0.
        const int i = round++ % kDownloads;
        auto* progress = new tagDownloadProgress;
        // Same address as the saved record but upper-case, so each look-up works with a key that
        // differs only in letter case.
        progress->address = plat::Utf8ToUtf16("ZEP://HOST/FILM/" + std::to_string(i));
        // Round 37 gives 37.5: the value never ends in .0 and changes from one report to the next.
        progress->percent = static_cast<float>(round % 100) + 0.5f;
        progress->speed = 512;
        branch.OnDownloadProgress(progress);
    }
    SetRate(state);
    branch.FreeDownloadNodes();
}

void BM_StoreSaveDownloadAlone(benchmark::State& state) {
    FreshDataFolder("floor");
    CMediaLibraryStore store(nullptr);
    std::vector<std::unique_ptr<tagChannelDownload>> downloads;
    for (int i = 0; i < kDownloads; ++i) {
        downloads.emplace_back(NewDownload(i));
    }
    int round = 0;
    for (auto _ : state) {
        // The floor changes the same fields of the same cycle of records and saves directly, with
        // no look-up and no repaint.
        tagChannelDownload& download = *downloads[round++ % kDownloads];
        download.percent = static_cast<float>(round % 100) + 0.5f;
        download.speed = 512;
        store.SaveDownload(&download);
    }
    SetRate(state);
}

BENCHMARK(BM_StoreSaveDownloadAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DownloadProgressReport)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The window's rate is paired with the floor's rate, the same "rate" counter set by SetRate.
    RatioReporter reporter({{"BM_DownloadProgressReport", "BM_StoreSaveDownloadAlone"}}, "rate");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove_all(Folder());
    return 0;
}
