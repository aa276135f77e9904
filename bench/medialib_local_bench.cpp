// The media tree's local media at 100,000 files in 500 categories (1% of
// them in the default category "综合杂集"):
// - Load: "LocalMedia.xml" read the way the control reads it at start (the
//   store's load on the engine message thread, the records posted to the
//   window, the branch inserting them into the tree window), until the last
//   file is in the tree; against a plain XML parse of the same file with
//   direct inserts of the same rows under 500 parents in a tree list.
// - Filter: a keyword held by 1% of the names (the tree's Search), against a
//   bare substring loop over the same names and pinyins plus one refresh.
// - Paint: a repaint of 40 rows of files while the tree holds 100,000 files,
//   against the same at 1,000 files and against a fill plus the 40 texts.
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "common_bench_ratio.h"
#include "medialib_tree_floor.h"
#include "mlc/media_library_store.h"
#include "mlc/media_tree_list.h"
#include "mlr/tree_messages.h"
#include "mls/settings/setting.h"
#include "mls/settings/skin.h"
#include "mls/text/pinyin.h"
#include "mls_treelist_bench.h"
#include "platform/ui/scroll_bar.h"

using namespace plat;

namespace {

constexpr int kMedia = 100000;
constexpr int kCategories = 500;  // the default category among them
constexpr int kSmallMedia = 1000;
constexpr int kSmallCategories = 5;
constexpr int kWidth = 400;
constexpr int kHeight = 825;  // 40 whole rows under the header
constexpr char kDefaultCategory[] = "综合杂集";
// Held by 1% of the names; its pinyin by no other name's pinyin.
constexpr char16_t kKeyword[] = u"演唱会";

// One category in a hundred files is the default one; the others share the
// named categories evenly. No category name holds another and no file of
// the default category names one, so the load moves and rewrites nothing.
std::string CategoryOf(int index, int categories) {
    if (index % 100 == 0) {
        return kDefaultCategory;
    }
    char name[32];
    std::snprintf(name, sizeof name, "分类%03d", 1 + (index * 7919) % (categories - 1));
    return name;
}

std::string NameOf(int index) {
    char name[64];
    std::snprintf(name, sizeof name, index % 100 == 50 ? "演唱会 Live %05d" : "电影 Movie %05d",
                  index);
    return name;
}

// "LocalMedia.xml" as the store writes it.
std::string LocalMediaText(int media, int categories) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Root>\r\n<Medias>\r\n";
    for (int i = 0; i < media; ++i) {
        const std::string category = CategoryOf(i, categories);
        const std::string name = NameOf(i) + ".mp3";
        out += "<LM Name=\"" + name + "\" NamePinYin=\"" +
               Utf16ToUtf8(ToPinYin(Utf8ToUtf16(name))) + "\" ExtName=\".mp3\" Genera=\"" +
               category + "\" Duration=\"3:2" + std::to_string(i % 10) +
               "\" FileSize=\"4096000\">D:\\媒体\\" + category + "\\" + name + "</LM>\r\n";
    }
    return out + "</Medias>\r\n</Root>\r\n";
}

// A data folder holding a "LocalMedia.xml" of `media` files.
std::string DataFolder(const std::string& name, int media, int categories) {
    const std::string folder = mls_bench::Root() + "/" + name;
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/LocalMedia.xml", std::ios::binary)
        << LocalMediaText(media, categories);
    return folder;
}

// The media tree, with the list's one-branch expansion reachable.
class BenchTree : public CMediaTreeList {
public:
    void SetSingleExpand(BOOL on) { m_bSingleExpand = on; }
};

// The media tree window in a pop-up, over its own data folder.
struct TreeWindow {
    CWnd frame;
    std::unique_ptr<BenchTree> tree;

