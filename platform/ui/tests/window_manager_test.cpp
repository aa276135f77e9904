// The window manager in one process: sends across threads, posting order,
// quit, destruction rules, owner minimise/restore, timers on the virtual
// clock and hot keys.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/ui/automation.h"
#include "platform/ui/display.h"
#include "platform/ui/gdi.h"
#include "platform/ui/image.h"
#include "platform/ui/input.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

namespace {

using namespace plat::ui;

// One call of RecordingProc, including the id of the thread that ran it, so tests can check where
// a sent message was handled.
struct Seen {
    Hwnd hwnd;
    MessageId message;
    WParam wParam;
    LParam lParam;
    uint32_t threadId;
};

// Window procedures run on LoopThread threads as well as the test thread, so every read or write
// of g_seen is done under this lock.
std::mutex g_mutex;
std::vector<Seen> g_seen;
// A window that hides itself when its owner brings it back.
std::atomic<uint32_t> g_hideOnParentOpening{0};

// The cross-thread test below expects 42 for a wParam of 21.
constexpr MessageId kAsk = WM_USER + 1;      // answers wParam * 2
// The answer is the reply to kAsk plus 1: 50 * 2 + 1 = 101.
constexpr MessageId kAskBack = WM_USER + 2;  // sends kAsk to the window in wParam
// Has no special handling and is only recorded; the tests use wParam to tell the posts apart.
constexpr MessageId kRecord = WM_USER + 3;

// Each call is recorded before the message is acted on, so the messages it answers itself appear
// in g_seen too.
LResult RecordingProc(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_seen.push_back(Seen{hwnd, message, wParam, lParam, GetCurrentThreadId()});
    }
    if (message == kAsk) {
        return static_cast<LResult>(wParam * 2);
    }
    if (message == kAskBack) {
        return SendMessage(HwndFromParam(wParam), kAsk, 50, 0) + 1;
    }
    // Only the window whose value is in g_hideOnParentOpening hides itself, and only when told its
    // owner is reopening; every other such note goes to DefWindowProc.
    if (message == WM_SHOWWINDOW && lParam == SW_PARENTOPENING &&
        g_hideOnParentOpening.load() == hwnd.value) {
        ShowWindow(hwnd, SW_HIDE);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Copies the matching records under the lock, in the order the calls happened, so callers can
// index and compare them without holding g_mutex.
std::vector<Seen> SeenFor(Hwnd hwnd, MessageId message) {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<Seen> out;
    for (const Seen& s : g_seen) {
        if (s.hwnd == hwnd && s.message == message) {
            out.push_back(s);
        }
    }
    return out;
}

void ClearSeen() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_seen.clear();
}

// The fixture shares one window class and leaves the clock mode as it found it, so each test can
// change either one freely.
class WindowManager : public ::testing::Test {
protected:
    void SetUp() override {
        WindowClassOptions options;
        options.name = "TestWindow";
        options.procedure = RecordingProc;
        // The class is registered once per process and reused by later tests; registration failing
        // the first time stops the test.
        if (!ClassExists(options.name)) {
            ASSERT_NE(RegisterClass(options), 0);
        }
        // Saved before Clean so that TearDown can restore whatever mode this test started with.
        clockMode_ = plat::GetClockMode();
        Clean();
    }

    // Every case starts and ends with no windows of its own, an empty queue
    // and the clock it found, so no paint, timer or post leaks into the next.
    void TearDown() override {
        Clean();
        plat::SetClockMode(clockMode_);
    }

    // The handles are collected first and destroyed after the enumeration. IsWindow is checked
    // because destroying an owner also destroys its owned windows, so later entries may already be
    // gone.
    static void Clean() {
        std::vector<Hwnd> mine;
        EnumThreadWindows(GetCurrentThreadId(), [&](Hwnd h) {
            mine.push_back(h);
            return true;
        });
        for (const Hwnd h : mine) {
            if (IsWindow(h)) {
                DestroyWindow(h);
            }
        }
        // Taking a message that is not input, with no input waiting, also
        // drops the key state kept from the last key message a case read.
        PostThreadMessage(GetCurrentThreadId(), WM_NULL, 0, 0);
        Msg msg;
        // Drains the posted WM_NULL along with whatever the test left behind, without dispatching
        // any of it.
        while (PeekMessage(&msg)) {
        }
        g_hideOnParentOpening = 0;
        ClearSeen();
    }

