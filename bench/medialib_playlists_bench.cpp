// The media tree's playlists against TinyXML 2.6 with direct inserts:
// loading a playlist of 10,000 entries (the store's load, the posted
// entries, the branch's inserts) against a parse of the same file and an
// insert per row; and adding a folder of 1,000 media files, where every
// add rewrites the playlist's file, against 1,000 saves of the same
// growing document. Both also count the bytes written.
#include <benchmark/benchmark.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common_bench_ratio.h"
#include "mlc/media_library_store.h"
#include "mlc/playlist_branch.h"
#include "mls/settings/setting.h"

namespace {

// Times the media tree's playlist code against TinyXML inside a scratch folder made once and
// removed at the end of main. BenchWindow stands in for the tree window: it keeps rows in memory,
// forwards store-owner calls to the branch, and queues posted entry blocks until Pump hands them
// over. Control ties one branch, store and window to a data folder, and each playlist round builds
// a new one outside the timed region. RatioReporter pairs each side's rate counter with its
// TinyXML counterpart. kLoadEntries is also the row count each load round checks.
constexpr int kLoadEntries = 10000;
constexpr int kFolderFiles = 1000;
constexpr size_t kMediaBytes = 40960;

// Made on first call. mkdtemp fills in the XXXXXX in place, which is why the path is a mutable
// string. The run stops on failure, since every file below lives under this folder.
const std::string& Folder() {
    static const std::string folder = [] {
        std::string path =
            (std::filesystem::temp_directory_path() / "playlists-bench-XXXXXX").string();
        if (mkdtemp(path.data()) == nullptr) {
            std::perror("scratch folder");
            std::exit(1);
        }
        return path;
    }();
    return folder;
}

// One tree row. Its parent and children are raw pointers into a std::deque, which keeps them valid
// as more rows are appended.
struct Row {
    Row* parent = nullptr;
    std::vector<Row*> children;
    plat::WString text;
    tagMediaItemData* data = nullptr;
    bool expanded = false;
};

// A tree of plain rows: what the branch asks of the window, without drawing.
class BenchWindow : public IBranchWindow, public IMediaStoreOwner {
public:
    // The window stores the address of Control::raw, not the branch itself, because it is built
    // before the branch exists. Every forwarding call reads through that address at call time.
    explicit BenchWindow(CPlaylistBranch** branch) : branch_(branch) {
        // This root row, with empty text, is the playlists node that lists are inserted under.
        playlists_ = NewRow(nullptr, u"");
    }

    // Appends to a deque, so pointers to earlier rows stay valid. The row is linked to its parent
    // unless it is the root.
    Row* NewRow(Row* parent, const plat::WString& text) {
        rows_.emplace_back();
        Row* row = &rows_.back();
        row->parent = parent;
        row->text = text;
        if (parent != nullptr) {
            parent->children.push_back(row);
        }
        return row;
    }
    // Drains the blocks queued by PostEntryBlock and PostPlaylistEntry in arrival order, handing
    // each one to the branch. A block posted during a call is still picked up by the same loop.
    // Without this call, posted entries never reach the tree.
    void Pump() {
        while (!posted_.empty()) {
            tagPlaylistEntryBlock* block = posted_.front();
            posted_.pop_front();
            (*branch_)->OnAddPlaylistEntry(block);
        }
    }

