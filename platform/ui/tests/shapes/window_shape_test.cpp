// Window shapes and relations the hosted controls rely on: set-parent,
// window regions in composition, pixel reads and hit tests, mouse routing
// by WM_NCHITTEST with HTTRANSPARENT, layered children, and work queued to
// a thread's message reading.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/display.h"
#include "platform/ui/message.h"
#include "platform/ui/thread_work.h"
#include "platform/ui/window.h"
#include "platform/ui/window_region.h"

using namespace plat::ui;

namespace {

// Records every WM_LBUTTONDOWN and WM_MOUSEMOVE that reaches a ShapeProc window, in arrival order;
// SetUp empties it.
std::vector<std::pair<Hwnd, MessageId>> g_clicks;
// ShapeProc returns this for WM_NCHITTEST, but only for the window named by g_answering; all other
// windows get the default hit test.
LResult g_hitAnswer = HTCLIENT;
Hwnd g_answering;

LResult ShapeProc(Hwnd hwnd, MessageId message, WParam w, LParam l) {
    if (message == WM_NCHITTEST && hwnd == g_answering) {
        return g_hitAnswer;
    }
    if (message == WM_LBUTTONDOWN || message == WM_MOUSEMOVE) {
        g_clicks.emplace_back(hwnd, message);
    }
    return DefWindowProc(hwnd, message, w, l);
}

class WindowShapeTest : public ::testing::Test {
protected:
    // Resets the hit-test globals before each test, so each case starts with no window answering.
    void SetUp() override {
        SetScreenSize(Size{640, 480});
        WindowClassOptions red{"ShapeRed", ShapeProc, 0, Rgb(255, 0, 0)};
        WindowClassOptions blue{"ShapeBlue", ShapeProc, 0, Rgb(0, 0, 255)};
        RegisterClass(red);
        RegisterClass(blue);
        g_clicks.clear();
        g_answering = kNoWindow;
        g_hitAnswer = HTCLIENT;
    }
    Hwnd Make(const char* cls, uint32_t style, Rect r, Hwnd parent = kNoWindow,
              uint32_t exStyle = 0) {
        // WS_VISIBLE is always added, so every window shows and takes part in hit tests at once.
        CreateWindowOptions o;
        o.className = cls;
        o.style = style | WS_VISIBLE;
        o.exStyle = exStyle;
        o.x = r.left;
        o.y = r.top;
        o.width = r.Width();
        o.height = r.Height();
        o.parent = parent;
        return CreateWindowEx(o);
    }
    static void Pump() {
        Msg msg;
        // Dispatches without TranslateMessage; these tests only need mouse and paint messages
        // delivered.
        while (PeekMessage(&msg, kNoWindow, 0, 0, PM_REMOVE)) {
            DispatchMessage(msg);
        }
    }
    static uint32_t ScreenRgb(int x, int y) {
        // Reads through the screen DC, so the colour is what the composed screen shows, not what a
        // single window painted.
        Dc screen = GetDC(kNoWindow);
        return GetPixel(screen, x, y);
    }
};

TEST_F(WindowShapeTest, SetParentMovesAWindowBetweenParentsAndTheTopLevel) {
    const Hwnd a = Make("ShapeRed", WS_POPUP, Rect{0, 0, 200, 200});
    const Hwnd b = Make("ShapeBlue", WS_POPUP, Rect{300, 0, 500, 200});
    const Hwnd child = Make("ShapeRed", WS_CHILD, Rect{10, 10, 60, 60}, a);

    // A non-zero error set beforehand proves that a successful SetParent resets it.
    SetLastError(77);
    EXPECT_EQ(SetParent(child, b), a);
    EXPECT_EQ(GetLastError(), kErrorSuccess);
    EXPECT_EQ(GetParent(child), b);
    EXPECT_TRUE(IsChild(b, child));
    EXPECT_FALSE(IsChild(a, child));
    Rect rect;
    // The child keeps its offset (10, 10) inside b, which sits at (300, 0), hence 310, 10 on
    // screen.
    GetWindowRect(child, &rect);
    EXPECT_EQ(rect, (Rect{310, 10, 360, 60})) << "the same place in the new parent";

    // Out to the top level: a pop-up listed with the top-level windows.
    EXPECT_EQ(SetParent(child, kNoWindow), b);
    EXPECT_EQ(GetAncestor(child, GA_PARENT), kNoWindow);
    EXPECT_EQ(GetWindowLongPtr(child, GWL_STYLE) & (WS_CHILD | WS_POPUP), WS_POPUP);
    bool listed = false;
    EnumWindows([&](Hwnd h) {
        listed = listed || h == child;
        return true;
    });
    EXPECT_TRUE(listed);
    // After leaving the parent the same offset becomes screen coordinates, so (10, 10) relative to
    // b becomes (10, 10) on screen.
    GetWindowRect(child, &rect);
    EXPECT_EQ(rect, (Rect{10, 10, 60, 60}));

    // And back in as a child; its own child comes along.
    const Hwnd grandchild = Make("ShapeBlue", WS_CHILD, Rect{0, 0, 5, 5}, child);
    // SetParent returns the old parent, which is none here because the child was top level.
    EXPECT_EQ(SetParent(child, a), kNoWindow);
    EXPECT_TRUE(IsChild(a, grandchild));

    EXPECT_EQ(SetParent(a, grandchild), kNoWindow) << "a window cannot go inside itself";
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
    EXPECT_EQ(SetParent(child, Hwnd{0xDEAD}), kNoWindow);
    EXPECT_EQ(GetLastError(), kErrorInvalidWindowHandle);
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST_F(WindowShapeTest, ARegionShapesPixelsAndHitTestsOfAWindowAndItsChildren) {
    const Hwnd below = Make("ShapeBlue", WS_POPUP, Rect{0, 0, 300, 300});
    const Hwnd top = Make("ShapeRed", WS_POPUP, Rect{0, 0, 300, 300});
    const Hwnd inner = Make("ShapeBlue", WS_CHILD, Rect{0, 0, 300, 300}, top);
    Pump();
    // The left half of `top`, with a hole.
    Region shape(Rect{0, 0, 150, 300});
    // The shape covers x 0..150 of top, minus the square from 50 to 100 on both axes.
    shape.Combine(Region(Rect{50, 50, 100, 100}), RGN_DIFF);
    ASSERT_TRUE(SetWindowRgn(top, shape, true));
    Region copy;
    // With a hole the region is more than one rectangle, hence COMPLEXREGION; below has no region,
    // hence RGN_ERROR.
    EXPECT_EQ(GetWindowRgn(top, &copy), COMPLEXREGION);
    EXPECT_TRUE(copy.Contains(Point{10, 10}));
    EXPECT_EQ(GetWindowRgn(below, &copy), RGN_ERROR);

    // `inner` (blue, covering `top`) is clipped to its parent's region:
    // inside the shape blue of `inner`, outside blue of `below`; the hole
    // shows `below` too. A region on `inner` itself lets `top` (red) show.
    ASSERT_TRUE(SetWindowRgn(inner, Region(Rect{0, 0, 150, 20}), true));
    struct Spot {
        Point p;
        uint32_t rgb;  // GDI order
        Hwnd hit;
    };
    // (10, 10) lies in inner's strip, (10, 40) lies in top's shape under the strip, (75, 75) lies
    // in the hole and (200, 10) lies right of the shape.
    const Spot spots[] = {
        {{10, 10}, Rgb(0, 0, 255), inner},
        {{10, 40}, Rgb(255, 0, 0), top},
        {{75, 75}, Rgb(0, 0, 255), below},
        {{200, 10}, Rgb(0, 0, 255), below},
    };
    for (const Spot& s : spots) {
        EXPECT_EQ(ScreenRgb(s.p.x, s.p.y), s.rgb) << s.p.x << "," << s.p.y;
        EXPECT_EQ(WindowFromPoint(s.p), s.hit) << s.p.x << "," << s.p.y;
    }
    // Outside inner's region, ChildWindowFromPoint falls back to top itself.
    EXPECT_EQ(ChildWindowFromPoint(top, Point{10, 40}), top);
    EXPECT_EQ(ChildWindowFromPoint(top, Point{10, 10}), inner);

    // No region: the whole rectangle again.
    ASSERT_TRUE(SetWindowRgn(top, std::nullopt, true));
    // inner keeps its own region, so at (200, 40) top itself is hit.
    EXPECT_EQ(WindowFromPoint(Point{200, 40}), top);
    DestroyWindow(top);
    DestroyWindow(below);
}

TEST_F(WindowShapeTest, HttransparentPassesMouseInputToTheWindowBelowOfTheSameThread) {
    const Hwnd below = Make("ShapeBlue", WS_POPUP, Rect{0, 0, 200, 200});
    const Hwnd top = Make("ShapeRed", WS_POPUP, Rect{0, 0, 200, 200});
    const Hwnd child = Make("ShapeRed", WS_CHILD, Rect{0, 0, 100, 100}, top);
    auto automation = LocalAutomation();
    MouseInput click;
    click.action = MouseAction::Down;

    struct Case {
        Hwnd transparent;
        Point at;
        Hwnd receiver;
    };
    // In each row one window answers HTTRANSPARENT, and the input goes to the next window of the
    // same thread beneath it: the parent for a child, the next top-level window for a top-level
    // one. With none transparent, the child gets it.
    const Case cases[] = {
        {kNoWindow, {10, 10}, child},
        {child, {10, 10}, top},    // the parent below
        {top, {150, 150}, below},  // the next top-level window
        {below, {150, 150}, top},  // not transparent itself: the top one
    };
    for (const Case& c : cases) {
        g_clicks.clear();
        g_answering = c.transparent;
        g_hitAnswer = HTTRANSPARENT;
        click.screen = c.at;
        ASSERT_TRUE(automation->SendMouse(click));
        Pump();
        // Exactly one recorded message shows that the button-down reached one window only.
        ASSERT_EQ(g_clicks.size(), 1u);
        EXPECT_EQ(g_clicks[0].first, c.receiver);
    }

    // A transparent window with nothing of its thread below keeps the input.
    std::thread other([&] {
        const Hwnd lone = Make("ShapeBlue", WS_POPUP, Rect{300, 300, 400, 400});
        g_answering = lone;
        g_clicks.clear();
        click.screen = Point{350, 350};
        automation->SendMouse(click);
        Pump();
        EXPECT_EQ(g_clicks.size(), 1u);
        DestroyWindow(lone);
    });
    other.join();
    DestroyWindow(top);
    DestroyWindow(below);
}

TEST_F(WindowShapeTest, ALayeredChildShowsWhatIsPaintedIntoIt) {
    const Hwnd parent = Make("ShapeBlue", WS_POPUP, Rect{0, 0, 100, 100});
    const Hwnd layered = Make("ShapeRed", WS_CHILD, Rect{0, 0, 100, 100}, parent, WS_EX_LAYERED);
    Pump();
    // Only a square is painted; the rest of the child stays transparent.
    {
        Dc dc = GetDC(layered);
        ASSERT_TRUE(dc);
        // Fill(0) clears the whole layered surface first, so only the painted square is opaque.
        dc.target()->Fill(0);
        FillRect(dc, Rect{10, 10, 30, 30}, Brush{Rgb(0, 255, 0)});
    }
    // Green where the square was painted; at (60, 60) the blue parent shows through.
    EXPECT_EQ(ScreenRgb(20, 20), Rgb(0, 255, 0));
    EXPECT_EQ(ScreenRgb(60, 60), Rgb(0, 0, 255));
    DestroyWindow(parent);
}

TEST(ThreadWork, RunsOnTheTargetThreadInOrderWhenItReadsMessages) {
    std::vector<int> ran;
    uint32_t target = 0;
    std::atomic<bool> ready{false};
    std::atomic<bool> posted{false};
    std::thread loop([&] {
        // The queue is made before the id is published, so the main thread's posts find it.
        PrepareThreadQueue();
        target = GetCurrentThreadId();
        ready = true;
        // Spins until all five posts are in, so the check below sees work that is queued but not
        // yet run.
        while (!posted) {
            std::this_thread::yield();
        }
        EXPECT_TRUE(ran.empty()) << "nothing runs before the thread reads messages";
        Msg msg;
        // A single PeekMessage runs all five queued items, in posting order.
        PeekMessage(&msg, kNoWindow, 0, 0, PM_REMOVE);
    });
    while (!ready) {
        std::this_thread::yield();
    }
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(PostThreadWork(target, [&ran, i] { ran.push_back(i); }));
    }
    posted = true;
    // join orders the loop thread's writes to ran before the check below.
    loop.join();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(PostThreadWork(target, [] {})) << "the thread has ended";
}

}  // namespace
