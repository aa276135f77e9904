/*
 * Checks that FWLog is one shared instance that prints to standard error until a file is opened
 * and to that file while it is open. It also checks that Open fails for a folder that does not
 * exist.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fw_log.h"
#include "fw_log_probe.h"

TEST(FWLog, WritesToStandardErrorUntilAFileIsOpened) {
    // Resets the logger when the test ends, even after a failed assertion, so later tests start
    // from standard error.
    struct Restore {
        ~Restore() { swfbridge::FWLogProbe::Reset(); }
    } restore;
    swfbridge::FWLog& log = swfbridge::FWLog::Instance();
    EXPECT_EQ(&log, &swfbridge::FWLog::Instance());

    ::testing::internal::CaptureStderr();
    log.Print("frame %d\n", 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "frame 1\n");

    // Needs VXT_ROOT set to a writable folder.
    const std::filesystem::path file = std::filesystem::path(std::getenv("VXT_ROOT")) / "fw.log";
    ASSERT_TRUE(log.Open(file.c_str()));
    log.Print("%s=%u", "pid", 7u);
    log.Close();
    log.Print("after close\n");  // forgotten: goes nowhere
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // The file holds only what was printed between Open and Close.
    EXPECT_EQ(text.str(), "pid=7");
    EXPECT_FALSE(log.Open((file.parent_path() / "missing" / "x.log").c_str()));
}
