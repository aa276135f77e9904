// Skylift.exe end to end: the installed programs in a temporary application
// folder against the stand-in update server, with the headless display
// answering every dialog.
#include <gtest/gtest.h>

#include <thread>

#include "case_helpers.h"
#include "descriptors.h"
#include "platform/named_mutex.h"
#include "platform/ui/window.h"
#include "scenario.h"

namespace e2e {
namespace {

// Each test builds its own installation with these two helpers before starting the installed
// updater; nothing is shared between tests.
class UpdaterRun : public Scenario {
protected:
    // Installed version 1.0.0 with data/readme.txt and data/old.txt.
    void InstallVersionOne(const std::string& folder = "app") {
        // The server is started before WriteConfig, because the default Config leaves server
        // empty, which scenario.h describes as the server's address.
        StartServer();
        MakeApp(folder);
        WriteConfig(Config{});
        WriteAppFile("data/readme.txt", "readme 1");
        WriteAppFile("data/old.txt", "old");
        // The installed descriptor lists both data files at version 1. ServeVersionTwo's
        // descriptor leaves old.txt out, and the tests expect that file to be removed after the
        // update.
        WriteAppFile("update.xml",
                     Descriptor({{"data/readme.txt", "1", ""}, {"data/old.txt", "1", ""}},
                                MainUpdateActions("")));
    }
    // Version 2.0.0 on the server: readme changed, new.txt and a program to
    // run added, old.txt gone.
    void ServeVersionTwo() {
        // Mode 0 asks for a newer updater first; this reply, with flag 0, lets that query end
        // without a self-update so the run goes on to the main query.
        ServeVersion("update", "0.7.2.0", "0");  // no newer updater
        ServeVersion("main", "2.0.0", "1");
        // post_update.exe carries the "exe" type and is named in the actions, so the update runs
        // it. The tests then expect "--after-update" among its arguments.
        WriteServerFile("update.xml", Descriptor({{"data/readme.txt", "2", ""},
                                                  {"data/new.txt", "1", ""},
                                                  {"post_update.exe", "1", "exe"}},
                                                 MainUpdateActions("post_update.exe")));
        WriteServerFile("files/data/readme.txt", "readme 2");
        WriteServerFile("files/data/new.txt", "new file");
        // The served program is the marker binary, so each run of it leaves a line that RunCount
        // and MarkerLines read back.
        WriteServerFile("files/post_update.exe", ReadBinary(SKYLIFT_E2E_MARKER));
    }
};

TEST_F(UpdaterRun, NoUpdateShowsItsMessageAndStartsTheHost) {
    InstallVersionOne();
    // A slow answer keeps the first message on screen long enough to be seen.
    standin::Reply slow = standin::Reply::Content(
        "<autoupdate><updateinfo><newversion>1.0.0</newversion><updateflag>0</updateflag>"
        "</updateinfo></autoupdate>");
    slow.delay = std::chrono::milliseconds(800);
    // Only the version.php reply is scripted. The descriptor and files still come from the server
    // folder.
    server_->Script("version.php", {slow});
    const RunResult run = RunUpdater({});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);

    const std::vector<std::string> messages = DialogMessages();
    ASSERT_FALSE(messages.empty());
    // The first recorded message is the one shown while the delayed query is pending, and the last
    // is the one shown after it. Both are compared by number through Text, not by literal strings.
    EXPECT_EQ(messages.front(), Text(70061));
    EXPECT_EQ(messages.back(), Text(70060));
    EXPECT_TRUE(Contains(Log(), "CUpdateManager::Process - Dont need Update"));
    ASSERT_EQ(RunCount(kHostName, 1), 1u);
    // A marker line is the working folder followed by tab-separated arguments. A line equal to the
    // folder alone therefore means the host was started in the app folder with no arguments.
    EXPECT_EQ(MarkerLines(kHostName)[0], app_.string());
    // Mode -1: no self-update query, one main query with the installed version.
    const auto queries = Requests("version.php");
    ASSERT_EQ(queries.size(), 1u);
    // version=1.0.0 comes from Config's default mainVersion written by InstallVersionOne.
    EXPECT_TRUE(Contains(queries[0].query, "version=1.0.0"));
    EXPECT_TRUE(Contains(queries[0].query, "type=main"));
}

TEST_F(UpdaterRun, MainUpdateInstallsFilesWritesVersionAndStartsTheHost) {
    InstallVersionOne();
    ServeVersionTwo();
    const RunResult run = RunUpdater({"-mode", "0"});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);

