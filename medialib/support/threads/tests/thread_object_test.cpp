// The worker-thread base: start and stop with their time-outs, a body that
// ignores its exit request, the validity marker, the wait that keeps the
// caller's windows answering, and the three locks.
#include "mls/threads/thread_object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "mls/threads/crit_section.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "thread_test_support.h"

namespace {

using vxt_test::Eventually;

using namespace std::chrono_literals;
namespace ui = plat::ui;

// What a test thread's body does.
enum class Body {
    ReturnAtOnce,
    PollExitRequest,  // loops until RequestExit, as the control's threads do
    IgnoreExit,       // blocks reading messages and never looks at the flag
    Busy,             // computes until `release`, passing no kill point
};

class TestThread : public CThreadObject {
public:
    explicit TestThread(Body body) : body_(body) {}

    std::atomic<int> starts{0};
    std::atomic<int> bodies{0};
    std::atomic<int> exits{0};
    std::atomic<bool> inBody{false};
    std::atomic<bool> release{false};
    // Touched while a killed body unwinds: use after free if the object went
    // before the unwinding ended.
    std::string unwindTrace;

    using CThreadObject::m_bExitRequest;
    using CThreadObject::m_dwValidMarker;

protected:
    void OnThreadStart() override { ++starts; }
    void OnThreadExit() override { ++exits; }
    uint32_t ThreadWorkFunc() override {
        ++bodies;
        struct Trace {
            std::string& text;
            ~Trace() { text.assign(64, 'x'); }
        } trace{unwindTrace};
        inBody = true;
        switch (body_) {
            case Body::ReturnAtOnce:
                return 3;
            case Body::PollExitRequest:
                while (!IsExitRequested()) {
                    plat::Sleep(5);
                }
                return 4;
            case Body::IgnoreExit: {
                ui::Msg msg;
                ui::GetMessage(&msg);
                return 5;
            }
            case Body::Busy:
                while (!release) {
                    std::this_thread::yield();
                }
                return 6;
        }
        return 0;
    }

private:
    Body body_;
};

std::u16string NameOf(const CThreadObject& thread) {
    return thread.GetThreadName();
}

TEST(ThreadObject, EdgeCases) {
    {
        SCOPED_TRACE("never started: StopThread answers TRUE at once and clears the request");
        TestThread thread(Body::PollExitRequest);
        thread.RequestExit();
        EXPECT_EQ(thread.StopThread(nullptr, 100), TRUE);
        EXPECT_EQ(thread.IsExitRequested(), FALSE);
        EXPECT_EQ(thread.starts, 0);
    }
    {
        SCOPED_TRACE("start while running: FALSE, but the new name is kept");
        TestThread thread(Body::PollExitRequest);
        ASSERT_EQ(thread.StartThread(u"first"), TRUE);
        EXPECT_EQ(thread.StartThread(u"second"), FALSE);
        EXPECT_EQ(NameOf(thread), u"second");
        thread.RequestExit();
        EXPECT_EQ(thread.StopThread(nullptr, 1000), TRUE);
        EXPECT_EQ(thread.bodies, 1);
        EXPECT_EQ(thread.exits, 1);
    }
    {
        SCOPED_TRACE("a body that returns at once leaves no handle and can start again");
        TestThread thread(Body::ReturnAtOnce);
        ASSERT_EQ(thread.StartThread(nullptr), TRUE);
        EXPECT_TRUE(Eventually([&] { return !thread.GetThreadHandle() && thread.exits == 1; }));
        EXPECT_EQ(thread.IsThreadRunning(), FALSE);
        ASSERT_EQ(thread.StartThread(nullptr), TRUE);
        EXPECT_TRUE(Eventually([&] { return thread.exits == 2; }));
        EXPECT_EQ(thread.bodies, 2);
    }
    {
        SCOPED_TRACE("a long name is cut to the field");
        TestThread thread(Body::ReturnAtOnce);
        const std::u16string longName(400, u'名');
        thread.StartThread(longName.c_str());
        EXPECT_EQ(NameOf(thread), longName.substr(0, CThreadObject::kNameSize - 1));
        thread.StopThread(nullptr, 1000);
    }
}

// Runs StopThread on a thread that ignores its request, on the manual clock,
// and counts the 100-ms steps by the event StopThread sets before each one.
struct StopOutcome {
    int steps = 0;
    plat::BOOL result = TRUE;
};

StopOutcome StopIgnoringThread(TestThread& thread, int32_t timeoutMs, int stepLimit) {
    plat::SetClockMode(plat::ClockMode::Manual);
    EXPECT_EQ(thread.StartThread(u"ignoring"), TRUE);
    EXPECT_TRUE(Eventually([&] { return thread.inBody.load(); }));
    thread.RequestExit();
    plat::Event step(plat::EventReset::Auto);
    std::atomic<bool> done{false};
    StopOutcome outcome;
    std::thread stopper([&] {
        outcome.result = thread.StopThread(&step, timeoutMs);
        done = true;
    });
    while (!done && outcome.steps < stepLimit) {
        if (step.Wait(0)) {
            ++outcome.steps;
            continue;
        }
        plat::AdvanceClock(10);
        std::this_thread::sleep_for(200us);
    }
    if (!done) {
        // Still waiting after `stepLimit` steps: end it through its loop.
        ui::PostThreadMessage(thread.GetThreadId(), ui::WM_USER, 0, 0);
    }
    stopper.join();
    if (step.Wait(0)) {
        ++outcome.steps;
    }
    if (outcome.result == FALSE) {
        // The terminated thread may still be unwinding: the object stays
        // until it has left its body.
        EXPECT_EQ(plat::WaitForThread(thread.GetThreadHandle(), plat::kInfinite),
                  plat::WaitResult::Signalled);
    }
    plat::SetClockMode(plat::ClockMode::Real);
    return outcome;
}

TEST(ThreadObject, StopTimeOutsAreRoundedUpToWholeStepsOnThePlatformClock) {
    struct Case {
        int32_t timeoutMs;
        int steps;
    };
    for (const Case c : {Case{100, 1}, Case{250, 3}, Case{1000, 10}}) {
        SCOPED_TRACE(c.timeoutMs);
        auto thread = std::make_unique<TestThread>(Body::IgnoreExit);
        const StopOutcome outcome = StopIgnoringThread(*thread, c.timeoutMs, 1000);
        EXPECT_EQ(outcome.steps, c.steps);
        EXPECT_EQ(outcome.result, FALSE);
    }
    // 0 and below mean 0x5fffffff ms (18.6 days): still waiting after 150
    // steps; the thread then ends by itself and StopThread says TRUE.
    for (const int32_t timeoutMs : {0, -5}) {
        SCOPED_TRACE(timeoutMs);
        auto thread = std::make_unique<TestThread>(Body::IgnoreExit);
        const StopOutcome outcome = StopIgnoringThread(*thread, timeoutMs, 150);
        EXPECT_GE(outcome.steps, 150);
        EXPECT_EQ(outcome.result, TRUE);
        EXPECT_EQ(thread->exits, 1);
    }
}

TEST(ThreadObject, BodyBlockedReadingMessagesIsTerminatedAndUnwinds) {
    auto thread = std::make_unique<TestThread>(Body::IgnoreExit);
    ASSERT_EQ(thread->StartThread(u"worker"), TRUE);
    ASSERT_TRUE(Eventually([&] { return thread->inBody.load(); }));
    thread->RequestExit();
    EXPECT_EQ(thread->StopThread(nullptr, 100), FALSE);
    const plat::ThreadHandle handle = thread->GetThreadHandle();
    ASSERT_TRUE(handle);                         // a terminated thread leaves its handle recorded
    EXPECT_EQ(thread->IsExitRequested(), TRUE);  // stays set after a terminate
    // Woken from its message read by the terminate, the thread unwinds
    // (within the stop's last 20 ms, unless the machine is very busy) and
    // never reaches OnThreadExit; then the object may go.
    EXPECT_EQ(plat::WaitForThread(handle, plat::kInfinite), plat::WaitResult::Signalled);
    EXPECT_EQ(plat::GetThreadExitCode(handle), CThreadObject::kStoppedExitCode);
    EXPECT_EQ(thread->IsThreadRunning(), FALSE);
    EXPECT_EQ(thread->unwindTrace.size(), 64u);
    EXPECT_EQ(thread->exits, 0);
    thread.reset();
}

TEST(ThreadObject, StopReturnsAtItsTimeOutWhileABusyBodyPassesNoKillPoint) {
    plat::SetClockMode(plat::ClockMode::Manual);
    auto thread = std::make_unique<TestThread>(Body::Busy);
    ASSERT_EQ(thread->StartThread(u"busy"), TRUE);
    ASSERT_TRUE(Eventually([&] { return thread->inBody.load(); }));
    thread->RequestExit();
    std::atomic<bool> done{false};
    plat::BOOL result = TRUE;
    std::thread stopper([&] {
        result = thread->StopThread(nullptr, 100);
        done = true;
    });
    // Far more than the time-out, in small steps of the platform clock.
    for (int ms = 0; ms < 3000 && !done; ms += 10) {
        plat::AdvanceClock(10);
        std::this_thread::sleep_for(200us);
    }
    const bool returnedWhileBusy = done;
    // Asked to unwind, the body still runs: the owner must not free what it
    // uses until the thread is gone.
    if (returnedWhileBusy) {
        EXPECT_EQ(thread->IsThreadRunning(), TRUE);
        EXPECT_EQ(plat::GetThreadExitCode(thread->GetThreadHandle()), plat::kStillActive);
    }
    thread->release = true;  // lets a stop that still waits end the test
    stopper.join();
    plat::SetClockMode(plat::ClockMode::Real);
    EXPECT_TRUE(returnedWhileBusy);
    EXPECT_EQ(result, FALSE);
    const plat::ThreadHandle handle = thread->GetThreadHandle();
    ASSERT_TRUE(handle);
    // Its body returns by itself; the thread then ends as a killed one,
    // without OnThreadExit, and only then may the object go.
    EXPECT_EQ(plat::WaitForThread(handle, plat::kInfinite), plat::WaitResult::Signalled);
    EXPECT_EQ(thread->exits, 0);
    EXPECT_EQ(plat::GetThreadExitCode(handle), CThreadObject::kStoppedExitCode);
    thread.reset();
}

TEST(ThreadObject, WrongValidityMarkerRunsNoVirtualOperation) {
    TestThread thread(Body::ReturnAtOnce);
    thread.m_dwValidMarker = 0x87654321;
    ASSERT_EQ(thread.StartThread(nullptr), TRUE);
    EXPECT_TRUE(Eventually([&] { return !thread.GetThreadHandle(); }));
    EXPECT_EQ(thread.IsThreadRunning(), FALSE);
    EXPECT_EQ(thread.starts, 0);
    EXPECT_EQ(thread.bodies, 0);
    EXPECT_EQ(thread.exits, 0);
}

// The window of the waiting thread: marks a ping as handled.
std::atomic<bool> g_pingHandled{false};
constexpr ui::MessageId kPing = ui::WM_USER + 7;

ui::LResult PingProcedure(ui::Hwnd hwnd, ui::MessageId message, ui::WParam wParam,
                          ui::LParam lParam) {
    if (message == kPing) {
        g_pingHandled = true;
        return 0;
    }
    return ui::DefWindowProc(hwnd, message, wParam, lParam);
}

// Posts a ping to a window of the owner's thread and ends only once the
// owner has handled it: the owner must dispatch while it waits.
class PingingThread : public CThreadObject {
public:
    explicit PingingThread(ui::Hwnd window) : window_(window) {}

protected:
    uint32_t ThreadWorkFunc() override {
        plat::Sleep(20);  // the owner is waiting by now
        ui::PostMessage(window_, kPing, 0, 0);
        for (int i = 0; i < 5000 && !g_pingHandled; ++i) {
            plat::Sleep(1);
        }
        return 0;
    }

private:
    ui::Hwnd window_;
};

TEST(ThreadObject, WaitWithMessageLoopDispatchesMessagesPostedWhileItWaits) {
    ui::WindowClassOptions cls;
    cls.name = "mls-threads-ping";
    cls.procedure = &PingProcedure;
    ASSERT_TRUE(ui::RegisterClass(cls));
    ui::CreateWindowOptions options;
    options.className = cls.name;
    options.style = ui::WS_POPUP;
    const ui::Hwnd window = ui::CreateWindowEx(options);
    ASSERT_TRUE(window);

    PingingThread thread(window);
    plat::Event stepping;
    ASSERT_EQ(thread.StartThread(u"pinger"), TRUE);
    thread.RequestExit();
    thread.WaitThreadWithMsgLoop(&stepping);
    EXPECT_TRUE(g_pingHandled);
    EXPECT_FALSE(thread.GetThreadHandle());
    EXPECT_EQ(thread.IsExitRequested(), FALSE);
    EXPECT_FALSE(stepping.IsSet());  // set while waiting, reset at the end
    ui::DestroyWindow(window);
    ui::UnregisterClass(cls.name);
}

TEST(ThreadObject, ThreadEndingWhileStopThreadClosesItsHandle) {
    TestThread thread(Body::ReturnAtOnce);
    for (int round = 0; round < 300; ++round) {
        ASSERT_EQ(thread.StartThread(nullptr), TRUE);
        if (round % 3 == 1) {
            std::this_thread::yield();
        }
        // Both the ending thread and StopThread may find the handle recorded.
        EXPECT_EQ(thread.StopThread(nullptr, 1000), TRUE);
        EXPECT_FALSE(thread.GetThreadHandle());
    }
    EXPECT_TRUE(Eventually([&] { return thread.exits == 300; }));
}

TEST(Locks, GuardsLockOnlyWhatTheyAreGivenAndCountHolders) {
    CCritSection section;
    std::thread other;
    {
        CCritSectionLock outer(&section);
        CCritSectionLock inner(&section);  // recursive for its holder
        CCritSectionLock none(nullptr);
        EXPECT_EQ(section.GetHolders(), 1);
        other = std::thread([&] { CCritSectionLock waiting(&section); });
        EXPECT_TRUE(Eventually([&] { return section.GetHolders() == 2; }));
    }
    other.join();  // got it once every guard here had gone
    EXPECT_EQ(section.GetHolders(), 0);

    plat::CriticalSection plain;
    {
        SkinControl::CAutoLock lock(&plain);
        EXPECT_TRUE(plain.IsHeldByCaller());
        lock.Unlock();
        EXPECT_FALSE(plain.IsHeldByCaller());
        lock.Unlock();  // nothing further
    }
    EXPECT_EQ(plain.Contenders(), 0);
    SkinControl::CAutoLock none(nullptr);
    none.Unlock();
}

}  // namespace
