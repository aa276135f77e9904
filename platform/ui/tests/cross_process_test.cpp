// Two processes of one user: finding, posting, sending, restoring and
// pinging another process's window, "not responding", hot keys shared by
// the user's processes, a crashed process's windows, and a click on another
// process's pop-up.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "helpers/peer.h"
#include "platform/ui/automation.h"
#include "platform/ui/input.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

namespace {

using namespace plat::ui;
using ui_test::Peer;

constexpr MessageId kAsk = WM_USER + 1;
constexpr MessageId kRecord = WM_USER + 3;
constexpr MessageId kBlock = WM_USER + 4;
constexpr MessageId kTakeHotKey = WM_USER + 5;

Hwnd WaitForWindow(const char* cls, const char* title) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        if (Hwnd h = FindWindow(cls, title)) {
            return h;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return kNoWindow;
}

bool Ping(Hwnd h, uint32_t timeoutMs) {
    SendTimeoutOptions options;
    options.timeoutMs = timeoutMs;
    return SendMessageTimeout(h, WM_NULL, 0, 0, options);
}

// Blocks the loop of the peer's window `h` for `ms`: it reads nothing until
// then.
void BlockLoop(Peer& peer, Hwnd h, uint32_t ms) {
    ASSERT_TRUE(Ping(h, 2000));
    ASSERT_TRUE(PostMessage(h, kBlock, ms, 0));
    ASSERT_EQ(peer.WaitLine("blocking"), "");
}

TEST(CrossProcess, FindsPostsSendsRestoresAndBringsToFrontAnotherProcessWindow) {
    Peer peer("serve", "\"AutoUpdate For Vextora\" \"AutoUpdate For Vextora\"");
    ASSERT_NE(peer.pid(), 0u);
    const Hwnd h = WaitForWindow("AutoUpdate For Vextora", "AutoUpdate For Vextora");
    ASSERT_TRUE(h);
    EXPECT_EQ(peer.WaitLine("ready "), std::to_string(h.value));
    uint32_t pid = 0;
    EXPECT_NE(GetWindowThreadProcessId(h, &pid), 0u);
    EXPECT_EQ(pid, peer.pid());
    EXPECT_EQ(GetWindowText(h), "AutoUpdate For Vextora");
    EXPECT_FALSE(FindWindow("AutoUpdate For Vextora", "another title"));
    bool listed = false;
    EnumWindows([&](Hwnd w) {
        listed = listed || w == h;
        return true;
    });
    EXPECT_TRUE(listed);

    // Send with an answer, and copy-data whose bytes are carried over.
    SendTimeoutOptions options;
    options.timeoutMs = 2000;
    LResult result = 0;
    ASSERT_TRUE(SendMessageTimeout(h, kAsk, 21, 0, options, &result));
    EXPECT_EQ(result, 42);
    const char bytes[] = "abc";
    CopyData cd{7, 3, bytes};
    EXPECT_EQ(SendMessage(h, WM_COPYDATA, 0, reinterpret_cast<LParam>(&cd)), 7 + 'a' + 'b' + 'c');
    // Messages that carry a pointer never cross as they are.
    EXPECT_FALSE(PostMessage(h, WM_SETTEXT, 0, reinterpret_cast<LParam>("x")));
    EXPECT_EQ(GetLastError(), kErrorMessageSyncOnly);
    EXPECT_FALSE(PostMessage(h, WM_COPYDATA, 0, reinterpret_cast<LParam>(&cd)));

    ASSERT_TRUE(PostMessage(h, kRecord, 5, 6));
    EXPECT_EQ(peer.WaitLine("posted "), "5 6");

    // Minimise, restore and bring to front, as the single-instance hand-over does.
    ShowWindow(h, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(h));
    EXPECT_TRUE(ShowWindow(h, SW_RESTORE));
    EXPECT_FALSE(IsIconic(h));
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_TRUE(SetForegroundWindow(h));
    EXPECT_EQ(GetForegroundWindow(), h);
    Rect rect;
    ASSERT_TRUE(GetWindowRect(h, &rect));
    EXPECT_EQ(rect, (Rect{20, 20, 320, 220}));
}

TEST(CrossProcess, AWindowWhoseLoopIsBlockedIsNotResponding) {
    Peer peer("serve", "Hung Hung");
    const Hwnd h = WaitForWindow("Hung", "Hung");
    ASSERT_TRUE(h);
    ASSERT_NO_FATAL_FAILURE(BlockLoop(peer, h, 1500));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Ping(h, 200));
    EXPECT_EQ(GetLastError(), kErrorTimeout);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1200));
    // Once the loop reads again it answers.
    EXPECT_TRUE(Ping(h, 5000));
}

