/*
 * Checks Rand's fixed series for seed 1. An injected source overrides Srand until it is cleared;
 * its second value, 32771, also comes back as 3.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

using namespace plat;

TEST(Random, TheRuntimeSeriesAndAnInjectedSource) {
    // The original runtime's first values for seed 1.
    Srand(1);
    EXPECT_EQ(Rand(), 41);
    EXPECT_EQ(Rand(), 18467);
    EXPECT_EQ(Rand(), 6334);

    int next = 0;
    SetRandomSource([&next] { return next++ * 0x8000 + 3; });
    Srand(99);
    EXPECT_EQ(Rand(), 3);
    EXPECT_EQ(Rand(), 3);
    SetRandomSource({});
    Srand(1);
    EXPECT_EQ(Rand(), 41);
}
