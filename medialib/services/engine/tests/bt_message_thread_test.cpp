// The engine message thread with real process-heap blocks and a fake tree
// window: new downloads (flags, fields, the statistics request on the
// wire), the engine thread-id slots, ignored ids and null blocks, progress,
// size and BT records, cut and unterminated blocks, a burst that leaves no
// block behind, and stopping without a kill.
#include "mlsv/engine/bt_message_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "capture_server/capture_server.h"
#include "engine_block_bytes.h"
#include "fake_engine_owner.h"
#include "mlsv/engine/engine_blocks.h"
#include "platform/ansi_code_page_number.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/http_request.h"
#include "platform/process_heap.h"

using namespace engine_test;
using namespace std::chrono_literals;
namespace ui = plat::ui;

namespace {

// Copies bytes into a fresh process-heap allocation, the kind of block the thread frees once it
// has handled the message. Posting the pointer hands the block to the thread.
void* HeapBlock(const std::string& bytes) {
    void* block = plat::HeapAlloc(plat::GetProcessHeap(), 0, bytes.size());
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

// The thread frees a block right after posting its record: waits (real
// time) until the live count is back to `count`.
bool WaitForLiveBlocks(size_t count) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (plat::HeapLiveBlockCount() != count) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Writes the client id into the app-data ini file under [Network]. The first test expects the id
// 42 written here to show up as cid=42 in the statistics path.
void WriteClientId(const std::string& id) {
    const plat::WString folder = plat::GetAppDataFolderW() + u"\\zorbiant";
    ASSERT_TRUE(plat::fs::CreateDirectories(folder));
    ASSERT_TRUE(plat::fs::WriteFileAtomic(folder + u"\\rvnetwork.ini",
                                          "[Network]\r\nclientid=" + id + "\r\n"));
}

// Each test gets a started thread and a fake owner. thread is declared after owner, so it is built
// after the owner and destroyed before it.
class BtMessageThreadTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(thread.Start()); }
    void TearDown() override { thread.Stop(); }

    // Posts a heap copy of bytes as wParam, the way the engine hands over its blocks.
    bool Send(uint32_t message, const std::string& bytes, ui::LParam lParam = 0) {
        return ui::PostThreadMessage(thread.GetThreadId(), message,
                                     reinterpret_cast<ui::WParam>(HeapBlock(bytes)), lParam);
    }
    // Posts wParam as given, for messages that carry a plain value, a null, or a pointer that is
    // not a heap block.
    bool Post(uint32_t message, ui::WParam wParam, ui::LParam lParam = 0) {
        return ui::PostThreadMessage(thread.GetThreadId(), message, wParam, lParam);
    }
    // Everything posted before has been handled once this returns.
    void Sync() {
        // The thread handles its queue in order, so one more size record means the sync block,
        // queued last, has been handled, and with it everything queued before.
        const size_t before = owner.window.Count(WM_MTL_DOWNLOAD_SIZE);
        ASSERT_TRUE(Send(TM_ENGINE_FILE_SIZE, SizeBlock("sync", "", 1, 0, 0)));
        ASSERT_TRUE(owner.window.WaitFor(WM_MTL_DOWNLOAD_SIZE, before + 1));
    }
    // Returns the newest record posted with message. The window keeps its records by default, so
    // the reference stays valid for the rest of the test.
    template <typename Record>
    const Record& Last(ui::MessageId message) {
        return *reinterpret_cast<const Record*>(owner.window.Of(message).back().wParam);
    }

    FakeEngineOwner owner;
    CBtMessageThread thread{&owner};
};

}  // namespace

