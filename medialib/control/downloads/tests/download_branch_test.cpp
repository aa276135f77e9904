// The download rows under "我的下载": duplicates and their question, the
// finished report that moves a row, auto next, the disk check, playing
// finished and unfinished downloads, and the commands of the menu.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "download_fixture.h"
#include "mlc/downloads/download_files.h"
#include "mlc/media_library_store.h"
#include "mls/settings/profile_read.h"
#include "platform/disk_free_space.h"
#include "platform/process_heap.h"
#include "platform/thread.h"
#include "platform/ui/message.h"

namespace mld_test {
namespace {

using Lines = std::vector<std::string>;
constexpr int kYes = plat::ui::IDYES;
constexpr int kNo = plat::ui::IDNO;
// The box type as the host's log prints it: the flag sum in decimal.
const std::string kQuestionType = std::to_string(plat::ui::MB_YESNO | plat::ui::MB_ICONINFORMATION);
const std::string kErrorType = std::to_string(plat::ui::MB_ICONERROR);

class Downloads : public DownloadBranchTest {};

// --- duplicates ---

struct DuplicateRow {
    const char* name;
    // Whether the stored record is already finished when the duplicate arrives.
    bool knownFinished;
    // Flags passed with the duplicate add; they shape what a yes answer does.
    intptr_t flags;
    // The answer queued for the duplicate question.
    int answer;
    // The host log expected from the duplicate add alone.
    Lines host;
    float percent;  // of the kept record
    // State of the kept record afterwards.
    int32_t state;
};

// Each row stores "Film", then adds a record whose address differs only in case, which opens a
// question box. No keeps the stored record as it was; yes copies the newcomer's percent into it.
TEST_F(Downloads, ADuplicateAddressAsksAndTheAnswerDecides) {
    const std::string unfinished =
        "box 重复任务提示 " + kQuestionType + " 该任务已在下载列表中，查看并执行该任务？";
    const std::string finished = "box 重复任务提示 " + kQuestionType +
                                 " 该任务已在下载列表中，且已下载完成, 查看并执行该任务？";
    const std::vector<DuplicateRow> rows = {
        {"no drops the new record", false, 0, kNo, {unfinished}, 30, kDownloadStopped},
        {"no on a finished one",
         true,
         kDownloadTellListWindow,
         kNo,
         {finished},
         30,
         kDownloadFinished | kDownloadStopped},
        {"yes starts",
         false,
         kDownloadTellListWindow,
         kYes,
         {unfinished, "list 2925", "save Film", "select Film", "MLEvent"},
         60,
         kDownloadRunning},
        {"yes on a finished one only selects",
         true,
         0,
         kYes,
         {finished, "save Film", "select Film", "MLEvent"},
         60,
         kDownloadFinished | kDownloadStopped},
        {"yes with the play flag plays",
         false,
         kDownloadPlayNow,
         kYes,
         {unfinished, "save Film", "select Film", "clear current", "player 2924 4242\\0",
          "report 3 D:\\Down\\Film.rmvb",
          "play bt://example/Film?URLAction=55&SaveDir=D:\\Down&SaveFileName=Film.rmvb", "MLEvent"},
         60,
         kDownloadPlaying},
    };
    for (const DuplicateRow& row : rows) {
        SCOPED_TRACE(row.name);
        tagChannelDownload* known = Add(
            NewDownload("Film", "bt://example/Film",
                        row.knownFinished ? kDownloadFinished | kDownloadStopped : kDownloadStopped,
                        30),
            kDownloadFromStore);
        // Expanding all three parents up front keeps expand lines out of the expected logs.
        host_.Root()->expanded = host_.Downloading()->expanded = host_.Downloaded()->expanded =
            true;
        // Drops what the stored load logged, so only the duplicate's lines are compared.
        host_.TakeLog();
        host_.answers = {row.answer};
        // A different name with the same address ignoring case: the match is by address, and the
        // kept node stays "Film".
        Add(NewDownload("Other name", "BT://Example/FILM", kDownloadStopped, 60), row.flags);
        EXPECT_EQ(host_.TakeLog(), row.host);
        // Whatever the answer, exactly one node remains across both branches.
        EXPECT_EQ(host_.Names(host_.Downloading()).size() + host_.Names(host_.Downloaded()).size(),
                  1u);
        EXPECT_EQ(known->percent, row.percent);
        EXPECT_EQ(known->state, row.state);
        // Removing the row lets the next row start from a fresh stored record.
        branch_->OnDownloadCommand(download_cmd::kRemoveFromList, host_.Find("Film"));
    }
}

// Stored records never ask: three case variants of one address collapse into the first node. Its
// percent ends at 70 rather than the last-loaded 50.
TEST_F(Downloads, TwoStoredAddressesDifferingInCaseLoadAsOneNodeWithoutAQuestion) {
    Add(NewDownload("Film", "bt://example/Film", kDownloadStopped, 20), kDownloadFromStore);
    Add(NewDownload("Film again", "BT://EXAMPLE/FILM", kDownloadStopped, 70), kDownloadFromStore);
    Add(NewDownload("Film", "bt://example/film", kDownloadStopped, 50), kDownloadFromStore);
    EXPECT_EQ(host_.Names(host_.Downloading()), Lines{"Film"});
    EXPECT_EQ(host_.Record("Film")->percent, 70);
    EXPECT_EQ(host_.TakeLog(), Lines{});  // no question, no save, no event
}

TEST_F(Downloads, ADuplicateArrivingDuringTheQuestionIsAskedAfterIt) {
    Add(NewDownload("Film", "bt://example/Film"), kDownloadFromStore);
    host_.Root()->expanded = host_.Downloading()->expanded = true;
    host_.TakeLog();
    // Answers are consumed in order: no to the first question, yes to the one asked after it.
    host_.answers = {kNo, kYes};
    // The first question's modal loop runs the window's queue: a second
    // report of the same address arrives there.
    host_.duringQuestion = [&] {
        // Sent while the first box is still open, yet its box shows in the log only after the line
        // below, so the branch holds it until the first question closes.
        branch_->OnDownloadAdded(NewDownload("Second", "bt://EXAMPLE/film", kDownloadStopped, 90),
                                 0);
        host_.log.push_back("question still open");
    };
    Add(NewDownload("First", "bt://example/FILM", kDownloadStopped, 10), 0);
    const std::string box =
        "box 重复任务提示 " + kQuestionType + " 该任务已在下载列表中，查看并执行该任务？";
    EXPECT_EQ(host_.TakeLog(),
              (Lines{box, "question still open", box, "save Film", "select Film", "MLEvent"}));
    // The yes to the held question gave the kept record the second report's 90.
    EXPECT_EQ(host_.Record("Film")->percent, 90);
}

TEST_F(Downloads, ANewEngineDownloadIsInsertedSelectedStartedAndAnnounced) {
    // With the list-window flag, a new download is listed, saved and selected, and its collapsed
    // parents are expanded. It is then announced and started with URLAction=51.
    Add(NewDownload("Film", "bt://example/Film"), kDownloadTellListWindow);
    EXPECT_EQ(host_.TakeLog(), (Lines{"list 2925", "save Film", "expand 我的下载",
                                      "expand 正在下载", "select Film", "MLEvent"}));
    EXPECT_EQ(host_.Record("Film")->state, kDownloadRunning);
    EXPECT_EQ(
        TakeEngineLog().back(),
        "PlayURL(1,bt://example/Film?URLAction=51&SaveDir=D:\\Down&SaveFileName=Film.rmvb,0)");
}

// --- progress and the finished move ---

TEST_F(Downloads, TheFinishedReportMovesThePlayingRowAddsTheFileAndStartsTheNextStoppedOne) {
    // A real store writing ChsDownload.xml under the data folder; onSave routes every branch save
    // into it.
    CMediaLibraryStore store(nullptr);
    store.LoadDownloads();  // makes the file, as the engine thread does first
    host_.onSave = [&](const tagChannelDownload* d) { store.SaveDownload(d); };
    tagChannelDownload* a = Add(NewDownload("A", "bt://example/A"), kDownloadFromStore);
    tagChannelDownload* b = Add(NewDownload("B", "bt://example/B"), kDownloadFromStore);
    WriteFile("Down/A.rmvb");
    // A second argument of 1 plays while downloading, leaving A playing and B stopped for auto
    // next to pick up.
    branch_->StartAndPlayDownload(a, 1);
    TakeEngineLog();
    host_.TakeLog();

    // Delivers one progress report as the engine thread would, then runs whatever the branch
    // posted to itself.
    auto report = [&](const char16_t* address, float percent, uint8_t finished) {
        auto* progress = new tagDownloadProgress;
        progress->address = address;
        progress->percent = percent;
        progress->speed = 300;
        progress->finished = finished;
        branch_->OnDownloadProgress(progress);
        host_.Pump();
    };
    // A lower-case address still reaches A, because lookups ignore case.
    report(u"bt://example/a", 42.5f, 0);
    EXPECT_EQ(a->percent, 42.5f);
    // The save writes the percent with two decimals.
    EXPECT_NE(
        FileBytes(theSetting.m_strDataFolder + u"\\ChsDownload.xml").find("Percent=\"42.50\""),
        std::string::npos);
    host_.TakeLog();

    // finished=1 moves A to the downloaded branch and keeps its playing activity. It logs A's
    // local path and starts B, since auto next is on by default.
    report(u"bt://example/a", 100, 1);
    EXPECT_EQ(host_.Names(host_.Downloaded()), Lines{"A"});
    EXPECT_EQ(host_.Names(host_.Downloading()), Lines{"B"});
    EXPECT_EQ(a->state, kDownloadFinished | kDownloadPlaying);
    EXPECT_EQ(host_.TakeLog(), (Lines{"save A", "expand 已下载", "show A", "local D:\\Down\\A.rmvb",
                                      "engine thread 1077"}));
    EXPECT_EQ(b->state, kDownloadRunning);
    EXPECT_EQ(TakeEngineLog().back(),
              "PlayURL(1,bt://example/B?URLAction=51&SaveDir=D:\\Down&SaveFileName=B.rmvb,0)");
    EXPECT_NE(
        FileBytes(theSetting.m_strDataFolder + u"\\ChsDownload.xml").find("Percent=\"100.00\""),
        std::string::npos);

    // The last one finishing leaves nothing to start.
    report(u"bt://example/b", 100, 1);
    EXPECT_EQ(host_.Names(host_.Downloaded()), (Lines{"A", "B"}));
    // Once B, the last one, has finished, no engine line may start a download.
    for (const std::string& line : TakeEngineLog()) {
        EXPECT_EQ(line.find("PlayURL"), std::string::npos) << line;
    }
}

// Reports for an address no row holds post nothing. A finished message queued for a row that is
// removed before the pump yields only the engine-thread line.
TEST_F(Downloads, ReportsForAnUnknownAddressOrARemovedRowAreDropped) {
    auto* progress = new tagDownloadProgress;
    progress->address = u"bt://nobody";
    progress->finished = 1;
    branch_->OnDownloadProgress(progress);
    auto* size = new tagDownloadSizeInfo;
    size->address = u"bt://nobody";
    size->sizeHigh = 5;
    branch_->OnDownloadSize(size);
    EXPECT_TRUE(host_.posted.empty());

    Add(NewDownload("A", "bt://example/A"), kDownloadFromStore);
    progress = new tagDownloadProgress;
    progress->address = u"bt://example/A";
    progress->finished = 1;
    branch_->OnDownloadProgress(progress);
    branch_->OnDownloadCommand(download_cmd::kRemoveFromList, host_.Find("A"));
    host_.TakeLog();
    host_.Pump();  // the finished message names node data that is gone
    EXPECT_EQ(host_.TakeLog(), Lines{"engine thread 1077"});
}

// --- the disk check ---

constexpr int64_t kGB = int64_t{1} << 30;

// Splits a 64-bit size into the report's two 32-bit halves: 5·2^30 gives sizeHigh 1 and sizeLow
// 2^30.
tagDownloadSizeInfo* SizeReport(const char16_t* address, int64_t bytes) {
    auto* size = new tagDownloadSizeInfo;
    size->address = address;
    size->sizeLow = static_cast<uint32_t>(bytes);
    size->sizeHigh = static_cast<uint32_t>(bytes >> 32);
    return size;
}

// A size larger than the drive's free space stops the download, deletes its partial file and
// saves. It shows one error box with both sizes and sends a delete notice to both engine-thread
// slots.
TEST_F(Downloads, TooBigForTheDiskStopsDeletesTellsTheEngineAndSaysSoOnce) {
    SetFreeSpace('D', 4 * kGB);
    tagChannelDownload* d = Add(NewDownload("Big", "bt://example/Big"), 0);
    WriteFile("Down/Big.rmvb");
    VodStandin standin(branch_->Engine().api);
    // Baseline for checking that every heap block from the delete notices is freed.
    const size_t liveBlocks = plat::HeapLiveBlockCount();
    host_.slots[0] = standin.threadId();
    host_.slots[1] = plat::GetCurrentThreadId();  // a second engine thread: this one
    plat::ui::Msg msg;
    // Peeking without removing makes sure this thread has a message queue before the branch posts
    // to it.
    plat::ui::PeekMessage(&msg, plat::ui::kNoWindow, 0, 0, plat::ui::PM_NOREMOVE);
    TakeEngineLog();
    host_.TakeLog();

    // The address is in lower case; 5 GB is wanted against 4 GB free.
    branch_->OnDownloadSize(SizeReport(u"bt://example/big", 5 * kGB));
    host_.Pump();
    EXPECT_EQ(d->state, kDownloadStopped);
    EXPECT_EQ(d->fileSize, 5 * kGB);
    EXPECT_FALSE(FileThere("Down/Big.rmvb"));
    EXPECT_EQ(
        host_.TakeLog(),
        (Lines{"save Big", "box 错误 " + kErrorType +
                               " 磁盘空间不够，无法下载“Big”, 可用空间 4.00GB, 需要空间 5.00GB"}));
    // Waits up to 5000 ms for the engine thread in slot 0 to log its notice.
    ASSERT_TRUE(standin.waitFor("1116(bt://example/Big)", 5000));
    EXPECT_EQ(
        TakeEngineLog(),
        (Lines{"SetParamEx(1,BtMsgTID,4242)",
               "StopFile(1,bt://example/Big?URLAction=40&SaveDir=D:\\Down&SaveFileName=Big.rmvb)",
               "1116(bt://example/Big)"}));
    // The notice for slot 1 arrives on this thread. Its wParam is a 1057-byte process-heap block
    // holding the address.
    ASSERT_TRUE(plat::ui::PeekMessage(&msg, plat::ui::kNoWindow, TM_ENGINE_DELETE_TASK,
                                      TM_ENGINE_DELETE_TASK, plat::ui::PM_REMOVE));
    EXPECT_EQ(plat::HeapSize(plat::GetProcessHeap(), 0, reinterpret_cast<void*>(msg.wParam)),
              1057u);
    EXPECT_STREQ(reinterpret_cast<const char*>(msg.wParam), "bt://example/Big");
    // The receiver frees the block it was handed.
    plat::HeapFree(plat::GetProcessHeap(), 0, reinterpret_cast<void*>(msg.wParam));
    // The stand-in logs the block, then frees it.
    for (int i = 0; i < 500 && plat::HeapLiveBlockCount() != liveBlocks; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(plat::HeapLiveBlockCount(), liveBlocks);

    // A second report asks again, and the stopped download ends it there.
    branch_->OnDownloadSize(SizeReport(u"bt://example/big", 5 * kGB));
    host_.Pump();
    // Only the save appears, with no second error box.
    EXPECT_EQ(host_.TakeLog(), Lines{"save Big"});
}

// noDiskCheck skips the check however large the size. A size equal to the free space fits, so
// neither report posts anything.
TEST_F(Downloads, AStoredDownloadIsNeverCheckedAndASmallOneFits) {
    SetFreeSpace('D', 4 * kGB);
    tagChannelDownload* stored = NewDownload("Stored", "bt://example/Stored");
    stored->noDiskCheck = 1;
    Add(stored, kDownloadFromStore);
    Add(NewDownload("Small", "bt://example/Small"), 0);
    branch_->OnDownloadSize(SizeReport(u"bt://example/Stored", 5 * kGB));
    branch_->OnDownloadSize(SizeReport(u"bt://example/Small", 4 * kGB));
    EXPECT_TRUE(host_.posted.empty());
}

TEST_F(Downloads, ADownloadRemovedWhileItsDiskFullMessageWaitsIsLeftAlone) {
    SetFreeSpace('D', 4 * kGB);
    Add(NewDownload("Big", "bt://example/Big"), 0);
    branch_->OnDownloadSize(SizeReport(u"bt://example/Big", 5 * kGB));
    // The check posts exactly one message; removing the row before the pump leaves that message
    // with nothing to do.
    ASSERT_EQ(host_.posted.size(), 1u);
    branch_->OnDownloadCommand(download_cmd::kRemoveFromList, host_.Find("Big"));
    host_.TakeLog();
    host_.Pump();
    EXPECT_EQ(host_.TakeLog(), Lines{});
}

// --- playing ---

TEST_F(Downloads, AFinishedDownloadPlaysItsPmvFileWhenTheFileIsGone) {
    // A finished download whose .rmvb is missing plays its .pmv companion and becomes the current
    // download.
    tagChannelDownload* d =
        Add(NewDownload("Film", "bt://example/Film", kDownloadFinished | kDownloadStopped),
            kDownloadFromStore);
    WriteFile("Down/Film.rmvb.pmv");
    host_.TakeLog();
    branch_->StartAndPlayDownload(d, 0);
    EXPECT_EQ(host_.TakeLog(),
              (Lines{"clear current", "player 2924 4242\\0", "report 4 D:\\Down\\Film.rmvb",
                     "play D:\\Down\\Film.rmvb.pmv", "engine thread 1077"}));
    EXPECT_EQ(d->state, kDownloadFinished | kDownloadPlaying);
    EXPECT_EQ(branch_->CurrentDownload(), d);

    // With neither file left, playing shows the missing-file box, leaves the download stopped and
    // clears the current download.
    std::filesystem::remove(driveD_ / "Down/Film.rmvb.pmv");
    branch_->StopDownload(d);
    host_.TakeLog();
    branch_->StartAndPlayDownload(d, 0);
    EXPECT_EQ(host_.TakeLog(), (Lines{"clear current", "player 2924 4242\\0",
                                      "report 4 D:\\Down\\Film.rmvb", "box 错误 0 文件不存在！"}));
    EXPECT_EQ(d->state, kDownloadFinished | kDownloadStopped);
    EXPECT_EQ(branch_->CurrentDownload(), nullptr);
}

TEST_F(Downloads, PlayingAnUnfinishedDownloadStopsEveryDownloadFirst) {
    // C plays its finished file while A downloads. Playing the unfinished B then stops both, and
    // A's StopFile shows in the engine log.
    tagChannelDownload* a = Add(NewDownload("A", "bt://example/A"), kDownloadFromStore);
    tagChannelDownload* b = Add(NewDownload("B", "bt://example/B"), kDownloadFromStore);
    tagChannelDownload* c =
        Add(NewDownload("C", "bt://example/C", kDownloadFinished | kDownloadStopped),
            kDownloadFromStore);
    WriteFile("Down/C.rmvb");
    branch_->StartDownload(a);
    branch_->StartAndPlayDownload(c, 0);
    TakeEngineLog();
    branch_->StartAndPlayDownload(b, 0);
    EXPECT_EQ(a->state, kDownloadStopped);
    EXPECT_EQ(c->state, kDownloadFinished | kDownloadStopped);
    EXPECT_EQ(b->state, kDownloadPlaying);
    EXPECT_EQ(branch_->CurrentDownload(), b);
    const Lines engine = TakeEngineLog();
    EXPECT_NE(
        std::find(engine.begin(), engine.end(),
                  "StopFile(1,bt://example/A?URLAction=40&SaveDir=D:\\Down&SaveFileName=A.rmvb)"),
        engine.end());

    // The host's reset stops the played download.
    branch_->StopCurrentDownload();
    EXPECT_EQ(b->state, kDownloadStopped);
    EXPECT_EQ(branch_->CurrentDownload(), nullptr);
}

// --- menu commands ---

TEST_F(Downloads, TheAutoNextCommandTogglesAndWritesTheSetting) {
    tagChannelDownload* d = Add(NewDownload("Film", "bt://example/Film"), kDownloadFromStore);
    (void)d;
    // Auto next starts switched on.
    EXPECT_TRUE(branch_->AutoNext());
    branch_->OnDownloadCommand(download_cmd::kAutoNext, host_.Find("Film"));
    EXPECT_FALSE(branch_->AutoNext());
    // The default of 7 can't be mistaken for a written 0.
    EXPECT_EQ(ReadProfileInt(u"Common", u"bAutoDownloadNext", 7, u"Reelbox.ini"), 0);
    branch_->OnDownloadCommand(download_cmd::kAutoNext, host_.Find("Film"));
    char16_t value[8] = {};
    // Read as a string to see the exact text written back, "1".
    ReadProfileString(u"Common", u"bAutoDownloadNext", u"", value, 8, u"Reelbox.ini");
    EXPECT_EQ(plat::WString(value), u"1");
    // A new window reads it back.
    CDownloadBranch again(host_);
    EXPECT_TRUE(again.AutoNext());
}

TEST_F(Downloads, DeletingCompletelyAsksThenDeletesTheFileTellsTheEngineAndRemovesTheRow) {
    Add(NewDownload("Film", "bt://example/Film"), kDownloadFromStore);
    WriteFile("Down/Film.rmvb");
    host_.TakeLog();
    // With the first answer no, both the file and the row stay.
    host_.answers = {kNo};
    branch_->OnDownloadCommand(download_cmd::kDeleteCompletely, host_.Find("Film"));
    const std::string question = "box 警告 " +
                                 std::to_string(plat::ui::MB_YESNO | plat::ui::MB_ICONQUESTION) +
                                 " 确认要彻底删除“D:\\Down\\Film.rmvb”吗？删除后将不可恢复！";
    EXPECT_EQ(host_.TakeLog(), Lines{question});
    EXPECT_TRUE(FileThere("Down/Film.rmvb"));

    // No engine thread reported: nothing is posted to the engine.
    const size_t liveBlocks = plat::HeapLiveBlockCount();
    branch_->OnDownloadCommand(download_cmd::kDeleteCompletely, host_.Find("Film"));
    EXPECT_EQ(host_.TakeLog(), (Lines{question, "remove Film"}));
    EXPECT_FALSE(FileThere("Down/Film.rmvb"));
    EXPECT_EQ(host_.Find("Film"), nullptr);
    // No heap block is left behind, because none was posted.
    EXPECT_EQ(plat::HeapLiveBlockCount(), liveBlocks);
}

TEST_F(Downloads, SelectionCommandsActOnEverySelectedDownload) {
    Add(NewDownload("A", "bt://example/A"), kDownloadFromStore);
    Add(NewDownload("B", "bt://example/B"), kDownloadFromStore);
    Add(NewDownload("C", "bt://example/C"), kDownloadFromStore);
    WriteFile("Down/A.rmvb");
    WriteFile("Down/C.rmvb.pmv");
    // The root in the selection is skipped; only download rows are acted on.
    host_.selection = {host_.Find("A"), host_.Root(), host_.Find("C")};
    // More than one selected row switches the menu to the selection commands.
    EXPECT_EQ(branch_->BuildDownloadMenu(host_.Find("A")).front().id, download_cmd::kStartSelected);
    branch_->OnDownloadCommand(download_cmd::kStartSelected, host_.Find("A"));
    EXPECT_EQ(host_.Record("A")->state, kDownloadRunning);
    EXPECT_EQ(host_.Record("B")->state, kDownloadStopped);
    // C starts although only its .pmv exists; B is not selected and stays stopped.
    EXPECT_EQ(host_.Record("C")->state, kDownloadRunning);

    host_.TakeLog();
    // Delete selected removes each selected row and its file, whether that is the .rmvb or the
    // .pmv.
    branch_->OnDownloadCommand(download_cmd::kDeleteSelected, host_.Find("A"));
    EXPECT_EQ(host_.Names(host_.Downloading()), Lines{"B"});
    EXPECT_FALSE(FileThere("Down/A.rmvb"));
    EXPECT_FALSE(FileThere("Down/C.rmvb.pmv"));
    const Lines log = host_.TakeLog();
    EXPECT_EQ(log.back(), "remove C");
}

}  // namespace
}  // namespace mld_test