    EXPECT_EQ(AppFileText("data/readme.txt"), "readme 2");
    EXPECT_EQ(AppFileText("data/new.txt"), "new file");
    EXPECT_FALSE(AppFileExists("data/old.txt"));
    EXPECT_TRUE(Contains(AppFileText("update.xml"), "data/new.txt"));
    EXPECT_EQ(MainVersion(), "2.0.0");
    // RunCount waits up to 10 s, because the updater starts programs without waiting for them.
    ASSERT_EQ(RunCount("post_update.exe", 1), 1u);
    EXPECT_TRUE(Contains(MarkerLines("post_update.exe")[0], "\t--after-update"));
    EXPECT_EQ(RunCount(kHostName, 1), 1u);

    const std::vector<ShownDialog> dialogs = Dialogs();
    ASSERT_FALSE(dialogs.empty());
    // Every dialog must carry the same title. The progress message only has to appear at least
    // once among the recorded texts.
    bool progressShown = false;
    for (const ShownDialog& dialog : dialogs) {
        progressShown = progressShown || dialog.message == Text(70051);
        EXPECT_EQ(dialog.title, Text(70048));
    }
    EXPECT_TRUE(progressShown);
    EXPECT_EQ(dialogs.back().message, Text(70054));
    const std::string log = Log();
    EXPECT_TRUE(Contains(log, "CUpdateManager::Process - Find new version = 2.0.0"));
    EXPECT_TRUE(Contains(log,
                         "CUpdateManager::Process - STATUS_UPDATE_COMPARE_XML - "
                         "Action Start : download"));
    EXPECT_TRUE(
        Contains(log, "CUpdateManager::Process - STATUS_UPDATE_ACTIONS - Action List Done"));
    // Mode 0 asks for an update of the updater first.
    const auto queries = Requests("version.php");
    // The order is checked as well as the count: the updater query comes before the main one.
    ASSERT_EQ(queries.size(), 2u);
    EXPECT_TRUE(Contains(queries[0].query, "type=update"));
    EXPECT_TRUE(Contains(queries[1].query, "type=main"));
}

TEST_F(UpdaterRun, FailingActionReportsFailureAndKeepsTheConfiguration) {
    InstallVersionOne();
    ServeVersionTwo();
    // Only new.txt fails, while readme.txt is still served. The later readme check shows that one
    // failed download keeps every file out of the app folder.
    fs::remove(serverRoot_ / "files" / "data" / "new.txt");  // answered with 404
    // Captured before the run, so the check below proves the configuration, which holds the main
    // version, is byte for byte unchanged.
    const std::string configBefore = AppFileText("updatecfg.xml");
    const RunResult run = RunUpdater({});
    ASSERT_TRUE(run.exited);
    // The exit code is 0 even when the update fails, so the outcome is read from the final dialog
    // and the log.
    EXPECT_EQ(run.exitCode, 0);

    EXPECT_EQ(DialogMessages().back(), Text(70055));
    EXPECT_EQ(AppFileText("updatecfg.xml"), configBefore);
    EXPECT_EQ(AppFileText("data/readme.txt"), "readme 1");  // nothing was copied
    EXPECT_TRUE(MarkerLines("post_update.exe").empty());
    EXPECT_EQ(RunCount(kHostName, 1), 1u);
    EXPECT_TRUE(Contains(Log(), "STATUS_UPDATE_ACTIONS - Action completed But Not OK! download"));
}