    explicit TreeWindow(const std::string& dataFolder) {
        static const bool skin = [] {
            theSetting.Init();
            theSkin.Load();
            return true;
        }();
        (void)skin;
        // The tree's store takes its paths from the settings when made.
        theSetting.m_strDataFolder = Utf8ToUtf16(dataFolder);
        tree = std::make_unique<BenchTree>();
        frame.CreateEx(0, fw::AfxRegisterWndClass(0), u"bench", ui::WS_POPUP | ui::WS_VISIBLE,
                       CRect(0, 0, kWidth * 2, kHeight), nullptr, 0);
        tree->Create(u"OrvReelbox", ui::WS_CHILD | ui::WS_VISIBLE, CRect(0, 0, kWidth, kHeight),
                     &frame, 0);
        mls_bench::Pump();
    }
};

// The control's start: the store's load posted to the engine message
// thread; returns once the last posted record went through the window.
bool LoadThroughEngine(CMediaTreeList& tree) {
    CMediaLibraryStore* store = tree.GetStore();
    tree.PostLoad(TM_LOAD_LOCALMEDIA);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    for (;;) {
        // The records are posted before the state says loaded: a queue
        // emptied after that holds none.
        const bool loaded = store->m_nLocalMediaState == CMediaLibraryStore::kLoaded;
        mls_bench::Pump();
        if (loaded) {
            return true;
        }
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::yield();
    }
}

std::vector<HTREELISTITEM> CategoryNodes(CMediaTreeList& tree) {
    std::vector<HTREELISTITEM> nodes;
    for (HTREELISTITEM item = tree.GetChildItem(tree.m_hLocalFilesItem); item != nullptr;
         item = tree.GetNextSiblingItem(item)) {
        if (tree.GetNodeType(item) == kNodeCategory) {
            nodes.push_back(item);
        }
    }
    return nodes;
}

// Files under the categories, and those of them shown.
struct FileCount {
    int files = 0;
    int shown = 0;
};

FileCount CountFiles(CMediaTreeList& tree) {
    FileCount count;
    for (HTREELISTITEM category : CategoryNodes(tree)) {
        for (HTREELISTITEM item = tree.GetChildItem(category); item != nullptr;
             item = tree.GetNextSiblingItem(item)) {
            ++count.files;
            count.shown += item->bVisible ? 1 : 0;
        }
    }
    return count;
}

// The branch's result: every file in the tree, every category once.
const char* CheckLoaded(CMediaTreeList& tree, int media, int categories) {
    if (CategoryNodes(tree).size() != static_cast<size_t>(categories)) {
        return "categories missing or doubled";
    }
    return CountFiles(tree).files == media ? nullptr : "files missing";
}

// Takes the loaded files out again (as at the window's end) and lets the
// store load once more.
void Unload(CMediaTreeList& tree) {
    const std::vector<HTREELISTITEM> categories = CategoryNodes(tree);
    tree.FreeLocalMediaNodes();
    for (HTREELISTITEM category : categories) {
        tree.DeleteItem(category, FALSE);
    }
    tree.GetStore()->m_nLocalMediaState = CMediaLibraryStore::kNotLoaded;
    tree.Refresh();
    mls_bench::Pump();
}

const std::string& LoadFolder() {
    static const std::string folder = DataFolder("load", kMedia, kCategories);
    return folder;
}

TreeWindow& LoadWindow() {
    static TreeWindow* window = new TreeWindow(LoadFolder());
    return *window;
}

