// The window system and the layer's threads: thread ids that messages reach,
// message reads as kill points, a send to a thread killed while handling it,
// and the wait for a thread or new input.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/kill_point.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "platform/ui/input_wait.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "thread_test_support.h"

namespace {

using vxt_test::Eventually;
using vxt_test::UnwindMarker;

using namespace std::chrono_literals;
namespace ui = plat::ui;

// One past WM_USER; the tests in this file match on this id alone, so any other message their
// loops read is passed over or handed on.
constexpr ui::MessageId kPing = ui::WM_USER + 1;

// A thread started held already has its thread id, so the id can be used before the body runs. The
// body quits after its first kPing, so the wait below ends only if that message reached the id
// returned by CreateThread.
TEST(ThreadMessages, ThreadMessagesReachTheIdOfANewThread) {
    // Starts at 0, which differs from the 5 carried by the ping, so a body that never saw kPing
    // fails the last check.
    std::atomic<ui::WParam> got{0};
    plat::ThreadOptions held;
    // The body does not start running until ReleaseThread is called on the handle.
    held.held = true;
    const plat::ThreadStart started = plat::CreateThread(
        [&]() -> uint32_t {
            ui::Msg msg;
            // The loop stops when GetMessage returns false, which is what the PostQuitMessage
            // below is expected to bring about; without it the wait for the thread would never
            // end.
            while (ui::GetMessage(&msg)) {
                if (msg.message == kPing) {
                    got = msg.wParam;
                    ui::PostQuitMessage(0);
                }
            }
            return 0;
        },
        held);
    // The id is valid before the body runs: a message posted now waits in the
    // thread's queue once the thread reads.
    plat::ReleaseThread(started.handle);
    // Eventually repeats the post until one is accepted, so an early refusal does not fail the
    // test; it stops at the first success, so only one kPing is queued.
    EXPECT_TRUE(Eventually([&] { return ui::PostThreadMessage(started.threadId, kPing, 5, 0); }));
    // Signalled here means the body read the ping, quit its loop and returned.
    EXPECT_EQ(plat::WaitForThread(started.handle, plat::kInfinite), plat::WaitResult::Signalled);
    EXPECT_EQ(got, 5u);
    plat::CloseThreadHandle(started.handle);
}

// In each case the victim blocks in a different message call and is killed from here. UnwindMarker
// sets unwound while the stack unwinds, and the exit code passed to TerminateThread must be the
// one read back.
TEST(ThreadMessages, MessageReadsAndWaitsAreKillPoints) {
    struct Case {
        std::string name;
        std::function<void()> enter;
    };
    const Case cases[] = {
        {"GetMessage",
         [] {
             ui::Msg msg;
             ui::GetMessage(&msg);
         }},
        {"WaitMessage", [] { ui::WaitMessage(); }},
        {"WaitMessageTimeout on the manual clock",
         [] {
             // On the manual clock time moves only when AdvanceClock is called, and nothing calls
             // it in this case, so this wait can end only through the kill.
             plat::SetClockMode(plat::ClockMode::Manual);
             ui::WaitMessageTimeout(600000);
         }},
        {"PeekMessage loop",
         [] {
             ui::Msg msg;
             // PeekMessage does not block, so the loop never ends by itself; the kill must land in
             // a peek or in the sleep between peeks.
             for (;;) {
                 ui::PeekMessage(&msg);
                 std::this_thread::sleep_for(1ms);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left the clock on manual, so each case starts on the real
        // clock.
        plat::SetClockMode(plat::ClockMode::Real);
        std::atomic<bool> inside{false};
        std::atomic<bool> unwound{false};
        // The body captures c, inside and unwound by reference; they stay alive because this
        // iteration does not end until the victim has been terminated.
        const plat::ThreadStart victim = plat::CreateThread([&]() -> uint32_t {
            UnwindMarker guard{unwound};
            inside = true;
            c.enter();
            return 0;
        });
        // inside is set just before the blocking call, and the 10 ms pause gives the victim time
        // to actually enter it.
        ASSERT_TRUE(Eventually([&] { return inside.load(); }));
        std::this_thread::sleep_for(10ms);
        EXPECT_TRUE(plat::TerminateThread(victim.handle, 12));
        // Checked with no wait, so the test requires TerminateThread to return only after the
        // victim's stack has unwound.
        EXPECT_TRUE(unwound);
        EXPECT_EQ(plat::GetThreadExitCode(victim.handle), 12u);
        plat::CloseThreadHandle(victim.handle);
    }
    // The third case switched to the manual clock, so the real clock is restored for the tests
    // that follow.
    plat::SetClockMode(plat::ClockMode::Real);
}

// A window whose procedure sleeps when pinged, so its thread can be killed
// inside the handler of a message sent from another thread.
ui::LResult SleepyProcedure(ui::Hwnd hwnd, ui::MessageId message, ui::WParam wParam,
                            ui::LParam lParam) {
    // 600000 ms is ten minutes, far longer than the test waits, so the handler is still asleep
    // when its thread is killed and return 1 is never reached.
    if (message == kPing) {
        plat::Sleep(600000);
        return 1;
    }
    return ui::DefWindowProc(hwnd, message, wParam, lParam);
}

// A sender on a plain std::thread is blocked in SendMessage while the owner sleeps in the handler.
// Killing the owner must release the sender with 0, not the handler's 1.
TEST(ThreadMessages, SenderGetsAnAnswerWhenTheHandlerIsKilled) {
    ui::WindowClassOptions cls;
    cls.name = "vxt-thread-wait-sleepy";
    cls.procedure = &SleepyProcedure;
    ASSERT_TRUE(ui::RegisterClass(cls));
    // Holds the raw value of the handle and stays 0 until the owner thread has created its window.
    std::atomic<uint32_t> window{0};
    const plat::ThreadStart owner = plat::CreateThread([&]() -> uint32_t {
        ui::CreateWindowOptions options;
        options.className = cls.name;
        options.style = ui::WS_POPUP;
        window = ui::CreateWindowEx(options).value;
        ui::Msg msg;
        while (ui::GetMessage(&msg)) {
            ui::DispatchMessage(msg);
        }
        return 0;
    });
    ASSERT_TRUE(Eventually([&] { return window != 0; }));
    std::atomic<bool> answered{false};
    // Starts at -1, which is neither the handler's 1 nor the 0 expected after the kill.
    std::atomic<ui::LResult> answer{-1};
    std::thread sender([&] {
        answer = ui::SendMessage(ui::Hwnd{window.load()}, kPing, 0, 0);
        answered = true;
    });
    // 30 ms lets the send reach the sleeping handler; answered still being false shows that the
    // sender is blocked there.
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(answered);
    EXPECT_TRUE(plat::TerminateThread(owner.handle, 1));
    // If the kill left the send unanswered, this join would never return.
    sender.join();
    EXPECT_EQ(answer, 0);
    plat::CloseThreadHandle(owner.handle);
}

// Three rounds, one for each way the wait can end: input, time-out and thread end. A fourth call
// after the handle is closed must fail.
TEST(ThreadMessages, WaitForThreadOrInputEndsOnWhicheverComesFirst) {
    plat::Event finish;
    const plat::ThreadStart worker = plat::CreateThread([&]() -> uint32_t {
        finish.Wait();
        return 0;
    });
    // Input first: a message posted by another thread while the caller waits.
    const uint32_t self = ui::GetCurrentThreadId();
    ui::Msg msg;
    ui::PeekMessage(&msg);  // the caller's queue exists before the post
    // The 20 ms delay makes the post land while the caller is already waiting, not before the wait
    // begins.
    std::thread poster([&] {
        std::this_thread::sleep_for(20ms);
        ui::PostThreadMessage(self, kPing, 0, 0);
    });
    EXPECT_EQ(ui::WaitForThreadOrInput(worker.handle, plat::kInfinite), ui::InputWaitResult::Input);
    poster.join();
    // The wait only reports input and does not take it, so the kPing is still in the queue.
    ASSERT_TRUE(ui::PeekMessage(&msg));
    EXPECT_EQ(msg.message, kPing);

    // Nothing comes: the time-out on the manual clock.
    plat::SetClockMode(plat::ClockMode::Manual);
    // The clock is advanced by exactly the 100 ms time-out, and only after the wait below has
    // started.
    std::thread advancer([] {
        std::this_thread::sleep_for(20ms);
        plat::AdvanceClock(100);
    });
    // The worker is still blocked on finish, so only the time-out can end this wait.
    EXPECT_EQ(ui::WaitForThreadOrInput(worker.handle, 100), ui::InputWaitResult::TimedOut);
    advancer.join();
    // The round that follows waits for the worker with kInfinite on the real clock.
    plat::SetClockMode(plat::ClockMode::Real);

    // The thread ends.
    std::thread finisher([&] {
        // finish.Set lets the worker return; the 20 ms delay ensures the wait has already started.
        std::this_thread::sleep_for(20ms);
        finish.Set();
    });
    EXPECT_EQ(ui::WaitForThreadOrInput(worker.handle, plat::kInfinite),
              ui::InputWaitResult::ThreadEnded);
    finisher.join();
    plat::CloseThreadHandle(worker.handle);
    // The handle was closed on the line above, so the wait has nothing to wait on and reports
    // Failed.
    EXPECT_EQ(ui::WaitForThreadOrInput(worker.handle, 0), ui::InputWaitResult::Failed);
}

}  // namespace
