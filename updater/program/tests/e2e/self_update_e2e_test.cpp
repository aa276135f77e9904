// The updater's self-update, completed by Relauncher.exe: the installed
// programs in a temporary application folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "case_helpers.h"
#include "descriptors.h"
#include "scenario.h"

namespace e2e {
namespace {

class SelfUpdate : public Scenario {};

TEST_F(SelfUpdate, RelauncherCompletesItAndTheNewUpdaterDoesTheMainUpdate) {
    StartServer();
    MakeApp();
    WriteConfig(Config{});
    const std::string selfActions = SelfUpdateActions();
    WriteAppFile("autoupdate.xml",
                 Descriptor({{"Skylift.exe", "1", "exe"}, {"selfnote.txt", "1", ""}}, selfActions));
    WriteAppFile("update.xml", Descriptor({{"data/readme.txt", "1", ""}}, MainUpdateActions("")));
    WriteAppFile("data/readme.txt", "readme 1");

    // The new updater is the installed one; a new helper in the cache must
    // never replace the running one.
    const std::string installedHelper = ReadBinary(app_ / "Relauncher.exe");
    ServeVersion("update", "0.7.3", "1");
    WriteServerFile("autoupdate.xml", Descriptor({{"Skylift.exe", "2", "exe"},
                                                  {"selfnote.txt", "2", ""},
                                                  {"Relauncher.exe", "2", "exe"}},
                                                 selfActions));
    WriteServerFile("self/Skylift.exe", ReadBinary(app_ / "Skylift.exe"));
    WriteServerFile("self/selfnote.txt", "self 2");
    WriteServerFile("self/Relauncher.exe", "not a program");
    ServeVersion("main", "2.0.0", "1");
    WriteServerFile("update.xml",
                    Descriptor({{"data/readme.txt", "2", ""}}, MainUpdateActions("")));
    WriteServerFile("files/data/readme.txt", "readme 2");

    const std::string feedback = server_->BaseUrl() + "feedback/?";
    const RunResult first =
        RunUpdater({"-mode", "1", "-feedbackLevel", "2", "-feedbackServer", feedback},
                   std::chrono::seconds(60));
    ASSERT_TRUE(first.exited);
    EXPECT_EQ(first.exitCode, 128 + SIGKILL);  // ended by the helper
    // The relaunched updater ends its run by starting the host.
    ASSERT_TRUE(WaitForMarker(kHostName, 1, std::chrono::seconds(60)));
    ASSERT_TRUE(WaitForNoUpdater(std::chrono::seconds(60)));

    const std::string config = WindowsForm(app_) + "/updatecfg.xml";
    const std::string log = Log();
    EXPECT_TRUE(
        Contains(log, "CUpdateManager::ProcessDownloadUpdateExeOver - OK, run program = \"" +
                          WindowsForm(app_) +
                          "/Relauncher.exe\" -program Skylift.exe "
                          "-config \"" +
                          config + "\""));
    // Copied from the cache, all but the helper itself.
    EXPECT_EQ(AppFileText("selfnote.txt"), "self 2");
    EXPECT_TRUE(Contains(AppFileText("autoupdate.xml"), "\"selfnote.txt\" version=\"2\""));
    EXPECT_EQ(ReadBinary(app_ / "Relauncher.exe"), installedHelper);
    // The relaunched updater: mode -1 with only the configuration.
    EXPECT_TRUE(Contains(log, "WinMain commandLine : -config " + config) ||
                Contains(log, "WinMain commandLine : -config \"" + config + "\""));
    EXPECT_EQ(AppFileText("data/readme.txt"), "readme 2");
    EXPECT_EQ(MainVersion(), "2.0.0");
    EXPECT_EQ(RunCount(kHostName, 1), 1u);
    EXPECT_EQ(DialogMessages().back(), Text(70054));

    // One self-update query, then one main query: the first updater waited
    // for the helper instead of going on with its own main check; reports
    // were sent only before the relaunch.
    const std::vector<standin::RequestRecord> requests = server_->Requests();
    int updateQueries = 0;
    int mainQueries = 0;
    bool reportAfterRelaunch = false;
    for (const standin::RequestRecord& request : requests) {
        if (request.path == "/version.php") {
            updateQueries += Contains(request.query, "type=update") ? 1 : 0;
            mainQueries += Contains(request.query, "type=main") ? 1 : 0;
        }
        if (request.method == "POST" && mainQueries > 0) {
            reportAfterRelaunch = true;
        }
    }
    EXPECT_EQ(updateQueries, 1);
    EXPECT_EQ(mainQueries, 1);
    EXPECT_FALSE(reportAfterRelaunch);
}

TEST_F(SelfUpdate, RelauncherEndsTheProgramCopiesTheCacheAndRestartsIt) {
    MakeApp();
    // A stand-in updater that waits to be ended, and a new one in the cache
    // that records how it was started.
    fs::copy_file(SKYLIFT_E2E_MARKER, app_ / "Skylift.exe", fs::copy_options::overwrite_existing);
    const fs::path cache = root_ / "temp" / ".autoupdatecache";
    fs::create_directories(cache / "media");
    fs::copy_file(SKYLIFT_E2E_MARKER, cache / "Skylift.exe");
    std::ofstream(cache / "media" / "new.png") << "png";
    setenv("E2E_MARKER_SLEEP_MS", "60000", 1);
    const int sleeper = StartUpdater({});
    unsetenv("E2E_MARKER_SLEEP_MS");
    for (int i = 0; i < 100 && MarkerLines("Skylift.exe").empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(RunCount("Skylift.exe", 1), 1u);

    const std::string config = WindowsForm(app_) + "/my config.xml";
    const RunResult helper =
        RunProgram(app_ / "Relauncher.exe", {"-program", "Skylift.exe", "-config", config});
    ASSERT_TRUE(helper.exited);
    EXPECT_EQ(helper.exitCode, 0);
    EXPECT_EQ(WaitFor(sleeper, std::chrono::seconds(5)).exitCode, 128 + SIGKILL);
    EXPECT_EQ(AppFileText("media/new.png"), "png");
    // The marker of the restarted (copied) program: app folder as working
    // folder, "-config" and the path as one argument.
    ASSERT_TRUE(WaitForMarker("Skylift.exe", 2, std::chrono::seconds(10)));
    const std::vector<std::string> lines = MarkerLines("Skylift.exe");
    ASSERT_EQ(lines.size(), 2u);  // the stand-in, then the restarted copy
    EXPECT_EQ(lines[1], app_.string() + "\t-config\t" + config);

    // A cache that other users can write is not copied; the program still restarts.
    chmod(cache.c_str(), 0777);
    std::ofstream(cache / "media" / "planted.png") << "x";
    const RunResult refused =
        RunProgram(app_ / "Relauncher.exe", {"-program", "Skylift.exe", "-config", config});
    ASSERT_TRUE(refused.exited);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_FALSE(AppFileExists("media/planted.png"));
    EXPECT_TRUE(WaitForMarker("Skylift.exe", 3, std::chrono::seconds(10)));
}

}  // namespace
}  // namespace e2e
