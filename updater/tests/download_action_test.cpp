// The download action against the stand-in update server.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "action_test.h"
#include "common/app_path.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "test_support.h"
#include "updater/action_download.h"
#include "updater/update_events.h"

namespace {

using standin::Reply;
using updater_test::DrainEvents;
using updater_test::EventsOf;
using updater_test::FileExists;
using updater_test::LogHas;
using updater_test::ReadFile;
using updater_test::ReportsWith;
using updater_test::TestRoot;
using updater_test::WriteFile;

constexpr const char* kFailure =
    "type=func&func=update&act=yse&code=launch_failed&reason=download_error";

// The served files cover the edge cases: a name with a blank and "#", a name with a literal "%",
// an empty file, and a 3 MiB file. With 16 KiB blocks, the large file arrives in many blocks and
// gives several percentage events.
class DownloadActionTest : public updater_test::UpdaterTest {
protected:
    void SetUp() override {
        UpdaterTest::SetUp();
        served_ = TestRoot() + "/served";
        WriteFile(served_ + "/a.txt", "alpha");
        WriteFile(served_ + "/sub/b b#c.txt", "bravo");
        WriteFile(served_ + "/p%41.txt", "percent");
        WriteFile(served_ + "/big.bin", std::string(3 * 1024 * 1024, 'z'));
        WriteFile(served_ + "/empty.txt", "");
        WriteFile(served_ + "/tool.exe", "#!/bin/sh\n");
        standin::ServerOptions options;
        options.root = served_;
        options.blockSize = 16 * 1024;
        // A failed start aborts the test here, before any action is built against a missing
        // server.
        server_ = std::make_unique<standin::UpdateServer>(options);
        ASSERT_TRUE(server_->Start());
        updater_test::WriteConfig(TestRoot() + "/config",
                                  {server_->BaseUrl(), TestRoot() + "/user"});
        updater_test::ReportTo(*server_);
        cache_ = CAppPath::GetInstance().GetCachePath();
        // cacheNative_ is the native UTF-8 form of the save folder, used for direct file checks.
        // It is empty if the conversion fails.
        cacheNative_ = plat::ToNativePathUtf8(cache_).value_or("");
        // The clock runs in real time by default. The watchdog test switches it to manual.
        plat::SetClockMode(plat::ClockMode::Auto);
    }

    // In each FilePair used here, the first text is the mode and the second is the path relative
    // to both the base URL and the save folder.
    std::unique_ptr<CActionDownLoad> Download(std::vector<FilePair> files) {
        return std::make_unique<CActionDownLoad>(CTextString(server_->BaseUrl()), cache_,
                                                 std::move(files));
    }

    std::vector<QueueMsg> Run(CActionDownLoad& action) { return updater_test::RunAction(action); }

    // Besides collecting the values, this checks that every percentage event is tagged as a
    // download.
    static std::vector<int32_t> Percents(const std::vector<QueueMsg>& events) {
        std::vector<int32_t> values;
        for (const QueueMsg& m : EventsOf(events, MSG_EVE_SELF_ACTION_PERCENT)) {
            EXPECT_EQ(m.kind, EVENT_KIND_DOWNLOAD);
            values.push_back(m.value);
        }
        return values;
    }

    static void ExpectEnd(const std::vector<QueueMsg>& events, int32_t value) {
        updater_test::ExpectCompleted(events, value, EVENT_KIND_DOWNLOAD);
    }

