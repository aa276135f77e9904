/*
 * Checks FlashFrameEvent in three states: a default event that was never created or opened, a
 * named event created on one side and opened on the other, and a name no one created. It also
 * checks the wait results and timeouts, which are given in microseconds.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "frame_event.h"

using swfbridge::FlashFrameEvent;
using Clock = std::chrono::steady_clock;

TEST(FlashFrameEvent, WaitCodesAndTimeOutsInMicroseconds) {
    FlashFrameEvent none;
    // Codes traced here: Wait returns 0 when the event was set, 1 on a timeout and 2 without an
    // event. Set returns 0 when it worked and 1 without an event.
    EXPECT_EQ(none.Wait(40000), 2);  // no event: no wait at all
    EXPECT_EQ(none.Set(), 1);

    FlashFrameEvent event;
    ASSERT_TRUE(event.Create("vq-123"));
    EXPECT_EQ(event.name(), "vqevent-vq-123");
    FlashFrameEvent player;
    ASSERT_TRUE(player.Open("vq-123"));

    EXPECT_EQ(player.Set(), 0);
    EXPECT_EQ(event.Wait(40000), 0);

    auto start = Clock::now();
    EXPECT_EQ(event.Wait(999), 1);  // under a millisecond: no wait
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(30));
    start = Clock::now();
    EXPECT_EQ(event.Wait(40000), 1);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(40));
    start = Clock::now();
    EXPECT_EQ(event.Wait(-5000), 1);  // negative: no wait, never an endless one
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(30));

    FlashFrameEvent missing;
    EXPECT_FALSE(missing.Open("vq-404"));
}
