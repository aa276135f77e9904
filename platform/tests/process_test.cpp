/*
 * Runs real child processes from probe programs to check the process layer. It covers listing by
 * executable file name, killing and reaping, waits under the virtual clock, starts with
 * Windows-style arguments and command lines, start errors, and exit hooks. The start tests set
 * VXT_PROBE_OUT and VXT_PROBE_SLEEP_MS, then read back the file the probe writes with its folder,
 * show value and arguments.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "helpers/probe_fixture.h"
#include "platform/clock.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {

class ProcessTest : public ProbeFixture {
protected:
    ProcessTest() : ProbeFixture("procs") {}

    // Matches exeFile exactly, case included. A failed listing is reported and then treated as an
    // empty list.
    static std::vector<plat::ProcessId> PidsNamed(const std::string& name) {
        std::vector<plat::ProcessId> pids;
        const auto list = plat::ListProcesses();
        EXPECT_TRUE(list.has_value());
        for (const plat::ProcessEntry& entry : list.value_or(std::vector<plat::ProcessEntry>{})) {
            if (entry.exeFile == name) {
                pids.push_back(entry.pid);
            }
        }
        return pids;
    }

    // Polls every 10 ms up to 500 times, about five seconds, because the probe writes its file
    // only after it has started.
    static bool WaitForFile(const fs::path& path) {
        for (int i = 0; i < 500 && !fs::exists(path); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return fs::exists(path);
    }
};

bool Contains(const std::vector<plat::ProcessId>& pids, plat::ProcessId pid) {
    return std::find(pids.begin(), pids.end(), pid) != pids.end();
}

// The probes carry names of their own: the monitor's tests end every
// "VextoraTV.exe" of the user.
TEST_F(ProcessTest, ListsByExactExecutableFileName) {
    const plat::ProcessId pid = Start(InstallProbe(root_ / "TV", "ProbeTV.exe"));

    EXPECT_TRUE(Contains(PidsNamed("ProbeTV.exe"), pid));
    // Both case and extension count: a different case or the bare stem finds nothing.
    EXPECT_FALSE(Contains(PidsNamed("probetv.exe"), pid));
    EXPECT_FALSE(Contains(PidsNamed("ProbeTV"), pid));
}

TEST_F(ProcessTest, ReplacedExecutableStillListedUnderItsName) {
    const fs::path program = InstallProbe(root_ / "TV", "ProbeTV.exe");
    const plat::ProcessId pid = Start(program);
    // Removing the file of the running program must not drop or rename its entry.
    fs::remove(program);  // an update replaces the running program's file

    EXPECT_TRUE(Contains(PidsNamed("ProbeTV.exe"), pid));
}

TEST_F(ProcessTest, KilledChildNotListedBeforeItIsReaped) {
    // Started around the layer, so nobody reaps it: it stays a zombie.
    const std::string program = InstallProbe(root_, "Zombie.exe").string();
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
    ASSERT_TRUE(Contains(PidsNamed("Zombie.exe"), static_cast<plat::ProcessId>(pid)));

    ASSERT_EQ(kill(pid, SIGKILL), 0);
    siginfo_t info{};
    // WNOWAIT waits for the death but leaves the child unreaped, so it is still a zombie when the
    // list is taken.
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);

    EXPECT_FALSE(Contains(PidsNamed("Zombie.exe"), static_cast<plat::ProcessId>(pid)));
    // Reaps the zombie so it does not outlive the test.
    waitpid(pid, nullptr, 0);
}

TEST_F(ProcessTest, TerminatedChildIsReapedByTheLayer) {
    const plat::ProcessId pid = Start(InstallProbe(root_, "Victim.exe"));

    ASSERT_TRUE(plat::TerminateProcess(pid));
    // A killed child reports 128 plus the signal, 137 for SIGKILL. The wait also reaps it, so its
    // /proc entry is gone.
    EXPECT_EQ(plat::WaitForProcessExit(pid, 5000), 128 + SIGKILL);
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(pid)));
    // Pid 0 is refused, and the test's own process cannot be waited on because it is not a child.
    EXPECT_FALSE(plat::TerminateProcess(0));
    EXPECT_FALSE(plat::WaitForProcessExit(getpid(), 0).has_value());  // not our child
}

TEST_F(ProcessTest, AWaitOnTheVirtualClockPassesItsTimeOutAtOnce) {
    const plat::ProcessId pid = Start(InstallProbe(root_, "Sleeper.exe"));  // sleeps 20 s
    // In Auto mode the 10-second wait passes its time-out on the virtual clock, well under five
    // real seconds.
    plat::SetClockMode(plat::ClockMode::Auto);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(plat::WaitForProcess(pid, 10000), plat::ProcessWait::TimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    // Real time is restored before the kill, so the 5-second wait really waits for the exit.
    plat::SetClockMode(plat::ClockMode::Real);
    ASSERT_TRUE(plat::TerminateProcess(pid));
    int exitCode = 0;
    EXPECT_EQ(plat::WaitForProcess(pid, 5000, &exitCode), plat::ProcessWait::Ended);
    EXPECT_EQ(exitCode, 128 + SIGKILL);
    EXPECT_EQ(plat::WaitForProcess(getpid(), 0), plat::ProcessWait::Failed);
}

TEST_F(ProcessTest, ShellExecuteStartPassesArgumentsFolderAndShowCommand) {
    const fs::path program = InstallProbe(root_ / "My Apps", "Probe.exe");
    const fs::path work = root_ / "work dir";
    fs::create_directories(work);
    const fs::path out = root_ / "probe.txt";
    setenv("VXT_PROBE_OUT", out.c_str(), 1);
    setenv("VXT_PROBE_SLEEP_MS", "0", 1);

    plat::StartOptions options;
    // Windows form, wrong case, backslashes: the layer maps it.
    options.program = "Z:" + (root_ / "MY APPS" / "probe.exe").string();
    std::replace(options.program.begin(), options.program.end(), '/', '\\');
    // These parameters are split as a Windows command line, with no shell. Quotes group blanks.
    // Two backslashes before a quote give one backslash, and the quote then opens a group, so x\y
    // z arrives as one argument. The ;, $(touch nope) and * arrive as plain words.
    options.parameters = " -config \"C:\\a b\\cfg.xml\" x\\\\\"y z\" ; $(touch nope) *";
    options.workingFolder = work.string();
    // ShowCommand::Show reaches the probe as show=5.
    options.show = plat::ShowCommand::Show;
    // A StartResult tests true on success. On failure, error holds an errno and pid is 0.
    const plat::StartResult result = plat::StartProcess(options);
    ASSERT_TRUE(result) << "errno " << result.error;
    EXPECT_EQ(plat::WaitForProcessExit(result.pid, 10000), 0);

    ASSERT_TRUE(WaitForFile(out));
    EXPECT_EQ(ReadText(out), "cwd=" + work.string() +
                                 "\nshow=5\n"
                                 "arg=-config\narg=C:\\a b\\cfg.xml\narg=x\\y z\n"
                                 "arg=;\narg=$(touch\narg=nope)\narg=*\n");
}

TEST_F(ProcessTest, StartFailuresAreReported) {
    const fs::path text = root_ / "notes.exe";
    std::ofstream(text) << "just text\n";
    fs::permissions(text, fs::perms::owner_read | fs::perms::owner_write);
    const fs::path script = root_ / "script.exe";
    std::ofstream(script) << "echo no interpreter line\n";
    fs::permissions(script, fs::perms::owner_all);

    struct Case {
        fs::path program;
        int error;
    };
    const Case cases[] = {
        {root_ / "missing.exe", ENOENT},
        {text, EACCES},
        {script, ENOEXEC},
    };
    // Each failure reports the errno of its cause: ENOENT for a missing file, EACCES for a file
    // without execute rights, and ENOEXEC for a script with no interpreter line.
    for (const Case& c : cases) {
        plat::StartOptions options;
        options.program = c.program.string();
        const plat::StartResult result = plat::StartProcess(options);
        EXPECT_FALSE(result) << c.program;
        EXPECT_EQ(result.pid, 0u);
        EXPECT_EQ(result.error, c.error) << c.program;
    }
    plat::StartOptions badFolder;
    badFolder.program = InstallProbe(root_, "Probe.exe").string();
    // A missing working folder also fails the start with ENOENT.
    badFolder.workingFolder = (root_ / "no such folder").string();
    EXPECT_EQ(plat::StartProcess(badFolder).error, ENOENT);
}

TEST_F(ProcessTest, CommandLineStartFindsProgramsWithBlanksInTheirPath) {
    const fs::path program = InstallProbe(root_ / "My Apps", "Skylift.exe");
    const fs::path out = root_ / "cmd.txt";
    setenv("VXT_PROBE_OUT", out.c_str(), 1);
    setenv("VXT_PROBE_SLEEP_MS", "0", 1);

    struct Case {
        std::string commandLine;
        std::string expected;
    };
    const Case cases[] = {
        {"\"" + program.string() + "\" -config \"C:\\a b\\u.xml\"",
         "arg=-config\narg=C:\\a b\\u.xml\n"},
        // Unquoted: the blank inside the folder name is part of the path.
        {program.string() + " -config \"x\"", "arg=-config\narg=x\n"},
        {program.string(), ""},
    };
    for (const Case& c : cases) {
        fs::remove(out);
        EXPECT_EQ(plat::StartCommandLine(c.commandLine, plat::ShowCommand::ShowMaximized),
                  plat::kStartSucceeded)
            << c.commandLine;
        ASSERT_TRUE(WaitForFile(out)) << c.commandLine;
        // With no working folder the child inherits the test's current folder, and ShowMaximized
        // arrives as show=3.
        EXPECT_EQ(ReadText(out), "cwd=" + fs::current_path().string() + "\nshow=3\n" + c.expected)
            << c.commandLine;
    }

    // A missing file gives kStartFileNotFound and a missing folder in the path gives
    // kStartPathNotFound. A line of blanks counts as a missing file.
    EXPECT_EQ(plat::StartCommandLine((root_ / "missing.exe").string(), plat::ShowCommand::Show),
              plat::kStartFileNotFound);
    EXPECT_EQ(plat::StartCommandLine((root_ / "nowhere" / "x.exe").string() + " -a",
                                     plat::ShowCommand::Show),
              plat::kStartPathNotFound);
    EXPECT_EQ(plat::StartCommandLine("   ", plat::ShowCommand::Show), plat::kStartFileNotFound);
}

TEST(ProcessExit, RunsTearDownStepsThenExitsFromAWorkerThread) {
    const fs::path marker = fs::path(std::getenv("VXT_ROOT")) / "teardown.txt";
    // The block runs in a child process. Its hooks run in reverse order of registration before
    // ExitProcess, called from a worker thread, ends the process with code 7. The parent reads the
    // marker afterwards.
    EXPECT_EXIT(
        {
            plat::AtProcessExit([&] { std::ofstream(marker, std::ios::app) << "first\n"; });
            plat::AtProcessExit([&] { std::ofstream(marker, std::ios::app) << "second\n"; });
            std::thread([] { plat::ExitProcess(7); }).join();
        },
        ::testing::ExitedWithCode(7), "");
    EXPECT_EQ(ProbeFixture::ReadText(marker), "second\nfirst\n");
}

}  // namespace
