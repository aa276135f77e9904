// The end-process, register and run-program actions, with a real test
// program and two test libraries.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "action_test.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "test_support.h"
#include "updater/action_end_process.h"
#include "updater/action_reg_com.h"
#include "updater/action_run_program.h"
#include "updater/update_events.h"

namespace {

namespace stdfs = std::filesystem;
using updater_test::DrainEvents;
using updater_test::FileExists;
using updater_test::LogHas;
using updater_test::Percents;
using updater_test::ReadFile;
using updater_test::ReportsWith;
using updater_test::TestRoot;

// Query of the report an action sends on success; ReportsWith finds it as a substring of POST
// targets.
constexpr const char* kSuccess = "type=func&func=update&act=yes&code=launch_success";

class ProcessActionsTest : public updater_test::ActionTest {
protected:
    // Ends every process Launch started, including ones an action already ended, so none outlives
    // the test.
    void TearDown() override {
        for (plat::ProcessId pid : started_) {
            plat::TerminateProcess(pid);
        }
    }

    // A copy of the test program under a name no other test uses.
    std::string ProgramNamed(const std::string& stem) {
        const std::string name = stem + "-" + std::to_string(getpid()) + ".exe";
        const std::string path = userdata_ + "/bin/" + name;
        stdfs::create_directories(userdata_ + "/bin");
        // UPDATER_TEST_SLEEPER is the built sleeper program; overwriting lets a rerun reuse the
        // same path.
        stdfs::copy_file(UPDATER_TEST_SLEEPER, path, stdfs::copy_options::overwrite_existing);
        return path;
    }

    plat::ProcessId Launch(const std::string& program) {
        plat::StartOptions options;
        options.program = program;
        // A 60 s sleep keeps each copy running until something ends it, and the sleeper never
        // sleeps longer than that.
        options.parameters = "--sleep-ms 60000";
        const plat::StartResult result = plat::StartProcess(options);
        // result is false when the start failed; the pid is recorded either way.
        EXPECT_TRUE(result) << "error " << result.error;
        started_.push_back(result.pid);
        return result.pid;
    }

    // A zero wait only asks whether the process has exited, without blocking.
    static bool Ended(plat::ProcessId pid) { return plat::WaitForProcessExit(pid, 0).has_value(); }