// Each case posts one new-download block, then checks the flags passed on and the statistics path.
// From the table, NEW_TASK gives oca 1 and NEW_PLAY_TASK gives oca 2, and the flags are 2 for a
// play task plus 4 when lParam is non-zero. For example, a play task with lParam 7 gives 6.
TEST_F(BtMessageThreadTest, NewDownloadsFlagsFieldsAndStatistics) {
    WriteClientId("42");
    standin::CaptureServer server;
    ASSERT_TRUE(server.Start());
    // The default port override sends the statistics requests to the capture server. It is set
    // back to 0 at the end of the test.
    plat::http::SetDefaultPortOverride(server.Port());
    owner.SendStatisticsTo(u"127.0.0.1");
    struct Case {
        uint32_t message;
        ui::LParam tellList;
        intptr_t flags;
        int oca;
    };
    const Case cases[] = {
        {TM_ENGINE_NEW_TASK, 0, 0, 1},
        {TM_ENGINE_NEW_PLAY_TASK, 0, 2, 2},
        {TM_ENGINE_NEW_TASK, 1, 4, 1},
        {TM_ENGINE_NEW_PLAY_TASK, 7, 6, 2},
    };
    DownloadFields fields;
    fields.name = "abc";
    size_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.message) + " lParam " + std::to_string(c.tellList));
        ASSERT_TRUE(Send(c.message, DownloadBlock(fields), c.tellList));
        ASSERT_TRUE(owner.window.WaitFor(WM_MTL_ADD_DOWNLOAD, ++count));
        EXPECT_EQ(owner.window.Of(WM_MTL_ADD_DOWNLOAD).back().lParam, c.flags);
        // The count grows by one per case, so each wait checks that exactly one more statistics
        // path was recorded.
        ASSERT_TRUE(owner.WaitForStatistics(count));
        EXPECT_EQ(owner.Statistics().back(), u"/action/dl_play.php?cid=42&oca=" +
                                                 plat::WString(1, u'0' + c.oca) +
                                                 u"&fname=abc&acp=936");
    }
    // The expected paths hard-code acp=936, so this pins down the ANSI code page the test ran
    // under.
    EXPECT_EQ(plat::GetACP(), 936u);
    // The last case's record, built from the default fields with the name abc. state and percent
    // are not read from the block, so they keep their starting values.
    const auto& record = Last<tagChannelDownload>(WM_MTL_ADD_DOWNLOAD);
    EXPECT_EQ(record.address, u"http://v.host/movie.pmv");
    EXPECT_EQ(record.name, u"abc");
    // The pinyin of an ASCII name is the name itself.
    EXPECT_EQ(record.namePinYin, u"abc");
    EXPECT_EQ(record.engineText1, u"t1");
    EXPECT_EQ(record.engineText2, u"t2");
    EXPECT_EQ(record.saveFileName, u"movie.pmv");
    EXPECT_EQ(record.saveDir, u"D:\\Down");
    EXPECT_EQ(record.bitrate, u"512");
    EXPECT_EQ(record.duration, u"1:30:00");
    EXPECT_EQ(record.fullPath, u"D:\\Down\\movie.pmv");
    EXPECT_EQ(record.noDiskCheck, 0);
    EXPECT_EQ(record.state, kDownloadStopped);
    EXPECT_EQ(record.percent, 0);
    // The store's downloads are loaded before each new one.
    EXPECT_EQ(owner.Calls(), std::vector<std::string>(4, "LoadDownloads"));

    // The statistics requests on the wire.
    ASSERT_TRUE(server.WaitForRequests(4, 10s));
    // Two of the four requests come from play downloads with oca=2. Every head also carries the
    // Accept and Connection lines, separated by tabs.
    const auto requests = server.Requests();
    int played = 0;
    for (const auto& request : requests) {
        played +=
            request.head.rfind(
                "POST /action/dl_play.php?cid=42&oca=2&fname=abc&acp=936 HTTP/1.1\r\n", 0) == 0;
        EXPECT_NE(request.head.find("\r\nAccept:\t\t*/*\r\n"), std::string::npos);
        EXPECT_NE(request.head.find("\r\nConnection:\tclose\r\n"), std::string::npos);
    }
    EXPECT_EQ(played, 2);
    plat::http::SetDefaultPortOverride(0);
}