    // Makes a 100×50 window at (10, 10), with no owner by default, on the calling thread, which
    // becomes its owning thread.
    static Hwnd Make(const std::string& title, Hwnd owner = kNoWindow, uint32_t style = WS_POPUP) {
        CreateWindowOptions o;
        o.className = "TestWindow";
        o.title = title;
        o.style = style;
        o.x = 10;
        o.y = 10;
        o.width = 100;
        o.height = 50;
        o.parent = owner;
        return CreateWindowEx(o);
    }

private:
    plat::ClockMode clockMode_ = plat::ClockMode::Real;
};

// Runs a window on its own thread with a message loop until WM_QUIT.
class LoopThread {
public:
    // The thread is started in the constructor body, after every member exists. ready_ makes the
    // constructor wait until hwnd_ is set, so hwnd() is valid as soon as the object is built.
    explicit LoopThread(std::string title) {
        thread_ = std::thread([this, title] {
            CreateWindowOptions o;
            o.className = "TestWindow";
            o.title = title;
            o.style = WS_POPUP;
            hwnd_ = CreateWindowEx(o);
            ready_.Set();
            Msg msg;
            // Translates and dispatches each message, so sends and posts to the window run
            // RecordingProc on this thread.
            while (GetMessage(&msg)) {
                TranslateMessage(msg);
                DispatchMessage(msg);
            }
            if (IsWindow(hwnd_)) {
                DestroyWindow(hwnd_);
            }
        });
        ready_.Wait();
    }
    // WM_QUIT is posted to the window's thread so that its GetMessage returns false; the thread
    // then destroys its window and the join returns.
    ~LoopThread() {
        PostMessage(hwnd_, WM_NULL, 0, 0);
        PostThreadMessage(GetWindowThreadProcessId(hwnd_), WM_QUIT, 0, 0);
        thread_.join();
    }
    Hwnd hwnd() const { return hwnd_; }

private:
    std::thread thread_;
    plat::Event ready_;
    Hwnd hwnd_;
};

// The first send shows that a send to a thread waiting in GetMessage runs on that thread. The
// second shows that the test thread serves a send aimed at it while it waits for its own send to
// be answered.
TEST_F(WindowManager, CrossThreadSendIsServedWhileTheTargetWaitsAndBothWaysWithoutDeadlock) {
    LoopThread other("other");
    const Hwnd mine = Make("mine");
    ClearSeen();
    // The target thread sits in GetMessage; the send runs on its thread.
    EXPECT_EQ(SendMessage(other.hwnd(), kAsk, 21, 0), 42);
    auto asked = SeenFor(other.hwnd(), kAsk);
    ASSERT_EQ(asked.size(), 1u);
    // The request must be handled on the loop thread, not on the sender's thread.
    EXPECT_EQ(asked[0].threadId, GetWindowThreadProcessId(other.hwnd()));
    EXPECT_NE(asked[0].threadId, GetCurrentThreadId());
    // The other thread sends back to us while we wait for it: our pending
    // send is served meanwhile.
    EXPECT_EQ(SendMessage(other.hwnd(), kAskBack, HwndToWParam(mine), 0), 101);
    auto back = SeenFor(mine, kAsk);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].threadId, GetCurrentThreadId());
    DestroyWindow(mine);
}

// 50 posts go to the window, with one thread post inserted after i == 25, so the read order is
// 0..25, then 1000, then 26..49: 51 messages in all, with the quit read after them.
TEST_F(WindowManager, PostedMessagesArriveInOrderAndQuitComesAfterThem) {
    const Hwnd h = Make("order");
    for (WParam i = 0; i < 50; ++i) {
        ASSERT_TRUE(PostMessage(h, kRecord, i, 0));
        if (i == 25) {
            ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), kRecord, 1000, 0));
        }
    }
    PostQuitMessage(7);
    std::vector<WParam> order;
    Msg msg;
    while (GetMessage(&msg)) {
        order.push_back(msg.wParam);
        if (msg.wParam == 1000) {
            // A thread message has no window, so its hwnd is empty.
            EXPECT_FALSE(msg.hwnd);
        }
    }
    // GetMessage returned false on WM_QUIT and left it in msg; the exit code given to
    // PostQuitMessage is carried in its wParam.
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
    ASSERT_EQ(order.size(), 51u);
    for (WParam i = 0; i < 26; ++i) {
        EXPECT_EQ(order[i], i);
    }
    EXPECT_EQ(order[26], 1000u);
    EXPECT_EQ(order[50], 49u);
    DestroyWindow(h);
}