    MediaTreeItem PlaylistsNode() override { return playlists_; }
    MediaTreeItem MusicChartsNode() override { return nullptr; }
    MediaTreeItem InsertLast(MediaTreeItem parent, const plat::WString& text,
                             tagMediaItemData* data, bool) override {
        Row* row = NewRow(static_cast<Row*>(parent), text);
        row->data = data;
        return row;
    }
    // Only unlinks the row from its parent's children. The row itself stays in rows_ until the
    // window is destroyed.
    void DeleteNode(MediaTreeItem item, bool) override {
        auto& siblings = static_cast<Row*>(item)->parent->children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), item));
    }
    void SetNodeText(MediaTreeItem item, const plat::WString& text) override {
        static_cast<Row*>(item)->text = text;
    }
    tagMediaItemData* NodeData(MediaTreeItem item) override {
        return static_cast<Row*>(item)->data;
    }
    MediaTreeItem Parent(MediaTreeItem item) override { return static_cast<Row*>(item)->parent; }
    MediaTreeItem FirstChild(MediaTreeItem item) override {
        auto& children = static_cast<Row*>(item)->children;
        return children.empty() ? nullptr : children.front();
    }
    MediaTreeItem NextSibling(MediaTreeItem) override { return nullptr; }
    bool IsExpanded(MediaTreeItem item) override { return static_cast<Row*>(item)->expanded; }
    void Expand(MediaTreeItem item) override { static_cast<Row*>(item)->expanded = true; }
    std::vector<MediaTreeItem> SelectedNodes() override { return {}; }
    void SetSelection(const std::vector<MediaTreeItem>&) override {}
    void EnsureVisible(MediaTreeItem) override {}
    void RefreshTree() override {}
    void RefreshAfterEntries() override {}
    void FreeNodeData(tagMediaItemData* data) override { delete data; }
    MediaTreeItem CurrentItem() override { return nullptr; }
    void PlayUrl(const plat::WString&) override {}
    void SetCurrentItem(MediaTreeItem) override {}
    void StopPlayback() override {}
    void ReportLocalPlay(const plat::WString&, int32_t) override {}
    int32_t GetPlayMode() override { return 20; }
    void SetPlayMode(int32_t) override {}
    uint32_t RandomBelow(uint32_t) override { return 0; }
    int ShowMessage(const plat::WString&, const plat::WString&, uint32_t) override { return 6; }
    void ShowPlaylistToolbar() override {}
    void BeginRenameEdit(MediaTreeItem, const plat::WString&) override {}
    void* GetFileIcon(const plat::WString&) override { return this; }
    void LocateFile(const plat::WString&) override {}
    void ShowLocalMediaProperties(tagLocalMedia*) override {}
    void ShowSongProperties(const plat::WString&, const plat::WString&,
                            const plat::WString&) override {}
    std::vector<plat::WString> ChooseFiles(const plat::WString&) override { return {}; }
    plat::WString ChooseFolder(const plat::WString&) override { return {}; }
    // Returns a reference to pending_, so the branch can both read and overwrite the stored item.
    MediaTreeItem& PendingExpandItem() override { return pending_; }
    // Unlike entry blocks, a new playlist reaches the branch synchronously, so it exists before
    // this returns true.
    bool SendAddPlaylist(tagMediaItemData* data, int32_t code) override {
        (*branch_)->OnAddPlaylist(data, code);
        return true;
    }
    bool PostEntryBlock(tagPlaylistEntryBlock* block) override {
        posted_.push_back(block);
        return true;
    }
    CMediaLibraryStore* Store() override { return store; }
    plat::WString DataFolder() override { return theSetting.m_strDataFolder; }

    // These take ownership of what they are given and delete it without acting on it;
    // PostLoadPlaylist does the same with the name.
    void AddLocalMedia(tagLocalMedia* media, int32_t) override { delete media; }
    void PostAddDownload(tagChannelDownload* download, int32_t) override { delete download; }
    void AddPlaylist(tagPlaylist* playlist, int32_t code) override {
        (*branch_)->AddPlaylist(playlist, code);
    }
    plat::WString GetConfigPlaylistName() override { return (*branch_)->GetConfigPlaylistName(); }
    void SetConfigPlaylistName(const plat::WString& name) override {
        (*branch_)->SetConfigPlaylistName(name);
    }
    CCritSection& PlaylistLock() override { return (*branch_)->PlaylistLock(); }
    bool IsPlaylistMapEmpty() override { return (*branch_)->IsPlaylistMapEmpty(); }
    std::vector<tagPlaylistNodeRef> PlaylistNodes() override { return (*branch_)->PlaylistNodes(); }
    void PostPlaylistEntry(tagPlaylistEntryBlock* block) override { posted_.push_back(block); }
    void PostLoadPlaylist(plat::WString* name, MediaTreeItem) override { delete name; }

    // Null until Control sets it after creating the store. Store() returns whatever is here.
    CMediaLibraryStore* store = nullptr;

private:
    CPlaylistBranch** branch_;
    std::deque<Row> rows_;
    Row* playlists_;
    std::deque<tagPlaylistEntryBlock*> posted_;
    MediaTreeItem pending_ = nullptr;
};

// The branch, its window and store over one data folder.
struct Control {
    // The data folder goes into the global settings first, so DataFolder() already answers with it
    // when the branch and store are made. raw is set right after the branch, so forwarding calls
    // from then on reach it.
    explicit Control(const std::string& folder) {
        theSetting.m_strDataFolder = plat::Utf8ToUtf16(folder);
        branch = std::make_unique<CPlaylistBranch>(&window);
        raw = branch.get();
        store = std::make_unique<CMediaLibraryStore>(&window);
        window.store = store.get();
    }
    // Takes the last of the branch's playlist nodes as the new list's item. This holds only if
    // AddPlaylist appends its node at the end.
    MediaTreeItem AddList(const plat::WString& name, int32_t code) {
        branch->AddPlaylist(NewPlaylistRecord(name), code);
        const auto nodes = branch->PlaylistNodes();
        return nodes.back().item;
    }

