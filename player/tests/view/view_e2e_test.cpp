// The Tunedeck view in the stand-in host: keys taken by the player's loop
// close the view, and the host's own loop runs on afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host_scenario.h"
#include "platform/clock.h"
#include "platform/com/server.h"
#include "platform/library.h"
#include "platform/registry.h"
#include "platform/ui/automation.h"
#include "platform/ui/window.h"
#include "saved_environment.h"

namespace {

class ViewScenario : public HostScenario {
protected:
    void PrepareApp() override { InstallStandInApp(); }

    static plat::ui::Hwnd OnScreenWindow() {
        return plat::ui::FindWindow("TunedeckOSDWindow", "CVEMKOSDWindow");
    }
};

TEST_F(ViewScenario, EscapeAndF7CloseTheViewAndTheHostRunsOn) {
    struct Case {
        const char* press;
    } const cases[] = {{"press key 27"}, {"press key 118"}};
    size_t shows = 0;
    for (const Case& c : cases) {
        Tell("call TunedeckShow main news http://vod.example/v?dur=100");
        Expect("isTunedeckPlaying", 1);
        EXPECT_TRUE(OnScreenWindow()) << "the on-screen windows are made with the view";
        Tell("press key 81");  // Q: a notice at most, the view stays
        Expect("isTunedeckVisible", 1);
        Tell(c.press);
        EXPECT_TRUE(WaitLogged("result TunedeckShow 0", ++shows)) << c.press << "\n" << HostLog();
        Expect("TunedeckGetWndHandle", 0);
        Expect("isTunedeckPlaying", 0);
        EXPECT_FALSE(OnScreenWindow()) << "every window goes with the view";
    }
    // The host's own loop answers as before: no quit was left behind.
    Expect("isTunedeckVisible", 0);
}

TEST_F(ViewScenario, KeyBurstsReadShiftAndAltAsOfEachKey) {
    // Each burst is pressed and released whole before the player's loop reads
    // any of it: every key is still judged with the modifiers it was pressed
    // with. A key the player does not know shows the "not available" notice
    // (the host is asked with 256) only when pressed without modifiers;
    // Alt+Shift+F3 and Alt+Shift+R close the view, Alt alone does nothing.
    struct Case {
        const char* burst;
        size_t notices;
    } const cases[] = {
        {"g shift+g g alt+shift+f3", 2},
        {"shift+g shift+h alt+shift+f3", 0},
        {"alt+f3 alt+r g alt+shift+f3", 1},
        {"alt+shift+r", 0},
    };
    size_t shows = 0;
    for (const Case& c : cases) {
        Tell("call TunedeckShow main news http://vod.example/v?dur=100");
        Expect("isTunedeckPlaying", 1);
        plat::ui::SetForegroundWindow(HostWindow());
        const size_t before = CountLogged("getstate 256");
        Tell(std::string("keys ") + c.burst);
        ASSERT_TRUE(WaitLogged("result TunedeckShow 0", ++shows)) << c.burst << "\n" << HostLog();
        EXPECT_EQ(CountLogged("getstate 256") - before, c.notices) << c.burst << "\n" << HostLog();
    }
}

TEST_F(ViewScenario, AltF4AndAltWithoutShiftNeverCloseTheView) {
    Tell("call TunedeckShow main news http://vod.example/v?dur=100");
    Expect("isTunedeckPlaying", 1);
    Tell("press syskey 115");  // Alt+F4 is the player's, and does nothing
    Tell("press syskey 114");  // F3 without Alt and Shift held
    Expect("isTunedeckVisible", 1);
    Tell("call-thread TunedeckDestroy");
    EXPECT_TRUE(WaitLogged("result TunedeckShow 0")) << HostLog();
}

}  // namespace

namespace {

TEST_F(ViewScenario, TheChannelGuideShowsAndHidesWhileAViewRuns) {
    Expect("TunedeckEPGShow text 5", -1);  // no view
    Tell("call TunedeckShow main news http://vod.example/v?dur=100");
    Expect("isTunedeckPlaying", 1);
    const auto guide = [] { return plat::ui::FindWindow("TunedeckEPGWindow", "VEMK OSD Window"); };
    ASSERT_TRUE(guide()) << HostLog();
    EXPECT_FALSE(plat::ui::IsWindowVisible(guide()));
    Expect("TunedeckEPGInit tonight 0", 0);
    Expect("TunedeckEPGShow - -1", 0);
    EXPECT_TRUE(plat::ui::IsWindowVisible(guide()));
    Expect("TunedeckEPGReSetPos", 0);
    Expect("TunedeckEPGHide", 0);
    EXPECT_FALSE(plat::ui::IsWindowVisible(guide()));
    Tell("call-thread TunedeckDestroy");
    EXPECT_TRUE(WaitLogged("result TunedeckShow 0")) << HostLog();
    EXPECT_FALSE(guide());
    Expect("TunedeckEPGHide", -1);
}

}  // namespace