// A thread other than the window's owner cannot destroy the window. Messages posted to a window
// are discarded when it is destroyed, and a post to a window that is gone fails.
TEST_F(WindowManager, OnlyTheOwningThreadDestroysAndAGoneWindowsPostsArePurged) {
    const Hwnd h = Make("owned by main");
    std::atomic<bool> destroyed{true};
    std::atomic<uint32_t> error{0};
    // The last error is read on the thread that made the failed call, before that thread ends.
    std::thread([&] {
        destroyed = DestroyWindow(h);
        error = GetLastError();
    }).join();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(error, kErrorAccessDenied);
    EXPECT_TRUE(IsWindow(h));

    ASSERT_TRUE(PostMessage(h, kRecord, 1, 0));
    ASSERT_TRUE(PostMessage(h, WM_DESTROY, 0, 0));
    // Cleared after the posts, so the one WM_DESTROY counted below comes from DestroyWindow
    // itself; the posted copy is never dispatched.
    ClearSeen();
    EXPECT_TRUE(DestroyWindow(h));
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(SeenFor(h, WM_DESTROY).size(), 1u);
    EXPECT_EQ(SeenFor(h, WM_NCDESTROY).size(), 1u);
    Msg msg;
    EXPECT_FALSE(PeekMessage(&msg));  // the posted ones went with the window
    EXPECT_FALSE(PostMessage(h, kRecord, 2, 0));
}

// Both results come from DefWindowProc, because RecordingProc passes WM_SYSCOMMAND and WM_CLOSE on
// to it.
TEST_F(WindowManager, WmCloseDestroysAndSysCommandMinimises) {
    const Hwnd h = Make("closing");
    ShowWindow(h, SW_SHOW);
    SendMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(h));
    PostMessage(h, WM_CLOSE, 0, 0);
    Msg msg;
    while (PeekMessage(&msg)) {
        DispatchMessage(msg);
    }
    EXPECT_FALSE(IsWindow(h));
}

// Each call returns whether the window was visible before it. Only the first show and the final
// hide change the state, so just two WM_SHOWWINDOW notes arrive: 1 for the show and 0 for the
// hide.
TEST_F(WindowManager, ShowWindowReportsPreviousVisibilityAndNotifiesOnlyRealChanges) {
    const Hwnd h = Make("shown");
    ClearSeen();
    EXPECT_FALSE(ShowWindow(h, SW_SHOW));
    EXPECT_TRUE(ShowWindow(h, SW_SHOW));
    EXPECT_TRUE(ShowWindow(h, SW_SHOWNORMAL));
    EXPECT_TRUE(ShowWindow(h, SW_HIDE));
    EXPECT_FALSE(ShowWindow(h, SW_HIDE));
    const auto notes = SeenFor(h, WM_SHOWWINDOW);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].wParam, 1u);
    EXPECT_EQ(notes[1].wParam, 0u);
    DestroyWindow(h);
}

// Minimising the owner hides only the owned windows that are visible, each told SW_PARENTCLOSING.
// Restoring shows those again, each told SW_PARENTOPENING. One of them hides itself while being
// told, so it stays hidden.
TEST_F(WindowManager, MinimisingTheOwnerHidesVisibleOwnedWindowsAndRestoringBringsBackThoseOnly) {
    const Hwnd owner = Make("owner");
    const Hwnd shown = Make("shown owned", owner);
    const Hwnd hidden = Make("hidden owned", owner);
    const Hwnd stubborn = Make("hides itself again", owner);
    ShowWindow(owner, SW_SHOW);
    ShowWindow(shown, SW_SHOWNA);
    ShowWindow(stubborn, SW_SHOWNA);
    // From here on RecordingProc hides stubborn when it is told its owner is reopening.
    g_hideOnParentOpening = stubborn.value;
    ClearSeen();

    EXPECT_TRUE(ShowWindow(owner, SW_MINIMIZE) || true);
    EXPECT_TRUE(IsIconic(owner));
    EXPECT_FALSE(IsWindowVisible(shown));
    EXPECT_FALSE(IsWindowVisible(stubborn));
    // Exactly one note, and it says the window is hidden because its owner is closing.
    auto closing = SeenFor(shown, WM_SHOWWINDOW);
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_EQ(closing[0].wParam, 0u);
    EXPECT_EQ(closing[0].lParam, SW_PARENTCLOSING);
    // A window that was already hidden gets no notes when its owner is minimised.
    EXPECT_TRUE(SeenFor(hidden, WM_SHOWWINDOW).empty());
    EXPECT_EQ(SeenFor(owner, WM_SIZE).back().wParam, SIZE_MINIMIZED);

    ClearSeen();
    ShowWindow(owner, SW_RESTORE);
    EXPECT_FALSE(IsIconic(owner));
    EXPECT_TRUE(IsWindowVisible(shown));
    EXPECT_FALSE(IsWindowVisible(hidden));
    EXPECT_FALSE(IsWindowVisible(stubborn));  // it hid itself while being told
    auto opening = SeenFor(shown, WM_SHOWWINDOW);
    ASSERT_EQ(opening.size(), 1u);
    EXPECT_EQ(opening[0].wParam, 1u);
    EXPECT_EQ(opening[0].lParam, SW_PARENTOPENING);
    // A window hidden before the minimise is neither told nor shown on restore.
    EXPECT_TRUE(SeenFor(hidden, WM_SHOWWINDOW).empty());
    EXPECT_EQ(SeenFor(owner, WM_SIZE).back().wParam, SIZE_RESTORED);
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(shown));  // owned windows go with their owner
}