void SetRate(benchmark::State& state, double unitsPerIteration) {
    state.counters["rate"] = benchmark::Counter(
        unitsPerIteration * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// ---- Load.

void BM_PlainXmlLoad(benchmark::State& state) {
    const std::string file = LoadFolder() + "/LocalMedia.xml";
    mls_bench::ListWindow<CTreeListCtrl> window;
    CTreeListCtrl& list = window.list;
    for (auto _ : state) {
        state.PauseTiming();
        list.DeleteAllItems();
        HTREELISTITEM top = list.InsertItem(u"本地文件", nullptr, nullptr, nullptr, TRUE, FALSE);
        list.Expand(top, FALSE);
        state.ResumeTiming();
        TiXmlDocument doc(file);
        if (!doc.LoadFile(TIXML_ENCODING_UTF8)) {
            state.SkipWithError("the plain XML parse failed");
            break;
        }
        std::unordered_map<WString, HTREELISTITEM> parents;
        TiXmlElement* medias = doc.RootElement()->FirstChildElement("Medias");
        for (TiXmlElement* lm = medias->FirstChildElement("LM"); lm != nullptr;
             lm = lm->NextSiblingElement("LM")) {
            const WString name = Utf8ToUtf16(lm->Attribute("Name"));
            const WString genera = Utf8ToUtf16(lm->Attribute("Genera"));
            const WString path = Utf8ToUtf16(lm->GetText());
            HTREELISTITEM& parent = parents[genera];
            if (parent == nullptr) {
                parent = list.InsertItem(genera.c_str(), nullptr, top, nullptr, TRUE, FALSE);
            }
            list.InsertItem(name.c_str(), nullptr, parent, nullptr, TRUE, FALSE);
            benchmark::DoNotOptimize(path.data());
        }
        list.Refresh();
        state.PauseTiming();
        if (parents.size() != kCategories) {
            state.SkipWithError("parents missing");
        }
        state.ResumeTiming();
    }
    SetRate(state, kMedia);
}

void BM_LocalMediaLoad(benchmark::State& state) {
    BenchTree& tree = *LoadWindow().tree;
    for (auto _ : state) {
        state.PauseTiming();
        Unload(tree);
        state.ResumeTiming();
        if (!LoadThroughEngine(tree)) {
            state.SkipWithError("the load did not end");
            break;
        }
        state.PauseTiming();
        if (const char* fault = CheckLoaded(tree, kMedia, kCategories)) {
            state.SkipWithError(fault);
        }
        state.ResumeTiming();
    }
    SetRate(state, kMedia);
}

// ---- Filter.

// The tree as the load leaves it.
BenchTree& LoadedTree() {
    BenchTree& tree = *LoadWindow().tree;
    if (CountFiles(tree).files != kMedia) {
        Unload(tree);
        LoadThroughEngine(tree);
    }
    return tree;
}

void SetKeyword(CMediaTreeList& tree, const WString& keyword) {
    tree.m_Keyword = keyword;
    tree.m_KeywordPinYin = ToPinYin(keyword);
    tree.Search();
    mls_bench::Pump();
}

void BM_SubstringLoopAndRefresh(benchmark::State& state) {
    BenchTree& tree = LoadedTree();
    std::vector<WString> names;
    std::vector<WString> pinyins;
    for (HTREELISTITEM category : CategoryNodes(tree)) {
        for (HTREELISTITEM item = tree.GetChildItem(category); item != nullptr;
             item = tree.GetNextSiblingItem(item)) {
            const auto* media = static_cast<const tagLocalMedia*>(tree.GetNodeData(item)->record);
            names.push_back(media->name);
            pinyins.push_back(media->namePinYin);
        }
    }
    const WString keyword = kKeyword;
    const WString pinyin = ToPinYin(keyword);
    int matches = 0;
    for (auto _ : state) {
        // As before each filter: the tree was walked whole just now. The
        // refresh lays out the rows the filter leaves.
        state.PauseTiming();
        SetKeyword(tree, u"");
        SetKeyword(tree, kKeyword);
        state.ResumeTiming();
        matches = 0;
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i].find(keyword) != WString::npos ||
                pinyins[i].find(pinyin) != WString::npos) {
                ++matches;
            }
        }
        tree.Refresh();
    }
    if (matches != kMedia / 100) {
        state.SkipWithError("the keyword does not match 1%");
    }
    SetKeyword(tree, u"");
    SetRate(state, kMedia);
}

void BM_KeywordFilter(benchmark::State& state) {
    BenchTree& tree = LoadedTree();
    for (auto _ : state) {
        state.PauseTiming();
        SetKeyword(tree, u"");
        state.ResumeTiming();
        tree.m_Keyword = kKeyword;
        tree.m_KeywordPinYin = ToPinYin(tree.m_Keyword);
        tree.Search();
        state.PauseTiming();
        if (CountFiles(tree).shown != kMedia / 100) {
            state.SkipWithError("the filter shows other files than the keyword's");
        }
        state.ResumeTiming();
    }
    SetKeyword(tree, u"");
    SetRate(state, kMedia);
}

