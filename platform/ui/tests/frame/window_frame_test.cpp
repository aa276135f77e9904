// The window system's frames and pointer services: client areas inside a
// frame, hit codes, the caption's drag and close box, standard scroll bars,
// mouse-leave tracking, the wheel, cursor shapes and confinement, parent
// notification and the focus of a child that goes.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/display.h"
#include "platform/ui/message.h"
#include "platform/ui/metrics.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/window.h"

using namespace plat::ui;

namespace {

// One message as FrameProc received it.
struct Heard {
    Hwnd hwnd;
    MessageId message;
    WParam wParam;
    LParam lParam;
};
// Shared by FrameProc and the tests; entries arrive in delivery order, and SetUp and many tests
// clear them so counts cover only what they caused.
std::vector<Heard> g_heard;
// When set, FrameProc shows the hand over the client area.
bool g_handCursor = false;

bool Recorded(MessageId m) {
    // Only these messages are kept, so the frequent ones such as paint and cursor queries do not
    // crowd the record.
    return m == WM_VSCROLL || m == WM_HSCROLL || m == WM_MOUSELEAVE || m == WM_MOUSEWHEEL ||
           m == WM_PARENTNOTIFY || m == WM_SIZE || m == WM_CLOSE || m == WM_MOUSEMOVE ||
           m == WM_SETFOCUS;
}

LResult FrameProc(Hwnd hwnd, MessageId message, WParam w, LParam l) {
    if (Recorded(message)) {
        g_heard.push_back(Heard{hwnd, message, w, l});
    }
    // For WM_SETCURSOR the low word of lParam is the hit code; returning 1 keeps DefWindowProc
    // from setting the arrow afterwards, and every other hit code still gets the default shape.
    if (message == WM_SETCURSOR && g_handCursor && LoWord(static_cast<uintptr_t>(l)) == HTCLIENT) {
        SetCursor(LoadCursor(IDC_HAND));
        return 1;
    }
    return DefWindowProc(hwnd, message, w, l);
}

class WindowFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The globals and screen outlive each test, so each one starts from an 800x600 screen, an
        // empty record and the arrow cursor.
        SetScreenSize(Size{800, 600});
        WindowClassOptions cls{"FrameTest", FrameProc, 0, Rgb(255, 255, 255)};
        RegisterClass(cls);
        g_heard.clear();
        g_handCursor = false;
        automation_ = LocalAutomation();
    }
    // r is left, top, right, bottom, on the screen for a popup and in the parent's client area for
    // a child; WS_VISIBLE is always added.
    Hwnd Make(uint32_t style, Rect r, Hwnd parent = kNoWindow, uint32_t exStyle = 0, int id = 0) {
        CreateWindowOptions o;
        o.className = "FrameTest";
        o.title = "Frame";
        o.style = style | WS_VISIBLE;
        o.exStyle = exStyle;
        o.x = r.left;
        o.y = r.top;
        o.width = r.Width();
        o.height = r.Height();
        o.parent = parent;
        o.id = static_cast<uintptr_t>(id);
        return CreateWindowEx(o);
    }
    static void Pump() {
        Msg msg;
        // PM_REMOVE drains the queue until it is empty; TranslateMessage runs before each
        // dispatch.
        while (PeekMessage(&msg, kNoWindow, 0, 0, PM_REMOVE)) {
            TranslateMessage(msg);
            DispatchMessage(msg);
        }
    }
    // The input goes through the automation service with a screen position, as real mouse input
    // would.
    void Mouse(MouseAction action, Point at) {
        MouseInput input;
        input.action = action;
        input.screen = at;
        automation_->SendMouse(input);
    }
    // The heard messages of one kind, as (low word of wParam) codes.
    static std::vector<WParam> Codes(MessageId message) {
        std::vector<WParam> out;
        for (const Heard& h : g_heard) {
            if (h.message == message) {
                // Codes spans every window.
                out.push_back(LoWord(h.wParam));
            }
        }
        return out;
    }
    // Count counts one message kind for one window only.
    static int Count(MessageId message, Hwnd hwnd) {
        int n = 0;
        for (const Heard& h : g_heard) {
            n += h.message == message && h.hwnd == hwnd ? 1 : 0;
        }
        return n;
    }
    std::unique_ptr<Automation> automation_;
};

