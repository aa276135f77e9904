// Presenting a window's image on an X server (the backend's whole way from
// the end of a paint to the pixels being on the server, round trip
// included): a 900 x 450 layered window and a 1920 x 1080 window, through
// MIT-SHM and through plain PutImage requests, each against a memcpy of the
// same bytes. The benchmark starts an X server of its own (Xvfb).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "helpers/xvfb_server.h"
#include "platform/ui/display_x11.h"
#include "platform/ui/ui.h"
#include "platform_ui_ratio.h"

namespace {

using namespace plat::ui;

// A single instance is shared by all six benchmarks: the X server, the current backend and its
// kind, and the two windows, which outlive every backend.
struct Setup {
    std::unique_ptr<ui_test::XvfbServer> server;
    DisplayBackend* backend = nullptr;  // installed, owned by the display
    bool sharedMemory = false;
    Hwnd layered;
    Hwnd full;
};

// main fills in the server before any benchmark runs; Prepare fills in the rest.
Setup& TheSetup() {
    static Setup setup;
    return setup;
}

Hwnd MakeWindow(int width, int height, bool layered) {
    CreateWindowOptions o;
    o.className = "BenchPresent";
    o.style = WS_POPUP;
    o.exStyle = layered ? WS_EX_LAYERED : 0;
    o.x = 0;
    o.y = 0;
    o.width = width;
    o.height = height;
    return CreateWindowEx(o);
}

// A backend of the wanted kind with both windows on the server.
bool Prepare(bool sharedMemory) {
    Setup& s = TheSetup();
    // A backend of the same kind is reused. Asking for the other kind builds and installs a new
    // one, so running the Shm and then the Plain benchmarks builds two.
    if (s.backend != nullptr && s.sharedMemory == sharedMemory) {
        return true;
    }
    X11DisplayOptions options;
    options.display = s.server->display();
    options.useSharedMemory = sharedMemory;
    auto backend = CreateX11DisplayBackend(options);
    // With no backend, Prepare returns false and Present skips the benchmark with an error.
    if (!backend) {
        return false;
    }
    s.backend = backend.get();
    s.sharedMemory = sharedMemory;
    // The raw pointer is taken before ownership moves to the display, and it is used for as long
    // as the backend stays installed.
    InstallDisplayBackend(std::move(backend));
    // The windows are created only on the first call. Later backends learn of them through the
    // Shown notices below.
    if (!s.layered) {
        WindowClassOptions cls;
        cls.name = "BenchPresent";
        RegisterClass(cls);
        s.layered = MakeWindow(900, 450, true);
        s.full = MakeWindow(1920, 1080, false);
        ShowWindow(s.full, SW_SHOWNA);
        ShowWindow(s.layered, SW_SHOWNA);
        // The layered window gets a 900 × 450 image once, here, so it has pixels to present.
        Dc mem = CreateCompatibleDC(nullptr);
        BitmapPtr image = CreateCompatibleBitmap(mem, 900, 450);
        image->Fill(0xE0303840u);
        mem.SelectBitmap(image);
        LayeredUpdate update;
        update.source = &mem;
        update.blend.alphaFormat = AC_SRC_ALPHA;
        UpdateLayeredWindow(s.layered, update);
    }
    // Both windows are reported as shown to the current backend, including one just installed, so
    // it puts them on the server.
    s.backend->WindowChanged(s.full, WindowChange::Shown);
    s.backend->WindowChanged(s.layered, WindowChange::Shown);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // mapped and exposed
    return true;
}

void Present(benchmark::State& state, bool sharedMemory, bool layered) {
    if (!Prepare(sharedMemory)) {
        state.SkipWithError("no X display");
        return;
    }
    const Setup& s = TheSetup();
    const Hwnd hwnd = layered ? s.layered : s.full;
    for (auto _ : state) {
        // Each iteration reports a new image for the whole window, so the backend presents all of
        // it.
        s.backend->WindowChanged(hwnd, WindowChange::Image);
    }
}

// Copies pixels × 4 bytes: 1,620,000 bytes for 900 × 450 and 8,294,400 bytes for 1920 × 1080.
void Memcpy(benchmark::State& state, size_t pixels) {
    std::vector<uint32_t> from(pixels, 0x80FF8040u);
    std::vector<uint32_t> to(pixels);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), pixels * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

void BM_Memcpy900x450(benchmark::State& state) {
    Memcpy(state, 900 * 450);
}
void BM_Memcpy1920x1080(benchmark::State& state) {
    Memcpy(state, 1920 * 1080);
}
void BM_PresentLayered900x450Shm(benchmark::State& state) {
    Present(state, true, true);
}
void BM_Present1920x1080Shm(benchmark::State& state) {
    Present(state, true, false);
}
void BM_PresentLayered900x450Plain(benchmark::State& state) {
    Present(state, false, true);
}
void BM_Present1920x1080Plain(benchmark::State& state) {
    Present(state, false, false);
}

// Wall-clock time is used for all six because presenting waits on the separate server process,
// whose work this process's CPU time would miss.
BENCHMARK(BM_Memcpy900x450)->UseRealTime();
BENCHMARK(BM_Memcpy1920x1080)->UseRealTime();
BENCHMARK(BM_PresentLayered900x450Shm)->UseRealTime();
BENCHMARK(BM_Present1920x1080Shm)->UseRealTime();
BENCHMARK(BM_PresentLayered900x450Plain)->UseRealTime();
BENCHMARK(BM_Present1920x1080Plain)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    char root[] = "/tmp/platform-ui-present-bench-XXXXXX";
    if (mkdtemp(root) == nullptr) {
        return 1;
    }
    setenv("VXT_ROOT", root, 1);
    setenv("VXT_DISPLAY", "headless", 1);  // until the benchmark installs its own
    // The 1920 × 1080 server is started before any benchmark, so the full-size window fits on its
    // screen.
    TheSetup().server = std::make_unique<ui_test::XvfbServer>(1920, 1080);
    benchmark::Initialize(&argc, argv);
    PlatformUiRatioReporter reporter({
        {"BM_PresentLayered900x450Shm", "BM_Memcpy900x450"},
        {"BM_PresentLayered900x450Plain", "BM_Memcpy900x450"},
        {"BM_Present1920x1080Shm", "BM_Memcpy1920x1080"},
        {"BM_Present1920x1080Plain", "BM_Memcpy1920x1080"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The backend is removed before the server is stopped, so no installed backend is left on a
    // closed connection.
    InstallDisplayBackend(nullptr);
    TheSetup().server.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return 0;
}
