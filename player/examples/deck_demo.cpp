// deck_demo FOLDER: the Tunedeck and Castdeck views as a user sees them.
// Lays out an application folder (the stand-in host as VextoraTV.exe,
// Tunedeck.dll with the fake Vireon control registered, Castdeck.dll with the
// fake Qurt control's files in system\players\castdeck\ for it to register,
// the stand-in skin and strings), runs the host on a headless display with a
// virtual clock, drives it through automation and saves ten pictures of the
// host window into FOLDER.
// Test equipment only: it runs in a temporary root unless VXT_ROOT names one.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/library.h"
#include "platform/process.h"
#include "platform/ui/automation.h"
#include "platform/ui/image.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

namespace fs = std::filesystem;
namespace ui = plat::ui;

namespace {

constexpr unsigned kWaitMs = 30000;

fs::path BinFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

bool WaitUntil(const std::function<bool()>& done, unsigned timeoutMs = kWaitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class Demo {
public:
    explicit Demo(fs::path root) : m_app(root / "app") {}

    bool Prepare() {
        std::error_code ec;
        fs::create_directories(m_app, ec);
        fs::copy(DECK_STANDIN_APP, m_app, fs::copy_options::recursive, ec);
        const fs::path online = fs::path("system") / "players" / "castdeck";
        fs::create_directories(m_app / online, ec);
        for (const fs::path& file :
             {fs::path("VextoraTV.exe"), fs::path("Tunedeck.dll"), fs::path("Castdeck.dll"),
              online / "QurtPlayer.ocx", online / "Quba_Qurt.dll"}) {
            const fs::path from =
                BinFolder() /
                (file.parent_path().empty() ? file : fs::path("online_player") / file.filename());
            fs::copy_file(from, m_app / file, ec);
            if (ec) {
                std::fprintf(stderr, "deck_demo: cannot copy %s\n", file.c_str());
                return false;
            }
        }
        return RegisterControl();
    }

    bool Start() {
        plat::StartOptions options;
        options.program = (m_app / "VextoraTV.exe").string();
        const plat::StartResult started = plat::StartProcess(options);
        if (!started) {
            return false;
        }
        m_pid = started.pid;
        if (!WaitUntil([] { return static_cast<bool>(HostWindow()); })) {
            return false;
        }
        m_automation = ui::ConnectAutomation(static_cast<uint32_t>(m_pid));
        return m_automation != nullptr && Tell("load " + (m_app / "Tunedeck.dll").string()) &&
               Tell("load " + (m_app / "Castdeck.dll").string()) && WaitLogged("loaded Tunedeck") &&
               WaitLogged("loaded Castdeck");
    }

    ~Demo() {
        if (m_pid != 0) {
            plat::TerminateProcess(m_pid);
            plat::WaitForProcessExit(m_pid, 5000);
        }
    }

    bool Tell(const std::string& command) {
        ui::CopyData data;
        data.size = static_cast<uint32_t>(command.size());
        data.bytes = command.data();
        ui::SendTimeoutOptions options;
        options.timeoutMs = 5000;
        ui::LResult accepted = 0;
        return ui::SendMessageTimeout(HostWindow(), ui::WM_COPYDATA, 0,
                                      reinterpret_cast<ui::LParam>(&data), options, &accepted);
    }

    size_t CountLogged(const std::string& event) const {
        std::ifstream log(m_app / "VextoraTV.exe.log");
        size_t count = 0;
        for (std::string line; std::getline(log, line);) {
            count += line.size() >= event.size() &&
                     line.compare(line.size() - event.size(), std::string::npos, event) == 0;
        }
        return count;
    }

    bool WaitLogged(const std::string& event, size_t count = 1) {
        return WaitUntil([&] { return CountLogged(event) >= count; });
    }

    // Time on the host's clock, in steps its timers can follow.
    void Advance(unsigned milliseconds, unsigned step = 100) {
        for (unsigned done = 0; done < milliseconds; done += step) {
            m_automation->AdvanceClock(step);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Settle();
    }

    // Lets the host's loop take what was posted (a round trip through it).
    void Settle() {
        Tell("sleep 0");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    bool Press(unsigned key) {
        const bool sent = Tell("press key " + std::to_string(key));
        Settle();
        return sent;
    }

    bool MoveMouse(int x, int y) {
        ui::MouseInput input;
        input.screen = ui::Point{x, y};
        const bool sent = m_automation->SendMouse(input);
        Settle();
        return sent;
    }

    bool WindowShown(const std::string& className) {
        for (const ui::WindowInfo& info : m_automation->ListWindows()) {
            if (info.className == className && info.visible) {
                return true;
            }
        }
        return false;
    }

    // A point of the 1280 x 720 design space over the view, on the screen.
    ui::Point DesignPoint(int x, int y, const std::string& deck = "Tunedeck") {
        ui::Rect view;
        for (const ui::WindowInfo& info : m_automation->ListWindows()) {
            if (info.className == deck + "View") {
                view = info.rect;
            }
        }
        return ui::Point{view.left + x * view.Width() / 1280, view.top + y * view.Height() / 720};
    }

    bool MoveMouseTo(ui::Point point) { return MoveMouse(point.x, point.y); }

    bool ShowView(const std::string& channel, const std::string& address,
                  const std::string& deck = "Tunedeck") {
        const std::string playing = "result is" + deck + "Playing 1";
        const size_t shows = CountLogged(playing);
        return Tell("call " + deck + "Show main " + channel + " " + address) &&
               Tell("call is" + deck + "Playing") && WaitLogged(playing, shows + 1);
    }

    bool CloseView(const std::string& deck = "Tunedeck") {
        const std::string ended = "result " + deck + "Show 0";
        const size_t ends = CountLogged(ended);
        return Tell("call-thread " + deck + "Destroy") && WaitLogged(ended, ends + 1);
    }

    // The host window's part of the screen.
    bool Picture(const fs::path& file) {
        const fs::path screen = m_app / "screen.png";
        if (!m_automation->SaveScreenPng(screen.string())) {
            return false;
        }
        const ui::Image shot = ui::Image::FromFileUtf8(screen.string());
        ui::Rect host;
        if (shot.empty() || !ui::GetWindowRect(HostWindow(), &host)) {
            return false;
        }
        const ui::BitmapPtr cropped = ui::Bitmap::Create(host.Width(), host.Height());
        const std::vector<uint32_t> pixels = shot.bitmap()->CopyPixels();
        const size_t stride = static_cast<size_t>(shot.Width()) * sizeof(uint32_t);
        cropped->WritePixels(pixels.data() + host.top * shot.Width() + host.left, stride);
        const bool saved = cropped->SavePng(file.string());
        std::printf("%s\n", file.c_str());
        return saved;
    }

    static ui::Hwnd HostWindow() { return ui::FindWindow("VextoraTV", "VextoraTV"); }

private:
    bool RegisterControl() {
        const plat::LibraryHandle library =
            plat::LoadLibrary((BinFolder() / "vendor_player" / "Vireon.dll").string());
        using RegisterServer = int32_t (*)();
        const auto registerServer = library != nullptr
                                        ? reinterpret_cast<RegisterServer>(
                                              plat::GetProcAddress(library, "DllRegisterServer"))
                                        : nullptr;
        if (registerServer != nullptr) {
            registerServer();
        }
        if (library != nullptr) {
            plat::FreeLibrary(library);
        }
        if (registerServer == nullptr) {
            std::fprintf(stderr, "deck_demo: the fake control cannot be registered\n");
        }
        return registerServer != nullptr;
    }

    fs::path m_app;
    plat::ProcessId m_pid = 0;
    std::unique_ptr<ui::Automation> m_automation;
};

// The scenes, in order; false at the first step that fails.
bool RunScenes(Demo& demo, const fs::path& out) {
    constexpr unsigned kF2 = 113;
    constexpr unsigned kF12 = 123;
    constexpr unsigned kUp = 38;
    constexpr unsigned kEnter = 13;
    constexpr unsigned kEscape = 27;

    // Nothing plays yet: the probe finds the video black.
    bool ok = demo.ShowView("Cinema", "-");
    demo.Advance(1500);
    ok = ok && demo.WindowShown("TunedeckOSDWindow") && demo.Picture(out / "tunedeck-loading.png");
    ok = ok && demo.CloseView();

    // A title of 400 seconds, a quarter through. The pointer over the video
    // has its picture below it (not at the first move after the view
    // appears, which leaves the pointer hidden).
    ok = ok && demo.ShowView("Cinema", "http://vod.example/film?dur=400");
    demo.Advance(101000, 500);
    ok = ok && demo.MoveMouseTo(demo.DesignPoint(600, 300));
    ok = ok && demo.MoveMouseTo(demo.DesignPoint(640, 330));
    ok = ok && demo.Picture(out / "tunedeck-pointer.png");
    // The pointer in the bottom band brings up the bar; over the pause
    // button it takes the focus.
    ok = ok && demo.MoveMouseTo(demo.DesignPoint(640, 700));
    ok = ok && demo.MoveMouseTo(demo.DesignPoint(148 + 24, 599 + 24));
    demo.Advance(600);
    ok = ok && demo.Picture(out / "tunedeck-ondemand-bar.png");

    // The bar's volume button opens the volume window; Up focuses its level.
    ok = ok && demo.MoveMouseTo(demo.DesignPoint(268 + 24, 599 + 24));
    ok = ok && demo.Press(kEnter) && demo.Press(kUp);
    ok = ok && demo.Picture(out / "tunedeck-volume.png");
    demo.Press(kEscape);
    // The pointer leaves the view, on to the host's caption: its picture
    // goes at the view's next pointer turn.
    ok = ok && demo.MoveMouseTo(demo.DesignPoint(640, -10));
    demo.Advance(300);

    // The host mutes: the level window and the mute mark.
    ok = ok && demo.Press(kF2);
    ok = ok && demo.Picture(out / "tunedeck-mute.png");
    demo.Press(kF2);
    demo.Advance(2500);

    // Top-most on: the notice strip.
    ok = ok && demo.Press(kF12);
    ok = ok && demo.Picture(out / "tunedeck-notice.png");
    demo.Press(kF12);
    demo.Advance(3500);

    // The channel guide the host shows.
    ok = ok && demo.Tell("call TunedeckEPGShow tonight 0");
    demo.Settle();
    ok = ok && demo.Picture(out / "tunedeck-guide.png");
    ok = ok && demo.Tell("call TunedeckEPGHide") && demo.CloseView();

    // A live channel: the guide texts instead of the progress.
    ok = ok && demo.ShowView("Newsline", "zorbiant://live/newsline");
    demo.Advance(1500);
    ok = ok && demo.MoveMouseTo(demo.DesignPoint(640, 700));
    ok = ok && demo.MoveMouseTo(demo.DesignPoint(88 + 24, 599 + 24));
    ok = ok && demo.Picture(out / "tunedeck-live-bar.png");
    ok = ok && demo.CloseView();

    // Castdeck: the online-TV control, registered on demand from the host's
    // folder, loads its stream over four seconds of the clock; the loading
    // animation stays while the progress rises.
    ok = ok && demo.ShowView("Newsline", "qurt://live/newsline?load=4000", "Castdeck");
    demo.Advance(1500);
    ok = ok && demo.Picture(out / "castdeck-loading.png");
    // Playing: the pointer in the bottom band brings up the reduced bar with
    // the guide texts; over the volume button it takes the focus.
    demo.Advance(4000);
    ok = ok && demo.MoveMouseTo(demo.DesignPoint(640, 700, "Castdeck"));
    ok = ok && demo.MoveMouseTo(demo.DesignPoint(148 + 24, 599 + 24, "Castdeck"));
    ok = ok && demo.Picture(out / "castdeck-bar.png");
    return ok && demo.CloseView("Castdeck");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: deck_demo FOLDER\n");
        return 2;
    }
    const fs::path out = fs::absolute(argv[1]);
    std::string root;
    if (getenv("VXT_ROOT") == nullptr) {
        char pattern[] = "/tmp/deck-demo-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            std::perror("deck_demo");
            return 1;
        }
        root = pattern;
        setenv("VXT_ROOT", root.c_str(), 1);
    }
    // The host inherits these: its own headless screen with room for its
    // window at (40, 40), and a clock that moves only when told.
    setenv("VXT_DISPLAY", "headless", 1);
    setenv("VXT_SCREEN_SIZE", "1360x800", 1);
    setenv("VXT_CLOCK", "manual", 1);
    setenv("LD_LIBRARY_PATH", BinFolder().c_str(), 1);
    setenv("VXT_VIREON_LOG", (fs::path(getenv("VXT_ROOT")) / "vireon-calls.log").c_str(), 1);
    setenv("VXT_QURT_LOG", (fs::path(getenv("VXT_ROOT")) / "qurt-calls.log").c_str(), 1);
    std::error_code ec;
    fs::create_directories(out, ec);
    bool ok = false;
    {
        Demo demo(getenv("VXT_ROOT"));
        ok = demo.Prepare() && demo.Start() && RunScenes(demo, out);
    }
    if (!root.empty()) {
        fs::remove_all(root, ec);
    }
    if (!ok) {
        std::fprintf(stderr, "deck_demo: not every picture was written\n");
        return 1;
    }
    return 0;
}
