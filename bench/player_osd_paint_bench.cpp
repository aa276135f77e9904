// Paint of an on-screen window that covers the whole view (16 stretched
// images, 8 text lines, everything made anew per paint) at 1280 x 720 and
// 1920 x 1080, against the floor: a memcpy of a surface of that size.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "deck_test_support.h"
#include "platform/ui/display.h"
#include "platform/ui/window.h"
#include "platform_ui_ratio.h"

namespace ui = plat::ui;

namespace {

// Lays sixteen image items out in a 4 x 4 grid of 320 x 180 cells, which covers 1280 x 720. Each
// image is a 160 x 90 bitmap stretched to 300 x 170. Eight text lines of mixed-script text are
// added as well.
class FullViewWindow : public CoveringOsdWindow {
public:
    FullViewWindow() {
        ui::BitmapPtr picture = ui::Bitmap::Create(160, 90);
        for (int y = 0; y < 90; ++y) {
            for (int x = 0; x < 160; ++x) {
                // The top byte is 0xC0 and the low bits are x * 1000 + y, so neighbouring pixels
                // differ. The largest value is 159 * 1000 + 89 = 159089, which is below 2^24, so
                // it never reaches the top byte.
                picture->SetPixel(x, y, 0xC0000000u | static_cast<uint32_t>(x * 1000 + y));
            }
        }
        for (int i = 0; i < 16; ++i) {
            // Item ids run from 4097 to 4112. For example, i = 5 gives column 1 and row 1, which
            // places the item at (320, 180).
            OSDImageItem& item = AddImage(4097 + i, "", "", (i % 4) * 320.0f, (i / 4) * 180.0f);
            item.normalImage = ui::Image::FromBitmap(picture);
            item.width = 300;  // stretched
            item.height = 170;
        }
        for (int i = 0; i < 8; ++i) {
            // Lines sit 80 pixels apart, from y = 40 down to y = 600.
            OSDTextItem& text = AddText(i, 40, 40.0f + i * 80);
            text.fontFace = "Arial";
            text.width = 600;
            text.height = 40;
            SetItemText(&text, "CCTV-5 体育频道 · programme " + std::to_string(i));
        }
    }
};

struct Scene {
    ui::Hwnd owner;
    FullViewWindow window;
};

// Builds the owner window and the covering window at the given size. The returned scene is kept
// for the rest of the run.
Scene* MakeScene(int width, int height) {
    // The static initializer registers both window classes only once, even though MakeScene is
    // called for two scenes.
    static bool registered = [] {
        COSDWindow::RegisterWindowClass();
        ui::WindowClassOptions cls;
        cls.name = "BenchOwner";
        ui::RegisterClass(cls);
        return true;
    }();
    (void)registered;
    auto* scene = new Scene;
    ui::CreateWindowOptions options;
    options.className = "BenchOwner";
    options.style = ui::WS_POPUP | ui::WS_VISIBLE;
    options.x = 0;
    options.y = 0;
    options.width = width;
    options.height = height;
    scene->owner = ui::CreateWindowEx(options);
    // The window is created hidden and then shown. A failed create, or a non-zero return from
    // Show, aborts the run, because there would be nothing to paint.
    if (!scene->window.Create(scene->owner, ui::Rect{0, 0, width, height}, ui::WS_POPUP, 0,
                              ui::SW_HIDE) ||
        scene->window.Show(0) != 0) {
        std::abort();
    }
    return scene;
}

void BM_Paint(benchmark::State& state) {
    // Both scenes are built on the first call, whatever the argument. Both then stay alive while
    // either size is measured.
    static Scene* small = MakeScene(1280, 720);
    static Scene* large = MakeScene(1920, 1080);
    // Any argument other than 1080 selects the 1280 x 720 scene.
    Scene* scene = state.range(0) == 1080 ? large : small;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene->window.Paint(255));
    }
}

void BM_SurfaceMemcpy(benchmark::State& state) {
    // 1920 x 1080 is 2,073,600 pixels, or 8,294,400 bytes per copy. 1280 x 720 is 921,600 pixels,
    // or 3,686,400 bytes.
    const size_t pixels = state.range(0) == 1080 ? 1920u * 1080u : 1280u * 720u;
    std::vector<uint32_t> from(pixels, 0xFF202020u);
    std::vector<uint32_t> to(pixels);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), pixels * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

// These names must match the pairs given to the reporter in main.
BENCHMARK(BM_Paint)->Name("BM_Paint720")->Arg(720)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SurfaceMemcpy)->Name("BM_Memcpy720")->Arg(720)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Paint)->Name("BM_Paint1080")->Arg(1080)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SurfaceMemcpy)->Name("BM_Memcpy1080")->Arg(1080)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // mkdtemp fills in the XXXXXX in place inside the string's own buffer.
    std::string root = (std::filesystem::temp_directory_path() / "deck-bench-XXXXXX").string();
    if (mkdtemp(root.data()) == nullptr) {
        return 1;
    }
    // The display mode, root and screen size are set before any window is made. The 1920 x 1080
    // screen size lets the larger scene fit.
    setenv("VXT_DISPLAY", "headless", 1);
    setenv("VXT_ROOT", root.c_str(), 1);
    ui::SetScreenSize({1920, 1080});
    benchmark::Initialize(&argc, argv);
    PlatformUiRatioReporter reporter(
        {std::make_pair(std::string("BM_Paint720"), std::string("BM_Memcpy720")),
         std::make_pair(std::string("BM_Paint1080"), std::string("BM_Memcpy1080"))});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}
