// The copy, cache-copy and delete actions, and the start and stop rules
// every action shares.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "action_test.h"
#include "common/app_path.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "test_support.h"
#include "updater/action_cache_copy.h"
#include "updater/action_copy_file.h"
#include "updater/action_delete_file.h"
#include "updater/update_events.h"

namespace {

namespace stdfs = std::filesystem;
using updater_test::DrainEvents;
using updater_test::EventsOf;
using updater_test::FileExists;
using updater_test::LogHas;
using updater_test::LogMessages;
using updater_test::Percents;
using updater_test::ReadFile;
using updater_test::ReportsWith;
using updater_test::TestRoot;
using updater_test::WriteFile;

// Report query that each successful file action is expected to send once.
constexpr const char* kSuccess = "type=func&func=update&act=yes&code=launch_success";

// The mask keeps the permission, setuid, setgid and sticky bits. Because st starts zeroed, a path
// that stat cannot read gives 0.
unsigned ModeOf(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// userdata_, server_ and Run come from ActionTest. This fixture adds the cache folder in both its
// text and native forms.
class FileActionsTest : public updater_test::ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        cache_ = CAppPath::GetInstance().GetCachePath();
        cacheNative_ = plat::ToNativePathUtf8(cache_).value_or("");
    }

    // The end is also the last event these actions send.
    static void ExpectEnd(const std::vector<QueueMsg>& events, int32_t value) {
        // Returning on a fatal failure keeps events.back() from being called on an empty vector
        // after the base check has already failed.
        ActionTest::ExpectEnd(events, value);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        EXPECT_EQ(events.back().event, MSG_EVE_SELF_ACTION_COMPLETED);
    }

    CTextString cache_;
    std::string cacheNative_;
};

TEST_F(FileActionsTest, CacheCopyCopiesTheTreeExceptExcludedPaths) {
    WriteFile(cacheNative_ + "/a.txt", "A");
    WriteFile(cacheNative_ + "/sub/b.txt", "new B");
    WriteFile(cacheNative_ + "/sub/deep/c.bin", "C");
    WriteFile(cacheNative_ + "/Relauncher.exe", "helper");
    const std::string dest = userdata_ + "/app";
    WriteFile(dest + "/sub/b.txt", "old B");
    // The replaced file starts with a non-default mode, so the later check can tell a kept mode
    // from a freshly created one.
    chmod((dest + "/sub/b.txt").c_str(), 0750);

    // The excluded entry is the full cache path of the helper. It is skipped as a copy, but it
    // still counts as one of the four files.
    CActionCacheCopy action(cache_, CTextString(dest), {cache_ + "/Relauncher.exe"});
    EXPECT_EQ(action.GetName(), "cachecopy");
    const auto events = Run(action);

    EXPECT_EQ(ReadFile(dest + "/a.txt"), "A");
    EXPECT_EQ(ReadFile(dest + "/sub/b.txt"), "new B");
    EXPECT_EQ(ModeOf(dest + "/sub/b.txt"), 0750u);  // a replaced file keeps its mode
    EXPECT_EQ(ReadFile(dest + "/sub/deep/c.bin"), "C");
    EXPECT_FALSE(FileExists(dest + "/Relauncher.exe"));
    EXPECT_TRUE(FileExists(cacheNative_ + "/Relauncher.exe"));
    // The excluded file still counts for the percentage.
    EXPECT_EQ(Percents(events), (std::vector<int32_t>{25, 50, 75, 100}));
    ExpectEnd(events, 0);
    EXPECT_TRUE(LogHas("CActionCacheCopy::Process - Start CacheCopy = b.txt, b.txt"));
    EXPECT_TRUE(
        LogHas("CActionCacheCopy::Process - Start CacheCopy = Relauncher.exe, Relauncher.exe"));
    EXPECT_TRUE(LogHas("CActionCacheCopy::Process - MSG_EVE_SELF_ACTION_COMPLETED OK"));
    EXPECT_EQ(ReportsWith(server_, kSuccess), 1u);
}