namespace {

namespace ui = plat::ui;

// The host's windows as automation lists them.
class SeenWindows : public ViewScenario {
protected:
    std::vector<ui::WindowInfo> Windows() {
        if (!automation_) {
            automation_ = ui::ConnectAutomation(static_cast<uint32_t>(pid_));
        }
        return automation_ ? automation_->ListWindows() : std::vector<ui::WindowInfo>{};
    }

    std::optional<ui::WindowInfo> ViewWindow() {
        for (const ui::WindowInfo& info : Windows()) {
            if (info.className == "TunedeckView") {
                return info;
            }
        }
        return std::nullopt;
    }

    // The control bar: the on-screen window that covers the whole view.
    std::optional<ui::WindowInfo> Bar(const ui::Rect& view) {
        for (const ui::WindowInfo& info : Windows()) {
            if (info.className == "TunedeckOSDWindow" && info.rect == view) {
                return info;
            }
        }
        return std::nullopt;
    }

    bool BarShows(const ui::Rect& view, const std::string& text) {
        return PumpUntil(
            [&] {
                const std::optional<ui::WindowInfo> bar = Bar(view);
                return bar && bar->visible &&
                       std::find(bar->texts.begin(), bar->texts.end(), text) != bar->texts.end();
            },
            kWaitMs);
    }

    void MovePointer(int x, int y) {
        ui::MouseInput input;
        input.screen = ui::Point{x, y};
        ASSERT_TRUE(automation_ && automation_->SendMouse(input));
    }

    size_t Threads() const {
        const std::filesystem::path tasks = "/proc/" + std::to_string(pid_) + "/task";
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(tasks),
                                                 std::filesystem::directory_iterator()));
    }

    // The host's threads once its start-up threads have ended (the count
    // has held for a moment).
    size_t SettledThreads() const {
        size_t count = Threads();
        for (int steady = 0; steady < 10;) {
            PumpUntil([] { return false; }, 20);
            const size_t now = Threads();
            steady = now == count ? steady + 1 : 0;
            count = now;
        }
        return count;
    }

    std::unique_ptr<ui::Automation> automation_;
};

TEST_F(SeenWindows, ThePointerInTheBottomBandShowsTheBarAndEscapeHidesOnlyIt) {
    Tell("call TunedeckShow main Evening http://vod.example/v?dur=100");
    Expect("isTunedeckPlaying", 1);
    const std::optional<ui::WindowInfo> view = ViewWindow();
    ASSERT_TRUE(view) << HostLog();
    // The view fills the host's client area: inside its frame, short only
    // of the borders and the caption.
    ui::Rect host;
    ASSERT_TRUE(ui::GetWindowRect(HostWindow(), &host));
    EXPECT_GE(view->rect.left, host.left);
    EXPECT_LE(view->rect.right, host.right);
    EXPECT_GE(view->rect.Width(), host.Width() - 16);
    EXPECT_GE(view->rect.Height(), host.Height() - 64);
    size_t osdWindows = 0;
    for (const ui::WindowInfo& info : Windows()) {
        osdWindows += info.className == "TunedeckOSDWindow";
    }
    EXPECT_EQ(osdWindows, 10u);  // with the mute mark and the pointer's picture
    ASSERT_TRUE(Bar(view->rect));
    EXPECT_FALSE(Bar(view->rect)->visible);

    ui::SetForegroundWindow(HostWindow());
    MovePointer(view->rect.left + 300, view->rect.top + view->rect.Height() / 2);
    MovePointer(view->rect.left + 310, view->rect.bottom - 20);
    EXPECT_TRUE(BarShows(view->rect, "Evening")) << HostLog();

    // A click on the bar's progress band leaves the host in front and the
    // bar up (a lost foreground would show within the wait).
    for (const ui::MouseAction action : {ui::MouseAction::Down, ui::MouseAction::Up}) {
        ui::MouseInput click;
        click.action = action;
        click.screen = ui::Point{view->rect.left + 310, view->rect.bottom - 20};
        ASSERT_TRUE(automation_->SendMouse(click));
    }
    // The button-down activates the bar for a moment, whenever the host's
    // thread gets to it; once the host has handled the click the foreground
    // is its own again, and stays so. A host found in front before that
    // moment is looked at again.
    auto hostInFront = [&] { return ui::GetForegroundWindow() == HostWindow(); };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    bool keptInFront = false;
    while (!keptInFront && std::chrono::steady_clock::now() < deadline) {
        keptInFront = PumpUntil(hostInFront, kWaitMs) &&
                      !PumpUntil([&] { return !hostInFront(); }, 1000);
    }
    EXPECT_TRUE(keptInFront) << "in front: " << ui::GetForegroundWindow().value;
    // The bar hides by itself two seconds after the click, which a loaded
    // machine can outlast; a pointer move in the band shows it again.
    MovePointer(view->rect.left + 315, view->rect.bottom - 20);
    EXPECT_TRUE(BarShows(view->rect, "Evening")) << HostLog();

    Tell("press key 27");  // Escape: the bar goes, the view stays
    EXPECT_TRUE(PumpUntil(
        [&] {
            const std::optional<ui::WindowInfo> bar = Bar(view->rect);
            return bar && !bar->visible;
        },
        kWaitMs));
    Expect("isTunedeckPlaying", 1);

    // The channel set while the view runs titles the bar's next paint.
    Expect("TunedeckSetChannel Late", 0);
    MovePointer(view->rect.left + 320, view->rect.bottom - 10);
    EXPECT_TRUE(BarShows(view->rect, "Late")) << HostLog();

    Tell("press key 27");
    Tell("press key 27");
    EXPECT_TRUE(WaitLogged("result TunedeckShow 0")) << HostLog();
}

