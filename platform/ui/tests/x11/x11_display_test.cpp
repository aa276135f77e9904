// The X11 display in one process: pixels on the server, layered windows,
// input through the server, WM_DELETE_WINDOW, focus, capture, the pointer,
// window states, and a server that goes away.
#include <unistd.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <atomic>
#include <thread>

#include "x11_fixture.h"

namespace x11_test {
namespace {

uint32_t Rgb24(uint32_t argb) {
    return argb & 0xFFFFFF;
}

TEST_F(X11Test, TheScreenShowsWhatTheWindowSystemComposes) {
    EXPECT_EQ(GetScreenSize(), (Size{1280, 1024}));
    const Hwnd hwnd = Open("Pixels", Rect{50, 60, 350, 260}, Rgb(30, 90, 160));
    // A child is drawn into its top-level window's picture.
    CreateWindowOptions o;
    o.className = "X11Test";
    o.style = WS_CHILD | WS_VISIBLE;
    o.parent = hwnd;
    o.x = 100;
    o.y = 120;
    o.width = 80;
    o.height = 50;
    const Hwnd child = CreateWindowEx(o);
    SetWindowLongPtr(child, GWLP_USERDATA, Rgb(200, 40, 40));
    InvalidateRect(child, nullptr, true);
    UpdateWindow(child);
    Pump(50);

    const BitmapPtr composed = ComposeWindow(hwnd);
    ASSERT_TRUE(composed);
    const std::vector<uint32_t> expected = composed->CopyPixels();
    const std::vector<uint32_t> shown = client_->RootPixels(50, 60, 300, 200);
    ASSERT_EQ(shown.size(), expected.size());
    int different = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        different += shown[i] != Rgb24(expected[i]) ? 1 : 0;
    }
    EXPECT_EQ(different, 0);
    EXPECT_EQ(client_->RootPixel(50 + 140, 60 + 145), 0xC82828u);  // the child
    EXPECT_EQ(client_->RootPixel(50 + 290, 60 + 190), 0x1E5AA0u);  // the parent

    // CaptureDisplay reads the same screen back.
    const BitmapPtr screen = CaptureDisplay();
    ASSERT_TRUE(screen);
    EXPECT_EQ(Rgb24(screen->Pixel(50 + 140, 60 + 145)), 0xC82828u);
}

TEST_F(X11Test, ALayeredWindowShowsItsAlphaEdge) {
    client_->SetRootColour(0x0000FF);
    CreateWindowOptions o;
    o.className = "X11Test";
    o.style = WS_POPUP;
    o.exStyle = WS_EX_LAYERED;
    o.x = 400;
    o.y = 300;
    o.width = 120;
    o.height = 40;
    const Hwnd hwnd = CreateWindowEx(o);
    ShowWindow(hwnd, SW_SHOWNA);
    // Opaque red, then half-transparent red, then nothing.
    Dc mem = CreateCompatibleDC(nullptr);
    BitmapPtr image = CreateCompatibleBitmap(mem, 120, 40);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 120; ++x) {
            image->SetPixel(x, y, x < 40 ? 0xFFFF0000u : x < 80 ? 0x80800000u : 0);
        }
    }
    mem.SelectBitmap(image);
    LayeredUpdate update;
    update.source = &mem;
    update.blend.alphaFormat = AC_SRC_ALPHA;
    ASSERT_TRUE(UpdateLayeredWindow(hwnd, update));
    Pump(50);

    EXPECT_EQ(client_->RootPixel(410, 310), 0xFF0000u);
    // No compositor runs: the edge keeps its premultiplied colour, as the
    // headless screen composes it over black.
    EXPECT_EQ(client_->RootPixel(450, 310), 0x800000u);
    EXPECT_EQ(Rgb24(ComposeScreen()->Pixel(450, 310)), 0x800000u);
    // The transparent part is cut away: the root shows through.
    EXPECT_EQ(client_->RootPixel(500, 310), 0x0000FFu);
    EXPECT_EQ(client_->RootPixel(390, 310), 0x0000FFu);
}