// Path cases go through the whole of MakeDownloadRecord. A trailing backslash on the folder does
// not double, and an empty folder leaves a leading backslash.
TEST(EngineBlocks, PathsNamesAndEncodedStatistics) {
    struct PathCase {
        std::string folder;
        std::string file;
        plat::WString full;
    };
    const PathCase paths[] = {
        {"D:\\", "a.pmv", u"D:\\a.pmv"},
        {"D:\\Down", "a.pmv", u"D:\\Down\\a.pmv"},
        {"\\\\srv\\share", "a", u"\\srv\\share\\a"},  // a UNC folder loses a backslash
        {"D:\\x\\\\\\", "b", u"D:\\x\\\\b"},
        {"", "a", u"\\a"},
    };
    for (const PathCase& c : paths) {
        DownloadFields fields;
        fields.folder = c.folder;
        fields.file = c.file;
        const std::string block = DownloadBlock(fields);
        tagChannelDownload* record = MakeDownloadRecord(block.data(), block.size());
        EXPECT_EQ(record->fullPath, c.full) << c.folder;
        delete record;
    }
    DownloadFields chinese;
    chinese.name = "\xD6\xD0\xB9\xFA\xB5\xE7\xD3\xB0";  // 中国电影 in CP936
    const std::string block = DownloadBlock(chinese);
    tagChannelDownload* record = MakeDownloadRecord(block.data(), block.size());
    EXPECT_EQ(record->name, u"中国电影");
    EXPECT_EQ(record->namePinYin, u"zhongguodianying");
    delete record;

    // Space and slash are escaped, but the apostrophe is not, since it is outside the escaped set.
    // An empty client id leaves cid empty.
    EXPECT_EQ(MakeDownloadStatisticsPath(u"42", 1, u"a b/c'd", 936),
              u"/action/dl_play.php?cid=42&oca=1&fname=a%20b%2Fc'd&acp=936");
    // The non-ASCII character becomes its ANSI bytes, each written as %XX, followed by the escaped
    // space, ampersand, bar, percent and question mark.
    EXPECT_EQ(MakeDownloadStatisticsPath(u"", 2, u"中 &|%?", 936),
              u"/action/dl_play.php?cid=&oca=2&fname=%D6%D0%20%26%7C%25%3F&acp=936");
}

// The first id fills slot 0, the next different id fills slot 1, and later ids change nothing. So
// 5, 6, 7 keeps 5 and 6, and repeating 5 does not fill slot 1.
TEST_F(BtMessageThreadTest, EngineThreadIdSlots) {
    struct Case {
        std::vector<uint32_t> ids;
        uint32_t first;
        uint32_t second;
    };
    const Case cases[] = {
        {{5}, 5, 0},       {{5, 5}, 5, 0},    {{5, 6}, 5, 6},
        {{5, 6, 7}, 5, 6}, {{5, 5, 6}, 5, 6}, {{5, 6, 5, 6}, 5, 6},
    };
    for (const Case& c : cases) {
        // Each case starts from empty slots, because once the thread has filled them it keeps
        // them.
        owner.slots[0] = 0;
        owner.slots[1] = 0;
        for (const uint32_t id : c.ids) {
            ASSERT_TRUE(Post(TM_ENGINE_INSTANCE, id));
        }
        Sync();
        EXPECT_EQ(owner.slots[0].load(), c.first);
        EXPECT_EQ(owner.slots[1].load(), c.second);
    }
}

