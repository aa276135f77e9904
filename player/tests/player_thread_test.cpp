/*
 * Tests CPlayerThread, which reads events from the shared, named event queue and sends
 * WM_PLAYER_CLOSE to its target window for player exit events. The fixture registers a window
 * class whose procedure counts those close messages, creates the target, resets the count and
 * names the queue. Each test creates the queue before starting the thread, or removes it to test a
 * thread without one. Events come from this process through Send, or from a spawned sender
 * process.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/event_queue.h"
#include "deck_test_support.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "player_messages.h"
#include "player_thread.h"

namespace ui = plat::ui;
using Clock = std::chrono::steady_clock;

namespace {

// A window that counts the close messages it receives.
int g_closes = 0;

// Close messages are counted and answered with 0. Every other message goes to the default
// procedure, so the window behaves normally otherwise.
ui::LResult CountingProc(ui::Hwnd hwnd, ui::MessageId message, ui::WParam wParam,
                         ui::LParam lParam) {
    if (message == WM_PLAYER_CLOSE) {
        ++g_closes;
        return 0;
    }
    return ui::DefWindowProc(hwnd, message, wParam, lParam);
}

class PlayerThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::WindowClassOptions cls;
        cls.name = "PlayerThreadTarget";
        cls.procedure = CountingProc;
        ui::RegisterClass(cls);
        ui::CreateWindowOptions options;
        options.className = cls.name;
        target_ = ui::CreateWindowEx(options);
        ASSERT_TRUE(target_);
        // The count is reset after the window exists, so nothing earlier in the process affects a
        // test.
        g_closes = 0;
        queue_.SetName(kPlayerQueueName);
    }

    // TrySend is given a 0 timeout. The assertion fails the test if the queue cannot take the
    // event at once.
    void Send(int32_t event, int32_t value) {
        QueueMsg message;
        message.event = event;
        message.value = value;
        ASSERT_EQ(queue_.TrySend(message, 0), 0);
    }

    // The queue is a process-wide instance, so its state carries over from one test to the next.
    // This is why each test creates or removes it itself.
    CEventQueue& queue_ = CEventQueue::GetInstance();
    ui::Hwnd target_;
    CPlayerThread thread_;
};

// Start fails while a thread is running and Stop fails when none is. After a Stop the same object
// can start again.
TEST_F(PlayerThreadTest, StartsOnceAndStopsOnlyWhatItStarted) {
    CPlayerThread idle;
    EXPECT_EQ(idle.Stop(), -1);  // never started

    ASSERT_EQ(queue_.Create(), 0);
    thread_.SetTarget(target_);
    EXPECT_EQ(thread_.Start(), 0);
    EXPECT_EQ(thread_.Start(), -1);  // one thread per object
    EXPECT_EQ(thread_.Stop(), 0);
    EXPECT_EQ(thread_.Stop(), -1);  // gone
    EXPECT_EQ(thread_.Start(), 0);  // may start again
    EXPECT_EQ(thread_.Stop(), 0);
}

TEST_F(PlayerThreadTest, EveryCloseReasonClosesAndOtherEventsAreIgnored) {
    ASSERT_EQ(queue_.Create(), 0);
    thread_.SetTarget(target_);
    // Passing no window leaves the earlier target in place, so the closes below still arrive.
    thread_.SetTarget(ui::kNoWindow);  // keeps the target
    ASSERT_EQ(thread_.Start(), 0);
    Send(10001, 0);
    for (int32_t reason : {0, 1, 2}) {
        Send(MSG_EVE_PLAYER_EXIT, reason);
    }
    Send(10001, 1);
    // Each of the three exit reasons gives one close. The events with another id give none, and
    // the extra 100 ms pump checks that no late close follows.
    EXPECT_TRUE(PumpUntil([] { return g_closes == 3; }, 5000));
    PumpUntil([] { return false; }, 100);  // nothing more arrives
    EXPECT_EQ(g_closes, 3);
    EXPECT_EQ(thread_.Stop(), 0);
}

TEST_F(PlayerThreadTest, StopsWithinItsTimeOutWhetherWaitingOrWithoutQueue) {
    // The first round runs with a created queue and the second with the queue removed. In both
    // rounds Stop must return before the join timeout.
    for (const bool withQueue : {true, false}) {
        if (withQueue) {
            ASSERT_EQ(queue_.Create(), 0);
        } else {
            queue_.Remove();
        }
        thread_.SetTarget(target_);
        ASSERT_EQ(thread_.Start(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // waiting now
        const auto start = Clock::now();
        EXPECT_EQ(thread_.Stop(), 0) << "queue " << withQueue;
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(CPlayerThread::kJoinTimeoutMs));
    }
}

TEST_F(PlayerThreadTest, CloseEventFromAnotherProcessReachesTheTarget) {
    ASSERT_EQ(queue_.Create(), 0);
    thread_.SetTarget(target_);
    ASSERT_EQ(thread_.Start(), 0);

    // The helper sends one event string from a separate process, and it must exit with 0.
    EXPECT_EQ(SendFromAnotherProcess(kPlayerQueueName, {"10000:2"}), 0);
    EXPECT_TRUE(PumpUntil([] { return g_closes == 1; }, 5000));
    EXPECT_EQ(thread_.Stop(), 0);
}

TEST_F(PlayerThreadTest, CloseEventForAGoneWindowIsDroppedQuietly) {
    ASSERT_EQ(queue_.Create(), 0);
    thread_.SetTarget(target_);
    ASSERT_EQ(thread_.Start(), 0);
    // The target is destroyed before the event is sent, so the close has no window to reach. The
    // count stays 0 and Stop still succeeds.
    ui::DestroyWindow(target_);
    Send(MSG_EVE_PLAYER_EXIT, 1);
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(g_closes, 0);
    EXPECT_EQ(thread_.Stop(), 0);
}

}  // namespace
