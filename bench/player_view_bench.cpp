// The Tunedeck view's two costs a user waits for:
//   BM_ViewClose     Escape until the view's loop has ended (close request
//                    through the queue, the player thread's answer, every
//                    window destroyed), against BM_QueueAndPost: a raw queue
//                    send answered by a post from another thread;
//   BM_ViewCreate    a view made until its loop idles (window, control, the
//                    on-screen windows with their skin, queue, thread),
//                    against BM_LoadSkin: loading the skin's PNG files alone;
//   BM_MoveWithView  a 1280x720 top-level window holding a running view
//                    moved and resized as a drag does (every message taken,
//                    repaints included), against BM_MoveWithoutView: the
//                    same moves of a window alone. BM_MoveWithViewRefit
//                    adds what a host that refits the view after each step
//                    costs (the view's SetPos without a rectangle: the view,
//                    its control and every on-screen window placed and
//                    painted again), against the same baseline.
// The view finds its skin beside its program, so the benchmark lays out an
// application folder (itself, the stand-in skin) and runs again from there.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/event_queue.h"
#include "deck_test_support.h"
#include "platform/clock.h"
#include "platform/com/apartment.h"
#include "platform/com/control_host.h"
#include "platform/process.h"
#include "platform/ui/display.h"
#include "platform/ui/input.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "platform_ui_ratio.h"
#include "player_messages.h"
#include "player_view.h"

namespace fs = std::filesystem;
namespace ui = plat::ui;

namespace {

constexpr const char* kChildMark = "DECK_BENCH_IN_APP";

ui::Hwnd MakeTopLevel() {
    ui::CreateWindowOptions options;
    options.className = plat::com::kControlHostClassName;
    options.style = ui::WS_OVERLAPPEDWINDOW | ui::WS_VISIBLE;
    options.width = 1280;
    options.height = 720;
    return ui::CreateWindowEx(options);
}

ui::Hwnd Parent() {
    static const ui::Hwnd parent = MakeTopLevel();
    return parent;
}

// Takes this thread's messages until none is waiting.
void PumpIdle() {
    ui::Msg msg;
    while (ui::PeekMessage(&msg)) {
        ui::TranslateMessage(msg);
        ui::DispatchMessage(msg);
    }
}

std::unique_ptr<CTunedeckView> MakeView(PlayerCallBackTable& callbacks,
                                        ui::Hwnd parent = Parent()) {
    auto view = std::make_unique<CTunedeckView>(callbacks);
    if (!view->Create(parent, ui::Rect{}, ui::WS_CHILD | ui::WS_VISIBLE, ui::WS_EX_NOPARENTNOTIFY,
                      0)) {
        std::abort();
    }
    view->CreateGuide();
    view->FitToParent();
    return view;
}

void CloseView(CTunedeckView& view) {
    ui::Msg escape;
    escape.hwnd = view.window();
    escape.message = ui::WM_KEYDOWN;
    escape.wParam = ui::VK_ESCAPE;
    view.PreTranslateMessage(escape);
    view.RunLoop();
}

void BM_ViewClose(benchmark::State& state) {
    PlayerCallBackTable callbacks;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CTunedeckView> view = MakeView(callbacks);
        PumpIdle();
        state.ResumeTiming();
        CloseView(*view);
        state.PauseTiming();
        view.reset();
        PumpIdle();
        state.ResumeTiming();
    }
}

// A thread that answers every queue message with a post to a window.
void BM_QueueAndPost(benchmark::State& state) {
    ui::WindowClassOptions cls;
    cls.name = "BenchTarget";
    ui::RegisterClass(cls);
    ui::CreateWindowOptions options;
    options.className = cls.name;
    const ui::Hwnd target = ui::CreateWindowEx(options);
    CEventQueue& queue = CEventQueue::GetInstance();
    queue.SetName(kPlayerQueueName);
    queue.Create(CEventQueue::kMaxMessages);
    std::atomic<bool> stop{false};
    std::thread answerer([&] {
        QueueMsg message;
        while (!stop) {
            if (queue.Receive(&message, 20) == 0 && message.event == MSG_EVE_PLAYER_EXIT) {
                ui::PostMessage(target, WM_PLAYER_CLOSE, 0, 0);
            }
        }
    });
    QueueMsg close;
    close.event = MSG_EVE_PLAYER_EXIT;
    for (auto _ : state) {
        queue.TrySend(close, 0);
        ui::Msg msg;
        while (ui::GetMessage(&msg) && msg.message != WM_PLAYER_CLOSE) {
        }
    }
    stop = true;
    answerer.join();
    ui::DestroyWindow(target);
}

void BM_ViewCreate(benchmark::State& state) {
    PlayerCallBackTable callbacks;
    for (auto _ : state) {
        std::unique_ptr<CTunedeckView> view = MakeView(callbacks);
        PumpIdle();
        state.PauseTiming();
        CloseView(*view);
        view.reset();
        PumpIdle();
        state.ResumeTiming();
    }
}