    // Declaration order matters here. raw precedes window, whose constructor takes its address.
    // window precedes branch and store, so it is destroyed after both and is still alive while
    // they are torn down.
    CPlaylistBranch* raw = nullptr;
    BenchWindow window{&raw};
    std::unique_ptr<CPlaylistBranch> branch;
    std::unique_ptr<CMediaLibraryStore> store;
};

// kIsRate divides the total by elapsed seconds. For example, 10,000 entries per iteration over one
// iteration taking 50 ms gives 200,000 per second.
void SetRate(benchmark::State& state, double unitsPerIteration) {
    state.counters["rate"] = benchmark::Counter(
        unitsPerIteration * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The media files, made once: `count` files of the minimum size.
std::vector<std::string> MediaFiles(const std::string& folder, int count, size_t bytes) {
    // Creates a file only where none exists, so later calls on the same folder reuse them. Names
    // are zero-padded to five digits, song00000.mp3 through song00999.mp3 for 1,000 files.
    std::filesystem::create_directories(folder);
    std::vector<std::string> paths;
    const std::string body(bytes, 'm');
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/song%05d.mp3", i);
        paths.push_back(folder + name);
        if (!std::filesystem::exists(paths.back())) {
            std::ofstream(paths.back(), std::ios::binary) << body;
        }
    }
    return paths;
}

// A playlist file of `count` entries as the store writes it.
std::string PlaylistText(const std::vector<std::string>& files) {
    // Entry i is one CRLF-ended PLF element named song<i>.mp3, with fixed Duration and FileSize
    // attributes and the file's path as its text.
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Root>\r\n<Medias>\r\n";
    for (size_t i = 0; i < files.size(); ++i) {
        out += "<PLF Name=\"song" + std::to_string(i) +
               ".mp3\" NamePinYin=\"song\" ExtName=\".mp3\" "
               "Duration=\"3:00\" FileSize=\"40960\">" +
               files[i] + "</PLF>\r\n";
    }
    return out + "</Medias>\r\n</Root>\r\n";
}

const std::string& LoadFolder() {
    // Made once and shared by both load benchmarks, so both parse the identical Big.xml.
    static const std::string folder = [] {
        const std::string data = Folder() + "/load";
        // Empty files: the load only asks whether each one is still there.
        const auto files = MediaFiles(data + "/media", kLoadEntries, 0);
        std::filesystem::create_directories(data + "/PlayList");
        std::ofstream(data + "/PlayList/Big.xml", std::ios::binary) << PlaylistText(files);
        return data;
    }();
    return folder;
}

void BM_PlaylistLoad(benchmark::State& state) {
    const std::string folder = LoadFolder();
    const std::string file = folder + "/PlayList/Big.xml";
    // The playlist text is read once and written back before every round, untimed. Each load
    // therefore starts from the same bytes, whatever an earlier round left in the file.
    const std::string text = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(file, std::ios::binary) << text;
        // A new branch, window and store is built untimed each round, so only the store's load and
        // the draining Pump are timed.
        auto control = std::make_unique<Control>(folder);
        const MediaTreeItem list = control->AddList(u"Big", kPlaylistFromStore);
        state.ResumeTiming();
        control->store->LoadPlaylist(u"Big", list);
        control->window.Pump();
        state.PauseTiming();
        // The check and the teardown in reset are untimed. A count other than 10,000 marks the run
        // as failed instead of reporting a rate.
        if (static_cast<Row*>(list)->children.size() != kLoadEntries) {
            state.SkipWithError("entries missing");
        }
        control.reset();
        state.ResumeTiming();
    }
    SetRate(state, kLoadEntries);
}

void BM_TinyXmlPlaylistLoad(benchmark::State& state) {
    const std::string file = LoadFolder() + "/PlayList/Big.xml";
    for (auto _ : state) {
        state.PauseTiming();
        // Row storage is made untimed, as Control is on the other side. The parse, the walk over
        // PLF elements and one row per element are all timed.
        auto rows = std::make_unique<std::deque<Row>>();
        Row list;
        state.ResumeTiming();
        TiXmlDocument doc(file);
        if (!doc.LoadFile(TIXML_ENCODING_UTF8)) {
            state.SkipWithError("TinyXML load failed");
            break;
        }
        TiXmlElement* medias = doc.RootElement()->FirstChildElement("Medias");
        for (TiXmlElement* plf = medias->FirstChildElement("PLF"); plf != nullptr;
             plf = plf->NextSiblingElement("PLF")) {
            rows->emplace_back();
            Row& row = rows->back();
            row.text = plat::Utf8ToUtf16(plf->Attribute("Name"));
            row.parent = &list;
            list.children.push_back(&row);
        }
        state.PauseTiming();
        if (list.children.size() != kLoadEntries) {
            state.SkipWithError("TinyXML rows missing");
        }
        rows.reset();
        state.ResumeTiming();
    }
    SetRate(state, kLoadEntries);
}

