// Running an update action to its end in a test and checking what it sent,
// and the fixture of the action tests that report to a plain stand-in server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "test_support.h"
#include "updater/action_base.h"

namespace updater_test {

// Starts the action, waits for its end and returns the events it sent.
std::vector<QueueMsg> RunAction(CActionBase& action);
// Exactly one completion event, with this value and kind.
void ExpectCompleted(const std::vector<QueueMsg>& events, int32_t value, int32_t kind);
// The values of the percentage events, in order.
std::vector<int32_t> Percents(const std::vector<QueueMsg>& events);

// Configuration and reports pointing at a stand-in server with no files,
// the user data folder under the test root, and a clock on which pauses
// pass at once.
class ActionTest : public UpdaterTest {
protected:
    void SetUp() override;

    std::vector<QueueMsg> Run(CActionBase& action) { return RunAction(action); }
    // Ends of the actions these tests run are of kind "other".
    static void ExpectEnd(const std::vector<QueueMsg>& events, int32_t value) {
        ExpectCompleted(events, value, 0);
    }

    standin::UpdateServer server_{standin::ServerOptions{}};
    std::string userdata_;
};

}  // namespace updater_test
