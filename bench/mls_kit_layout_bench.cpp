// The tree list as the control shows it: the flat header subclassed over
// its header, the info bar showing a text and the tool bar below.
//  - A paint of the 900x600 list (text and two skin images a row) with its
//    header and both bars, at 1,000 and at 100,000 items, against memcpy of
//    the surface: goal at most 25 times the copy (a ratio of 0.04 or
//    more), and the 100,000-item paint within 1.2 times the 1,000-item one.
//  - 100,000 names sorted, appended in order under ten categories without
//    refresh, then one Refresh, against std::sort of the same keys alone:
//    goal at most 5 times (a ratio of 0.2 or more); the Refresh alone is
//    printed too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common_bench_ratio.h"
#include "mlr/node_data.h"
#include "mls/settings/setting.h"
#include "mls/settings/skin.h"
#include "mls/settings/skin_resource.h"
#include "mls/skin/skin_image.h"
#include "mls/skin/skin_module.h"
#include "mls/treelist/flat_header_ctrl.h"
#include "mls/treelist/media_tree_services.h"
#include "mls/treelist/tree_list_ctrl.h"
#include "mls/treelist/tree_list_info.h"
#include "mls/treelist/tree_list_panel.h"
#include "platform/ui/display.h"

using namespace plat::fw;
namespace ui = plat::ui;

namespace {

constexpr int kWidth = 900;
constexpr int kListHeight = 600;
constexpr int kBar = 20;
// The full height is 600 + 2 * 20 = 640: the list on top, with two 20-pixel bars below it.
constexpr int kHeight = kListHeight + 2 * kBar;

// Dispatches every message waiting for this thread without blocking. It is called after setup,
// refresh and teardown, so queued work finishes before timing or destruction.
void Pump() {
    MSG msg;
    while (ui::PeekMessage(&msg, HWND{}, 0, 0, ui::PM_REMOVE)) {
        ui::TranslateMessage(msg);
        ui::DispatchMessage(msg);
    }
}

// The static runs the skin setup once per process, even though BM_InsertSortedAndRefresh builds a
// new Layout every iteration.
void StartSkin() {
    static const bool started = [] {
        ui::SetScreenSize(ui::Size{1200, 800});
        theSetting.Init();
        theSkin.Load();
        SkinControl::GetSkinModule().Init();
        theSkinResource.LoadSkin();
        return true;
    }();
    (void)started;
}

// A list that does its own drawing and supplies the services interface with fixed answers;
// GetTreeList returns the list itself.
class CBenchList : public CTreeListCtrl, public IMediaTreeServices {
public:
    void DrawBackground(CDC* dc, RECT rcList) override {
        dc->FillSolidRect(&rcList, theSkin.m_clrListBackground);
    }
    void DrawItem(tagTreeListDrawItem* draw) override {
        CDC* dc = draw->pDC;
        const RECT row = draw->rcItem;
        const SIZE icon = theSkin.m_sizeIcon;
        // The icon is centred vertically; for example, a 20-pixel row with a 16-pixel icon gives
        // top = row.top + 2.
        const int top = row.top + (row.bottom - row.top - icon.cy) / 2;
        for (const UINT id : {205u, 222u}) {
            // A missing image is skipped, leaving the row's text and its other image.
            if (CSkinImage* image = theSkin.GetImage(id)) {
                // Image 205 sits 4 pixels from the left edge and image 222 sits 60 pixels from the
                // right edge.
                const int x = id == 205 ? row.left + 4 : row.right - 60;
                image->Draw(dc, x, top, x + icon.cx, top + icon.cy);
            }
        }
        dc->SetBkMode(ui::TRANSPARENT);
        dc->SetTextColor(theSkin.m_clrListNormalText);
        // The text box runs from just right of the left icon to 64 pixels short of the right edge,
        // clear of the second image, and an ellipsis cuts off any text that is too long.
        RECT text{row.left + 8 + icon.cx, row.top, row.right - 64, row.bottom};
        dc->DrawText(draw->strText, &text,
                     ui::DT_SINGLELINE | ui::DT_VCENTER | ui::DT_END_ELLIPSIS);
    }
    CTreeListCtrl* GetTreeList() override { return this; }
    void RecalcLayout() override {}
    void OnClick(const char16_t*, const char16_t*, int32_t) override {}
    void StopLocalSearch() override {}
    tagTreeListItem* GetActivePlaylist() override { return nullptr; }
    tagTreeListItem* GetSelectedPlaylistEntry() override { return nullptr; }
    void OnPlaylistCommand(uint32_t, tagTreeListItem*) override {}
    void MoveToPlaylist(tagTreeListItem*, tagTreeListItem*) override {}
    void MoveToCategory(tagTreeListItem*, tagTreeListItem*) override {}
    plat::WString GetSearchKeyword() const override { return u"keyword"; }
    tagTreeListItem* GetPlaylistsNode() const override { return nullptr; }
    uint32_t GetPlayMode() const override { return 20; }
    // Layout calls this before it expands the ten categories and the root.
    void OpenManyBranches() { m_bSingleExpand = FALSE; }
};

// The control's layout: list with the flat header, then the info bar and
// the tool bar along the bottom.
struct Layout {
    CWnd frame;
    CBenchList list;
    CFlatHeaderCtrl header;
    CTreeListInfo info;
    CTreeListPanel panel;
    // A deque keeps the addresses of earlier entries valid as new ones are added, and InsertItem
    // is given those addresses.
    std::deque<tagMediaItemData> data;
    // The ten category items; records are dealt to them in turn.
    std::vector<tagTreeListItem*> categories;