TEST_F(BtMessageThreadTest, IgnoredIdsNullBlocksAndLoads) {
    // Ids without an action leave their block alone.
    const uint32_t ignored[] = {1116, 1081, 1100, 1113, 1119, 1074, 0x400};
    std::vector<void*> blocks;
    for (const uint32_t id : ignored) {
        blocks.push_back(HeapBlock(DownloadBlock({})));
        ASSERT_TRUE(Post(id, reinterpret_cast<ui::WParam>(blocks.back()), 1));
    }
    // Null blocks do nothing; a new download still loads the store first.
    for (const uint32_t id : {TM_ENGINE_BT_PROGRESS, TM_ENGINE_PROGRESS, TM_ENGINE_FILE_SIZE,
                              TM_ENGINE_NEW_TASK, TM_ENGINE_NEW_PLAY_TASK}) {
        ASSERT_TRUE(Post(id, 0, 1));
    }
    // A block the process heap never gave out is neither read nor freed.
    std::string foreign = ProgressBlock("x", "y", 1, 2, 0);
    ASSERT_TRUE(Post(TM_ENGINE_PROGRESS, reinterpret_cast<ui::WParam>(foreign.data())));
    // The store's loads.
    ASSERT_TRUE(Post(TM_LOAD_LOCALMEDIA, 0));
    ASSERT_TRUE(Post(TM_LOAD_PLAYLISTS, 1, 0));
    // Three playlist loads, but only the name Mine with item 99 appears among the calls below.
    ASSERT_TRUE(
        Post(TM_LOAD_PLAYLIST, reinterpret_cast<ui::WParam>(new plat::WString(u"Mine")), 99));
    ASSERT_TRUE(
        Post(TM_LOAD_PLAYLIST, reinterpret_cast<ui::WParam>(new plat::WString(u"None")), 0));
    ASSERT_TRUE(Post(TM_LOAD_PLAYLIST, 0, 99));
    Sync();
    EXPECT_EQ(owner.window.Received(), 1u);  // the sync's own record
    EXPECT_TRUE(owner.Statistics().empty());
    // The two LoadDownloads calls come from the null new-download posts, and they come before the
    // other loads in posting order.
    EXPECT_EQ(owner.Calls(),
              (std::vector<std::string>{"LoadDownloads", "LoadDownloads", "LoadLocalMedia",
                                        "LoadPlaylists 1 0", "LoadPlaylist Mine 99"}));
    // HeapSize still matching shows the ignored blocks were neither freed nor resized by the
    // thread.
    for (void* block : blocks) {
        EXPECT_EQ(plat::HeapSize(plat::GetProcessHeap(), 0, block), DownloadBlock({}).size());
        EXPECT_TRUE(plat::HeapFree(plat::GetProcessHeap(), 0, block));
    }
}

TEST_F(BtMessageThreadTest, ProgressSizeAndFileProgressRecords) {
    ASSERT_TRUE(Send(TM_ENGINE_PROGRESS, ProgressBlock("http://v/a", "a.pmv", 42.5f, 300.0f, 1)));
    const uint64_t fiveGiB = 5ull << 30;
    ASSERT_TRUE(Send(TM_ENGINE_FILE_SIZE, SizeBlock("http://v/a", "a.pmv", fiveGiB, -3, 9)));
    // A patterned BT block, so the copy the thread posts can be compared byte for byte.
    std::string bt(56, '\0');
    for (size_t i = 0; i < bt.size(); ++i) {
        bt[i] = static_cast<char>(i * 7 + 1);
    }
    ASSERT_TRUE(Send(TM_ENGINE_BT_PROGRESS, bt));
    // A progress block cut after the name: the numbers read as 0.
    ASSERT_TRUE(
        Send(TM_ENGINE_PROGRESS, ProgressBlock("http://v/b", "b", 9, 9, 1).substr(0, 1060)));
    ASSERT_TRUE(owner.window.WaitFor(WM_MTL_DOWNLOAD_PROGRESS, 2));
    ASSERT_TRUE(owner.window.WaitFor(WM_MTL_BT_PROGRESS));
    ASSERT_TRUE(owner.window.WaitFor(WM_MTL_DOWNLOAD_SIZE));

    const auto progress = owner.window.Of(WM_MTL_DOWNLOAD_PROGRESS);
    const auto& p = *reinterpret_cast<const tagDownloadProgress*>(progress[0].wParam);
    EXPECT_EQ(p.address, u"http://v/a");
    EXPECT_EQ(p.name, u"a.pmv");
    EXPECT_EQ(p.percent, 42.5f);
    EXPECT_EQ(p.speed, 300.0f);
    EXPECT_EQ(p.finished, 1);
    const auto& cut = *reinterpret_cast<const tagDownloadProgress*>(progress[1].wParam);
    EXPECT_EQ(cut.name, u"b");
    EXPECT_EQ(cut.percent, 0.0f);
    EXPECT_EQ(cut.finished, 0);
    const auto& size = Last<tagDownloadSizeInfo>(WM_MTL_DOWNLOAD_SIZE);
    // 5 GiB needs the high half: sizeHigh is 1, and FileSize joins the two halves back into the
    // full value.
    EXPECT_EQ(size.FileSize(), static_cast<int64_t>(fiveGiB));
    EXPECT_EQ(size.sizeHigh, 1u);
    EXPECT_EQ(size.extra1, -3);
    EXPECT_EQ(size.extra2, 9);
    const auto* copy = reinterpret_cast<const char*>(owner.window.Of(WM_MTL_BT_PROGRESS)[0].wParam);
    EXPECT_EQ(std::string(copy, 56), bt);
    // The BT record is posted with lParam 0.
    EXPECT_EQ(owner.window.Of(WM_MTL_BT_PROGRESS)[0].lParam, 0);
}

