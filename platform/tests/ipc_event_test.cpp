/*
 * Tests the named event across threads and processes. It starts unsignaled, and a set releases
 * exactly one wait. Repeated sets before a wait count only once. A set in the parent wakes a
 * forked child that opened the same name, and waits time out on both the real clock and the manual
 * platform clock. An event made by its default constructor fails both its wait and its set.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "helpers/object_files.h"
#include "platform/clock.h"
#include "platform/ipc_event.h"

using plat::IpcEvent;
using plat::WaitResult;

namespace {

using Clock = std::chrono::steady_clock;

TEST(IpcEvent, AutoResetOneSetReleasesOneWait) {
    // Open fails with ENOENT until some Create has made the name.
    EXPECT_EQ(IpcEvent::Open("vqevent-vq-1").error(), ENOENT);
    IpcEvent event = IpcEvent::Create("vqevent-vq-1");
    ASSERT_TRUE(event) << event.error();
    EXPECT_FALSE(event.existed());
    EXPECT_EQ(event.Wait(0), WaitResult::TimedOut);

    // Two sets before a wait count once.
    EXPECT_TRUE(event.Set());
    EXPECT_TRUE(event.Set());
    EXPECT_EQ(event.Wait(0), WaitResult::Signaled);
    // The first wait took the signal, so the event has reset itself.
    EXPECT_EQ(event.Wait(0), WaitResult::TimedOut);

    std::atomic<int> released{0};
    std::thread waiters[2];
    for (std::thread& waiter : waiters) {
        waiter = std::thread([&] {
            if (event.Wait(5000) == WaitResult::Signaled) {
                ++released;
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    event.Set();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The sleeps give both threads time to block, and one set must release just one of them.
    EXPECT_EQ(released, 1);
    event.Set();
    for (std::thread& waiter : waiters) {
        waiter.join();
    }
    EXPECT_EQ(released, 2);
}

TEST(IpcEvent, SetInOneProcessWakesAWaiterInAnother) {
    IpcEvent event = IpcEvent::Create("frames");
    Signal waiting;
    const pid_t child = fork();
    if (child == 0) {
        IpcEvent mine = IpcEvent::Open("frames");
        waiting.Give();
        _exit(mine.Wait(10000) == WaitResult::Signaled ? 0 : 1);
    }
    // The child gives its signal only after opening the event, so the parent's set below cannot
    // come before the child can see it.
    ASSERT_EQ(waiting.Take(), '1');
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(event.Set());
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(event.Wait(0), WaitResult::TimedOut);  // the child took it
}

TEST(IpcEvent, TimeOutsInRealAndVirtualTime) {
    IpcEvent event = IpcEvent::Create("timed");
    const auto start = Clock::now();
    EXPECT_EQ(event.Wait(40), WaitResult::TimedOut);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(40));

    plat::SetClockMode(plat::ClockMode::Manual);
    std::atomic<bool> done{false};
    std::thread waiter([&] {
        EXPECT_EQ(event.Wait(30000), WaitResult::TimedOut);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(done);
    // In manual mode the wait ends only when the platform clock is advanced by its full timeout.
    plat::AdvanceClock(30000);
    waiter.join();
    plat::SetClockMode(plat::ClockMode::Real);

    EXPECT_EQ(IpcEvent().Wait(0), WaitResult::Failed);
    EXPECT_FALSE(IpcEvent().Set());
}

}  // namespace
