/*
 * Tests launching processes from a Windows-style command line. It covers standard input and output
 * on pipes, and the working folder, show command and library folder as reported by a probe
 * program. It also covers the search for a bare program name and termination that refuses ids the
 * launcher no longer owns. The pipe tests check that writes to a closed or full pipe fail with an
 * error code instead of a signal or a block.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "helpers/probe_fixture.h"
#include "platform/folders.h"
#include "platform/library.h"
#include "platform/paths.h"
#include "platform/pipe.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {

class LaunchTest : public ProbeFixture {
protected:
    LaunchTest() : ProbeFixture("launch") {}

    // Launches the process and reports the errno and command line on failure; only successful pids
    // are kept in started_.
    plat::ProcessId Launch(const plat::LaunchOptions& options) {
        const plat::StartResult result = plat::LaunchProcess(options);
        EXPECT_TRUE(result) << "errno " << result.error << " for " << options.commandLine;
        if (result) {
            started_.push_back(result.pid);
        }
        return result.pid;
    }

    // Runs the probe by `commandLine` and returns what it recorded.
    std::string ProbeReport(plat::LaunchOptions options) {
        const fs::path out = root_ / "report.txt";
        fs::remove(out);
        // Settings reach the probe through the environment, and a zero sleep lets it finish well
        // within the 10 s wait.
        setenv("VXT_PROBE_OUT", out.c_str(), 1);
        setenv("VXT_PROBE_SLEEP_MS", "0", 1);
        const plat::ProcessId pid = Launch(options);
        EXPECT_EQ(plat::WaitForProcessExit(pid, 10000), 0);
        return ReadText(out);
    }
};

TEST_F(LaunchTest, StandardInputAndOutputOnPipesAndTheExitStatus) {
    plat::PipeEnds input;
    plat::PipeEnds output;
    ASSERT_EQ(plat::CreatePipe(&input), 0);
    ASSERT_EQ(plat::CreatePipe(&output), 0);
    plat::LaunchOptions options;
    options.commandLine = "cat";
    options.standardInput = input.readFd;
    options.standardOutput = output.writeFd;
    const plat::ProcessId pid = Launch(options);
    // The parent closes the child's ends at once; otherwise the output pipe's write end stays open
    // here and the read loop never sees end of file.
    plat::ClosePipeEnd(&input.readFd);
    plat::ClosePipeEnd(&output.writeFd);

    ASSERT_TRUE(plat::WritePipe(input.writeFd, "PING\nSTOP\n", 10));
    // Closing input gives cat end of file, so it exits after echoing both lines.
    plat::ClosePipeEnd(&input.writeFd);
    std::string echoed;
    char buffer[64];
    for (ssize_t n; (n = plat::ReadPipe(output.readFd, buffer, sizeof(buffer))) > 0;) {
        echoed.append(buffer, static_cast<size_t>(n));
    }
    plat::ClosePipeEnd(&output.readFd);
    EXPECT_EQ(echoed, "PING\nSTOP\n");
    EXPECT_EQ(plat::WaitForProcessExit(pid, 10000), 0);
}

TEST_F(LaunchTest, WholeCommandLineWorkingFolderShowCommandAndLibraryFolder) {
    const fs::path program = InstallProbe(root_ / "Player Folder", "duvovuraru-rid32.exe");
    const fs::path work = root_ / "work";
    fs::create_directories(work / "xulrunner-win32" / "bin");
    const std::string line = (root_ / "Player Folder").string() +
                             "\\duvovuraru-rid32.exe snm=vq-sem-1-2 \"a b\" width=800 ";
    plat::LaunchOptions options;
    options.commandLine = line;
    options.workingFolder = work.string();
    options.show = plat::ShowCommand::ShowNoActivate;
    fs::current_path(work);
    // The relative library folder resolves against the current folder set just above, which the
    // probe reports as libpath.
    plat::SetDllDirectory("xulrunner-win32\\bin");

    EXPECT_EQ(ProbeReport(options), "cwd=" + work.string() + "\nshow=4\ncommandline=" + line +
                                        "\nlibpath=" + (work / "xulrunner-win32/bin").string() +
                                        "\narg=snm=vq-sem-1-2\narg=a b\narg=width=800\n");
    plat::SetDllDirectory("");
}

TEST_F(LaunchTest, ABareNameIsSearchedAsWindowsDoes) {
    // The running program's folder comes before the current folder.
    const fs::path here = root_ / "current";
    InstallProbe(here, "vxt_process_probe");
    InstallProbe(here, "OnlyHere.exe");
    fs::current_path(here);
    const fs::path ownFolder = ProbeProgram().parent_path();

    plat::LaunchOptions options;
    // A long sleep keeps each probe alive while /proc shows which file it runs from.
    setenv("VXT_PROBE_SLEEP_MS", "5000", 1);
    struct Case {
        std::string commandLine;
        fs::path expected;
    };
    const Case cases[] = {
        {"vxt_process_probe", ownFolder / "vxt_process_probe"},
        {"OnlyHere.exe -x", here / "OnlyHere.exe"},
        {"OnlyHere -x", here / "OnlyHere.exe"},  // ".exe" added
    };
    for (const Case& c : cases) {
        options.commandLine = c.commandLine;
        const plat::ProcessId pid = Launch(options);
        EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/exe"), c.expected)
            << c.commandLine;
        EXPECT_TRUE(plat::TerminateStartedProcess(pid));
    }

    // The system folder before PATH.
    const fs::path system = plat::ToNativePath(plat::GetSystemDirectoryA()).value();
    InstallProbe(system, "SystemOnly.exe");
    options.commandLine = "SystemOnly.exe";
    const plat::ProcessId pid = Launch(options);
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/exe"), system / "SystemOnly.exe");

    options.commandLine = "NoSuchProgram.exe";
    EXPECT_EQ(plat::LaunchProcess(options).error, ENOENT);
    options.commandLine = "  ";
    EXPECT_EQ(plat::LaunchProcess(options).error, ENOENT);
}

TEST_F(LaunchTest, TerminatingAStartedChildNeverHitsAReusedId) {
    plat::LaunchOptions options;
    options.commandLine = "\"" + InstallProbe(root_, "Victim.exe").string() + "\"";
    const plat::ProcessId pid = Launch(options);

    EXPECT_TRUE(plat::TerminateStartedProcess(pid));
    // WaitForProcessExit reports a process ended by a signal as 128 plus the signal number, as
    // shells do.
    EXPECT_EQ(plat::WaitForProcessExit(pid, 5000), 128 + SIGKILL);
    EXPECT_FALSE(plat::TerminateStartedProcess(pid));  // ended: its id may be anyone's now
    EXPECT_FALSE(plat::TerminateStartedProcess(static_cast<plat::ProcessId>(getpid())));
}

TEST(Pipe, ABrokenPipeIsAnErrorNotASignal) {
    plat::PipeEnds ends;
    ASSERT_EQ(plat::CreatePipe(&ends), 0);
    plat::ClosePipeEnd(&ends.readFd);
    int error = 0;
    // Writing with the read end closed returns EPIPE instead of raising SIGPIPE, and the
    // pending-signal check shows no signal is left queued either.
    EXPECT_FALSE(plat::WritePipe(ends.writeFd, "STOP\n", 5, &error));
    EXPECT_EQ(error, EPIPE);
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
    plat::ClosePipeEnd(&ends.writeFd);
    EXPECT_EQ(ends.writeFd, -1);
    EXPECT_FALSE(plat::WritePipe(-1, "x", 1, &error));
    EXPECT_EQ(error, EBADF);
}

TEST(Pipe, AFullPipeRefusesWritesWhenAskedTo) {
    plat::PipeEnds ends;
    // With Refuse the write end does not block: writes fail with EAGAIN once the pipe is full,
    // after at least 4096 bytes.
    ASSERT_EQ(plat::CreatePipe(&ends, plat::PipeWrites::Refuse), 0);
    const std::string line(63, 'M');
    int error = 0;
    size_t written = 0;
    while (plat::WritePipe(ends.writeFd, line.data(), line.size(), &error)) {
        written += line.size();
    }
    EXPECT_EQ(error, EAGAIN);
    EXPECT_GE(written, 4096u);
    // The reader's end blocks as usual.
    char buffer[64];
    // Only the writer refuses, and a 64-byte read from the full pipe returns all 64.
    EXPECT_EQ(plat::ReadPipe(ends.readFd, buffer, sizeof(buffer)), 64);
    plat::ClosePipeEnd(&ends.readFd);
    plat::ClosePipeEnd(&ends.writeFd);
}

}  // namespace