// Three runs share one installation, and their order matters. The scripted reply is used up by the
// first run, the second relies on the served version file, and the third rewrites the
// configuration.
TEST_F(UpdaterRun, VersionQueryErrorsEndWithTheirMessages) {
    InstallVersionOne();
    struct Case {
        const char* name;
        int message;
    };
    // The first query gets a scripted reply, the later ones the served file.
    server_->Script("version.php", {standin::Reply::Content("error: down")});
    const Case cases[] = {{"unreadable reply", 70062}, {"flag -2", 70063}, {"no server", 70062}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Dialogs are cleared each time, so back() is the final message of this run only.
        ClearDialogs();
        if (std::string(c.name) == "flag -2") {
            ServeVersion("main", "2.0.0", "-2");
        } else if (std::string(c.name) == "no server") {
            Config config;
            config.server = "http://127.0.0.1:9/";  // nothing listens on the discard port
            WriteConfig(config);
        }
        const RunResult run = RunUpdater({});
        ASSERT_TRUE(run.exited);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(DialogMessages().back(), Text(c.message));
        // None of the failures may touch the installed version.
        EXPECT_EQ(MainVersion(), "1.0.0");
    }
    // RunCount waits for all three starts, since the host is started without waiting.
    EXPECT_EQ(RunCount(kHostName, 3), 3u);  // the host is started every time
    EXPECT_TRUE(Contains(Log(), "CUpdateManager::Process - Error when CheckUpdate"));
}

TEST_F(UpdaterRun, MissingConfigurationEndsAtOnceShowingNothing) {
    StartServer();
    MakeApp();
    // MakeApp without WriteConfig, and -config names a file that does not exist, so initialisation
    // fails before any dialog, request or host start.
    const RunResult run = RunUpdater({"-config", (root_ / "nowhere.xml").string()});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(Contains(Log(), "AutoUpdate - ManagerInit error, maybe updatecfg.xml dont exist."));
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_TRUE(MarkerLines(kHostName).empty());
    EXPECT_TRUE(server_->Requests().empty());
}

TEST_F(UpdaterRun, MissingHostProgramIsReportedAfterTheFinalMessage) {
    InstallVersionOne();
    Config config;
    config.appName = "NotInstalled.exe";
    WriteConfig(config);
    // Flag 0 for the installed version means no update. The run reaches the same final message as
    // the no-update test, and the failed host start adds one more.
    ServeVersion("main", "1.0.0", "0");
    const RunResult run = RunUpdater({});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> messages = DialogMessages();
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[messages.size() - 2], Text(70060));
    EXPECT_EQ(messages.back(), Text(70066));
    EXPECT_TRUE(Contains(Log(), "CUpdateManager::Stop - Run Program \"" + WindowsForm(app_) +
                                    "/NotInstalled.exe\" failed"));
}

