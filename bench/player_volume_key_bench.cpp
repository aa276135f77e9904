// The Castdeck view's plus key, from the loop's filter to the synchronous
// send of the key to the host window, against a direct send of the same
// message to the same window, in the same run. Each press is the first after
// the view's 500-tick interval (the clock is moved on in both loops alike),
// so every measured press reaches the host. On-screen windows are switched
// off, as a host may: the level window's painting is not what this shows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "deck_module.h"
#include "deck_test_support.h"
#include "message_filter.h"
#include "platform/clock.h"
#include "platform/com/apartment.h"
#include "platform/com/control_host.h"
#include "platform/ui/input.h"
#include "platform/ui/window.h"
#include "platform_ui_ratio.h"
#include "qurt_view.h"

namespace ui = plat::ui;

namespace {

constexpr uint64_t kPastTheInterval = 501;
int g_received = 0;

ui::LResult HostProc(ui::Hwnd hwnd, ui::MessageId message, ui::WParam wParam, ui::LParam lParam) {
    if (message == ui::WM_KEYDOWN) {
        ++g_received;
        return 0;
    }
    return ui::DefWindowProc(hwnd, message, wParam, lParam);
}

struct Scene {
    PlayerCallBackTable callbacks;
    ui::Hwnd host;
    std::unique_ptr<CqurtPlayerView> view;

    Scene() {
        plat::SetClockMode(plat::ClockMode::Manual);
        plat::com::CoInitialize();
        plat::com::RegisterControlHostClass();
        CTunedeckView::RegisterWindowClasses();
        ui::WindowClassOptions cls;
        cls.name = "VolumeKeyBenchHost";
        cls.procedure = HostProc;
        ui::RegisterClass(cls);
        ui::CreateWindowOptions options;
        options.className = cls.name;
        options.style = ui::WS_OVERLAPPEDWINDOW | ui::WS_VISIBLE;
        options.width = 640;
        options.height = 360;
        host = ui::CreateWindowEx(options);
        CDeckModule::Get().osdSwitch = 0;
        view = std::make_unique<CqurtPlayerView>(callbacks);
        view->Create(host, ui::Rect{0, 0, 640, 360}, ui::WS_CHILD | ui::WS_VISIBLE, 0, 0);
    }
};

Scene& TheScene() {
    static Scene* scene = new Scene;  // lives for the run
    return *scene;
}

ui::Msg PlusKey() {
    ui::Msg msg;
    msg.hwnd = TheScene().view->window();
    msg.message = ui::WM_KEYDOWN;
    msg.wParam = ui::VK_OEM_PLUS;
    return msg;
}

void BM_PlusKeyThroughTheFilter(benchmark::State& state) {
    Scene& scene = TheScene();
    const ui::Msg msg = PlusKey();
    const int before = g_received;
    for (auto _ : state) {
        plat::AdvanceClock(kPastTheInterval);
        benchmark::DoNotOptimize(CDeckMessageFilter::PreTranslateMessage(scene.view.get(), msg));
    }
    if (g_received - before != static_cast<int>(state.iterations())) {
        state.SkipWithError("a press did not reach the host");
    }
}

void BM_DirectSend(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) {
        plat::AdvanceClock(kPastTheInterval);
        benchmark::DoNotOptimize(ui::SendMessage(scene.host, ui::WM_KEYDOWN, ui::VK_OEM_PLUS,
                                                 CqurtPlayerView::kPlusKeyLParam));
    }
}

BENCHMARK(BM_PlusKeyThroughTheFilter);
BENCHMARK(BM_DirectSend);

}  // namespace

int main(int argc, char** argv) {
    // The registry and queue live under the runtime folder: a scratch one,
    // with the control's package key written by its companion stand-in.
    std::string root =
        (std::filesystem::temp_directory_path() / "volume-key-bench-XXXXXX").string();
    if (mkdtemp(root.data()) == nullptr) {
        std::perror("scratch folder");
        return 1;
    }
    setenv("VXT_ROOT", root.c_str(), 1);
    if (!RegisterFromBuild("online_player/Quba_Qurt.dll")) {
        std::fprintf(stderr, "the companion stand-in is missing from the build\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    TheScene();
    PlatformUiRatioReporter reporter(
        {std::make_pair(std::string("BM_PlusKeyThroughTheFilter"), std::string("BM_DirectSend"))});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return 0;
}