// One step of a drag: a new place, and every other step 16 pixels less
// each way (then back to 1280x720).
void DragStep(ui::Hwnd window, int step) {
    ui::WindowPos pos;
    pos.x = 20 + step % 64;
    pos.y = 10 + step % 32;
    pos.cx = step % 2 == 0 ? 1280 : 1264;
    pos.cy = step % 2 == 0 ? 720 : 704;
    pos.flags = ui::SWP_NOZORDER | ui::SWP_NOACTIVATE;
    ui::SetWindowPos(window, pos);
}

// What the host does for its view after each step of a drag.
enum class HostRefit { None, FitToParent };

void MoveWithView(benchmark::State& state, HostRefit refit) {
    PlayerCallBackTable callbacks;
    const ui::Hwnd top = MakeTopLevel();
    std::unique_ptr<CTunedeckView> view = MakeView(callbacks, top);
    PumpIdle();
    int step = 0;
    for (auto _ : state) {
        DragStep(top, ++step);
        if (refit == HostRefit::FitToParent) {
            view->FitToParent();
        }
        PumpIdle();
    }
    CloseView(*view);
    view.reset();
    ui::DestroyWindow(top);
    PumpIdle();
}

void BM_MoveWithView(benchmark::State& state) {
    MoveWithView(state, HostRefit::None);
}

void BM_MoveWithViewRefit(benchmark::State& state) {
    MoveWithView(state, HostRefit::FitToParent);
}

void BM_MoveWithoutView(benchmark::State& state) {
    const ui::Hwnd top = MakeTopLevel();
    PumpIdle();
    int step = 0;
    for (auto _ : state) {
        DragStep(top, ++step);
        PumpIdle();
    }
    ui::DestroyWindow(top);
    PumpIdle();
}

// Every PNG of the skin (a few more than the view loads).
void BM_LoadSkin(benchmark::State& state) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(
             fs::read_symlink("/proc/self/exe").parent_path() / "media" / "castdeck")) {
        if (entry.path().extension() == ".png") {
            files.push_back(entry.path().string());
        }
    }
    for (auto _ : state) {
        for (const std::string& file : files) {
            benchmark::DoNotOptimize(ui::Image::FromFileUtf8(file));
        }
    }
    state.counters["files"] = static_cast<double>(files.size());
}

BENCHMARK(BM_ViewClose)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_QueueAndPost)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewCreate)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_LoadSkin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveWithView)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_MoveWithViewRefit)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_MoveWithoutView)->Unit(benchmark::kMicrosecond)->Iterations(200);

// The first run: a root, the fake control registered, an application folder
// with a copy of this program and the skin; the copy runs the benchmarks.
int RunFromAppFolder(int argc, char** argv) {
    std::string root = (fs::temp_directory_path() / "deck-view-bench-XXXXXX").string();
    if (mkdtemp(root.data()) == nullptr) {
        return 1;
    }
    setenv("VXT_ROOT", root.c_str(), 1);
    const fs::path app = fs::path(root) / "app";
    std::error_code ec;
    fs::create_directories(app, ec);
    fs::copy(DECK_STANDIN_APP, app, fs::copy_options::recursive, ec);
    fs::copy_file("/proc/self/exe", app / "player_view_bench", ec);
    if (ec || !RegisterFakeVireon()) {
        fs::remove_all(root, ec);
        return 1;
    }
    setenv(kChildMark, "1", 1);
    plat::StartOptions options;
    options.program = (app / "player_view_bench").string();
    for (int i = 1; i < argc; ++i) {
        options.parameters += std::string(i > 1 ? " " : "") + argv[i];
    }
    const plat::StartResult started = plat::StartProcess(options);
    int code = 1;
    if (started) {
        code = plat::WaitForProcessExit(started.pid, plat::kInfinite).value_or(1);
    }
    fs::remove_all(root, ec);
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("VXT_DISPLAY", "headless", 1);
    if (getenv(kChildMark) == nullptr) {
        return RunFromAppFolder(argc, argv);
    }
    ui::SetScreenSize({1920, 1080});
    plat::com::CoInitialize();
    plat::com::RegisterControlHostClass();
    CTunedeckView::RegisterWindowClasses();
    benchmark::Initialize(&argc, argv);
    PlatformUiRatioReporter reporter(
        {std::make_pair(std::string("BM_ViewClose"), std::string("BM_QueueAndPost")),
         std::make_pair(std::string("BM_ViewCreate"), std::string("BM_LoadSkin")),
         std::make_pair(std::string("BM_MoveWithView"), std::string("BM_MoveWithoutView")),
         std::make_pair(std::string("BM_MoveWithViewRefit"), std::string("BM_MoveWithoutView"))});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    plat::com::CoUninitialize();
    return 0;
}
