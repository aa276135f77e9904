// The installed updater where a run is cut short or another program gets in
// its way: a kill in the middle of the cache copy, and an unrelated process
// with the restart helper's name.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "case_helpers.h"
#include "descriptors.h"
#include "scenario.h"

namespace e2e {
namespace {

class UpdaterHardening : public Scenario {};

std::string FileName(int i) {
    char name[32];
    std::snprintf(name, sizeof(name), "data/f%03d.txt", i);
    return name;
}

TEST_F(UpdaterHardening, KillDuringTheCacheCopyIsCompletedByTheNextRun) {
    constexpr int kFiles = 300;
    StartServer();
    MakeApp();
    WriteConfig(Config{});
    std::vector<DescriptorItem> oldItems;
    std::vector<DescriptorItem> newItems;
    for (int i = 0; i < kFiles; ++i) {
        oldItems.push_back({FileName(i), "1", ""});
        newItems.push_back({FileName(i), "2", ""});
        WriteAppFile(FileName(i), "old");
        WriteServerFile("files/" + FileName(i), "new");
    }
    WriteAppFile("update.xml", Descriptor(oldItems, MainUpdateActions("")));
    ServeVersion("update", "0.7.2.0", "0");
    ServeVersion("main", "2.0.0", "1");
    WriteServerFile("update.xml", Descriptor(newItems, MainUpdateActions("")));
    const std::string configBefore = AppFileText("updatecfg.xml");

    // The copy pauses after each percent: end the updater while some files
    // are new and others are not.
    const int pid = StartUpdater({});
    auto newCount = [&] {
        int count = 0;
        for (int i = 0; i < kFiles; ++i) {
            count += AppFileText(FileName(i)) == "new" ? 1 : 0;
        }
        return count;
    };
    int seen = 0;
    // 300 downloads come first: on a busy machine that can take a while.
    for (int i = 0; i < 4800 && (seen = newCount()) < kFiles / 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    kill(pid, SIGKILL);
    EXPECT_EQ(WaitFor(pid, std::chrono::seconds(10)).exitCode, 128 + SIGKILL);
    const int mixed = newCount();
    ASSERT_GT(mixed, 0);
    ASSERT_LT(mixed, kFiles) << "the copy ended before the kill";
    EXPECT_EQ(AppFileText("updatecfg.xml"), configBefore);  // configuration intact
    EXPECT_EQ(MainVersion(), "1.0.0");

    const RunResult second = RunUpdater({});
    ASSERT_TRUE(second.exited);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(newCount(), kFiles);
    EXPECT_EQ(MainVersion(), "2.0.0");
    EXPECT_EQ(DialogMessages().back(), Text(70054));
}

TEST_F(UpdaterHardening, WaitsOnlyForTheRestartHelperItStarted) {
    StartServer();
    MakeApp();
    WriteConfig(Config{});
    const std::string selfActions = SelfUpdateActions();
    WriteAppFile("autoupdate.xml", Descriptor({{"selfnote.txt", "1", ""}}, selfActions));
    WriteAppFile("update.xml", Descriptor({}, MainUpdateActions("")));
    ServeVersion("update", "0.7.3", "1");
    WriteServerFile("autoupdate.xml", Descriptor({{"selfnote.txt", "2", ""}}, selfActions));
    WriteServerFile("self/selfnote.txt", "self 2");
    ServeVersion("main", "1.0.0", "0");

    // The application's helper ends at once without ending the updater;
    // an unrelated program of the same name hangs elsewhere.
    fs::copy_file(SKYLIFT_E2E_MARKER, app_ / "Relauncher.exe",
                  fs::copy_options::overwrite_existing);
    const fs::path elsewhere = root_ / "elsewhere";
    fs::create_directories(elsewhere);
    fs::copy_file(SKYLIFT_E2E_MARKER, elsewhere / "Relauncher.exe");
    setenv("E2E_MARKER_SLEEP_MS", "300000", 1);
    const int unrelated = StartProgram(elsewhere / "Relauncher.exe", {});
    unsetenv("E2E_MARKER_SLEEP_MS");

    const RunResult run = RunUpdater({"-mode", "1"}, std::chrono::seconds(40));
    kill(unrelated, SIGKILL);
    WaitFor(unrelated, std::chrono::seconds(10));
    ASSERT_TRUE(run.exited) << "the updater waited for a process it did not start";
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(RunCount("Relauncher.exe", 1), 1u);
    const std::string log = Log();
    EXPECT_TRUE(Contains(log,
                         "Relauncher ended without ending the updater, go on with the main "
                         "check"));
    EXPECT_EQ(Requests("/version.php").size(), 2u);  // the self check, then the main one
}

}  // namespace
}  // namespace e2e