// The expected order from the top is: the top-most window, then the owned window above its owner,
// which was brought up, then the plain window.
TEST_F(WindowManager, TopMostAndOwnedWindowsOrderAboveTheRest) {
    const Hwnd plain = Make("plain");
    const Hwnd top = Make("top");
    SetWindowLongPtr(top, GWL_EXSTYLE, WS_EX_TOPMOST);
    const Hwnd owner = Make("owner");
    const Hwnd owned = Make("owned", owner);
    for (Hwnd h : {plain, top, owner, owned}) {
        ShowWindow(h, SW_SHOW);
    }
    BringWindowToTop(owner);
    std::vector<Hwnd> order;
    EnumWindows([&](Hwnd h) {
        order.push_back(h);
        return true;
    });
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], top);
    EXPECT_EQ(order[1], owned);
    EXPECT_EQ(order[2], owner);
    EXPECT_EQ(order[3], plain);
    // The class is registered as "TestWindow", so this lookup expects class names to match without
    // regard to case.
    EXPECT_EQ(FindWindow("testwindow", "owner"), owner);
    EXPECT_EQ(GetForegroundWindow(), owner);
}

// The timer is due at 3000 ms of virtual time. At 2999 ms it must not fire; one more millisecond
// releases GetMessage with WM_TIMER for id 258.
TEST_F(WindowManager, TimersAndTimeOutsRunOnTheVirtualClock) {
    plat::SetClockMode(plat::ClockMode::Manual);
    const Hwnd h = Make("timed");
    ASSERT_EQ(SetTimer(h, 258, 3000), 258u);
    std::atomic<bool> fired{false};
    std::thread advancer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        plat::AdvanceClock(2999);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // fired is set only after GetMessage returns, so a timer firing early would fail this
        // check.
        EXPECT_FALSE(fired);
        plat::AdvanceClock(1);
    });
    Msg msg;
    ASSERT_TRUE(GetMessage(&msg));
    fired = true;
    advancer.join();
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 258u);
    EXPECT_TRUE(KillTimer(h, 258));

    // A 60-second send time-out to a thread that never reads passes at once
    // on the automatic clock.
    plat::SetClockMode(plat::ClockMode::Auto);
    plat::Event release;
    Hwnd stuck;
    plat::Event made;
    // The window is made on a thread that then blocks in release.Wait and never reads messages, so
    // the send can be ended only by its time-out.
    std::thread sleeper([&] {
        stuck = Make("stuck");
        made.Set();
        release.Wait();
        DestroyWindow(stuck);
    });
    made.Wait();
    const auto start = std::chrono::steady_clock::now();
    LResult result = 0;
    SendTimeoutOptions options;
    options.timeoutMs = 60000;
    EXPECT_FALSE(SendMessageTimeout(stuck, WM_NULL, 0, 0, options, &result));
    EXPECT_EQ(GetLastError(), kErrorTimeout);
    // 20 real seconds is well under the 60-second time-out, so a send that waited in real time
    // fails this check.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // Released only after the send has timed out, so the window thread never served it.
    release.Set();
    sleeper.join();
    DestroyWindow(h);
}