TEST_F(FileActionsTest, CacheCopySendsEachPercentageOnce) {
    // With 200 files, each whole percentage is reached every two files. Expecting exactly 100
    // values from 1 to 100 shows that repeats are dropped and that 0 is never sent.
    for (int i = 0; i < 200; ++i) {
        WriteFile(cacheNative_ + "/f" + std::to_string(i), "x");
    }
    // The exclusion names a path that does not exist, so every file is copied.
    CActionCacheCopy action(cache_, CTextString(userdata_ + "/app"), {cache_ + "/none"});
    const auto percents = Percents(Run(action));
    ASSERT_EQ(percents.size(), 100u);
    EXPECT_EQ(percents.front(), 1);
    EXPECT_EQ(percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(std::set<int32_t>(percents.begin(), percents.end()).size(), 100u);
}

TEST_F(FileActionsTest, CacheCopyOfAMissingCacheSucceedsWithoutCopies) {
    // With the source folder missing there is nothing to copy: no percentage events, a success,
    // and no destination folder is created.
    CActionCacheCopy action(cache_ + "/none", CTextString(userdata_ + "/app"), {cache_ + "/x"});
    const auto events = Run(action);
    EXPECT_TRUE(EventsOf(events, MSG_EVE_SELF_ACTION_PERCENT).empty());
    ExpectEnd(events, 0);
    EXPECT_FALSE(FileExists(userdata_ + "/app"));
}

TEST_F(FileActionsTest, CacheCopyFailsWhenAFileCannotBeCopied) {
    WriteFile(cacheNative_ + "/a.txt", "A");
    // A folder occupying the target file's name makes that copy fail, and the failure carries the
    // cachecopy_error reason.
    stdfs::create_directories(userdata_ + "/app/a.txt");  // a folder in the file's place
    CActionCacheCopy action(cache_, CTextString(userdata_ + "/app"), {cache_ + "/x"});
    const auto events = Run(action);
    ExpectEnd(events, -1);
    EXPECT_TRUE(LogHas("CActionCacheCopy::Process - MSG_EVE_SELF_ACTION_COMPLETED ERROR"));
    EXPECT_EQ(
        ReportsWith(server_,
                    "type=func&func=update&act=yse&code=launch_failed&reason=cachecopy_error"),
        1u);
}

TEST_F(FileActionsTest, CopyHandlesFilesFoldersMissingSourcesAndItself) {
    WriteFile(userdata_ + "/src/one.txt", "1");
    WriteFile(userdata_ + "/tree/a.txt", "a");
    WriteFile(userdata_ + "/tree/sub/b.txt", "b");
    WriteFile(userdata_ + "/out/tree/a.txt", "old");
    WriteFile(userdata_ + "/self.txt", "keep me");
    // A name as long as the file system takes, replaced by a copy.
    const std::string longName = "/out/" + std::string(250, 'n') + ".txt";
    WriteFile(userdata_ + longName, "old");
    // Five pairs cover these cases. A file goes into parent folders that do not exist yet. A
    // missing source is skipped. A folder is copied over an older copy. A file is copied onto
    // itself through a doubled slash. A file replaces one with a long name. Every pair counts for
    // the percentages, 20 each.
    const std::vector<FilePair> pairs = {
        {CTextString(userdata_ + "/src/one.txt"), CTextString(userdata_ + "/out/new/dir/one.txt")},
        {CTextString(userdata_ + "/missing"), CTextString(userdata_ + "/out/missing")},
        {CTextString(userdata_ + "/tree"), CTextString(userdata_ + "/out/tree")},
        {CTextString(userdata_ + "/self.txt"), CTextString(userdata_ + "//self.txt")},
        {CTextString(userdata_ + "/src/one.txt"), CTextString(userdata_ + longName)},
    };
    CActionCopyFile action(pairs);
    EXPECT_EQ(action.GetName(), "copyfile");
    const auto events = Run(action);

    EXPECT_EQ(ReadFile(userdata_ + "/out/new/dir/one.txt"), "1");
    EXPECT_FALSE(FileExists(userdata_ + "/out/missing"));
    EXPECT_EQ(ReadFile(userdata_ + "/out/tree/a.txt"), "a");
    EXPECT_EQ(ReadFile(userdata_ + "/out/tree/sub/b.txt"), "b");
    // The doubled slash still names the same file, so the self-copy must leave its content intact.
    EXPECT_EQ(ReadFile(userdata_ + "/self.txt"), "keep me");
    EXPECT_EQ(ReadFile(userdata_ + longName), "1");
    // new/, tree/ and the long name: no partial copy is left beside them.
    EXPECT_EQ(std::distance(stdfs::directory_iterator(userdata_ + "/out"), {}), 3);
    EXPECT_EQ(Percents(events), (std::vector<int32_t>{20, 40, 60, 80, 100}));
    ExpectEnd(events, 0);
    EXPECT_TRUE(LogHas("CActionCopyFile::Process - Start Copyfile = " + userdata_ + "/missing, " +
                       userdata_ + "/out/missing"));
    EXPECT_TRUE(LogHas("CActionCopyFile::Process - MSG_EVE_SELF_ACTION_COMPLETED OK"));
    EXPECT_EQ(ReportsWith(server_, kSuccess), 1u);
}

TEST_F(FileActionsTest, CopyStopsAtTheFirstFailure) {
    WriteFile(userdata_ + "/a.txt", "a");
    stdfs::create_directories(userdata_ + "/blocked");
    CActionCopyFile action(
        {{CTextString(userdata_ + "/a.txt"), CTextString(userdata_ + "/blocked")},
         {CTextString(userdata_ + "/a.txt"), CTextString(userdata_ + "/b.txt")}});
    const auto events = Run(action);
    EXPECT_FALSE(FileExists(userdata_ + "/b.txt"));
    EXPECT_TRUE(EventsOf(events, MSG_EVE_SELF_ACTION_PERCENT).empty());
    ExpectEnd(events, -1);
    EXPECT_TRUE(LogHas("CActionCopyFile::Process - MSG_EVE_SELF_ACTION_COMPLETED ERROR"));
    EXPECT_EQ(ReportsWith(server_,
                          "type=func&func=update&act=yse&code=launch_failed&reason=copyfile_error"),
              1u);
}

TEST_F(FileActionsTest, DeleteSkipsWhatItCannotDelete) {
    WriteFile(userdata_ + "/a.txt", "a");
    stdfs::create_directories(userdata_ + "/empty");
    WriteFile(userdata_ + "/full/x", "x");
    // The file and the empty folder are removed. The non-empty folder and the missing path are
    // skipped without failing, and all four entries count 25 each.
    CActionDeleteFile action({CTextString(userdata_ + "/a.txt"), CTextString(userdata_ + "/empty"),
                              CTextString(userdata_ + "/full"), CTextString(userdata_ + "/none")});
    EXPECT_EQ(action.GetName(), "deletefile");
    const auto events = Run(action);
    EXPECT_FALSE(FileExists(userdata_ + "/a.txt"));
    EXPECT_FALSE(FileExists(userdata_ + "/empty"));
    EXPECT_TRUE(FileExists(userdata_ + "/full/x"));
    EXPECT_EQ(Percents(events), (std::vector<int32_t>{25, 50, 75, 100}));
    ExpectEnd(events, 0);
    EXPECT_TRUE(LogHas("CActionDeleteFile::Process - Start Deletefile = " + userdata_ + "/none"));
    EXPECT_TRUE(LogHas("CActionDeleteFile::Process - MSG_EVE_SELF_ACTION_COMPLETED OK"));
    EXPECT_EQ(ReportsWith(server_, kSuccess), 1u);
}

TEST_F(FileActionsTest, PathsOutsideTheirRootsAreRefused) {
    const std::string outside = TestRoot() + "/outside";
    WriteFile(outside + "/victim.txt", "precious");
    WriteFile(userdata_ + "/a.txt", "a");
    struct Case {
        const char* name;
        std::unique_ptr<CActionBase> action;
        const char* logClass;
        const char* reason;
    };
    // Each case uses a different action type with a path that resolves outside its root. The "with
    // .." case starts inside userdata_ but climbs out of it.
    std::vector<Case> cases;
    cases.push_back({"delete outside",
                     std::make_unique<CActionDeleteFile>(
                         std::vector<CTextString>{CTextString(outside + "/victim.txt")}),
                     "CActionDeleteFile", "deletefile_error"});
    cases.push_back({"delete with ..",
                     std::make_unique<CActionDeleteFile>(std::vector<CTextString>{
                         CTextString(userdata_ + "/../outside/victim.txt")}),
                     "CActionDeleteFile", "deletefile_error"});
    cases.push_back(
        {"copy onto a file outside",
         std::make_unique<CActionCopyFile>(std::vector<FilePair>{
             {CTextString(userdata_ + "/a.txt"), CTextString(outside + "/victim.txt")}}),
         "CActionCopyFile", "copyfile_error"});
    cases.push_back({"cache copy into a folder outside",
                     std::make_unique<CActionCacheCopy>(
                         CTextString(userdata_), CTextString(outside),
                         std::vector<CTextString>{CTextString(userdata_ + "/x")}),
                     "CActionCacheCopy", "cachecopy_error"});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string reason = std::string("reason=") + c.reason;
        // Reports pile up across cases, so each case counts the rise from its own starting point,
        // which must be exactly one.
        const size_t reportsBefore = ReportsWith(server_, reason);
        const auto events = Run(*c.action);
        ExpectEnd(events, -1);
        EXPECT_EQ(ReadFile(outside + "/victim.txt"), "precious");
        EXPECT_FALSE(FileExists(outside + "/a.txt"));
        EXPECT_TRUE(
            LogHas(std::string(c.logClass) + "::Process - MSG_EVE_SELF_ACTION_COMPLETED ERROR"));
        EXPECT_EQ(ReportsWith(server_, reason), reportsBefore + 1);
    }
    // At least one case must log the refusal naming the outside path.
    bool refusedLine = false;
    for (const std::string& line : LogMessages()) {
        refusedLine = refusedLine ||
                      line.find("Refused path outside its root = " + outside) != std::string::npos;
    }
    EXPECT_TRUE(refusedLine);
}