    // The order of steps is skin first, then the frame, the list, the header subclass, the
    // columns, the info bar and the tool bar. After that, the text is posted and pumped before any
    // item is inserted.
    Layout() {
        StartSkin();
        frame.CreateEx(0, nullptr, u"bench", ui::WS_POPUP | ui::WS_VISIBLE | ui::WS_CLIPCHILDREN, 0,
                       0, kWidth, kHeight, HWND{}, 0);
        // The list takes the top 600 pixels of the frame.
        list.Create(u"", ui::WS_CHILD | ui::WS_VISIBLE, RECT{0, 0, kWidth, kListHeight}, &frame, 1);
        list.SetShowRoot(FALSE);
        list.SetSkin(&theSkin);
        list.OpenManyBranches();
        header.SetSkin(&theSkin);
        // The flat header takes over the list's own header window, so header painting goes through
        // CFlatHeaderCtrl.
        header.SubclassWindow(list.GetHeaderCtrl()->m_hWnd);
        // The column widths are 900 - 17 - 49 = 834 and 48 pixels.
        list.InsertColumn(0, u"媒体", ui::HDF_LEFT | ui::HDF_STRING, kWidth - 17 - 49);
        list.InsertColumn(1, u"状态", ui::HDF_RIGHT | ui::HDF_STRING, 48);
        info.SetList(&list);
        info.CreateEx(0, nullptr, u"List InfoBar", ui::WS_CHILD | ui::WS_VISIBLE,
                      RECT{0, kListHeight, kWidth, kListHeight + kBar}, &frame, 0);
        // theInfoBar is set before PostInfoBarText below.
        theInfoBar = &info;
        panel.SetList(&list);
        panel.CreateEx(0, nullptr, u"List ToolBar", ui::WS_CHILD | ui::WS_VISIBLE,
                       RECT{0, kListHeight + kBar, kWidth, kHeight}, &frame, 0);
        PostInfoBarText(u"正在搜索 D:\\影视 ... 已找到 128 个媒体文件");
        Pump();
        // The root is hidden because SetShowRoot(FALSE) was called.
        tagTreeListItem* root = list.InsertItem(u"Root", nullptr, nullptr, nullptr, TRUE, FALSE);
        for (int c = 0; c < 10; ++c) {
            // Since c runs from 0 to 9, u'0' + c is always a single digit.
            categories.push_back(Add((u"分类 " + std::u16string(1, char16_t(u'0' + c))).c_str(),
                                     kNodeCategory, root));
            list.Expand(categories.back(), FALSE);
        }
        list.Expand(root, FALSE);
    }
    // The children are destroyed before the frame, then the pump handles the messages that
    // destruction queued.
    ~Layout() {
        panel.DestroyWindow();
        info.DestroyWindow();
        list.DestroyWindow();
        frame.DestroyWindow();
        Pump();
    }
    // Each item gets its own tagMediaItemData with the given type, and that data's address is
    // passed to InsertItem.
    tagTreeListItem* Add(const char16_t* text, int32_t type, tagTreeListItem* parent) {
        tagMediaItemData& d = data.emplace_back();
        d.type = type;
        return list.InsertItem(text, &d, parent, nullptr, TRUE, FALSE);
    }
};

// The fixed seed 7 yields the same names on every run: a prefix, eight random lowercase letters
// (random() % 26 picks 0 to 25) and .mp4.
std::vector<std::u16string> Names(int count) {
    std::mt19937 random(7);
    std::vector<std::u16string> names;
    names.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::u16string name = u"文件 ";
        for (int k = 0; k < 8; ++k) {
            name += static_cast<char16_t>(u'a' + random() % 26);
        }
        names.push_back(name + u".mp4");
    }
    return names;
}