TEST_F(SeenWindows, EachViewHasANewQueueAndItsOwnThread) {
    const size_t idle = SettledThreads();
    Tell("call TunedeckShow main news http://vod.example/v?dur=100");
    Expect("isTunedeckPlaying", 1);
    EXPECT_GT(Threads(), idle);  // the player thread
    Tell("press key 118");       // F7
    ASSERT_TRUE(WaitLogged("result TunedeckShow 0")) << HostLog();
    EXPECT_TRUE(PumpUntil([&] { return Threads() == idle; }, kWaitMs)) << "the thread is gone";

    // A close event left in the old queue never reaches the next view.
    EXPECT_EQ(SendFromAnotherProcess("CASTDECK_QUEUE", {"10000:1"}), 0);
    Tell("call TunedeckShow main news http://vod.example/v?dur=100");
    Expect("isTunedeckPlaying", 1);
    PumpUntil([] { return false; }, 1500);  // the player thread waits on its queue
    Expect("isTunedeckPlaying", 1);
    EXPECT_EQ(CountLogged("result TunedeckShow 0"), 1u);
    Tell("press key 118");
    ASSERT_TRUE(WaitLogged("result TunedeckShow 0", 2)) << HostLog();
    EXPECT_TRUE(PumpUntil([&] { return Threads() == idle; }, kWaitMs));
}

TEST_F(SeenWindows, ChannelAndProgrammeNamesInTheAnsiCodePageAreDrawnWhole) {
    // The host speaks the ANSI code page (936): the bar shows the names in
    // their characters, and the host's guide call gets the name back in 936
    // (the stand-in answers "Now on <name>" with the bytes it was given).
    struct Case {
        const char* ansi;
        const char* utf8;
    } const cases[] = {
        {"\xD6\xD0\xD1\xEB\xCE\xE5\xCC\xA8", "\u4E2D\u592E\u4E94\u53F0"},  // GB2312
        {"\x86\xB4\xE9\x46", "\u5586\u9555"},  // only in the GBK extension
        {"Channel-5", "Channel-5"},
    };
    int shown = 0;
    for (const Case& c : cases) {
        Tell(std::string("call TunedeckShow main ") + c.ansi + " zorbiant:live/5");
        Expect("isTunedeckPlaying", 1);
        const std::optional<ui::WindowInfo> view = ViewWindow();
        ASSERT_TRUE(view) << HostLog();
        ui::SetForegroundWindow(HostWindow());
        MovePointer(view->rect.left + 300, view->rect.top + view->rect.Height() / 2);
        MovePointer(view->rect.left + 310, view->rect.bottom - 20);
        const std::string now = std::string("Now on ") + c.utf8;
        const auto drawn = [&] {
            const std::optional<ui::WindowInfo> bar = Bar(view->rect);
            if (!bar || !bar->visible) {
                return false;
            }
            const auto has = [&](const std::string& part) {
                return std::any_of(bar->texts.begin(), bar->texts.end(), [&](const std::string& t) {
                    return t.find(part) != std::string::npos;
                });
            };
            return has(c.utf8) && has(now);
        };
        EXPECT_TRUE(PumpUntil(drawn, kWaitMs)) << c.utf8 << "\n" << HostLog();
        EXPECT_GT(CountLogged(std::string("getepg ") + c.ansi), 0u) << c.utf8 << "\n" << HostLog();
        const std::string picture =
            (root_ / ("guide-" + std::to_string(++shown) + ".png")).string();
        EXPECT_TRUE(automation_->SaveWindowPng(Bar(view->rect)->hwnd, picture));
        Tell("call-thread TunedeckDestroy");
        ASSERT_TRUE(WaitLogged("result TunedeckShow 0", static_cast<size_t>(shown))) << HostLog();
    }
}