TEST_F(FileActionsTest, StopDuringADeleteEndsItWithSuccess) {
    plat::SetClockMode(plat::ClockMode::Manual);
    std::vector<CTextString> paths;
    for (int i = 0; i < 3; ++i) {
        WriteFile(userdata_ + "/d" + std::to_string(i), "x");
        paths.emplace_back(userdata_ + "/d" + std::to_string(i));
    }
    CActionDeleteFile action(paths);
    ASSERT_EQ(action.Start(), 0);
    // The worker deletes the first file, then pauses on the stopped clock.
    ASSERT_TRUE(updater_test::WaitUntil([&] { return !FileExists(userdata_ + "/d0"); },
                                        std::chrono::seconds(20)));
    // Stop runs on another thread, since it waits for the worker. The test then only polls whether
    // it has returned.
    auto stopped = std::async(std::launch::async, [&] { return action.Stop(); });
    ASSERT_TRUE(updater_test::WaitUntil(
        [&] { return stopped.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        std::chrono::seconds(20), 50));
    EXPECT_EQ(stopped.get(), 0);
    const auto events = DrainEvents();
    // One of three files was deleted: 1 * 100 / 3 gives 33 in whole numbers. A stop still ends
    // with success, and the remaining files stay.
    EXPECT_EQ(Percents(events), (std::vector<int32_t>{33}));
    ExpectEnd(events, 0);
    EXPECT_TRUE(FileExists(userdata_ + "/d1"));
    EXPECT_TRUE(FileExists(userdata_ + "/d2"));
}

TEST_F(FileActionsTest, StartAndStopRules) {
    CActionDeleteFile action({CTextString(userdata_ + "/none")});
    // The rules checked here: Stop before any Start fails. Start fails while the action is
    // disabled, and after a finished run until a Stop comes in between. Only the two real runs
    // send a completion event.
    EXPECT_EQ(action.Stop(), -1);  // never started
    action.SetEnabled(false);
    EXPECT_EQ(action.Start(), -1);
    action.SetEnabled(true);
    ASSERT_EQ(action.Start(), 0);
    ASSERT_TRUE(action.WaitDone(600000));
    EXPECT_EQ(action.Start(), -1);  // finished, and not stopped since
    EXPECT_EQ(action.Stop(), 0);
    EXPECT_EQ(action.Start(), 0);  // runs again after a stop
    ASSERT_TRUE(action.WaitDone(600000));
    EXPECT_EQ(EventsOf(DrainEvents(), MSG_EVE_SELF_ACTION_COMPLETED).size(), 2u);
}

}  // namespace