// ---- Paint.

// A tree loaded with every category open, scrolled into the middle one so
// that all 40 rows are files.
struct PaintTree {
    TreeWindow window;

    PaintTree(const std::string& folder, int media, int categories) : window(folder) {
        BenchTree& tree = *window.tree;
        LoadThroughEngine(tree);
        tree.SetSingleExpand(FALSE);
        tree.Expand(tree.m_hLocalFilesItem, FALSE);
        const std::vector<HTREELISTITEM> nodes = CategoryNodes(tree);
        for (HTREELISTITEM category : nodes) {
            tree.Expand(category, FALSE);
        }
        tree.Refresh();
        HTREELISTITEM row = tree.GetChildItem(nodes[nodes.size() / 2]);
        for (int i = 0; i < 100 && tree.GetNextSiblingItem(row) != nullptr; ++i) {
            row = tree.GetNextSiblingItem(row);
        }
        tree.EnsureVisible(row);
        tree.Invalidate(FALSE);
        tree.UpdateWindow();
        mls_bench::Pump();
        if (CheckLoaded(tree, media, categories) != nullptr) {
            std::fprintf(stderr, "paint scene: the load is incomplete\n");
        }
    }
};

struct PaintScene {
    PaintTree big{DataFolder("paint-big", kMedia, kCategories), kMedia, kCategories};
    PaintTree small{DataFolder("paint-small", kSmallMedia, kSmallCategories), kSmallMedia,
                    kSmallCategories};
    mlc_bench::FloorWnd floor;

    PaintScene() {
        CWnd& frame = big.window.frame;
        floor.Create(fw::AfxRegisterWndClass(0), u"floor", ui::WS_CHILD | ui::WS_VISIBLE,
                     CRect(kWidth, 0, kWidth * 2, kHeight), &frame, 1);
        BenchTree& tree = *big.window.tree;
        floor.rows = mlc_bench::DrawnRows(tree, tree.GetTopItem(),
                                          static_cast<size_t>(tree.GetRowsInView()) + 1);
        mls_bench::Pump();
    }
};

PaintScene& ThePaintScene() {
    static PaintScene* scene = new PaintScene();
    return *scene;
}

void RepaintTree(benchmark::State& state, PaintTree& paint) {
    BenchTree& tree = *paint.window.tree;
    state.counters["rows"] = tree.GetRowsInView();
    mlc_bench::Repaint(state, tree);
}

void BM_RepaintAt1000Items(benchmark::State& state) {
    RepaintTree(state, ThePaintScene().small);
}

void BM_RepaintAt100000Items(benchmark::State& state) {
    RepaintTree(state, ThePaintScene().big);
}

void BM_FillAndTextsRepaint(benchmark::State& state) {
    PaintScene& scene = ThePaintScene();
    state.counters["rows"] = static_cast<double>(scene.floor.rows.size());
    mlc_bench::Repaint(state, scene.floor);
}

BENCHMARK(BM_PlainXmlLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalMediaLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubstringLoopAndRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeywordFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintAt1000Items)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintAt100000Items)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillAndTextsRepaint)->Unit(benchmark::kMicrosecond);
// The same repaint once more, compared with the floor under its own name.
BENCHMARK(BM_RepaintAt100000Items)->Name("BM_LocalTreeRepaint")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (!mls_bench::PrepareRun()) {
        std::perror("scratch root");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"BM_LocalMediaLoad", "BM_PlainXmlLoad"},
                            {"BM_KeywordFilter", "BM_SubstringLoopAndRefresh"},
                            {"BM_RepaintAt100000Items", "BM_RepaintAt1000Items"},
                            {"BM_LocalTreeRepaint", "BM_FillAndTextsRepaint"}},
                           "rate");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    mls_bench::EndRun();
    return 0;
}