TEST_F(X11Test, KeysAndMouseFromTheServerReachTheWindowProcedure) {
    const Hwnd hwnd = Open("Input", Rect{100, 100, 400, 300}, Rgb(0, 0, 0));
    SetForegroundWindow(hwnd);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == hwnd; }));
    Messages().clear();

    client_->Tap(XKB_KEY_a);
    client_->Key(XKB_KEY_Shift_L, true);
    client_->Tap(XKB_KEY_a);
    client_->Key(XKB_KEY_Shift_L, false);
    client_->Tap(XKB_KEY_Return);
    // Text through the layout, beyond ASCII: a key that types ä, one that types 中.
    const xcb_keycode_t umlaut = client_->MapSpareKey(XKB_KEY_adiaeresis);
    ASSERT_NE(umlaut, 0);
    Pump(100);  // the mapping change reaches the window system first
    client_->Tap(XKB_KEY_adiaeresis);
    ASSERT_TRUE(PumpUntil([&] { return Saw(hwnd, WM_CHAR, 0xE4); }));
    client_->MapSpareKey(0x01004E2D);
    Pump(100);
    client_->Tap(0x01004E2D);
    ASSERT_TRUE(PumpUntil([&] { return Saw(hwnd, WM_CHAR, 0x4E2D); }));

    EXPECT_TRUE(Saw(hwnd, WM_KEYDOWN, 'A'));
    EXPECT_TRUE(Saw(hwnd, WM_KEYUP, 'A'));
    EXPECT_TRUE(Saw(hwnd, WM_CHAR, 'a'));
    EXPECT_TRUE(Saw(hwnd, WM_CHAR, 'A'));
    EXPECT_TRUE(Saw(hwnd, WM_KEYDOWN, VK_SHIFT));
    EXPECT_TRUE(Saw(hwnd, WM_KEYDOWN, VK_RETURN));
    EXPECT_TRUE(Saw(hwnd, WM_CHAR, '\r'));
    // A key without a code of its own types as a packet.
    EXPECT_TRUE(Saw(hwnd, WM_KEYDOWN, VK_PACKET));
    // The key data carries the keyboard's scan code (evdev code of "A": 30).
    const Seen* down = First(hwnd, WM_KEYDOWN);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ((static_cast<uintptr_t>(down->lParam) >> 16) & 0xFF, 30u);

    // Buttons in client coordinates, a double click, the wheel.
    Messages().clear();
    client_->MoveTo(110, 120);
    client_->Click(1);
    client_->Click(1);
    client_->Click(3);
    client_->Click(4);
    ASSERT_TRUE(PumpUntil([&] { return First(hwnd, WM_MOUSEWHEEL) != nullptr; }));
    const Seen* press = First(hwnd, WM_LBUTTONDOWN);
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(XFromLParam(press->lParam), 10);
    EXPECT_EQ(YFromLParam(press->lParam), 20);
    EXPECT_NE(First(hwnd, WM_LBUTTONUP), nullptr);
    EXPECT_NE(First(hwnd, WM_LBUTTONDBLCLK), nullptr);
    EXPECT_NE(First(hwnd, WM_RBUTTONDOWN), nullptr);
    const Seen* wheel = First(hwnd, WM_MOUSEWHEEL);
    EXPECT_EQ(static_cast<int16_t>(HiWord(wheel->wParam)), 120);
    const Seen* move = First(hwnd, WM_MOUSEMOVE);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(XFromLParam(move->lParam), 10);
}

