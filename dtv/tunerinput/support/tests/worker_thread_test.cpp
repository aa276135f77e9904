// The worker-thread base: one thread at a time, stopping a body that polls
// its flag and one that does not, what a failing body tells the player
// window, and the time-out test across the tick counter's wrap.
#include "tunerinput/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/clock.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "thread_test_support.h"

namespace {

namespace ui = plat::ui;
using vxt_test::Eventually;

enum class Body { PollsTheFlag, IgnoresTheFlag, Busy, Throws, ReturnsNonZero };

class TestWorker : public CWorkerThread {
public:
    explicit TestWorker(Body body) : body_(body) {}
    ~TestWorker() override { Stop(1000); }

    void SetBody(Body body) { body_ = body; }
    std::atomic<int> runs{0};
    std::atomic<bool> unwound{false};
    std::atomic<bool> release{false};  // ends the Busy body

protected:
    uint32_t Run() override {
        ++runs;
        vxt_test::UnwindMarker marker{unwound};
        switch (body_.load()) {
            case Body::PollsTheFlag:
                while (m_bRun) {
                    plat::Sleep(1);
                }
                return 0;
            case Body::IgnoresTheFlag:
                for (;;) {
                    plat::Sleep(5);
                }
            case Body::Busy:  // passes no kill point
                while (!release) {
                    std::this_thread::yield();
                }
                return 0;
            case Body::Throws:
                throw std::runtime_error("the body failed");
            case Body::ReturnsNonZero:
                return 7;
        }
        return 0;
    }

private:
    std::atomic<Body> body_;
};

TEST(WorkerThread, RunsOneThreadAtATimeAndStopsAPollingBody) {
    TestWorker worker(Body::PollsTheFlag);
    EXPECT_TRUE(worker.Stop(0));  // idle: nothing to stop
    ASSERT_TRUE(worker.Start());
    EXPECT_TRUE(worker.IsAlive());
    EXPECT_FALSE(worker.Start());
    ASSERT_TRUE(Eventually([&] { return worker.runs == 1; }));
    EXPECT_TRUE(worker.Stop(5000));
    EXPECT_FALSE(worker.IsAlive());
    EXPECT_EQ(worker.runs, 1);
    // Started again, it runs a new thread.
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(Eventually([&] { return worker.runs == 2; }));
    EXPECT_TRUE(worker.Stop(5000));
}

TEST(WorkerThread, ABodyThatIgnoresItsFlagIsEndedByTheStop) {
    TestWorker worker(Body::IgnoresTheFlag);
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(Eventually([&] { return worker.runs == 1; }));
    EXPECT_TRUE(worker.Stop(50));
    EXPECT_FALSE(worker.IsAlive());
    // Woken from its sleep, it leaves its body through its destructors.
    EXPECT_TRUE(Eventually([&] { return worker.unwound.load(); }));

    worker.SetBody(Body::PollsTheFlag);
    EXPECT_TRUE(worker.Start());
    ASSERT_TRUE(Eventually([&] { return worker.runs == 2; }));
}

TEST(WorkerThread, StopReturnsAtItsTimeOutWhileABusyBodyPassesNoKillPoint) {
    TestWorker worker(Body::Busy);
    std::optional<vxt_test::ManualClock> manualClock(std::in_place);
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(Eventually([&] { return worker.runs == 1; }));
    std::atomic<bool> done{false};
    std::thread stopper([&] {
        EXPECT_TRUE(worker.Stop(100));
        done = true;
    });
    for (int ms = 0; ms < 3000 && !done; ms += 10) {
        plat::AdvanceClock(10);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const bool returnedWhileBusy = done;
    worker.release = true;
    stopper.join();
    manualClock.reset();
    EXPECT_TRUE(returnedWhileBusy);
    EXPECT_FALSE(worker.IsAlive());
    // The killed body ends when it returns, and does not set the flag again.
    ASSERT_TRUE(Eventually([&] { return worker.unwound.load(); }));
    EXPECT_FALSE(worker.IsAlive());
}

TEST(WorkerThread, ABodyEndingWithANonZeroResultStaysAlive) {
    TestWorker worker(Body::ReturnsNonZero);
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(Eventually([&] { return worker.unwound.load(); }));
    EXPECT_TRUE(worker.IsAlive());
    EXPECT_FALSE(worker.Start());
    EXPECT_TRUE(worker.Stop(1000));  // the thread had ended: the flag stays
    EXPECT_TRUE(worker.IsAlive());
}

constexpr char kPlayerClass[] = "vxt-tunerfeed-player";

// Reads the calling thread's queue until `message` comes for `window`.
bool NextMessage(ui::Hwnd window, ui::MessageId message, ui::Msg* out) {
    return Eventually(
        [&] {
            ui::Msg msg;
            while (ui::PeekMessage(&msg, window, 0, 0, ui::PM_REMOVE)) {
                if (msg.message == message) {
                    *out = msg;
                    return true;
                }
            }
            return false;
        },
        std::chrono::seconds(10));
}

TEST(WorkerThread, AFailingBodyTellsThePlayerWindow) {
    // Made first, ended last: it ends after the real clock is back.
    TestWorker worker(Body::Throws);
    const vxt_test::ManualClock manualClock;
    // The player window and its class go with the case.
    struct PlayerWindow {
        ui::Hwnd hwnd;
        PlayerWindow() {
            ui::WindowClassOptions cls;
            cls.name = kPlayerClass;
            ui::RegisterClass(cls);
            ui::CreateWindowOptions options;
            options.className = kPlayerClass;
            options.title = CWorkerThread::kPlayerWindowTitle;
            options.style = ui::WS_POPUP;
            hwnd = ui::CreateWindowEx(options);
        }
        ~PlayerWindow() {
            ui::DestroyWindow(hwnd);
            ui::UnregisterClass(kPlayerClass);
        }
    } window;
    const ui::Hwnd player = window.hwnd;
    ASSERT_TRUE(player);

    ASSERT_TRUE(worker.Start());
    ui::Msg enter;
    ASSERT_TRUE(NextMessage(player, ui::WM_KEYDOWN, &enter));
    EXPECT_EQ(enter.wParam, 13u);
    EXPECT_EQ(enter.lParam, 0);

    // The second message waits for 100 ms of the platform clock. From the
    // 100th ms on, each step gives the worker real time to wake before the
    // clock moves again, so a loaded machine cannot stretch the gap.
    ui::Msg failed;
    bool arrived = false;
    for (int ms = 1; ms <= 1000 && !arrived; ++ms) {
        vxt_test::AdvanceInSteps(1);
        const auto patience =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(ms >= 100 ? 200 : 0);
        do {
            ui::Msg msg;
            while (ui::PeekMessage(&msg, player, 0, 0, ui::PM_REMOVE)) {
                if (msg.message == CWorkerThread::kBodyFailedMessage) {
                    failed = msg;
                    arrived = true;
                }
            }
            if (!arrived && std::chrono::steady_clock::now() < patience) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        } while (!arrived && std::chrono::steady_clock::now() < patience);
    }
    ASSERT_TRUE(arrived);
    EXPECT_EQ(failed.message, 1159u);
    EXPECT_EQ(failed.wParam, 0u);
    EXPECT_EQ(failed.lParam, 0);
    EXPECT_GE(failed.time - enter.time, 100u);
    EXPECT_LE(failed.time - enter.time, 110u);

    EXPECT_TRUE(worker.IsAlive());
    EXPECT_FALSE(worker.Start());
}

TEST(WorkerThread, IsTimeoutCountsAcrossTheWrap) {
    const vxt_test::ManualClock manualClock;
    // Move the virtual tick count to 500 ms past a wrap of the 32-bit counter.
    const uint64_t now = plat::GetTickCount64();
    plat::AdvanceClock((uint64_t{1} << 32) - (now & 0xFFFFFFFFu) + 500);
    ASSERT_EQ(plat::GetTickCount(), 500u);

    struct Case {
        uint32_t limit;
        uint32_t since;
        bool timedOut;
    } cases[] = {
        {1000, 500, false},                // no time has passed
        {0, 500, false},                   // not even with no limit
        {0, 499, true},                    // 1 ms
        {1000, 0xFFFFFFFFu - 500, true},   // 1,001 ms, across the wrap
        {1000, 0xFFFFFFFFu - 499, false},  // exactly 1,000 ms
        {1000, 0xFFFFFFFFu - 2000, true},  // well before the wrap
        {0xFFFFFFFFu, 0xFFFFFFFFu - 2000, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CWorkerThread::IsTimeout(c.limit, c.since), c.timedOut)
            << c.limit << " since " << c.since;
    }
}

}  // namespace
