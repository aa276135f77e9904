// The progress dialog's overall percentage: downloads fill 95, the rest share 5.
#include <gtest/gtest.h>

#include "overall_percent.h"

namespace {

TEST(OverallPercent, DownloadsFillNinetyFiveAndTheRestShareFive) {
    // Before any download reported, the others move only by their step.
    EXPECT_EQ(ComputeOverallPercent(3, 0, 1, 50), 3);  // 2.5 + 1.25
    EXPECT_EQ(ComputeOverallPercent(1, 2, 0, 50), 47);
    EXPECT_EQ(ComputeOverallPercent(3, 2, 0, 50), 47);
    EXPECT_EQ(ComputeOverallPercent(3, 0, 1, 100), 97);
    EXPECT_EQ(ComputeOverallPercent(3, 0, 2, 100), 100);
    EXPECT_EQ(ComputeOverallPercent(3, 2, 0, 150), 95);  // clamped
    EXPECT_EQ(ComputeOverallPercent(3, 2, 0, -5), 0);
    EXPECT_EQ(ComputeOverallPercent(1, 0, 0, 100), 95);  // n = 1: no step
}

}  // namespace