    std::vector<plat::ProcessId> started_;
};

TEST_F(ProcessActionsTest, EndProcessEndsTheNamesInOrder) {
    // On the manual clock the pause between names passes only as WaitUntil advances it, so the
    // test can see the first process end while the second still runs.
    plat::SetClockMode(plat::ClockMode::Manual);
    const std::string first = ProgramNamed("First");
    const std::string second = ProgramNamed("Second");
    const plat::ProcessId a = Launch(first);
    const plat::ProcessId b = Launch(second);
    const std::string firstName = stdfs::path(first).filename();
    const std::string secondName = stdfs::path(second).filename();
    // Blanks around a name are tolerated, and a name with no running process still counts toward
    // the percentages: three names give 33, 66 and 100.
    CActionEndProcess action({CTextString(" " + firstName + " "), CTextString(secondName),
                              CTextString("Nobody-" + std::to_string(getpid()) + ".exe")});
    EXPECT_EQ(action.GetName(), "endprocess");
    ASSERT_EQ(action.Start(), 0);
    // The first name ends first; the action then waits a second on the clock.
    ASSERT_TRUE(updater_test::WaitUntil([&] { return Ended(a); }, std::chrono::seconds(30), 10));
    EXPECT_FALSE(Ended(b));
    ASSERT_TRUE(updater_test::WaitUntil([&] { return Ended(b); }, std::chrono::seconds(30), 100));
    ASSERT_TRUE(
        updater_test::WaitUntil([&] { return action.WaitDone(0); }, std::chrono::seconds(30), 100));
    const auto events = DrainEvents();
    EXPECT_EQ(Percents(events), (std::vector<int32_t>{33, 66, 100}));
    ExpectEnd(events, 0);
    EXPECT_TRUE(LogHas("CActionEndProcess::Process - Start EndProcess = " + firstName));
    EXPECT_TRUE(LogHas("CActionEndProcess::Process - MSG_EVE_SELF_ACTION_COMPLETED OK"));
    EXPECT_EQ(ReportsWith(server_, kSuccess), 1u);
}

TEST_F(ProcessActionsTest, EndProcessEndsEveryProcessOfAName) {
    const std::string program = ProgramNamed("Many");
    // Three copies share one file name; that single name must end all three.
    const std::vector<plat::ProcessId> pids = {Launch(program), Launch(program), Launch(program)};
    CActionEndProcess action({CTextString(stdfs::path(program).filename().string())});
    ExpectEnd(Run(action), 0);
    for (plat::ProcessId pid : pids) {
        EXPECT_TRUE(updater_test::WaitUntil([&] { return Ended(pid); }, std::chrono::seconds(10)));
    }
}

TEST_F(ProcessActionsTest, RegisterCallsDllRegisterServer) {
    stdfs::create_directories(userdata_ + "/com");
    const std::string marker = userdata_ + "/com/RegMarker.dll";
    const std::string plain = userdata_ + "/com/RegPlain.dll";
    stdfs::copy_file(UPDATER_TEST_REG_MARKER, marker);
    stdfs::copy_file(UPDATER_TEST_REG_PLAIN, plain);
    // Called directly, RegisterServer returns 1 for a library that does not load and 2 for one
    // without DllRegisterServer.
    EXPECT_EQ(RegisterServer(CTextString(userdata_ + "/com/none.dll")), 1);
    EXPECT_EQ(RegisterServer(CTextString(plain)), 2);

    CActionRegCom ok({CTextString(marker)});
    EXPECT_EQ(ok.GetName(), "register");
    const auto events = Run(ok);
    EXPECT_EQ(Percents(events), (std::vector<int32_t>{100}));
    ExpectEnd(events, 0);
    // The marker library appends one line per registration, so exactly one line means it ran once.
    EXPECT_EQ(ReadFile(marker + ".registered"), "registered\n");
    EXPECT_TRUE(LogHas("CActionRegCom::Process - Start Regfile = " + marker));
    EXPECT_EQ(ReportsWith(server_, kSuccess), 1u);

    // A library without the export fails the action; later ones are not registered.
    stdfs::remove(marker + ".registered");
    // Libraries are registered in list order and the failure on plain stops the action, so marker
    // is never reached and no percentage is sent.
    CActionRegCom failing({CTextString(plain), CTextString(marker)});
    const auto failed = Run(failing);
    EXPECT_TRUE(Percents(failed).empty());
    ExpectEnd(failed, -1);
    EXPECT_FALSE(FileExists(marker + ".registered"));
    EXPECT_TRUE(LogHas("CActionRegCom::Process - MSG_EVE_SELF_ACTION_COMPLETED ERROR"));
    EXPECT_EQ(ReportsWith(server_,
                          "type=func&func=update&act=yse&code=launch_failed&reason=register_error"),
              1u);
}

TEST_F(ProcessActionsTest, RunProgramStartsEachCommandLine) {
    const std::string program = ProgramNamed("Runner");
    const std::string marker = userdata_ + "/ran.txt";
    // The program path is quoted; the words after it reach the sleeper as separate arguments,
    // which its marker file lists.
    const CTextString command("\"" + program + "\" --marker " + marker + " --sleep-ms 0 extra");
    CActionRunProgram action(
        {command, CTextString(userdata_ + "/bin/Missing.exe --marker " + userdata_ + "/no.txt")});
    EXPECT_EQ(action.GetName(), "runprogram");
    const auto events = Run(action);
    // A program that does not start still counts as done.
    EXPECT_EQ(Percents(events), (std::vector<int32_t>{50, 100}));
    ExpectEnd(events, 0);
    // The started program runs on its own, so its marker may appear after the action has ended;
    // the sleeper renames the file into place whole, so a complete file is read.
    ASSERT_TRUE(
        updater_test::WaitUntil([&] { return FileExists(marker); }, std::chrono::seconds(20)));
    const std::string ran = ReadFile(marker);
    EXPECT_NE(ran.find("arg=--marker\n"), std::string::npos) << ran;
    EXPECT_NE(ran.find("arg=extra\n"), std::string::npos) << ran;
    EXPECT_TRUE(LogHas("CActionRunProgram::Process - Start RunProgram = " + command));
    EXPECT_TRUE(LogHas("CActionRunProgram::Process - MSG_EVE_SELF_ACTION_COMPLETED OK"));
    EXPECT_EQ(ReportsWith(server_, kSuccess), 1u);
}

TEST_F(ProcessActionsTest, ProgramsAndLibrariesOutsideTheRootsAreRefused) {
    const std::string outside = TestRoot() + "/outside";
    stdfs::create_directories(outside);
    stdfs::copy_file(UPDATER_TEST_SLEEPER, outside + "/Sleeper.exe");
    stdfs::copy_file(UPDATER_TEST_REG_MARKER, outside + "/RegMarker.dll");
    // outside lies under the test root but beyond every allowed root.
    CActionRunProgram run({CTextString(outside + "/Sleeper.exe --marker " + outside + "/ran")});
    ExpectEnd(Run(run), -1);
    // Starts inside the user data folder, then climbs out with "..", which the path rules refuse.
    CActionRegCom reg({CTextString(userdata_ + "/../outside/RegMarker.dll")});
    ExpectEnd(Run(reg), -1);
    // Gives a program that had wrongly been started time to write its marker before the checks
    // that none exists.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(FileExists(outside + "/ran"));
    EXPECT_FALSE(FileExists(outside + "/RegMarker.dll.registered"));
    EXPECT_EQ(ReportsWith(server_, "reason=runprogram_error"), 1u);
    EXPECT_EQ(ReportsWith(server_, "reason=register_error"), 1u);
}

}  // namespace