TEST(CrossProcess, ARequestForTheFrontThatABlockedLoopReadsLateYieldsToANewerOne) {
    Peer peer("serve", "Busy Busy");
    const Hwnd h = WaitForWindow("Busy", "Busy");
    ASSERT_TRUE(h);
    ASSERT_NO_FATAL_FAILURE(BlockLoop(peer, h, 1500));

    // Asked again and again, as a watchdog keeps a window in front: no call
    // waits for the blocked loop.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(SetForegroundWindow(h));
    EXPECT_TRUE(SetForegroundWindow(h));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1200));
    EXPECT_EQ(GetForegroundWindow(), h);

    // Another thread brings its window to the front meanwhile; the peer's
    // loop reads the earlier requests after that and leaves the front alone.
    WindowClassOptions cls;
    cls.name = "Newer";
    RegisterClass(cls);
    std::atomic<uint32_t> mine{0};
    std::atomic<bool> done{false};
    std::thread other([&] {
        CreateWindowOptions o;
        o.className = "Newer";
        o.style = WS_POPUP | WS_VISIBLE;
        o.width = o.height = 50;
        const Hwnd w = CreateWindowEx(o);
        SetForegroundWindow(w);
        mine = w.value;
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        DestroyWindow(w);
    });
    while (mine == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(Ping(h, 5000));  // answered after the requests before it
    EXPECT_EQ(GetForegroundWindow(), Hwnd{mine});
    done = true;
    other.join();
}

TEST(CrossProcess, HotKeysAreSharedByTheUsersProcesses) {
    Peer peer("serve", "Keys Keys");
    const Hwnd h = WaitForWindow("Keys", "Keys");
    ASSERT_TRUE(h);
    ASSERT_EQ(SendMessage(h, kTakeHotKey, 0, 0), 1);

    WindowClassOptions cls;
    cls.name = "Local";
    RegisterClass(cls);
    CreateWindowOptions o;
    o.className = "Local";
    o.style = WS_POPUP;
    const Hwnd mine = CreateWindowEx(o);
    EXPECT_FALSE(RegisterHotKey(mine, 1, MOD_ALT | MOD_SHIFT, VK_F3));
    EXPECT_EQ(GetLastError(), kErrorHotkeyAlreadyRegistered);

    KeybdEvent(VK_SHIFT, 0);
    KeybdEvent(VK_MENU, 0);
    KeybdEvent(VK_F3, 0);
    KeybdEvent(VK_F3, KEYEVENTF_KEYUP);
    KeybdEvent(VK_MENU, KEYEVENTF_KEYUP);
    KeybdEvent(VK_SHIFT, KEYEVENTF_KEYUP);
    EXPECT_EQ(peer.WaitLine("hotkey "), "7");
    DestroyWindow(mine);
}

TEST(CrossProcess, ACrashedProcessWindowsAreRecognisedDead) {
    Peer peer("serve", "Doomed Doomed");
    const Hwnd h = WaitForWindow("Doomed", "Doomed");
    ASSERT_TRUE(h);
    ASSERT_EQ(SendMessage(h, kTakeHotKey, 0, 0), 1);
    peer.Kill();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(FindWindow("Doomed", "Doomed"));
    EXPECT_FALSE(Ping(h, 200));
    EXPECT_EQ(GetLastError(), kErrorInvalidWindowHandle);
    // Its hot key is free again.
    WindowClassOptions cls;
    cls.name = "Heir";
    RegisterClass(cls);
    CreateWindowOptions o;
    o.className = "Heir";
    o.style = WS_POPUP;
    const Hwnd mine = CreateWindowEx(o);
    EXPECT_TRUE(RegisterHotKey(mine, 1, MOD_ALT | MOD_SHIFT, VK_F3));
    DestroyWindow(mine);
}

// A click on another process's pop-up: its activation runs before the
// pop-up's button handler, so a handler that gives the focus back to the
// owner leaves the owner in front, also in a loop that only peeks.
TEST(CrossProcess, AClickedPopUpIsActivatedBeforeItsButtonHandlerRuns) {
    Peer peer("bar", "");
    const std::string ready = peer.WaitLine("ready ");
    const Hwnd host{static_cast<uint32_t>(std::stoul(ready))};
    ASSERT_TRUE(host) << ready;
    const std::unique_ptr<Automation> automation = ConnectAutomation(peer.pid());
    ASSERT_TRUE(automation);

    MouseInput click;
    click.screen = Point{110, 110};
    for (const MouseAction action : {MouseAction::Down, MouseAction::Up}) {
        click.action = action;
        ASSERT_TRUE(automation->SendMouse(click));
    }
    EXPECT_EQ(peer.WaitLine("settled "), std::to_string(host.value));
    EXPECT_EQ(GetForegroundWindow(), host);
}

}  // namespace