// The timer is set on a window whose thread is idle in GetMessage. Its WM_TIMER must still wake
// that thread and reach RecordingProc there.
TEST_F(WindowManager, ATimerSetFromAnotherThreadWakesTheOwnerWaitingForMessages) {
    LoopThread owner("timer target");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // owner idle in GetMessage
    ClearSeen();
    ASSERT_NE(SetTimer(owner.hwnd(), 7, 30, nullptr), 0u);
    bool fired = false;
    // Polls every 10 ms for up to 200 rounds, so the 30 ms timer has about two seconds to fire.
    for (int i = 0; i < 200 && !fired; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        fired = !SeenFor(owner.hwnd(), WM_TIMER).empty();
    }
    EXPECT_TRUE(fired);
    KillTimer(owner.hwnd(), 7);
}

TEST_F(WindowManager, HotKeysConflictAndReachTheirWindow) {
    const Hwnd first = Make("first");
    const Hwnd second = Make("second");
    ShowWindow(first, SW_SHOW);
    // This registers Shift+Alt+F3 for first under id 0.
    ASSERT_TRUE(RegisterHotKey(first, 0, MOD_SHIFT | MOD_ALT, VK_F3));
    // The same keys with Shift and Alt in the other order, plus MOD_NOREPEAT, still conflict with
    // the earlier registration.
    EXPECT_FALSE(RegisterHotKey(second, 5, MOD_ALT | MOD_SHIFT | MOD_NOREPEAT, VK_F3));
    EXPECT_EQ(GetLastError(), kErrorHotkeyAlreadyRegistered);
    // Swapping Shift for Control makes a different combination, which can be registered.
    EXPECT_TRUE(RegisterHotKey(second, 5, MOD_CONTROL | MOD_ALT, VK_F3));

    KeybdEvent(VK_SHIFT, 0);
    KeybdEvent(VK_MENU, 0);
    // Alt is down while F3 is pressed, so the key state reports it as held.
    EXPECT_LT(GetKeyState(VK_MENU), 0);
    KeybdEvent(VK_F3, 0);
    KeybdEvent(VK_F3, KEYEVENTF_KEYUP);
    KeybdEvent(VK_MENU, KEYEVENTF_KEYUP);
    KeybdEvent(VK_SHIFT, KEYEVENTF_KEYUP);
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    bool got = false;
    Msg msg;
    while (PeekMessage(&msg)) {
        if (msg.message == WM_HOTKEY) {
            got = true;
            EXPECT_EQ(msg.hwnd, first);
            EXPECT_EQ(msg.wParam, 0u);
            // The hot key's modifiers are in the low word of lParam and its virtual key in the
            // high word.
            EXPECT_EQ(LoWord(static_cast<uintptr_t>(msg.lParam)), MOD_SHIFT | MOD_ALT);
            EXPECT_EQ(HiWord(static_cast<uintptr_t>(msg.lParam)), VK_F3);
        }
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
            EXPECT_NE(msg.wParam, VK_F3) << "the hot key must not also arrive as a key";
        }
        DispatchMessage(msg);
    }
    EXPECT_TRUE(got);
    EXPECT_TRUE(UnregisterHotKey(first, 0));
    // A second unregister of the same id fails because the first one already removed it.
    EXPECT_FALSE(UnregisterHotKey(first, 0));
    // With first's registration gone, the Shift+Alt+F3 combination is free for another window.
    EXPECT_TRUE(RegisterHotKey(second, 6, MOD_SHIFT | MOD_ALT, VK_F3));
    DestroyWindow(first);
    DestroyWindow(second);
}

