// The log callback and its threshold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_run.h"
#include "resolver_state.h"

using namespace linkprobe;
using linkprobe_test::RunLines;

namespace {

// Messages arrive here in the order the engine logs them, so the whole sequence can be compared.
std::vector<std::string> g_logged;
void Collect(const char* message) {
    g_logged.emplace_back(message);
}

}  // namespace

// A message reaches the callback only when its level is at least the threshold: threshold 3 passes
// both levels 6 and 7, threshold 7 passes only level 7, and threshold 8 passes nothing.
TEST(Log, ThresholdFiltersLevels) {
    State().logCallback = &Collect;
    for (const int threshold : {3, 7, 8}) {
        SCOPED_TRACE(threshold);
        g_logged.clear();
        State().logThreshold = threshold;
        // A script line (7), a command failure (6), " No Result! " (7).
        RunLines({"SubString(x,no marker)"});
        std::vector<std::string> expected;
        if (threshold <= 7)
            expected.push_back("SubString(x,no marker)");
        if (threshold <= 6)
            expected.push_back("RunFuction ERROR: pattern without an extraction marker");
        EXPECT_EQ(g_logged, expected);

        g_logged.clear();
        // A Format with an empty pattern yields nothing, which logs the script line and then " No
        // Result! ", both at level 7.
        RunLines({"Format(\"\",)"});
        expected.clear();
        if (threshold <= 7)
            expected = {"Format(\"\",)", " No Result! "};
        EXPECT_EQ(g_logged, expected);
    }
}

// Without a callback nothing is delivered, but the failure text is still kept in errorText.
TEST(Log, NothingWithoutACallback) {
    State().logCallback = nullptr;
    RunLines({"SubString(x,no marker)"});
    EXPECT_EQ(State().errorText, "RunFuction ERROR: pattern without an extraction marker");
}