// The item count is 1,000 or 100,000, dealt over the ten categories by i % 10. Filling the list,
// the Refresh and the pump all happen before the loop, so they are untimed.
void BM_PaintLayout(benchmark::State& state) {
    Layout layout;
    const int items = static_cast<int>(state.range(0));
    for (int i = 0; i < items; ++i) {
        layout.Add(u"文件 0001 纪录片 高清.mkv", kNodeLocalMedia,
                   layout.categories[static_cast<size_t>(i) % layout.categories.size()]);
    }
    layout.list.Refresh();
    Pump();
    // Each window of the layout painted once: the list, its header, both
    // bars and the bars' buttons.
    std::vector<HWND> windows = {layout.list.m_hWnd, layout.header.m_hWnd, layout.info.m_hWnd,
                                 layout.panel.m_hWnd};
    for (const HWND parent : {layout.header.m_hWnd, layout.info.m_hWnd, layout.panel.m_hWnd}) {
        ui::EnumChildWindows(parent, [&](HWND child) {
            windows.push_back(child);
            return true;
        });
    }
    // Invalidating without erase and then calling UpdateWindow paints each window at once, so one
    // iteration is one paint of the whole layout.
    for (auto _ : state) {
        for (const HWND window : windows) {
            ui::InvalidateRect(window, nullptr, false);
            ui::UpdateWindow(window);
        }
    }
    state.counters["windows"] = static_cast<double>(windows.size());
    // With one item per iteration, items_per_second is paints per second, the same unit as
    // BM_SurfaceCopy's copies per second.
    state.SetItemsProcessed(state.iterations());
}

void BM_SurfaceCopy(benchmark::State& state) {
    // The surface is 900 * 640 = 576,000 pixels, which at 4 bytes each is 2,304,000 bytes a copy.
    std::vector<uint32_t> from(static_cast<size_t>(kWidth) * kHeight, 0x112233);
    std::vector<uint32_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        // ClobberMemory keeps the copy from being removed as a store that is never read.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_InsertSortedAndRefresh(benchmark::State& state) {
    const std::vector<std::u16string> names = Names(100000);
    double refreshSeconds = 0;
    // Building the Layout, copying the names and destroying the Layout are paused, so the timed
    // work is the sort, the 100,000 adds and the Refresh.
    for (auto _ : state) {
        state.PauseTiming();
        auto layout = std::make_unique<Layout>();
        std::vector<std::u16string> keys = names;
        state.ResumeTiming();
        std::sort(keys.begin(), keys.end());
        // Sorted keys are dealt in turn to the ten categories, so each category receives 10,000
        // names in sorted order.
        for (size_t i = 0; i < keys.size(); ++i) {
            layout->Add(keys[i].c_str(), kNodeLocalMedia, layout->categories[i % 10]);
        }
        // The Refresh is also timed on its own; its total is divided by iterations to give
        // refresh_ms as an average.
        const auto start = std::chrono::steady_clock::now();
        layout->list.Refresh();
        refreshSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        layout.reset();
        state.ResumeTiming();
    }
    state.counters["refresh_ms"] =
        benchmark::Counter(refreshSeconds * 1000.0 / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations());
}

// Each iteration sorts a fresh unsorted copy, whose copying is untimed, to match the sort inside
// BM_InsertSortedAndRefresh.
void BM_SortAlone(benchmark::State& state) {
    const std::vector<std::u16string> names = Names(100000);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::u16string> keys = names;
        state.ResumeTiming();
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetItemsProcessed(state.iterations());
}

class LayoutReporter : public RatioReporter {
public:
    // Ratios are taken on items_per_second. For example, paint against copy at 0.04 means one
    // paint takes 25 copies' time, and 100,000 items against 1,000 at 0.83 is roughly 1 / 1.2.
    LayoutReporter()
        : RatioReporter({{"BM_PaintLayout/1000", "BM_SurfaceCopy"},
                         {"BM_PaintLayout/100000", "BM_SurfaceCopy"},
                         {"BM_PaintLayout/100000", "BM_PaintLayout/1000"},
                         {"BM_InsertSortedAndRefresh", "BM_SortAlone"}},
                        "items_per_second") {}
    void Finalize() override {
        RatioReporter::Finalize();
        std::printf(
            "  goals: paint vs copy 0.04 or more (at most 25x); 100,000 items vs 1,000\n"
            "         0.83 or more (within 1.2x); insert+refresh vs sort 0.2 or more "
            "(at most 5x)\n");
    }
};

}  // namespace

// Real time is used because painting and message handling are not all CPU time of this thread. The
// Arg values give the names BM_PaintLayout/1000 and BM_PaintLayout/100000 that the reporter pairs.
BENCHMARK(BM_PaintLayout)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SurfaceCopy)->Unit(benchmark::kMicrosecond)->UseRealTime();
// This runs a fixed three iterations, since each one builds and fills a whole new layout.
BENCHMARK(BM_InsertSortedAndRefresh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SortAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    LayoutReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