TEST_F(BtMessageThreadTest, TextsAreReadWithinTheirRoomAndTheBlock) {
    // Every field filled to its room with no terminator, in a 1,000-byte
    // block that ends inside the file name.
    DownloadFields full;
    full.address = std::string(500, 'a');
    full.name = std::string(100, 'n');
    full.text1 = std::string(100, '1');
    full.text2 = std::string(100, '2');
    full.file = std::string(500, 'f');
    full.folder = std::string(500, 'd');
    full.bitrate = std::string(100, 'b');
    full.duration = std::string(300, 'u');  // the engine's room: read up to 100
    // 1,000 bytes: the address and the name are whole, the file name keeps the 200 bytes that fit,
    // and the folder and duration lie past the end, so they read empty.
    ASSERT_TRUE(Send(TM_ENGINE_NEW_TASK, DownloadBlock(full, 1000)));
    // 2,200 bytes hold every field. The duration still stops at 100 bytes, its room, although 300
    // were written.
    ASSERT_TRUE(Send(TM_ENGINE_NEW_TASK, DownloadBlock(full, 2200)));
    // 1,950 bytes leave only 50 bytes of duration, so here the block's end cuts the text before
    // its room does.
    ASSERT_TRUE(Send(TM_ENGINE_NEW_TASK, DownloadBlock(full, 1950)));
    // A 3-byte block: the address reads zzz, and every other field starts past the end and reads
    // empty.
    ASSERT_TRUE(Send(TM_ENGINE_NEW_TASK, std::string(3, 'z')));
    ASSERT_TRUE(owner.window.WaitFor(WM_MTL_ADD_DOWNLOAD, 4));
    const auto added = owner.window.Of(WM_MTL_ADD_DOWNLOAD);
    const auto& cut = *reinterpret_cast<const tagChannelDownload*>(added[0].wParam);
    EXPECT_EQ(cut.address, plat::WString(500, u'a'));
    EXPECT_EQ(cut.name, plat::WString(100, u'n'));
    EXPECT_EQ(cut.saveFileName, plat::WString(200, u'f'));
    EXPECT_EQ(cut.saveDir, u"");
    EXPECT_EQ(cut.duration, u"");
    const auto& whole = *reinterpret_cast<const tagChannelDownload*>(added[1].wParam);
    EXPECT_EQ(whole.saveDir, plat::WString(500, u'd'));
    EXPECT_EQ(whole.bitrate, plat::WString(100, u'b'));
    EXPECT_EQ(whole.duration, plat::WString(100, u'u'));
    const auto& shortDuration = *reinterpret_cast<const tagChannelDownload*>(added[2].wParam);
    EXPECT_EQ(shortDuration.duration, plat::WString(50, u'u'));
    const auto& tiny = *reinterpret_cast<const tagChannelDownload*>(added[3].wParam);
    EXPECT_EQ(tiny.address, u"zzz");
    EXPECT_EQ(tiny.name, u"");

    // A progress name filled to its 36 bytes runs into the percent: cut.
    std::string progress = ProgressBlock(std::string(1024, 'p'), std::string(36, 'q'), 1, 1, 0);
    ASSERT_TRUE(Send(TM_ENGINE_PROGRESS, progress));
    ASSERT_TRUE(owner.window.WaitFor(WM_MTL_DOWNLOAD_PROGRESS));
    const auto& p = Last<tagDownloadProgress>(WM_MTL_DOWNLOAD_PROGRESS);
    // The 1,024-byte address is read whole, even though no NUL follows it before the name.
    EXPECT_EQ(p.address, plat::WString(1024, u'p'));
    EXPECT_EQ(p.name, plat::WString(36, u'q'));
}