// The host on a clock that moves only when told: the timers' turns come
// one step at a time.
class PointerScenario : public SeenWindows {
protected:
    void SetUp() override {
        plat::GetTickCount64();  // this process's own clock stays real
        const vxt_test::SavedEnvironment saved{"VXT_CLOCK"};
        setenv("VXT_CLOCK", "manual", 1);
        SeenWindows::SetUp();
    }

    // Time on the host's clock in steps of 100 ms, each taken by the host's
    // loop before the next.
    bool Advance(unsigned milliseconds) {
        for (unsigned done = 0; done < milliseconds; done += 100) {
            if (!automation_->AdvanceClock(100)) {
                return false;
            }
            Tell("sleep 0");
        }
        return true;
    }

    // The pointer's picture shown one pixel below the pointer at `hotSpot`.
    bool PictureShownAt(ui::Point hotSpot) {
        const ui::Rect below{hotSpot.x, hotSpot.y + 1, hotSpot.x + 24, hotSpot.y + 25};
        for (const ui::WindowInfo& info : Windows()) {
            if (info.className == "TunedeckOSDWindow" && info.rect == below && info.visible) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(PointerScenario, ThePictureFollowsThePointerAndHoldsTheBarUntilThePointerLeaves) {
    Tell("call TunedeckShow main Evening http://vod.example/v?dur=100");
    Expect("isTunedeckPlaying", 1);
    const std::optional<ui::WindowInfo> view = ViewWindow();
    ASSERT_TRUE(view) << HostLog();
    ui::SetForegroundWindow(HostWindow());
    MovePointer(view->rect.left + 300, view->rect.top + view->rect.Height() / 2);
    const ui::Point rest{view->rect.left + 310, view->rect.bottom - 20};
    MovePointer(rest.x, rest.y);
    EXPECT_TRUE(BarShows(view->rect, "Evening")) << HostLog();
    EXPECT_TRUE(PumpUntil([&] { return PictureShownAt(rest); }, kWaitMs)) << HostLog();

    // Resting there, the bar outlasts its two seconds twice over: once the
    // host has had a second to take the timers' turns, both are still up.
    const auto barHidden = [&] {
        const std::optional<ui::WindowInfo> bar = Bar(view->rect);
        return bar && !bar->visible;
    };
    ASSERT_TRUE(Advance(4500));
    EXPECT_FALSE(PumpUntil([&] { return barHidden() || !PictureShownAt(rest); }, 1000));

    // Off the view, onto the host's caption: the picture goes at the view's
    // next pointer turn, and then the bar at its own.
    MovePointer(view->rect.left + 40, view->rect.top - 5);
    const auto gone = [&] {
        Advance(100);
        return !PictureShownAt(rest) && barHidden();
    };
    EXPECT_TRUE(PumpUntil(gone, kWaitMs)) << HostLog();

    Tell("call-thread TunedeckDestroy");
    EXPECT_TRUE(WaitLogged("result TunedeckShow 0")) << HostLog();
    EXPECT_FALSE(OnScreenWindow()) << "the picture goes with the view";
}

// Registers the fake control from a copy of its library that is then
// deleted: the class stays registered, its library is gone.
bool RegisterFromGoneLibrary(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path copy = folder / "Vireon.dll";
    std::filesystem::copy_file(BinFolder() + "/vendor_player/Vireon.dll", copy);
    const plat::LibraryHandle library = plat::LoadLibrary(copy.string());
    if (library == nullptr) {
        return false;
    }
    const auto registerServer = reinterpret_cast<plat::com::DllRegisterServerFunction>(
        plat::GetProcAddress(library, "DllRegisterServer"));
    if (registerServer != nullptr) {
        registerServer();
    }
    plat::FreeLibrary(library);
    std::filesystem::remove(copy);
    return registerServer != nullptr;
}

TEST_F(SeenWindows, AViewWithoutItsControlIsRefused) {
    // A class whose library is gone, then no class at all (the vendor's
    // package missing): no window, -1, no player thread, nothing played.
    ASSERT_TRUE(RegisterFromGoneLibrary(root_ / "gone"));
    const size_t idle = SettledThreads();
    Expect("TunedeckShow main news http://vod.example/v?dur=100", -1);
    EXPECT_EQ(Threads(), idle);
    Expect("isTunedeckPlaying", 0);

    ASSERT_EQ(plat::RegDeleteTreeA(plat::HKEY_CLASSES_ROOT, "VIREON.VireonCtrl.1"),
              plat::ERROR_SUCCESS);
    ClearVireonLog();
    Expect("TunedeckShow main news http://vod.example/v?dur=100", -1);
    EXPECT_EQ(Threads(), idle);
    Expect("isTunedeckPlaying", 0);
    EXPECT_TRUE(VireonLog().empty());
}

}  // namespace
