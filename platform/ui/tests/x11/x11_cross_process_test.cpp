// The X11 display shared by two processes: the z-order of their windows on
// the server, bringing another process's window to the front, and hot keys
// grabbed on the server.
#include <xkbcommon/xkbcommon-keysyms.h>

#include "helpers/peer.h"
#include "x11_fixture.h"

namespace x11_test {
namespace {

constexpr MessageId kTakeHotKey = WM_USER + 5;

Hwnd WaitForPeerWindow(const char* name) {
    Hwnd found;
    PumpUntil([&] { return bool(found = FindWindow(name, name)); }, 10000);
    return found;
}

TEST_F(X11Test, TwoProcessesWindowsStackOnTheServerAsTheyDoInTheDirectory) {
    const Hwnd mine = Open("Mine", Rect{100, 100, 400, 300}, Rgb(255, 0, 0));
    // The peer's window lies at 20,20 - 320,220, green: they overlap at 200,150.
    ui_test::Peer peer("serve", "PeerZ PeerZ 00ff00");
    const Hwnd theirs = WaitForPeerWindow("PeerZ");
    ASSERT_TRUE(theirs);
    ASSERT_EQ(peer.WaitLine("ready "), std::to_string(theirs.value));  // shown and activated
    const auto shows = [&](uint32_t rgb) {
        return PumpUntil([&] { return client_->RootPixel(200, 150) == rgb; });
    };
    EXPECT_TRUE(shows(0x00FF00));  // shown last, on top

    SetForegroundWindow(mine);
    EXPECT_TRUE(shows(0xFF0000));
    Hwnd top;
    EnumWindows([&](Hwnd h) {
        top = h;
        return false;
    });
    EXPECT_EQ(top, mine);

    // Bringing the other process's window to the front, as the updater's
    // hand-over does.
    ASSERT_TRUE(SetForegroundWindow(theirs));
    EXPECT_TRUE(shows(0x00FF00));
    EXPECT_EQ(GetForegroundWindow(), theirs);
    EnumWindows([&](Hwnd h) {
        top = h;
        return false;
    });
    EXPECT_EQ(top, theirs);
    // Ours is in the background now: the server's focus went over there.
    EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == kNoWindow; }));
}

// Requests for the front, one right after the other: each process reads the
// focus its own request gave after the next request was made, and the last
// request holds all the same.
TEST_F(X11Test, TheLastOfQuickRequestsForTheFrontHolds) {
    const Hwnd mine = Open("Mine", Rect{100, 100, 400, 300}, Rgb(255, 0, 0));
    ui_test::Peer peer("serve", "PeerQ PeerQ 00ff00");
    const Hwnd theirs = WaitForPeerWindow("PeerQ");
    ASSERT_TRUE(theirs);
    ASSERT_EQ(peer.WaitLine("ready "), std::to_string(theirs.value));
    // On the server, in the directory, and in this process's activation.
    const auto settlesOn = [&](Hwnd front, uint32_t rgb) {
        return PumpUntil([&] {
            return client_->RootPixel(200, 150) == rgb && GetForegroundWindow() == front &&
                   GetActiveWindow() == (front == mine ? mine : kNoWindow);
        });
    };
    const Hwnd order[][2] = {{mine, theirs}, {theirs, mine}};
    for (const auto& pair : order) {
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(SetForegroundWindow(pair[0]));
            ASSERT_TRUE(SetForegroundWindow(pair[1]));
        }
        const Hwnd last = pair[1];
        EXPECT_TRUE(settlesOn(last, last == mine ? 0xFF0000 : 0x00FF00)) << last.value;
        // And stays: no late event of an earlier request takes it back.
        Pump(200);
        EXPECT_EQ(GetForegroundWindow(), last);
        EXPECT_EQ(client_->RootPixel(200, 150), last == mine ? 0xFF0000u : 0x00FF00u);
    }
}

TEST_F(X11Test, AHotKeyGrabbedByOneProcessFiresThere) {
    ui_test::Peer peer("serve", "Keys Keys");
    const Hwnd theirs = WaitForPeerWindow("Keys");
    ASSERT_TRUE(theirs);
    ASSERT_EQ(peer.WaitLine("ready "), std::to_string(theirs.value));
    ASSERT_EQ(SendMessage(theirs, kTakeHotKey, 0, 0), 1);

    // Typed anywhere on the server, Shift+Alt+F3 reaches the peer's window.
    client_->Key(XKB_KEY_Shift_L, true);
    client_->Key(XKB_KEY_Alt_L, true);
    client_->Tap(XKB_KEY_F3);
    client_->Key(XKB_KEY_Alt_L, false);
    client_->Key(XKB_KEY_Shift_L, false);
    EXPECT_EQ(peer.WaitLine("hotkey "), "7");

    // A combination another program of the display holds cannot be had.
    ASSERT_TRUE(client_->GrabKey(XKB_KEY_F5, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
    const Hwnd mine = Open("Mine", Rect{10, 10, 60, 60}, Rgb(0, 0, 0));
    EXPECT_FALSE(RegisterHotKey(mine, 1, MOD_CONTROL | MOD_ALT, VK_F5));
    EXPECT_EQ(GetLastError(), kErrorHotkeyAlreadyRegistered);
    EXPECT_TRUE(RegisterHotKey(mine, 1, MOD_CONTROL | MOD_ALT, VK_F6));
    EXPECT_TRUE(UnregisterHotKey(mine, 1));
}

}  // namespace
}  // namespace x11_test
