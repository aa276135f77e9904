// The state machine of a download: each event with its commands to the
// engine (recorded by the stand-in, byte for byte) and to the host's player
// window, and the finished bit that every transition keeps.
#include <gtest/gtest.h>

#include "download_fixture.h"

namespace mld_test {
namespace {

// Each event maps to one branch call in the switch below.
enum class Event { Stop, Start, Play, PlayWhileDownloading, Progress100 };

struct Row {
    const char* name;
    int32_t before;
    Event event;
    int32_t after;
    std::vector<std::string> engine;  // the stand-in's log
    std::vector<std::string> host;    // the host's log
};

constexpr char kAddress[] = "bt://example/Film";
// URLAction 40 appears in StopFile, 51 in PlayURL and 55 in the player's play line.
const std::string k40 = "bt://example/Film?URLAction=40&SaveDir=D:\\Down&SaveFileName=Film.rmvb";
const std::string k51 = "bt://example/Film?URLAction=51&SaveDir=D:\\Down&SaveFileName=Film.rmvb";
const std::string k55 = "bt://example/Film?URLAction=55&SaveDir=D:\\Down&SaveFileName=Film.rmvb";
// Sent before each engine call with the host's engine thread id, which is 4242 unless a test
// changes engineThreadId.
const std::string kTid = "SetParamEx(1,BtMsgTID,4242)";

class DownloadStates : public DownloadBranchTest {};

TEST_F(DownloadStates, EveryTransitionSendsItsCommandsAndKeepsTheFinishedBit) {
    constexpr int32_t S = kDownloadStopped, R = kDownloadRunning, P = kDownloadPlaying,
                      F = kDownloadFinished;
    // Each row gives the state before, the event, the state after, then both logs. A start on a
    // running download makes two engine calls and so logs two kTid lines.
    const std::vector<Row> rows = {
        {"stop a stopped one", S, Event::Stop, S, {}, {}},
        {"stop a downloading one", R, Event::Stop, S, {kTid, "StopFile(1," + k40 + ")"}, {}},
        {"stop a playing one",
         P,
         Event::Stop,
         S,
         {kTid, "StopFile(1," + k40 + ")"},
         {"player 2227"}},
        {"stop a finished playing one",
         F | P,
         Event::Stop,
         F | S,
         {kTid, "StopFile(1," + k40 + ")"},
         {"player 2227"}},
        {"start a stopped one", S, Event::Start, R, {kTid, "PlayURL(1," + k51 + ",0)"}, {}},
        {"start a downloading one stops it first",
         R,
         Event::Start,
         R,
         {kTid, kTid, "StopFile(1," + k40 + ")", "PlayURL(1," + k51 + ",0)"},
         {}},
        {"start a finished one does nothing", F | S, Event::Start, F | S, {}, {}},
        {"play a stopped one",
         S,
         Event::Play,
         P,
         {},
         {"clear current", "player 2924 4242\\0", "report 2 D:\\Down\\Film.rmvb", "play " + k55}},
        {"play a downloading one",
         R,
         Event::Play,
         P,
         {kTid, "StopFile(1," + k40 + ")"},
         {"clear current", "player 2924 4242\\0", "report 3 D:\\Down\\Film.rmvb", "play " + k55}},
        {"play while downloading",
         S,
         Event::PlayWhileDownloading,
         P,
         {},
         {"clear current", "player 2924 4242\\0", "report 3 D:\\Down\\Film.rmvb", "play " + k55}},
        {"play a finished one plays its file",
         F | S,
         Event::Play,
         F | P,
         {},
         {"clear current", "player 2924 4242\\0", "report 4 D:\\Down\\Film.rmvb",
          "play D:\\Down\\Film.rmvb", "local D:\\Down\\Film.rmvb", "engine thread 1077"}},
        {"the finished report adds the bit", R, Event::Progress100, F | R, {}, {"save Film"}},
    };
    // The rows that play a finished download need this file on disk.
    WriteFile("Down/Film.rmvb");
    // Loading the engine up front keeps CreatePublicVodInstance out of every row's engine log.
    ASSERT_TRUE(branch_->EnsureEngine());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        tagChannelDownload* d = Add(NewDownload("Film", kAddress), kDownloadFromStore);
        // Set directly, so each row starts from its own state without any engine calls.
        d->state = row.before;
        TakeEngineLog();
        host_.TakeLog();
        switch (row.event) {
            case Event::Stop:
                branch_->StopDownload(d);
                break;
            case Event::Start:
                branch_->StartDownload(d);
                break;
            case Event::Play:
                branch_->StartAndPlayDownload(d, 0);
                break;
            case Event::PlayWhileDownloading:
                branch_->StartAndPlayDownload(d, 1);
                break;
            case Event::Progress100: {
                auto* progress = new tagDownloadProgress;
                progress->address = u"BT://EXAMPLE/FILM";  // the key ignores case
                progress->percent = 100;
                progress->finished = 1;
                branch_->OnDownloadProgress(progress);
                // The finished report posts one message, which is checked and dropped unrun, so
                // only the synchronous save reaches the host log.
                ASSERT_EQ(host_.posted.size(), 1u);
                EXPECT_EQ(std::get<0>(host_.posted.front()), WM_MTL_DOWNLOAD_FINISHED);
                host_.posted.clear();
                break;
            }
        }
        EXPECT_EQ(d->state, row.after);
        EXPECT_EQ(TakeEngineLog(), row.engine);
        EXPECT_EQ(host_.TakeLog(), row.host);
        // Removed so that the next row adds a fresh record.
        branch_->OnDownloadCommand(download_cmd::kRemoveFromList, host_.Find("Film"));
        TakeEngineLog();
        host_.TakeLog();
    }
}

// The first engine call creates the instance. After engineThreadId changes, the next call passes
// 77, so the id is fetched again for every call.
TEST_F(DownloadStates, EveryEngineCallHandsTheEngineTheMessageThreadAgain) {
    tagChannelDownload* d = Add(NewDownload("Film", kAddress), kDownloadFromStore);
    branch_->StartDownload(d);
    EXPECT_EQ(TakeEngineLog(), (std::vector<std::string>{"CreatePublicVodInstance()", kTid,
                                                         "PlayURL(1," + k51 + ",0)"}));
    host_.engineThreadId = 77;
    branch_->StopDownload(d);
    EXPECT_EQ(TakeEngineLog(),
              (std::vector<std::string>{"SetParamEx(1,BtMsgTID,77)", "StopFile(1," + k40 + ")"}));
}

// The engine missing (no key, or a library lacking one entry point): starts
// do nothing, stops still mark the download and tell the player window.
class MissingEngine : public DownloadBranchTest, public ::testing::WithParamInterface<std::string> {
protected:
    // Each run registers the library named by the parameter.
    std::string EngineFile() override { return GetParam(); }
};

TEST_P(MissingEngine, StartsDoNothingAndStopsStillMark) {
    tagChannelDownload* d = Add(NewDownload("Film", kAddress), kDownloadFromStore);
    // The engine can't be loaded, so EnsureEngine reports false.
    EXPECT_FALSE(branch_->EnsureEngine());
    branch_->StartDownload(d);
    EXPECT_EQ(d->state, kDownloadStopped);
    // Forced to playing to show that a stop still sends the player line without an engine.
    d->state = kDownloadPlaying;
    host_.TakeLog();
    branch_->StopDownload(d);
    EXPECT_EQ(d->state, kDownloadStopped);
    EXPECT_EQ(host_.TakeLog(), std::vector<std::string>{"player 2227"});
    // Network settings must not reach ShowPropertyDlg either.
    branch_->OnDownloadCommand(download_cmd::kNetworkSettings, host_.Find("Film"));
    for (const std::string& line : TakeEngineLog()) {
        EXPECT_EQ(line.find("PlayURL"), std::string::npos) << line;
        EXPECT_EQ(line.find("StopFile"), std::string::npos) << line;
        EXPECT_EQ(line.find("ShowPropertyDlg"), std::string::npos) << line;
    }
}

// One library lacks each entry point in turn, plus an empty name.
INSTANTIATE_TEST_SUITE_P(KeyOrEntryPoint, MissingEngine,
                         ::testing::Values("", "vodengine_no_CreatePublicVodInstance.dll",
                                           "vodengine_no_SetParamEx.dll",
                                           "vodengine_no_PlayURL.dll", "vodengine_no_StopFile.dll",
                                           "vodengine_no_GetRecvWndMsgThreadID.dll",
                                           "vodengine_no_ShowPropertyDlg.dll",
                                           "vodengine_no_DestroyVodInstance.dll"));

}  // namespace
}  // namespace mld_test
