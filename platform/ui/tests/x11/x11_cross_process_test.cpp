// The X11 display shared by two processes: the z-order of their windows on
// the server, bringing another process's window to the front, and hot keys
// grabbed on the server.
#include <xkbcommon/xkbcommon-keysyms.h>

#include <memory>
#include <string>

#include "helpers/peer.h"
#include "x11_fixture.h"

namespace x11_test {
namespace {

constexpr MessageId kBlock = WM_USER + 4;
constexpr MessageId kTakeHotKey = WM_USER + 5;

Hwnd WaitForPeerWindow(const char* name) {
    Hwnd found;
    PumpUntil([&] { return bool(found = FindWindow(name, name)); }, 10000);
    return found;
}

// A window of this process, red at 100,100 - 400,300, and a peer's, green at
// 20,20 - 320,220: they overlap at 200,150.
struct TwoFronts {
    Hwnd mine;
    std::unique_ptr<ui_test::Peer> peer;
    Hwnd theirs;
};

// Starts the peer with its window `name` shown and activated.
void StartPeer(TwoFronts& two, const std::string& name) {
    two.peer = std::make_unique<ui_test::Peer>("serve", name + " " + name + " 00ff00");
    two.theirs = WaitForPeerWindow(name.c_str());
    ASSERT_TRUE(two.theirs);
    ASSERT_EQ(two.peer->WaitLine("ready "), std::to_string(two.theirs.value));
}

// `front` holds the front on the server, in the directory and in this
// process's activation, and keeps it: no late event of an earlier request
// or focus change takes it back.
void ExpectTheFrontSettlesOn(ui_test::XClient& client, const TwoFronts& two, Hwnd front) {
    const uint32_t rgb = front == two.mine ? 0xFF0000 : 0x00FF00;
    EXPECT_TRUE(PumpUntil([&] {
        return client.RootPixel(200, 150) == rgb && GetForegroundWindow() == front &&
               GetActiveWindow() == (front == two.mine ? two.mine : kNoWindow);
    })) << front.value;
    Pump(200);
    EXPECT_EQ(GetForegroundWindow(), front);
    EXPECT_EQ(client.RootPixel(200, 150), rgb);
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
    TwoFronts two;
    two.mine = Open("Mine", Rect{100, 100, 400, 300}, Rgb(255, 0, 0));
    ASSERT_NO_FATAL_FAILURE(StartPeer(two, "PeerQ"));
    const Hwnd order[][2] = {{two.mine, two.theirs}, {two.theirs, two.mine}};
    for (const auto& pair : order) {
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(SetForegroundWindow(pair[0]));
            ASSERT_TRUE(SetForegroundWindow(pair[1]));
        }
        ExpectTheFrontSettlesOn(*client_, two, pair[1]);
    }
}

// Focus given from outside to this process's window, then at once a request
// for the peer's window, which the peer serves only later: the focus events
// read meanwhile are older than the request and leave the front to it.
TEST_F(X11Test, FocusFromOutsideReadAfterANewerRequestLeavesTheFrontAlone) {
    TwoFronts two;
    two.mine = Open("Mine", Rect{100, 100, 400, 300}, Rgb(255, 0, 0));
    ASSERT_NO_FATAL_FAILURE(StartPeer(two, "PeerF"));
    ASSERT_TRUE(SetForegroundWindow(two.mine));
    const xcb_window_t red = client_->FindByTitle("Mine");
    ASSERT_NE(red, 0u);
    const xcb_window_t other = client_->CreateWindow(600, 600, 50, 50);
    ASSERT_TRUE(PostMessage(two.theirs, kBlock, 1000, 0));
    ASSERT_EQ(two.peer->WaitLine("blocking"), "");
    client_->SetFocus(other);
    client_->SetFocus(red);
    ASSERT_TRUE(SetForegroundWindow(two.theirs));
    ExpectTheFrontSettlesOn(*client_, two, two.theirs);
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