// With the window freeing each record at once, the heap count returns to its starting value only
// if the thread also frees every block it received. Each round posts seven messages, for 100
// rounds in all.
TEST_F(BtMessageThreadTest, ABurstLeavesNoBlockBehind) {
    owner.window.Forget();
    const size_t before = plat::HeapLiveBlockCount();
    constexpr int kRounds = 100;
    for (int i = 0; i < kRounds; ++i) {
        ASSERT_TRUE(Send(TM_ENGINE_NEW_TASK, DownloadBlock({}), i & 1));
        ASSERT_TRUE(Send(TM_ENGINE_NEW_PLAY_TASK, DownloadBlock({}, 1000)));
        ASSERT_TRUE(Send(TM_ENGINE_BT_PROGRESS, std::string(56, 'b')));
        ASSERT_TRUE(Send(TM_ENGINE_PROGRESS, ProgressBlock("a", "b", 1, 2, 0)));
        ASSERT_TRUE(Send(TM_ENGINE_FILE_SIZE, SizeBlock("a", "b", 7, 0, 0)));
        // Ids 100 and up: only the first two distinct ones, 100 and 101, stay in the slots.
        ASSERT_TRUE(Post(TM_ENGINE_INSTANCE, 100 + i));
        ASSERT_TRUE(Post(TM_ENGINE_PROGRESS, 0));
    }
    // Every round yields one size record and two new-download records, so these waits cover all
    // the block messages that produce a record.
    ASSERT_TRUE(owner.window.WaitFor(WM_MTL_DOWNLOAD_SIZE, kRounds));
    ASSERT_TRUE(owner.window.WaitFor(WM_MTL_ADD_DOWNLOAD, 2 * kRounds));
    EXPECT_TRUE(WaitForLiveBlocks(before)) << plat::HeapLiveBlockCount() << " left";
    // Each BT block gives exactly one record, so the count equals the number of rounds.
    EXPECT_EQ(owner.window.Count(WM_MTL_BT_PROGRESS), size_t{kRounds});
    EXPECT_EQ(owner.slots[0].load(), 100u);
    EXPECT_EQ(owner.slots[1].load(), 101u);
}

// Start must return with the queue already usable, and Stop must end the thread by itself within
// 100 ms, even with 600 messages still queued.
TEST(BtMessageThreadLife, StartsReadyAndStopsWithoutAKill) {
    FakeEngineOwner owner;
    CBtMessageThread thread(&owner);
    ASSERT_TRUE(thread.Start());
    EXPECT_EQ(std::u16string(thread.GetThreadName()), u"BT Message Thread");
    // The queue takes messages as soon as Start returns.
    EXPECT_TRUE(ui::PostThreadMessage(thread.GetThreadId(), TM_LOAD_DOWNLOADS, 0, 0));
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(thread.Stop());  // ended by itself, not terminated
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);

    // Blocks still queued at the stop are freed.
    const size_t before = plat::HeapLiveBlockCount();
    ASSERT_TRUE(thread.Start());
    // Each round queues a heap progress block and a playlist name, so Stop finds a full queue.
    for (int i = 0; i < 300; ++i) {
        void* block = HeapBlock(ProgressBlock("a", "b", 1, 2, 0));
        ASSERT_TRUE(ui::PostThreadMessage(thread.GetThreadId(), TM_ENGINE_PROGRESS,
                                          reinterpret_cast<ui::WParam>(block), 0));
        ASSERT_TRUE(ui::PostThreadMessage(thread.GetThreadId(), TM_LOAD_PLAYLIST,
                                          reinterpret_cast<ui::WParam>(new plat::WString(u"p")),
                                          0));
    }
    start = std::chrono::steady_clock::now();
    EXPECT_TRUE(thread.Stop());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
    // before was taken before the second Start, so any queued block that Stop did not free would
    // show up here.
    EXPECT_EQ(plat::HeapLiveBlockCount(), before);
    owner.window.Drain();
}
