// Swfbridge.dll exports exactly its 27 names, and nothing else.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "exported_symbols.h"

namespace {

TEST(Exports, ExactlyTheBridgeFunctions) {
    const std::set<std::string> expected = {
        "FlashCreate",         "FlashSetWorkingPath", "FlashSetCallback", "FlashSetDestPitch",
        "FlashSetCrop",        "FlashOpen",           "FlashClose",       "FlashUpdate",
        "FlashLockImage",      "FlashUnlockImage",    "FlashGetImage",    "FlashGetWidth",
        "FlashGetHeight",      "FlashGetDepth",       "FlashGetPitch",    "FlashSendKeyStroke",
        "FlashSendMouseClick", "FlashSendMouseMove",  "FlashSmallStep",   "FlashBigStep",
        "FlashPause",          "FlashPlay",           "FlashSetVolume",   "FlashActivateExt",
        "FlashUserText",       "FlashIsPaused",       "FlashIsDone",
    };
    // Checks the list itself: a set merges a name written twice, which would leave fewer than 27.
    ASSERT_EQ(expected.size(), 27u);
    // Compares as sets, so order does not matter, but any extra or missing export fails.
    EXPECT_EQ(DefinedDynamicSymbols(SWFBRIDGE_LIBRARY), expected);
}

}  // namespace