TEST_F(WindowFrameTest, AFrameInsetsTheClientAreaAndAnswersHitCodes) {
    const Hwnd w = Make(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VSCROLL | WS_HSCROLL,
                        Rect{100, 100, 300, 250});
    Rect client;
    ASSERT_TRUE(GetClientRect(w, &client));
    // 200 x 150 less a 1-pixel border each side, a 28-pixel caption and 17-pixel scroll bars gives
    // a 181 x 103 client area.
    EXPECT_EQ(client, (Rect{0, 0, 200 - 2 - 17, 150 - 2 - 28 - 17}));
    Point origin{0, 0};
    ClientToScreen(w, &origin);
    // 101 is 100 plus the border; 129 is 100 plus the border and the 28-pixel caption.
    EXPECT_EQ(origin, (Point{101, 129}));
    const Hwnd child = Make(WS_CHILD, Rect{0, 0, 10, 10}, w);
    Rect childRect;
    GetWindowRect(child, &childRect);
    EXPECT_EQ(childRect, (Rect{101, 129, 111, 139}));

    struct HitCase {
        Point at;
        LResult code;
    };
    // With the client area at x 101 to 281 and y 129 to 231: x 290 lies in the vertical bar, y 240
    // in the horizontal bar, (290, 110) at the caption's right end is the close box, and column
    // 100 is the left border.
    const HitCase cases[] = {
        {{150, 110}, HTCAPTION}, {{290, 110}, HTCLOSE},   {{100, 200}, HTBORDER},
        {{290, 180}, HTVSCROLL}, {{150, 240}, HTHSCROLL}, {{150, 180}, HTCLIENT},
        {{50, 50}, HTNOWHERE},
    };
    for (const HitCase& c : cases) {
        EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MakeLParam(c.at.x, c.at.y)), c.code)
            << c.at.x << "," << c.at.y;
    }
    // The child is the deepest window under the point, not its parent.
    EXPECT_EQ(WindowFromPoint(Point{105, 132}), child);
}