TEST_F(X11Test, DeleteWindowFromTheServerClosesTheWindow) {
    const std::string title = "升级 Vextora";
    const Hwnd hwnd = Open(title, Rect{20, 20, 220, 120}, Rgb(10, 10, 10), WS_OVERLAPPEDWINDOW);
    const xcb_window_t id = client_->FindByTitle(title);
    ASSERT_NE(id, 0u);
    EXPECT_NE(client_->Property(id, "WM_CLASS").find(std::string("\0X11Test\0", 9)),
              std::string::npos);
    EXPECT_EQ(client_->Property32(id, "_NET_WM_PID"),
              std::vector<uint32_t>{static_cast<uint32_t>(getpid())});
    client_->SendDelete(id);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }));
    EXPECT_NE(First(hwnd, WM_CLOSE), nullptr);
    // The backend's own connection takes the window off the server; this
    // client sees that once the server has handled it.
    EXPECT_TRUE(PumpUntil([&] {
        client_->Sync();
        return client_->FindByTitle(title) == 0u;
    }));
}

TEST_F(X11Test, TheForegroundFollowsTheServersFocus) {
    const Hwnd a = Open("Focus A", Rect{10, 10, 110, 110}, Rgb(1, 2, 3));
    const Hwnd b = Open("Focus B", Rect{200, 10, 300, 110}, Rgb(1, 2, 3));
    const xcb_window_t idA = client_->FindByTitle("Focus A");
    const xcb_window_t idB = client_->FindByTitle("Focus B");
    ASSERT_NE(idA, 0u);
    ASSERT_NE(idB, 0u);

    // The window system's foreground moves the server's focus.
    SetForegroundWindow(a);
    ASSERT_TRUE(PumpUntil([&] { return client_->Focus() == idA; }));

    // Focus given on the server (by a window manager, a click) activates.
    Messages().clear();
    client_->SetFocus(idB);
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == b && GetFocus() == b; }));
    EXPECT_TRUE(Saw(b, WM_ACTIVATE, WA_ACTIVE));
    EXPECT_TRUE(Saw(a, WM_ACTIVATE, WA_INACTIVE));

    // Another program's window takes it: this process is in the background.
    Messages().clear();
    const xcb_window_t other = client_->CreateWindow(600, 600, 50, 50);
    client_->SetFocus(other);
    ASSERT_TRUE(PumpUntil([&] { return First(b, WM_KILLFOCUS) != nullptr; }));
    EXPECT_TRUE(Saw(b, WM_ACTIVATE, WA_INACTIVE));
    EXPECT_EQ(GetForegroundWindow(), kNoWindow);
    EXPECT_EQ(GetActiveWindow(), kNoWindow);
}

TEST_F(X11Test, CaptureGrabsThePointerAndTheCursorIsTheServers) {
    const Hwnd hwnd = Open("Capture", Rect{50, 50, 250, 150}, Rgb(0, 0, 0));
    EXPECT_TRUE(SetCursorPos(700, 500));
    client_->Sync();
    Point at;
    ASSERT_TRUE(GetCursorPos(&at));
    EXPECT_EQ(at, (Point{700, 500}));
    client_->MoveTo(710, 520);
    ASSERT_TRUE(GetCursorPos(&at));
    EXPECT_EQ(at, (Point{710, 520}));

    SetCapture(hwnd);
    Pump(50);
    Messages().clear();
    client_->MoveTo(600, 600);
    client_->Click(1);
    ASSERT_TRUE(PumpUntil([&] { return First(hwnd, WM_LBUTTONUP) != nullptr; }));
    const Seen* move = First(hwnd, WM_MOUSEMOVE);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(XFromLParam(move->lParam), 550);
    EXPECT_EQ(YFromLParam(move->lParam), 550);

    ReleaseCapture();
    Pump(50);
    Messages().clear();
    client_->MoveTo(620, 620);
    Pump(100);
    EXPECT_EQ(First(hwnd, WM_MOUSEMOVE), nullptr);
    // The show-cursor count goes below zero and back without trouble.
    EXPECT_EQ(ShowCursor(false), -1);
    client_->MoveTo(100, 100);
    EXPECT_EQ(ShowCursor(true), 0);
}