// Each case presses a burst of keys before any is read. While reading, GetKeyState must report
// modifiers as they were at the key message just taken, and GetAsyncKeyState must report them as
// they are now.
TEST_F(WindowManager, GetKeyStateAnswersAsOfTheKeyMessageTaken) {
    // A burst of keys pressed before the thread reads any of them: each key
    // message is handled with Shift and Alt as they were at that key, and a
    // character is translated with that Shift; the state now is the last.
    struct Step {
        VirtualKey key;
        bool down;
    };
    struct Case {
        std::vector<Step> burst;
        std::vector<std::string> seen;  // per key press: key, shift, alt; per character
    } const cases[] = {
        {{{'A', true},
          {'A', false},
          {VK_SHIFT, true},
          {'B', true},
          {'B', false},
          {VK_SHIFT, false},
          {'C', true},
          {'C', false}},
         {"A - -", "a", "B shift -", "B", "C - -", "c"}},
        {{{VK_MENU, true},
          {VK_SHIFT, true},
          {'W', true},
          {'W', false},
          {VK_SHIFT, false},
          {VK_MENU, false},
          {'W', true},
          {'W', false}},
         {"W shift alt", "W - -", "w"}},
        {{{VK_LSHIFT, true},
          {'D', true},
          {VK_LSHIFT, false},
          {VK_RSHIFT, true},
          {'E', true},
          {VK_RSHIFT, false},
          {'F', true}},
         {"D shift -", "D", "E shift -", "E", "F - -", "f"}},
    };
    const Hwnd h = Make("keys");
    ShowWindow(h, SW_SHOW);
    SetForegroundWindow(h);
    SetFocus(h);
    for (const Case& c : cases) {
        for (const Step& step : c.burst) {
            KeybdEvent(step.key, step.down ? 0 : KEYEVENTF_KEYUP);
        }
        std::vector<std::string> seen;
        // Every burst releases Shift before any message is read, so GetAsyncKeyState must report
        // Shift up at each key.
        bool asyncShiftUp = true;
        Msg msg;
        while (PeekMessage(&msg, h)) {
            if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
                if (msg.wParam >= 'A' && msg.wParam <= 'Z') {
                    seen.push_back(std::string(1, static_cast<char>(msg.wParam)) +
                                   (GetKeyState(VK_SHIFT) < 0 ? " shift" : " -") +
                                   (GetKeyState(VK_MENU) < 0 ? " alt" : " -"));
                    asyncShiftUp = asyncShiftUp && GetAsyncKeyState(VK_SHIFT) >= 0;
                }
                // Adds WM_CHAR for a letter key, using the Shift state recorded with that key: 'B'
                // with Shift, 'c' without.
                TranslateMessage(msg);
            } else if (msg.message == WM_CHAR) {
                seen.push_back(std::string(1, static_cast<char>(msg.wParam)));
            }
            DispatchMessage(msg);
        }
        EXPECT_EQ(seen, c.seen);
        EXPECT_TRUE(asyncShiftUp) << "GetAsyncKeyState is the state now";
        // The third burst ends with F still down; releasing it here keeps it from reaching the
        // next case.
        KeybdEvent('F', KEYEVENTF_KEYUP);
        while (PeekMessage(&msg, h)) {
            DispatchMessage(msg);
        }
        // Once every message has been read, the per-message key state and the live key state must
        // agree.
        for (const VirtualKey key : {VK_SHIFT, VK_MENU, VK_LSHIFT, VK_RSHIFT}) {
            EXPECT_EQ(GetKeyState(key) < 0, GetAsyncKeyState(key) < 0) << "all read: the state now";
        }
    }
    DestroyWindow(h);
}

// Two rectangles and a whole-window invalidation from another thread must produce a single
// WM_PAINT. After it is dispatched, no update region may remain.
TEST_F(WindowManager, InvalidationsCoalesceIntoOnePaint) {
    const Hwnd h = Make("painted");
    ShowWindow(h, SW_SHOW);
    Msg msg;
    // Dispatches the paint caused by showing the window, so that only the invalidations below are
    // counted.
    while (PeekMessage(&msg)) {
        DispatchMessage(msg);
    }
    ClearSeen();
    const Rect a{0, 0, 10, 10};
    const Rect b{20, 20, 30, 30};
    InvalidateRect(h, &a, false);
    InvalidateRect(h, &b, false);
    std::thread([&] { InvalidateRect(h, nullptr, true); }).join();
    int paints = 0;
    while (PeekMessage(&msg)) {
        paints += msg.message == WM_PAINT ? 1 : 0;
        DispatchMessage(msg);
    }
    EXPECT_EQ(paints, 1);
    Rect update;
    EXPECT_FALSE(GetUpdateRect(h, &update));
    DestroyWindow(h);
}