TEST_F(WindowFrameTest, TheCaptionDragsAndTheCloseBoxCloses) {
    const Hwnd w = Make(WS_POPUP | WS_CAPTION | WS_SYSMENU, Rect{100, 100, 300, 250});
    Mouse(MouseAction::Down, Point{150, 110});
    Mouse(MouseAction::Move, Point{180, 130});
    Mouse(MouseAction::Up, Point{180, 130});
    Pump();
    Rect r;
    GetWindowRect(w, &r);
    // Press at (150, 110) and release at (180, 130) drags by (30, 20), so the window moves from
    // (100, 100) to (130, 120) and keeps its size.
    EXPECT_EQ(r, (Rect{130, 120, 330, 270}));

    // Automation sets the caption's text as a user would.
    ASSERT_TRUE(automation_->SetWindowText(w, "Renamed"));
    EXPECT_EQ(GetWindowText(w), "Renamed");

    // A press on the close box that is released elsewhere closes nothing.
    Mouse(MouseAction::Down, Point{320, 130});
    Mouse(MouseAction::Up, Point{200, 200});
    Pump();
    EXPECT_TRUE(IsWindow(w));
    automation_->SendMouse(MouseInput{MouseAction::Click, MouseButton::Left, Point{320, 130}});
    Pump();
    // A full click gives one WM_CLOSE, and the default procedure destroys the window.
    EXPECT_EQ(Count(WM_CLOSE, w), 1);
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(WindowFrameTest, ScrollBarsClampShowWithTheirRangeAndNarrowTheClientArea) {
    const Hwnd w = Make(WS_POPUP, Rect{0, 0, 200, 100});
    struct BarCase {
        int min, max;
        uint32_t page;
        int pos;
        int expectedPos;
        bool shown;
    };
    // The largest position is max - page + 1 when there is a page: 99 - 10 + 1 = 90, so 95 becomes
    // 90; with page 0 it is max, 99; a page of 500 is cut to the 100-value range, leaving 0; a
    // range that one page holds hides the bar.
    const BarCase cases[] = {
        {0, 9, 10, 5, 0, false},                            // the page holds the range
        {0, 99, 10, 95, 90, true},                          // the last page ends at max
        {0, 99, 0, 150, 99, true},                          // no page: max
        {0, 99, 10, -5, 0, true},  {5, 5, 0, 7, 5, false},  // no range
        {0, 99, 500, 3, 0, false},                          // the page is cut to the range
    };
    for (const BarCase& c : cases) {
        g_heard.clear();
        ScrollInfo info;
        info.mask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.min = c.min;
        info.max = c.max;
        info.page = c.page;
        info.pos = c.pos;
        EXPECT_EQ(SetScrollInfo(w, SB_VERT, info), c.expectedPos);
        EXPECT_EQ(GetScrollPos(w, SB_VERT), c.expectedPos);
        Rect client;
        GetClientRect(w, &client);
        EXPECT_EQ(client.Width(), c.shown ? 200 - GetSystemMetrics(SM_CXVSCROLL) : 200);
        EXPECT_EQ((GetWindowLongPtr(w, GWL_STYLE) & WS_VSCROLL) != 0, c.shown);
        // The bar is hidden again so each case starts with the full 200-pixel client width.
        ShowScrollBar(w, SB_VERT, false);
    }
    // Appearing tells the window its new client width.
    g_heard.clear();
    ScrollInfo again;
    again.mask = SIF_RANGE | SIF_PAGE;
    again.max = 50;
    again.page = 10;
    SetScrollInfo(w, SB_VERT, again);
    ASSERT_EQ(Codes(WM_SIZE).size(), 1u);
    // 200 minus the 17-pixel bar gives the new client width of 183.
    EXPECT_EQ(LoWord(static_cast<uintptr_t>(g_heard.back().lParam)), 183);
}

TEST_F(WindowFrameTest, BarClicksAndThumbDragsBecomeScrollRequests) {
    // A 200-pixel bar: arrows 17, track 166, thumb 166 * 10 / 100 = 16.
    const Hwnd w = Make(WS_POPUP, Rect{0, 0, 100, 200});
    ScrollInfo info;
    info.mask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.max = 99;
    info.page = 10;
    SetScrollInfo(w, SB_VERT, info);
    struct ClickCase {
        int pos;
        int y;
        WParam code;
    };
    // At position 0 the thumb spans 17 to 33, so y 100 falls below it (page down); at 90 the thumb
    // sits at the track's bottom, so y 60 falls above it (page up).
    const ClickCase cases[] = {
        {0, 5, SB_LINEUP},
        {0, 195, SB_LINEDOWN},
        {0, 100, SB_PAGEDOWN},
        {90, 60, SB_PAGEUP},
    };
    for (const ClickCase& c : cases) {
        SetScrollPos(w, SB_VERT, c.pos);
        g_heard.clear();
        automation_->SendMouse(MouseInput{MouseAction::Click, MouseButton::Left, Point{90, c.y}});
        Pump();
        // Each click gives its request followed by SB_ENDSCROLL.
        EXPECT_EQ(Codes(WM_VSCROLL), (std::vector<WParam>{c.code, SB_ENDSCROLL})) << c.y;
    }

    SetScrollPos(w, SB_VERT, 0);
    g_heard.clear();
    Mouse(MouseAction::Down, Point{90, 20});  // on the thumb (17 .. 33)
    Mouse(MouseAction::Move, Point{90, 95});  // 75 pixels of 150: half way
    Mouse(MouseAction::Up, Point{90, 95});
    Pump();
    EXPECT_EQ(Codes(WM_VSCROLL),
              (std::vector<WParam>{SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}));
    ASSERT_GE(g_heard.size(), 2u);
    // 75 of 150 pixels is half of the largest position 90, so 45; the first two recorded messages
    // are the track and position requests.
    EXPECT_EQ(HiWord(g_heard[0].wParam), 45);
    EXPECT_EQ(HiWord(g_heard[1].wParam), 45);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 0) << "the window moves its own position";
}