TEST_F(X11Test, ShowingMinimisingAndTopMostReachTheServer) {
    const Hwnd main =
        Open("Main", Rect{10, 10, 310, 210}, Rgb(0, 0, 0), WS_OVERLAPPEDWINDOW, WS_EX_TOPMOST);
    const Hwnd box = Open("Box", Rect{40, 40, 140, 90}, Rgb(0, 0, 0), WS_POPUP, 0, main);
    const xcb_window_t idMain = client_->FindByTitle("Main");
    const xcb_window_t idBox = client_->FindByTitle("Box");
    ASSERT_NE(idMain, 0u);
    ASSERT_NE(idBox, 0u);
    EXPECT_TRUE(client_->IsViewable(idMain));
    const auto has = [&](xcb_window_t id, const char* property, const char* atom) {
        for (uint32_t value : client_->Property32(id, property)) {
            if (value == client_->Atom(atom)) {
                return true;
            }
        }
        return false;
    };
    // Top-most through the owner, an undecorated dialog off the task bar.
    EXPECT_TRUE(has(idMain, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(has(idBox, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE"));
    EXPECT_TRUE(has(idBox, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_TRUE(has(idBox, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG"));
    EXPECT_EQ(client_->Property32(idBox, "_MOTIF_WM_HINTS"),
              (std::vector<uint32_t>{2, 0, 0, 0, 0}));
    EXPECT_TRUE(client_->Property(idMain, "_MOTIF_WM_HINTS").empty());

    // Our requests and the client's travel on two connections: wait for ours.
    const auto viewable = [&](xcb_window_t id, bool expected) {
        return PumpUntil([&] { return client_->IsViewable(id) == expected; }, 2000);
    };
    ShowWindow(main, SW_MINIMIZE);
    EXPECT_TRUE(viewable(idMain, false));
    EXPECT_TRUE(viewable(idBox, false));
    ShowWindow(main, SW_RESTORE);
    EXPECT_TRUE(viewable(idMain, true));
    EXPECT_TRUE(viewable(idBox, true));
    ShowWindow(box, SW_HIDE);
    EXPECT_TRUE(viewable(idBox, false));

    // A new title and position follow.
    SetWindowText(main, "Main again");
    MoveWindow(main, Rect{30, 40, 330, 240});
    EXPECT_TRUE(PumpUntil([&] { return client_->FindByTitle("Main again") == idMain; }));
    // A pixel near the client area's corner (inside the frame the layer draws).
    EXPECT_TRUE(PumpUntil([&] { return client_->RootPixel(30 + 290, 40 + 190) == 0u; }));
}

TEST_F(X11Test, AServerThatGoesAwayEndsTheLoopWithAnErrorLine) {
    const Hwnd hwnd = Open("Going", Rect{10, 10, 110, 110}, Rgb(1, 2, 3));
    ::testing::internal::CaptureStderr();
    server_.Stop();
    // GetMessage waits without a limit: a nudge now and then lets the loop
    // see its deadline, so a loop that never ends fails instead of hanging.
    const uint32_t self = GetCurrentThreadId();
    std::atomic<bool> looping{true};
    std::thread nudge([&] {
        while (looping) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            PostThreadMessage(self, WM_NULL, 0, 0);
        }
    });
    Msg msg;
    bool ended = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        if (!GetMessage(&msg)) {
            ended = true;
            break;
        }
        DispatchMessage(msg);
    }
    looping = false;
    nudge.join();
    const std::string error = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ended);
    EXPECT_NE(error.find("X display went away"), std::string::npos) << error;
    // The window system goes on in memory.
    EXPECT_TRUE(IsWindow(hwnd));
    ShowWindow(hwnd, SW_HIDE);
    ShowWindow(hwnd, SW_SHOW);
    InvalidateRect(hwnd, nullptr, true);
    UpdateWindow(hwnd);
    EXPECT_TRUE(ComposeWindow(hwnd));
    EXPECT_FALSE(CaptureDisplay());
    EXPECT_TRUE(DestroyWindow(hwnd));
}

}  // namespace
}  // namespace x11_test