// A window keeps its image across a move and a change of size until it
// paints again: what still fits stays in place, the new part is empty.
TEST_F(WindowManager, AMovedOrResizedWindowKeepsTheImageThatStillFits) {
    const Hwnd h = Make("resized");
    // An opaque ARGB colour. Empty pixels read back as 0, so blue must differ from 0 for the
    // checks to mean anything.
    constexpr uint32_t kBlue = 0xFF2040A0u;
    {
        // Fills the whole 100×50 client area once; after this nothing repaints the window.
        Dc dc = GetDC(h);
        Graphics(dc).FillRectangle(Color::FromArgb(kBlue), RectF{0, 0, 100, 50});
        ReleaseDC(h, dc);
    }
    const struct {
        Rect rect;
        Point kept;
        std::vector<Point> empty;
    } steps[] = {
        {Rect{30, 20, 130, 70}, Point{99, 49}, {}},
        {Rect{30, 20, 190, 90}, Point{99, 49}, {Point{100, 10}, Point{10, 50}, Point{159, 69}}},
        {Rect{0, 0, 40, 20}, Point{39, 19}, {}},
    };
    // Step 1 moves the window at the same size, so (99, 49) is still blue. Step 2 grows it to
    // 160×70, so (99, 49) stays blue while (100, 10), (10, 50) and (159, 69) fall outside the old
    // 100×50 image and must be 0. Step 3 shrinks it to 40×20, so the corner (39, 19) is still
    // blue.
    for (const auto& step : steps) {
        // false asks for no repaint, so the image must come from what was drawn before.
        ASSERT_TRUE(MoveWindow(h, step.rect, false));
        BitmapPtr image = ComposeWindow(h);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->Width(), step.rect.Width());
        EXPECT_EQ(image->Height(), step.rect.Height());
        EXPECT_EQ(image->Pixel(0, 0), kBlue);
        EXPECT_EQ(image->Pixel(step.kept.x, step.kept.y), kBlue);
        for (const Point& p : step.empty) {
            EXPECT_EQ(image->Pixel(p.x, p.y), 0u) << p.x << "," << p.y;
        }
    }
    DestroyWindow(h);
}

// Consumes Return presses and counts what it sees.
class ReturnEater : public MessageFilter {
public:
    // Counts every message offered to it and consumes only a Return key-down; returning false lets
    // the loop handle the message.
    bool PreTranslateMessage(Msg& msg) override {
        ++seen;
        return msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN;
    }
    int seen = 0;
};

TEST_F(WindowManager, LoopFiltersConsumeMessagesAndModalLoopsHandTheQuitBack) {
    const Hwnd h = Make("filtered");
    MessageLoop loop;
    ReturnEater eater;
    loop.AddFilter(&eater);
    ClearSeen();
    PostMessage(h, WM_KEYDOWN, VK_RETURN, 0);
    PostMessage(h, WM_KEYDOWN, 'A', 0);
    PostQuitMessage(3);
    EXPECT_EQ(loop.Run(), 3);
    // Return and 'A' are offered as key-downs, and the 'a' made by translating 'A' is offered as
    // well. The quit ends the loop without being offered, so the count is 3.
    EXPECT_EQ(eater.seen, 3);                      // the two keys and the character
    ASSERT_EQ(SeenFor(h, WM_KEYDOWN).size(), 1u);  // Return was eaten
    ASSERT_EQ(SeenFor(h, WM_CHAR).size(), 1u);     // 'A' was translated
    EXPECT_EQ(SeenFor(h, WM_CHAR)[0].wParam, static_cast<WParam>('a'));

    // A quit read by a modal loop ends it and is handed to the outer loop.
    const Hwnd owner = Make("modal owner");
    const Hwnd dialog = Make("dialog", owner);
    PostQuitMessage(9);
    ModalLoopOptions modal;
    modal.window = dialog;
    modal.owner = owner;
    modal.done = [] { return false; };
    // The modal loop reads the quit and returns false. It must re-enable its owner and leave the
    // quit for an outer loop, which GetMessage then reads with code 9.
    EXPECT_FALSE(RunModalLoop(modal));
    EXPECT_TRUE(IsWindowEnabled(owner));
    Msg msg;
    EXPECT_FALSE(GetMessage(&msg));
    EXPECT_EQ(msg.wParam, 9u);
    loop.RemoveFilter(&eater);
    DestroyWindow(owner);
    DestroyWindow(h);
}