TEST_F(WindowFrameTest, OneMouseLeavePerRequestAlsoOntoAChild) {
    const Hwnd parent = Make(WS_POPUP, Rect{0, 0, 200, 200});
    const Hwnd child = Make(WS_CHILD, Rect{100, 100, 150, 150}, parent);
    Mouse(MouseAction::Move, Point{20, 20});
    // Tracking starts with the pointer inside the parent; moving within it gives no leave.
    TrackMouseEvent(TrackMouseEventOptions{TME_LEAVE, parent});
    Mouse(MouseAction::Move, Point{30, 30});
    Pump();
    EXPECT_EQ(Count(WM_MOUSELEAVE, parent), 0);
    Mouse(MouseAction::Move, Point{120, 120});  // onto the child
    Mouse(MouseAction::Move, Point{300, 300});
    Pump();
    // A request gives one leave: whether it came on entering the child or on leaving the parent,
    // the later move adds none, and the child never asked.
    EXPECT_EQ(Count(WM_MOUSELEAVE, parent), 1);
    EXPECT_EQ(Count(WM_MOUSELEAVE, child), 0);

    // Outside already: at once. Cancelled: never.
    g_heard.clear();
    TrackMouseEvent(TrackMouseEventOptions{TME_LEAVE, parent});
    Pump();
    // The pointer is still at (300, 300), outside, so the leave comes at once.
    EXPECT_EQ(Count(WM_MOUSELEAVE, parent), 1);
    Mouse(MouseAction::Move, Point{20, 20});
    TrackMouseEvent(TrackMouseEventOptions{TME_LEAVE, parent});
    TrackMouseEvent(TrackMouseEventOptions{TME_LEAVE | TME_CANCEL, parent});
    Mouse(MouseAction::Move, Point{300, 300});
    Pump();
    // The cancelled request gives nothing; the 1 is the earlier leave.
    EXPECT_EQ(Count(WM_MOUSELEAVE, parent), 1);
}

TEST_F(WindowFrameTest, TheWheelGoesToTheFocusAndUpToItsParent) {
    const Hwnd parent = Make(WS_POPUP, Rect{0, 0, 200, 200});
    const Hwnd child = Make(WS_CHILD, Rect{10, 10, 50, 50}, parent);
    SetForegroundWindow(parent);
    SetFocus(child);
    g_heard.clear();
    MouseInput wheel;
    wheel.action = MouseAction::Wheel;
    // (150, 150) is outside the child, yet the wheel goes to the focus, and DefWindowProc passes
    // it on to the parent.
    wheel.screen = Point{150, 150};
    wheel.wheelDelta = -2 * WHEEL_DELTA;
    ASSERT_TRUE(automation_->SendMouse(wheel));
    Pump();
    ASSERT_EQ(Codes(WM_MOUSEWHEEL).size(), 2u);
    EXPECT_EQ(g_heard[0].hwnd, child);
    EXPECT_EQ(g_heard[1].hwnd, parent);
    // The high word holds the signed delta, so it is cast to int16_t: -2 * 120 is -240.
    EXPECT_EQ(static_cast<int16_t>(HiWord(g_heard[0].wParam)), -240);

    uint32_t lines = 0;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines));
    EXPECT_EQ(lines, 3u);
    // WHEEL_PAGESCROLL is stored as the line count and read back unchanged.
    SystemParametersInfo(SPI_SETWHEELSCROLLLINES, WHEEL_PAGESCROLL, nullptr);
    SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines);
    EXPECT_EQ(lines, WHEEL_PAGESCROLL);
}

TEST_F(WindowFrameTest, CursorShapesAndConfinement) {
    const Hwnd w = Make(WS_POPUP | WS_CAPTION, Rect{100, 100, 300, 300});
    g_handCursor = true;
    Mouse(MouseAction::Move, Point{200, 200});
    EXPECT_EQ(automation_->CursorShape(), IDC_HAND);
    // On the caption the hit code is not HTCLIENT, so FrameProc falls through and the default
    // arrow is shown.
    Mouse(MouseAction::Move, Point{200, 110});  // the caption
    EXPECT_EQ(automation_->CursorShape(), IDC_ARROW);

    const Rect box{150, 150, 250, 250};
    ASSERT_TRUE(ClipCursor(&box));
    Point at;
    GetCursorPos(&at);
    // Confinement moves the pointer at once from (200, 110) to the nearest point in the box.
    EXPECT_EQ(at, (Point{200, 150}));
    SetCursorPos(0, 0);
    GetCursorPos(&at);
    EXPECT_EQ(at, (Point{150, 150}));
    Pump();
    g_heard.clear();
    Mouse(MouseAction::Move, Point{500, 500});
    Pump();
    GetCursorPos(&at);
    // The box's right and bottom are exclusive, so (500, 500) clamps to (249, 249).
    EXPECT_EQ(at, (Point{249, 249}));
    ASSERT_EQ(Codes(WM_MOUSEMOVE).size(), 1u);
    // The one move is reported in client coordinates: 249 minus the client's left edge 101.
    EXPECT_EQ(XFromLParam(g_heard.back().lParam), 249 - 101);
    ClipCursor(nullptr);
    Rect clip;
    GetClipCursor(&clip);
    // Clearing the clip returns it to the whole 800x600 screen.
    EXPECT_EQ(clip, (Rect{0, 0, 800, 600}));
    EXPECT_TRUE(IsWindow(w));
}