    std::string served_;
    std::unique_ptr<standin::UpdateServer> server_;
    CTextString cache_;
    std::string cacheNative_;
};

TEST_F(DownloadActionTest, FetchesEveryFileWithItsPercentages) {
    auto action = Download({{"", "a.txt"},
                            {"", "sub/b b#c.txt"},
                            {"", "p%41.txt"},
                            {"", "big.bin"},
                            {"", "empty.txt"}});
    EXPECT_EQ(action->GetName(), "download");
    const auto events = Run(*action);
    ExpectEnd(events, 0);
    EXPECT_EQ(ReadFile(cacheNative_ + "/a.txt"), "alpha");
    EXPECT_EQ(ReadFile(cacheNative_ + "/sub/b b#c.txt"), "bravo");
    EXPECT_EQ(ReadFile(cacheNative_ + "/p%41.txt"), "percent");
    EXPECT_EQ(ReadFile(cacheNative_ + "/big.bin"), ReadFile(served_ + "/big.bin"));
    ASSERT_TRUE(FileExists(cacheNative_ + "/empty.txt"));  // zero bytes still make a file
    EXPECT_EQ(ReadFile(cacheNative_ + "/empty.txt"), "");

    const auto percents = Percents(events);
    // The percentages run from 0 to 100 at most, so there can be at most 101 values. Sorted with
    // no adjacent equal values means they strictly increase, so none is sent twice.
    EXPECT_LE(percents.size(), 101u);
    EXPECT_GE(percents.size(), 4u);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(std::adjacent_find(percents.begin(), percents.end()), percents.end());
    // Blanks, "#" and "%" are escaped; a "%" already there is escaped again.
    std::vector<std::string> targets;
    // Only GET requests are file fetches. Reports arrive as POSTs.
    for (const auto& request : server_->Requests()) {
        if (request.method == "GET") {
            targets.push_back(request.target);
        }
    }
    EXPECT_EQ(targets, (std::vector<std::string>{"/a.txt", "/sub/b%20b%23c.txt", "/p%2541.txt",
                                                 "/big.bin", "/empty.txt"}));
    // The log shows the unescaped URL: the base URL followed by the raw relative path.
    EXPECT_TRUE(LogHas("CActionDownLoad::Process - Start Loadfile = " + server_->BaseUrl() +
                       "sub/b b#c.txt"));
    EXPECT_TRUE(LogHas("CActionDownLoad::Process - MSG_EVE_SELF_ACTION_COMPLETED OK"));
    EXPECT_EQ(ReportsWith(*server_, "type=func&func=update&act=yes&code=launch_success"), 1u);
}

TEST_F(DownloadActionTest, ExeModeMakesTheFileExecutable) {
    // The "EXE" entry should get the owner-execute bit, and the "file" entry should not.
    auto action = Download({{"EXE", "tool.exe"}, {"file", "a.txt"}});
    ExpectEnd(Run(*action), 0);
    struct stat st {};
    ASSERT_EQ(stat((cacheNative_ + "/tool.exe").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IXUSR, 0u);
    ASSERT_EQ(stat((cacheNative_ + "/a.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IXUSR, 0u);
    EXPECT_TRUE(
        LogHas("CActionDownLoad::Process - Download success ! At Linux we need chmod to "
               "Executable !"));
}

TEST_F(DownloadActionTest, ANotFoundFileFailsTheActionAndIsRemoved) {
    // The 404 reply carries an HTML body. The test expects that body not to be left in the cache
    // as b.txt.
    server_->Script("b.txt", {Reply::Status(404, "<html>gone</html>")});
    auto action = Download({{"", "a.txt"}, {"", "b.txt"}, {"", "big.bin"}});
    const auto events = Run(*action);
    ExpectEnd(events, -1);
    EXPECT_TRUE(FileExists(cacheNative_ + "/a.txt"));
    EXPECT_FALSE(FileExists(cacheNative_ + "/b.txt"));
    // The action stops at the first failed file: a.txt stays, and big.bin is never requested.
    EXPECT_FALSE(FileExists(cacheNative_ + "/big.bin"));
    EXPECT_TRUE(server_->RequestsFor("big.bin").empty());
    EXPECT_TRUE(LogHas("CActionDownLoad::Process - Download error ! [b.txt] is not exsit!"));
    EXPECT_TRUE(LogHas("CActionDownLoad::Process - MSG_EVE_SELF_ACTION_COMPLETED ERROR"));
    EXPECT_EQ(ReportsWith(*server_, kFailure), 1u);
}

TEST_F(DownloadActionTest, FailedTransfersAreTriedThreeTimes) {
    // Two dropped connections, then the file: a success.
    server_->Script("a.txt", {Reply::DropAfter(2), Reply::DropAfter(0)});
    auto retried = Download({{"", "a.txt"}});
    ExpectEnd(Run(*retried), 0);
    EXPECT_EQ(server_->RequestsFor("a.txt").size(), 3u);
    EXPECT_EQ(ReadFile(cacheNative_ + "/a.txt"), "alpha");

    // Three in a row: a failure after the third attempt.
    server_->Script("big.bin", {Reply::DropAfter(10), Reply::DropAfter(10), Reply::DropAfter(10)});
    auto failing = Download({{"", "big.bin"}, {"", "a.txt"}});
    ExpectEnd(Run(*failing), -1);
    EXPECT_EQ(server_->RequestsFor("big.bin").size(), 3u);
    // The count includes the first action's three requests. Because big.bin failed first, the
    // second action never fetched a.txt.
    EXPECT_EQ(server_->RequestsFor("a.txt").size(), 3u);  // not fetched again
    EXPECT_EQ(ReportsWith(*server_, kFailure), 1u);
}

TEST_F(DownloadActionTest, WatchdogStopsAStalledDownloadAfter81Seconds) {
    // In manual mode, the clock moves only through AdvanceClock, so the test decides exactly how
    // much stall time the watchdog sees.
    plat::SetClockMode(plat::ClockMode::Manual);
    server_->Script("big.bin", {Reply::StallAfter(1000)});
    auto action = Download({{"", "a.txt"}, {"", "big.bin"}});
    const uint64_t start = plat::GetTickCount64();
    ASSERT_EQ(action->Start(), 0);
    ASSERT_TRUE(updater_test::WaitUntil([&] { return server_->StalledCount() == 1; },
                                        std::chrono::seconds(30), 20));
    const uint64_t stalledAt = plat::GetTickCount64();
    // 79 s after the last data: still waiting.
    for (int i = 0; i < 79; ++i) {
        plat::AdvanceClock(1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    auto ends = [] { return EventsOf(DrainEvents(), MSG_EVE_SELF_ACTION_COMPLETED); };
    EXPECT_TRUE(ends().empty());
    // The watchdog's stop: event 7 with -1 at once, while the transfer still hangs.
    std::vector<QueueMsg> watchdogEnd;
    ASSERT_TRUE(updater_test::WaitUntil(
        [&] {
            watchdogEnd = ends();
            return !watchdogEnd.empty();
        },
        std::chrono::seconds(60), 1000));
    // At least 80 s of clock time must pass after the stall before the watchdog reports. The
    // worker is still running, because its transfer has not returned.
    EXPECT_GE(plat::GetTickCount64() - stalledAt, 80000u);
    EXPECT_EQ(watchdogEnd[0].value, -1);
    EXPECT_EQ(watchdogEnd[0].kind, EVENT_KIND_DOWNLOAD);
    EXPECT_TRUE(action->IsRunning());
    // The server gives up on the connection; the worker then ends with its own event 7.
    server_->ReleaseStalls();
    ASSERT_TRUE(updater_test::WaitUntil([&] { return action->WaitDone(0); },
                                        std::chrono::seconds(60), 500));
    const auto workerEnd = ends();
    ASSERT_EQ(workerEnd.size(), 1u);
    EXPECT_EQ(workerEnd[0].value, -1);
    // Two completion events are sent, but only one failure report reaches the server.
    EXPECT_EQ(ReportsWith(*server_, kFailure), 1u);
    EXPECT_GT(plat::GetTickCount64(), start);
}

// The cases cover a parent step, an absolute path, a drive-letter path, and a save folder outside
// the allowed roots. Each must fail before any GET is made.
TEST_F(DownloadActionTest, PathsLeavingTheSaveFolderAreRefused) {
    struct Case {
        const char* name;
        CTextString saveDir;
        FilePair entry;
    } cases[] = {
        {"parent step", cache_, {"", "../escaped.txt"}},
        {"absolute entry", cache_, {"", "/tmp/escaped.txt"}},
        {"drive entry", cache_, {"", "C:/escaped.txt"}},
        {"save folder outside the roots", CTextString(TestRoot() + "/outside"), {"", "a.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh action is built for each case. Each refusal sends its own failure report, giving
        // four in total.
        CActionDownLoad action(CTextString(server_->BaseUrl()), c.saveDir, {c.entry});
        ExpectEnd(Run(action), -1);
    }
    for (const auto& request : server_->Requests()) {
        EXPECT_EQ(request.method, "POST") << request.target;  // nothing was fetched
    }
    EXPECT_FALSE(FileExists(TestRoot() + "/outside/a.txt"));
    EXPECT_EQ(ReportsWith(*server_, kFailure), 4u);
    EXPECT_TRUE(
        LogHas("CActionDownLoad::Process - Refused path outside its root = ../escaped.txt"));
}

}  // namespace
