// The virtual clock runs long pauses and time-outs instantly.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/sync.h"

namespace {

// In Manual mode a sleeper is released only once the advanced total reaches its duration: 80999 ms
// leaves it 1 ms short, the last 1 ms releases it, and the tick count moves by exactly the 81000
// advanced.
TEST(Clock, ManualClockWakesSleepersOnlyWhenAdvanced) {
    plat::SetClockMode(plat::ClockMode::Manual);
    const uint64_t start = plat::GetTickCount64();
    std::atomic<bool> woke{false};
    std::thread sleeper([&] {
        plat::Sleep(81000);
        woke = true;
    });
    // These real 30 ms pauses give the thread time to wake if the clock let it. They show only
    // that it had not woken by then.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(woke);
    plat::AdvanceClock(80999);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(woke);
    plat::AdvanceClock(1);
    sleeper.join();
    EXPECT_TRUE(woke);
    EXPECT_EQ(plat::GetTickCount64() - start, 81000u);
}

// In Auto mode a 60000 ms sleep plus a 5000 ms wait that times out move the tick count by at least
// 65000, while less than 2 real seconds pass.
TEST(Clock, AutoClockRunsPausesAndTimeoutsInstantly) {
    plat::SetClockMode(plat::ClockMode::Auto);
    const auto realStart = std::chrono::steady_clock::now();
    const uint64_t start = plat::GetTickCount64();
    plat::Sleep(60000);
    plat::Event never;
    EXPECT_FALSE(never.Wait(5000));
    EXPECT_GE(plat::GetTickCount64() - start, 65000u);
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(2));
}

TEST(Clock, EventWaitsAndResets) {
    plat::Event manual(plat::EventReset::Manual);
    // On an unset event a short timeout returns false. kInfinite waits until the other thread
    // calls Set.
    EXPECT_FALSE(manual.Wait(10));
    std::thread setter([&] { manual.Set(); });
    EXPECT_TRUE(manual.Wait(plat::kInfinite));
    setter.join();
    EXPECT_TRUE(manual.Wait(0));  // stays set

    // The second argument creates the event already set.
    plat::Event automatic(plat::EventReset::Auto, true);
    EXPECT_TRUE(automatic.Wait(0));
    EXPECT_FALSE(automatic.Wait(0));  // taken by the first wait
}

}  // namespace
