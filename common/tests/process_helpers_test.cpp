/*
 * Tests for the process helpers: finding a running program by name, ending every instance of it,
 * and starting programs from a command line. The fixture installs a probe program under a chosen
 * name in its root folder and starts it. When VXT_PROBE_OUT names a file, what the probe records
 * there, its working directory, show mode and arguments, is read back by Record and compared.
 * Names carry this process's pid, so tests running in parallel never see each other's probes.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/process_helpers.h"
#include "helpers/probe_fixture.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

class ProcessHelpersTest : public ProbeFixture {
protected:
    ProcessHelpersTest() : ProbeFixture("apps") {}

    // Runs `start` with the probe recording into a file; returns the record.
    template <typename Start>
    std::string Record(Start start) {
        const fs::path out = root_ / "record.txt";
        // A stale record would end the wait below at once, so it is removed first.
        fs::remove(out);
        setenv("VXT_PROBE_OUT", out.c_str(), 1);
        setenv("VXT_PROBE_SLEEP_MS", "0", 1);
        EXPECT_TRUE(start());
        // Waits up to 500 × 10 ms, about 5 s, for the started program to write its record;
        // ReadText then gets whatever is there.
        for (int i = 0; i < 500 && !fs::exists(out); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Cleared so that probes started later by other tests in this process write no record.
        unsetenv("VXT_PROBE_OUT");
        return ReadText(out);
    }
};

// Process names are machine-wide and other tests run at the same time: a
// name of our own keeps this test from finding or ending theirs.
std::string Unique(const std::string& stem) {
    // For example, stem VextoraTV in process 4242 gives VextoraTV-4242.exe.
    return stem + "-" + std::to_string(getpid()) + ".exe";
}

TEST_F(ProcessHelpersTest, FindsByExactNameOrIgnoringCase) {
    const std::string name = Unique("VextoraTV");
    const plat::ProcessId pid = Start(InstallProbe(root_, name));

    EXPECT_EQ(FindProcessId(name), pid);
    // Exact lookup is case-sensitive: the lowercased name finds nothing (0), while the NoCase
    // variant finds the same pid.
    EXPECT_EQ(FindProcessId(Unique("vextoratv")), 0u);
    EXPECT_EQ(FindProcessIdNoCase(Unique("vextoraTV")), pid);
    EXPECT_EQ(FindProcessId(Unique("NoSuchProgram")), 0u);
}

TEST_F(ProcessHelpersTest, KillEndsEveryInstanceOnePerAttempt) {
    const std::string name = Unique("VextoraTV");
    const fs::path program = InstallProbe(root_, name);
    Start(program);
    Start(program);

    const auto start = Clock::now();
    // 0 here means every instance ended; the lookup afterwards confirms that none remains.
    EXPECT_EQ(KillProcess(name), 0);
    const auto took = Clock::now() - start;

    EXPECT_EQ(FindProcessId(name), 0u);
    EXPECT_GE(took, std::chrono::milliseconds(1900));  // two attempts, 1 s apart
    EXPECT_LT(took, std::chrono::milliseconds(2900));
}

TEST_F(ProcessHelpersTest, KillOfAnAbsentNameReturnsAtOnce) {
    const auto start = Clock::now();
    EXPECT_EQ(KillProcess(Unique("NoSuchProgram")), 0);
    // For an absent name the two variants return different codes, 0 and 2, and neither waits
    // between attempts.
    EXPECT_EQ(KillProcessNoCase(Unique("NoSuchProgram")), 2);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
}

TEST_F(ProcessHelpersTest, KillIgnoringCaseEndsTheHost) {
    Start(InstallProbe(root_, Unique("VextoraTV")));
    const auto start = Clock::now();
    EXPECT_EQ(KillProcessNoCase(Unique("vextoratv")), 0);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1900));  // one attempt
    EXPECT_EQ(FindProcessId(Unique("VextoraTV")), 0u);
}

TEST_F(ProcessHelpersTest, RunProgramSplitsQuotedProgramAndRunsItInItsFolder) {
    // The restart helper's command line, as the updater builds it, in a
    // folder whose name needs the local charset.
    const fs::path folder = root_ / "App 应用";
    // A folder name with non-ASCII characters checks that the path survives conversion to the
    // local charset.
    const fs::path program = InstallProbe(folder, "Relauncher.exe");
    const std::string config = (folder / "updatecfg.xml").string();
    const std::string command =
        "\"" + program.string() + "\" -program Skylift.exe -config \"" + config + "\"";

    // The quoted program path is split off and its folder becomes the working directory, with show
    // mode 5; the quoted config path reaches the program as a single argument without its quotes.
    EXPECT_EQ(Record([&] { return RunProgram(command); }),
              "cwd=" + folder.string() + "\nshow=5\narg=-program\narg=Skylift.exe\n" +
                  "arg=-config\narg=" + config + "\n");
}

TEST_F(ProcessHelpersTest, RunProgramWithForwardSlashesAndNoArguments) {
    const fs::path program = InstallProbe(root_ / "TV", "ProbeTV.exe");
    // Surrounding spaces, the tab and the newline are trimmed; with no arguments the record has no
    // arg lines.
    EXPECT_EQ(Record([&] { return RunProgram("  " + program.string() + "\t\n"); }),
              "cwd=" + (root_ / "TV").string() + "\nshow=5\n");
}

TEST_F(ProcessHelpersTest, RunProgramRefusesBlankAndMissingPrograms) {
    EXPECT_FALSE(RunProgram(" \t\r\n "));
    EXPECT_FALSE(RunProgram(""));
    // A missing program fails even when its path is quoted and followed by arguments.
    EXPECT_FALSE(RunProgram("\"" + (root_ / "missing.exe").string() + "\" -x"));
}

TEST_F(ProcessHelpersTest, RunCommandStartsMaximisedAndReportsFailure) {
    const fs::path program = InstallProbe(root_ / "TV", "Skylift.exe");
    // RunCommand returns a number above 31 on success and 31 or less on failure; it keeps the
    // caller's working directory and uses show mode 3.
    EXPECT_EQ(Record([&] { return RunCommand(program.string() + " -config \"a b\"") > 31; }),
              "cwd=" + fs::current_path().string() + "\nshow=3\narg=-config\narg=a b\n");
    EXPECT_LE(RunCommand((root_ / "missing.exe").string()), 31u);
}

}  // namespace
