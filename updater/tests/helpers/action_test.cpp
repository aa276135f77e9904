/*
 * Runs one update action to its end and checks the events it queued. RunAction starts the action,
 * waits for it and then drains the queue. ExpectCompleted and Percents pick their events out of
 * that list. ActionTest::SetUp has to run first, so the queue, the configuration and the report
 * target exist.
 */
#include "action_test.h"

#include "platform/clock.h"
#include "updater/update_events.h"

namespace updater_test {

std::vector<QueueMsg> RunAction(CActionBase& action) {
    EXPECT_EQ(action.Start(), 0);
    // 600000 ms is ten minutes; if the wait times out, the test fails but the events sent so far
    // are still drained and returned.
    EXPECT_TRUE(action.WaitDone(600000));
    return DrainEvents();
}

void ExpectCompleted(const std::vector<QueueMsg>& events, int32_t value, int32_t kind) {
    const auto ends = EventsOf(events, MSG_EVE_SELF_ACTION_COMPLETED);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].value, value);
    EXPECT_EQ(ends[0].kind, kind);
}

std::vector<int32_t> Percents(const std::vector<QueueMsg>& events) {
    std::vector<int32_t> values;
    for (const QueueMsg& m : EventsOf(events, MSG_EVE_SELF_ACTION_PERCENT)) {
        values.push_back(m.value);
    }
    return values;
}

void ActionTest::SetUp() {
    UpdaterTest::SetUp();
    ASSERT_TRUE(server_.Start());
    userdata_ = TestRoot() + "/userdata";
    WriteConfig(TestRoot() + "/config", {server_.BaseUrl(), userdata_});
    ReportTo(server_);
    plat::SetClockMode(plat::ClockMode::Auto);  // pauses pass at once
}

}  // namespace updater_test
