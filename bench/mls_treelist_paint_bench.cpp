// Paint of a 900 x 600 tree list (a text and two skin images a row, through
// the double buffer) at 1,000 and at 100,000 items, against memcpy of the
// surface; and the large list against the small one (only the rows in view
// are visited, so the two should cost the same).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "mls_treelist_bench.h"
#include "platform_ui_ratio.h"

namespace {

namespace ui = plat::ui;

class CBenchList : public CTreeListCtrl {
public:
    void DrawBackground(CDC* dc, RECT rcList) override {
        dc->FillSolidRect(&rcList, theSkin.m_clrListBackground);
    }
    void DrawItem(tagTreeListDrawItem* draw) override {
        CDC* dc = draw->pDC;
        const RECT& r = draw->rcItem;
        const SIZE icon = theSkin.m_sizeIcon;
        // Centers the icon vertically; for example, a row 24 pixels high with a 16-pixel icon
        // gives top = r.top + 4.
        const int top = r.top + (r.bottom - r.top - icon.cy) / 2;
        // One image sits 4 pixels from the row's left edge and the other 70 pixels in from its
        // right edge, each the skin's icon size.
        theSkin.GetImage(205)->Draw(dc, r.left + 4, top, r.left + 4 + icon.cx, top + icon.cy);
        theSkin.GetImage(222)->Draw(dc, r.right - 70, top, r.right - 70 + icon.cx, top + icon.cy);
        // The previous font is kept and selected again after the text, so the device context is
        // unchanged once the row is drawn.
        CFont* old = dc->SelectObject(&theSkin.m_fontNormal);
        dc->SetBkMode(ui::TRANSPARENT);
        dc->SetTextColor(draw->pItem->bSelected ? theSkin.m_clrBlue : theSkin.m_clrListNormalText);
        // The text lies between the left image, starting 24 pixels in, and the right image area,
        // ending 80 pixels before the right edge.
        RECT text{r.left + 24, r.top, r.right - 80, r.bottom};
        dc->DrawText(draw->strText, &text, ui::DT_SINGLELINE | ui::DT_VCENTER | ui::DT_NOPREFIX);
        dc->SelectObject(old);
    }
};

// Builds root, then one group, then `items` rows under the group, expands both and lays out every
// row once, so each paint only draws.
std::unique_ptr<mls_bench::ListWindow<CBenchList>> MakeList(int items) {
    auto window = std::make_unique<mls_bench::ListWindow<CBenchList>>();
    CBenchList& list = window->list;
    auto* root = list.InsertItem(u"Root", nullptr, nullptr, nullptr, TRUE, FALSE);
    auto* group = list.InsertItem(u"本地文件", nullptr, root, nullptr, TRUE, FALSE);
    for (int i = 0; i < items; ++i) {
        list.InsertItem(u"文件 名称 media file.avi", nullptr, group, nullptr, TRUE, FALSE);
    }
    list.Expand(root, FALSE);
    list.Expand(group, FALSE);
    list.Refresh();
    // Somewhere further down, as a user scrolls.
    list.SendMessage(ui::WM_VSCROLL, ui::SB_PAGEDOWN, 0);
    // Dispatching the scroll message applies the new position before any paint is timed.
    mls_bench::Pump();
    return window;
}

void Paint(benchmark::State& state, int items) {
    auto window = MakeList(items);
    for (auto _ : state) {
        // RDW_INVALIDATE marks the whole list dirty and RDW_UPDATENOW paints it before returning,
        // so each iteration times one full synchronous paint.
        window->list.RedrawWindow(nullptr, ui::RDW_INVALIDATE | ui::RDW_UPDATENOW);
    }
}

void BM_Paint1000(benchmark::State& state) {
    Paint(state, 1000);
}
void BM_Paint100000(benchmark::State& state) {
    Paint(state, 100000);
}

void BM_SurfaceMemcpy(benchmark::State& state) {
    // 900 x 600 = 540,000 pixels at 4 bytes each, so every copy moves 2,160,000 bytes.
    std::vector<uint32_t> from(static_cast<size_t>(mls_bench::kListWidth) * mls_bench::kListHeight,
                               0xFF111111u);
    std::vector<uint32_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        // ClobberMemory keeps the copy from being dropped as unused.
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_SurfaceMemcpy)->UseRealTime();
BENCHMARK(BM_Paint1000)->UseRealTime();
BENCHMARK(BM_Paint100000)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (!mls_bench::PrepareRun()) {
        return 1;
    }
    theSetting.Init();
    // The skin is loaded before any benchmark runs, because DrawBackground and DrawItem read its
    // colors, images and font.
    theSkin.Load();
    benchmark::Initialize(&argc, argv);
    PlatformUiRatioReporter reporter({{"BM_Paint1000", "BM_SurfaceMemcpy"},
                                      {"BM_Paint100000", "BM_SurfaceMemcpy"},
                                      {"BM_Paint100000", "BM_Paint1000"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    mls_bench::EndRun();
    return 0;
}