// 1,000 files of 40,960 bytes each, made once and shared by both add-folder benchmarks.
const std::vector<std::string>& FolderFiles() {
    static const std::vector<std::string> files =
        MediaFiles(Folder() + "/walk/media", kFolderFiles, kMediaBytes);
    return files;
}

void BM_PlaylistAddFolder(benchmark::State& state) {
    const auto& files = FolderFiles();
    const std::string data = Folder() + "/walk/data";
    double bytes = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Control control(data);
        // Each round gets a new name (Folder0, Folder1 and so on), so every round adds into an
        // empty list and a new file.
        const plat::WString name = u"Folder" + plat::Utf8ToUtf16(std::to_string(round++));
        const MediaTreeItem list = control.AddList(name, kPlaylistFromCategory);
        const std::string file = data + "/PlayList/" + plat::Utf16ToUtf8(name) + ".xml";
        state.ResumeTiming();
        // The folder is passed with a backslash and the *.* pattern. The resulting entries land in
        // the tree only through the Pump that follows, which is timed too.
        control.branch->AddFolderToPlaylist(plat::Utf8ToUtf16(Folder() + "/walk/media") + u"\\*.*",
                                            list);
        control.window.Pump();
        state.PauseTiming();
        if (static_cast<Row*>(list)->children.size() != files.size()) {
            state.SkipWithError("entries missing");
        }
        // Each add saved the whole file: n(n+1)/2 rows' worth in all.
        bytes += static_cast<double>(std::filesystem::file_size(file)) * (files.size() + 1) / 2;
        state.ResumeTiming();
    }
    SetRate(state, kFolderFiles);
    // bytes is summed over all rounds, so dividing by iterations gives the estimated bytes written
    // per round.
    state.counters["bytes"] = bytes / static_cast<double>(state.iterations());
}

void BM_TinyXmlAddFolder(benchmark::State& state) {
    const auto& files = FolderFiles();
    const std::string path = Folder() + "/walk/tiny.xml";
    double bytes = 0;
    for (auto _ : state) {
        // The document grows one element at a time and is saved after each insert, mirroring a
        // branch whose every add rewrites the file. All of it, saves included, is timed.
        TiXmlDocument doc;
        doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
        auto* root = new TiXmlElement("Root");
        doc.LinkEndChild(root);
        auto* medias = new TiXmlElement("Medias");
        root->LinkEndChild(medias);
        for (size_t i = 0; i < files.size(); ++i) {
            auto* plf = new TiXmlElement("PLF");
            plf->SetAttribute("Name", ("song" + std::to_string(i) + ".mp3").c_str());
            plf->SetAttribute("NamePinYin", "song");
            plf->SetAttribute("ExtName", ".mp3");
            plf->SetAttribute("Duration", "");
            plf->SetAttribute("FileSize", "40960");
            plf->LinkEndChild(new TiXmlText(files[i].c_str()));
            medias->LinkEndChild(plf);
            // Overwrites the same tiny.xml each time, so after the last save its size is that of
            // all 1,000 rows.
            doc.SaveFile(path.c_str());
        }
        state.PauseTiming();
        bytes += static_cast<double>(std::filesystem::file_size(path)) * (files.size() + 1) / 2;
        state.ResumeTiming();
    }
    SetRate(state, kFolderFiles);
    state.counters["bytes"] = bytes / static_cast<double>(state.iterations());
}

BENCHMARK(BM_TinyXmlPlaylistLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaylistLoad)->Unit(benchmark::kMillisecond);
// Fixed at three rounds each, since one round already performs 1,000 whole-file saves. The bytes
// counter averages over exactly these rounds.
BENCHMARK(BM_TinyXmlAddFolder)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlaylistAddFolder)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Each pair sets the playlist code's rate counter, written by SetRate, against TinyXML's.
    RatioReporter reporter({{"BM_PlaylistLoad", "BM_TinyXmlPlaylistLoad"},
                            {"BM_PlaylistAddFolder", "BM_TinyXmlAddFolder"}},
                           "rate");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Removes the scratch folder and everything in it once all benchmarks have run.
    std::filesystem::remove_all(Folder());
    return 0;
}
