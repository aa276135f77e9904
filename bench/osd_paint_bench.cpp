// Repaint of a message box at the 1920 x 1080 scale (a 900 x 450 layered
// window: five skin images and two text lines, everything made anew per
// paint) against the floor: a memcpy of a surface of that size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "osd/panelkit.h"
#include "platform/paths.h"
#include "platform/ui/display.h"
#include "platform_ui_ratio.h"
#include "skin_painter.h"

namespace {

constexpr int kWidth = 900;
constexpr int kHeight = 450;

// The run's scratch root (VXT_ROOT: the window system's folders and the
// skin), removed when the run ends.
std::string g_root;

PanelkitHandle MessageBox() {
    static PanelkitHandle box = [] {
        plat::ui::SetScreenSize({1920, 1080});
        const std::string folder = g_root + "/skin";
        std::filesystem::create_directories(folder);
        osd_skin::SkinOptions skin;
        skin.folder = folder;
        if (!osd_skin::PaintSkin(skin) ||
            PanelkitInit(nullptr, plat::ToWindowsPathUtf8(folder).c_str(), nullptr) != 0) {
            std::abort();
        }
        PanelkitHandle created = PanelkitCreate(OSD_BOX_CHECK, nullptr);
        PanelkitSetTitle(created, "Vextora update");
        PanelkitShowWindow(created, 0);
        return created;
    }();
    return box;
}

void BM_MessageBoxRepaint(benchmark::State& state) {
    PanelkitHandle box = MessageBox();
    const char* texts[] = {"Version 2.4.1 is ready. Install it now?",
                           "Version 2.4.2 is ready. Install it now?"};
    int i = 0;
    for (auto _ : state) {
        // Every text change repaints the whole box once.
        PanelkitSetMessage(box, texts[i++ & 1]);
    }
}
BENCHMARK(BM_MessageBoxRepaint)->Unit(benchmark::kMicrosecond);

void BM_SurfaceMemcpy(benchmark::State& state) {
    std::vector<uint32_t> from(kWidth * kHeight, 0xFF202020u);
    std::vector<uint32_t> to(kWidth * kHeight);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SurfaceMemcpy)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    std::string root = (std::filesystem::temp_directory_path() / "osd-bench-XXXXXX").string();
    if (mkdtemp(root.data()) == nullptr) {
        return 1;
    }
    g_root = root;
    setenv("VXT_DISPLAY", "headless", 1);  // what is measured is drawing in memory
    setenv("VXT_ROOT", root.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    PlatformUiRatioReporter reporter(
        {std::make_pair(std::string("BM_MessageBoxRepaint"), std::string("BM_SurfaceMemcpy"))});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
    return 0;
}