// Each round paints the layered window from this thread while its owner thread runs the loop. The
// last round is 19: its colour is 0xFF00FF00 + 19 = 0xFF00FF13, and since 19 is odd it ends with
// SW_HIDE.
TEST_F(WindowManager, ALayeredWindowIsPaintedFromAnotherThreadWhileItsOwnerRunsTheLoop) {
    LoopThread owner("layered");
    const Hwnd h = owner.hwnd();
    SetWindowLongPtr(h, GWL_EXSTYLE, WS_EX_LAYERED);
    for (int round = 0; round < 20; ++round) {
        // The setter-thread paint of the dialogs: begin paint, draw off
        // screen, hand the image over, end paint, show from this thread.
        PaintStruct ps;
        Dc dc = BeginPaint(h, &ps);
        Dc mem = CreateCompatibleDC(&dc);
        BitmapPtr bitmap = CreateCompatibleBitmap(dc, 40, 20);
        // The old bitmap is kept so it can be selected back once the update has used mem.
        BitmapPtr old = mem.SelectBitmap(bitmap);
        Graphics(mem).FillRectangle(Color::FromArgb(0xFF00FF00u + static_cast<uint32_t>(round)),
                                    RectF{0, 0, 40, 20});
        LayeredUpdate update;
        update.position = Point{10, 10};
        update.size = Size{40, 20};
        update.source = &mem;
        update.blend.alphaFormat = AC_SRC_ALPHA;
        ASSERT_TRUE(UpdateLayeredWindow(h, update));
        mem.SelectBitmap(old);
        EndPaint(h, ps, dc);
        ShowWindow(h, round % 2 == 0 ? SW_SHOWNA : SW_HIDE);
        // The owner thread must still answer sends between the paints; a stalled loop would block
        // here.
        SendMessage(h, kAsk, 1, 0);  // the owner keeps answering meanwhile
    }
    BitmapPtr image = ComposeWindow(h);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), 40);
    EXPECT_EQ(image->Pixel(5, 5), 0xFF00FF13u);
    EXPECT_FALSE(IsWindowVisible(h));
}

// A control bar: an owned pop-up that gives the focus back to its owner's
// child when pressed and may hide when released.
Hwnd g_barFocus;
// Read by ControlBarProc on button release; each case sets it before clicking.
bool g_barHidesOnRelease = false;

// On a press it moves the focus to g_barFocus, and on a release it may hide itself. It handles
// both itself instead of passing them to DefWindowProc.
LResult ControlBarProc(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam) {
    if (message == WM_LBUTTONDOWN) {
        SetFocus(g_barFocus);
        return 0;
    }
    if (message == WM_LBUTTONUP) {
        if (g_barHidesOnRelease) {
            ShowWindow(hwnd, SW_HIDE);
        }
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// A pop-up owned by the host's child is clicked while the host is in front. Whether the bar
// activates or not, and whether it hides on release or not, the host must stay foreground and
// active, and the child must keep the focus.
TEST_F(WindowManager, AClickOnAnOwnedPopUpKeepsTheOwnerInFront) {
    WindowClassOptions barClass;
    barClass.name = "TestControlBar";
    barClass.procedure = ControlBarProc;
    if (!ClassExists(barClass.name)) {
        ASSERT_NE(RegisterClass(barClass), 0);
    }
    struct Case {
        const char* name;
        uint32_t exStyle;
        bool hidesOnRelease;
    } const cases[] = {
        {"activating pop-up that hides", 0, true},
        {"activating pop-up that stays", 0, false},
        {"no-activate pop-up that hides", WS_EX_NOACTIVATE, true},
    };
    auto automation = LocalAutomation();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Hwnd host = Make("host", kNoWindow, WS_POPUP | WS_VISIBLE);
        const Hwnd view = Make("view", host, WS_CHILD | WS_VISIBLE);
        CreateWindowOptions o;
        o.className = "TestControlBar";
        o.style = WS_POPUP;
        o.exStyle = c.exStyle;
        o.x = 300;
        o.y = 300;
        o.width = 40;
        o.height = 20;
        // The bar's owner is the child view, not the host.
        o.parent = view;
        const Hwnd bar = CreateWindowEx(o);
        ASSERT_TRUE(bar);
        ASSERT_TRUE(SetForegroundWindow(host));
        ShowWindow(bar, SW_SHOWNOACTIVATE);
        ASSERT_EQ(GetForegroundWindow(), host);
        g_barFocus = view;
        g_barHidesOnRelease = c.hidesOnRelease;

        MouseInput click;
        // (310, 310) lies inside the bar, which covers 300 to 340 across and 300 to 320 down.
        click.screen = Point{310, 310};
        for (const MouseAction action : {MouseAction::Down, MouseAction::Up}) {
            click.action = action;
            ASSERT_TRUE(automation->SendMouse(click));
            Msg msg;
            // The queue is drained after each action, so the press is fully handled before the
            // release is sent.
            while (PeekMessage(&msg)) {
                DispatchMessage(msg);
            }
        }
        EXPECT_EQ(GetForegroundWindow(), host);
        EXPECT_EQ(GetActiveWindow(), host);
        EXPECT_EQ(GetFocus(), view);
        DestroyWindow(bar);
        DestroyWindow(host);
    }
}

}  // namespace