TEST_F(WindowFrameTest, ParentsHearOfChildrenUnlessTheChildOptsOut) {
    for (const bool optOut : {false, true}) {
        const Hwnd parent = Make(WS_POPUP, Rect{0, 0, 200, 200});
        g_heard.clear();
        const Hwnd child =
            Make(WS_CHILD, Rect{20, 30, 60, 60}, parent, optOut ? WS_EX_NOPARENTNOTIFY : 0, 7);
        // The parent has no frame at (0, 0), so the screen point (25, 35) is also its client point
        // and is inside the child.
        automation_->SendMouse(MouseInput{MouseAction::Click, MouseButton::Left, Point{25, 35}});
        Pump();
        DestroyWindow(child);
        std::vector<std::pair<WParam, LParam>> notes;
        for (const Heard& h : g_heard) {
            if (h.message == WM_PARENTNOTIFY && h.hwnd == parent) {
                notes.emplace_back(h.wParam, h.lParam);
            }
        }
        if (optOut) {
            EXPECT_TRUE(notes.empty());
        } else {
            // Creation and destruction carry the child's id 7 and handle; the click carries its
            // button message and the point in the parent's coordinates.
            const std::vector<std::pair<WParam, LParam>> expected = {
                {MakeWParam(WM_CREATE, 7), static_cast<LParam>(child.value)},
                {MakeWParam(WM_LBUTTONDOWN, 0), MakeLParam(25, 35)},
                {MakeWParam(WM_DESTROY, 7), static_cast<LParam>(child.value)},
            };
            EXPECT_EQ(notes, expected);
        }
        DestroyWindow(parent);
    }
}

TEST_F(WindowFrameTest, AFocusedChildThatHidesOrGoesHandsTheFocusToItsParent) {
    const Hwnd parent = Make(WS_POPUP, Rect{0, 0, 200, 200});
    const Hwnd a = Make(WS_CHILD, Rect{0, 0, 20, 20}, parent);
    const Hwnd b = Make(WS_CHILD, Rect{30, 0, 50, 20}, parent);
    SetForegroundWindow(parent);
    SetFocus(a);
    ShowWindow(a, SW_HIDE);
    EXPECT_EQ(GetFocus(), parent);
    SetFocus(b);
    DestroyWindow(b);
    EXPECT_EQ(GetFocus(), parent);
}

TEST_F(WindowFrameTest, TheWorkAreaLeavesOutTheTaskbar) {
    Rect work;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work));
    EXPECT_EQ(work, (Rect{0, 0, 800, 600}));
    SetTaskbar(TaskbarEdge::Bottom, 40);
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work);
    EXPECT_EQ(work, (Rect{0, 0, 800, 560}));
    MonitorInfo info;
    ASSERT_TRUE(GetMonitorInfo(MonitorFromPoint(Point{10, 10}, MONITOR_DEFAULTTONULL), &info));
    EXPECT_EQ(info.monitor, (Rect{0, 0, 800, 600}));
    EXPECT_EQ(info.work, work);
    EXPECT_FALSE(MonitorFromPoint(Point{-5, 10}, MONITOR_DEFAULTTONULL));
    // SetUp resets only the screen size, so the taskbar is removed here for the tests that follow.
    SetTaskbar(TaskbarEdge::None, 0);
}

}  // namespace