TEST_F(UpdaterRun, SecondUpdaterBringsTheFirstToTheFrontAndEnds) {
    InstallVersionOne();
    ServeVersion("main", "1.0.0", "0");
    // The first updater waits on its final message while the second starts.
    recorder_->SetAnswering(false);
    const int first = StartUpdater({});
    const auto waitingForUser = [&] {
        const std::vector<std::string> messages = DialogMessages();
        return !messages.empty() && messages.back() == Text(70060);
    };
    // Polls for up to 600 × 50 ms = 30 s.
    for (int i = 0; i < 600 && !waitingForUser(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(waitingForUser());
    const plat::ui::Hwnd window =
        plat::ui::FindWindow("AutoUpdate For Vextora", "AutoUpdate For Vextora");
    ASSERT_TRUE(window);
    // The window is minimised first, so a restore by the second updater can be observed.
    plat::ui::ShowWindow(window, plat::ui::SW_MINIMIZE);
    ASSERT_TRUE(plat::ui::IsIconic(window));

    const RunResult second = RunUpdater({"-mode", "1"}, std::chrono::seconds(20));
    ASSERT_TRUE(second.exited);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_FALSE(plat::ui::IsIconic(window));  // restored by the second one
    EXPECT_EQ(plat::ui::GetForegroundWindow(), window);

    // Answering is turned back on so the first updater can close its dialog and exit.
    recorder_->SetAnswering(true);
    const RunResult firstRun = WaitFor(first, std::chrono::seconds(30));
    ASSERT_TRUE(firstRun.exited);
    EXPECT_EQ(firstRun.exitCode, 0);
    // The second one wrote its banner and command line, and nothing else.
    const std::string log = Log();
    // Both runs write to the same log. Searching for Init only after the second run's banner keeps
    // the first run's Init lines from counting.
    const size_t secondStart = log.find("WinMain commandLine : -mode 1");
    ASSERT_NE(secondStart, std::string::npos);
    EXPECT_EQ(log.find("CUpdateManager::Init", secondStart), std::string::npos);
    EXPECT_EQ(Requests("version.php").size(), 1u);  // only the first one asked
    EXPECT_EQ(RunCount(kHostName, 1), 1u);
}

TEST_F(UpdaterRun, HeldMutexEndsTheUpdaterAtOnce) {
    InstallVersionOne();
    // The test process takes the updater's named mutex before the run. IsOwner confirms it was not
    // already held elsewhere, which would make the result meaningless.
    plat::NamedMutex running("AutoUpdate-5vxt-Mutex");
    ASSERT_TRUE(running.IsOwner());
    const RunResult run = RunUpdater({}, std::chrono::seconds(20));
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
    // The version banner is still written, so the mutex check comes after the banner and before
    // CUpdateManager::Init.
    EXPECT_TRUE(Contains(Log(), "AutoUpdate's Version : AutoUpdate-Kavel-V0.7.2.0"));
    EXPECT_FALSE(Contains(Log(), "CUpdateManager::Init"));
    EXPECT_TRUE(server_->Requests().empty());
    EXPECT_TRUE(MarkerLines(kHostName).empty());
}

TEST_F(UpdaterRun, SecretsNeverReachTheLog) {
    InstallVersionOne();
    ServeVersion("main", "1.0.0", "0");
    // The values of -struser, -strclientid and -strmacaddr must be masked, while -strclientversion
    // keeps its value.
    const RunResult run = RunUpdater({"-struser", "alice", "-strclientid", "C-4711", "-strmacaddr",
                                      "00:11:22:33:44:55", "-strclientversion", "3.1"});
    ASSERT_TRUE(run.exited);
    const std::string log = Log();
    EXPECT_TRUE(Contains(log,
                         "WinMain commandLine : -struser *** -strclientid *** -strmacaddr *** "
                         "-strclientversion 3.1"));
    // Values are searched in the whole log, not just the command line. The MAC address is checked
    // by its first bytes.
    EXPECT_FALSE(Contains(log, "alice"));
    EXPECT_FALSE(Contains(log, "C-4711"));
    EXPECT_FALSE(Contains(log, "00:11:22"));
}

TEST_F(UpdaterRun, NonAsciiApplicationFolder) {
    // The folder name has non-ASCII characters and a blank. It reaches MakeApp, so every app path,
    // including the host's working folder, contains it.
    InstallVersionOne("视频 更新");
    ServeVersionTwo();
    const RunResult run = RunUpdater({});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(AppFileText("data/readme.txt"), "readme 2");
    EXPECT_FALSE(AppFileExists("data/old.txt"));
    EXPECT_EQ(MainVersion(), "2.0.0");
    EXPECT_EQ(RunCount("post_update.exe", 1), 1u);
    ASSERT_EQ(RunCount(kHostName, 1), 1u);
    EXPECT_EQ(MarkerLines(kHostName)[0], app_.string());
    EXPECT_EQ(DialogMessages().back(), Text(70054));
}

}  // namespace
}  // namespace e2e
