// Swfbridge.dll exports exactly its 27 names, and nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

std::set<std::string> DefinedDynamicSymbols(const char* library) {
    const std::string command = std::string("nm -D --defined-only '") + library + "'";
    std::set<std::string> names;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return names;
    }
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream fields(line);
        std::string address;
        std::string type;
        std::string name;
        if (fields >> address >> type >> name) {
            names.insert(name);
        }
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
    return names;
}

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
    ASSERT_EQ(expected.size(), 27u);
    EXPECT_EQ(DefinedDynamicSymbols(SWFBRIDGE_LIBRARY), expected);
}

}  // namespace
