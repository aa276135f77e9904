// The rules of the download rows that need no window: the menu by state and
// selection, the activity bits, the files a download plays, the free space
// of a path's drive and the engine's delete notice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "mlc/downloads/ansi_cut.h"
#include "mlc/downloads/download_files.h"
#include "mlc/downloads/download_rules.h"
#include "platform/disk_free_space.h"
#include "platform/files.h"
#include "platform/process_heap.h"

namespace {

using namespace download_cmd;

// Reduces a menu to its ids, zero entries included, so whole menus compare in one assertion.
std::vector<uint32_t> Ids(const std::vector<DownloadMenuEntry>& menu) {
    std::vector<uint32_t> ids;
    for (const DownloadMenuEntry& entry : menu) {
        ids.push_back(entry.id);
    }
    return ids;
}

TEST(DownloadMenu, ItemsFollowTheClickedStateAndTheSelection) {
    constexpr int32_t S = kDownloadStopped, R = kDownloadRunning, P = kDownloadPlaying,
                      F = kDownloadFinished;
    // The entries every single-selection menu shares after its state-specific head.
    const std::vector<uint32_t> tail = {
        0, kLocateFile, kRemoveFromList, kDeleteCompletely, 0, kAutoNext, 0, kProperties};
    // Builds a full single-selection menu: the state head, the shared tail, then any end entries.
    auto with = [&](std::vector<uint32_t> head, std::vector<uint32_t> end = {}) {
        head.insert(head.end(), tail.begin(), tail.end());
        head.insert(head.end(), end.begin(), end.end());
        return head;
    };
    const struct {
        const char* name;
        int32_t state;
        size_t selected;
        std::vector<uint32_t> ids;
    } rows[] = {
        {"stopped", S, 1, with({kDownload, kPlay, kStartAll, kStopAll})},
        {"stopped, nothing selected", S, 0, with({kDownload, kPlay, kStartAll, kStopAll})},
        {"stopped and finished", S | F, 1, with({kPlay})},
        {"downloading", R, 1, with({kPlay, kStop, kStartAll, kStopAll}, {kNetworkSettings})},
        {"playing", P, 1, with({kDownload, kStop, kStartAll, kStopAll})},
        {"playing and finished", P | F, 1, with({kStop})},
        {"no state bit", 0, 1, with({kStartAll, kStopAll})},
        {"two selected",
         R,
         2,
         {kStartSelected, kStopSelected, 0, kRemoveSelected, kDeleteSelected}},
        {"many selected, clicked one finished", S | F, 5, {kRemoveSelected, kDeleteSelected}},
    };
    // The third argument, the auto-next mark, changes no ids. Zero selected builds the same menu
    // as one. Two or more selected switch to the selection menu, which keeps only remove and
    // delete when the clicked row is finished.
    for (const auto& row : rows) {
        EXPECT_EQ(Ids(DownloadMenuEntries(row.state, row.selected, true)), row.ids) << row.name;
    }
}

TEST(DownloadMenu, TextsAndTheAutoNextMark) {
    // Running, one selected, auto next off. Indices 4, 8 and 10 hold the zero entries, and network
    // settings follows properties at index 12.
    const auto menu = DownloadMenuEntries(kDownloadRunning, 1, false);
    EXPECT_EQ(menu[0], (DownloadMenuEntry{kPlay, u"播放(&P)", false}));
    EXPECT_EQ(menu[1], (DownloadMenuEntry{kStop, u"停止(&S)", false}));
    EXPECT_EQ(menu[2], (DownloadMenuEntry{kStartAll, u"全部开始(&M)", false}));
    EXPECT_EQ(menu[3], (DownloadMenuEntry{kStopAll, u"全部停止(&G)", false}));
    EXPECT_EQ(menu[5], (DownloadMenuEntry{kLocateFile, u"定位文件(&L)...", false}));
    EXPECT_EQ(menu[6], (DownloadMenuEntry{kRemoveFromList, u"仅从列表删除(&T)", false}));
    EXPECT_EQ(menu[7], (DownloadMenuEntry{kDeleteCompletely, u"彻底删除(&C)...", false}));
    EXPECT_EQ(menu[9], (DownloadMenuEntry{kAutoNext, u"自动顺序下载(&B)", false}));
    EXPECT_EQ(menu[11], (DownloadMenuEntry{kProperties, u"属性(&F)...", false}));
    EXPECT_EQ(menu[12], (DownloadMenuEntry{kNetworkSettings, u"网络属性(&N)...", false}));
    // With auto next on, entry 9 carries the mark.
    EXPECT_TRUE(DownloadMenuEntries(kDownloadRunning, 1, true)[9].checked);
    const auto stopped = DownloadMenuEntries(kDownloadStopped, 1, true);
    EXPECT_EQ(stopped[0], (DownloadMenuEntry{kDownload, u"下载(&D)", false}));
    // With two selected, the texts switch to the selection wording and drop the trailing dots.
    const auto many = DownloadMenuEntries(kDownloadStopped, 2, true);
    EXPECT_EQ(many[0].text, u"开始下载(&M)");
    EXPECT_EQ(many[1].text, u"停止下载(&G)");
    EXPECT_EQ(many[3].text, u"仅从列表删除(&T)");
    EXPECT_EQ(many[4].text, u"彻底删除(&C)");
}

TEST(DownloadRules, AnActivityReplacesTheOtherTwoAndKeepsTheFinishedBit) {
    tagChannelDownload d;
    // The before values cover single bits, bits with the finished bit, the finished bit alone and
    // three bits together. Whatever of kDownloadFinished was in before survives, joined by the new
    // activity.
    for (int32_t before : {0x01, 0x02, 0x04, 0x11, 0x12, 0x14, 0x10, 0x07}) {
        for (int32_t activity : {kDownloadStopped, kDownloadRunning, kDownloadPlaying}) {
            d.state = before;
            SetDownloadActivity(d, activity);
            EXPECT_EQ(d.state, (before & kDownloadFinished) | activity)
                << before << " " << activity;
        }
    }
}

// Spaces, '&' and CJK characters pass through unencoded, and the play suffix follows a second '?'
// after the address's own query.
TEST(DownloadRules, CommandAddressesStayUnencoded) {
    tagChannelDownload d;
    d.address = u"bt://host/a b?x=1&y=视频";
    d.saveDir = u"D:\\我的 下载";
    d.saveFileName = u"片 1.rmvb";
    EXPECT_EQ(
        MakePlayCommandAddress(d),
        u"bt://host/a b?x=1&y=视频?URLAction=55&SaveDir=D:\\我的 下载&SaveFileName=片 1.rmvb");
}

class DownloadFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Drive E: is mapped to a folder under VXT_ROOT through VXT_DRIVE_E.
        root_ = std::filesystem::path(std::getenv("VXT_ROOT")) / "e";
        std::filesystem::create_directories(root_);
        setenv("VXT_DRIVE_E", root_.c_str(), 1);
    }
    void Touch(const char* name) {
        ASSERT_TRUE(plat::fs::WriteFileAtomic((root_ / name).string(), "x"));
    }
    std::filesystem::path root_;
};

TEST_F(DownloadFiles, TheFinishedFileComesFirstThenItsPmvCompanion) {
    tagChannelDownload d;
    d.fullPath = u"E:\\a.rmvb";
    // With no file yet, the path is empty.
    EXPECT_EQ(GetDownloadFilePath(d), u"");
    Touch("a.rmvb.pmv");
    // When only the companion exists, it is used; once the .rmvb exists, the .rmvb wins.
    EXPECT_EQ(GetDownloadFilePath(d), u"E:\\a.rmvb.pmv");
    Touch("a.rmvb");
    EXPECT_EQ(GetDownloadFilePath(d), u"E:\\a.rmvb");
    EXPECT_EQ(ResolvePmvPath(u"E:\\A.RMVB"), u"E:\\A.RMVB");  // names resolve ignoring case
    EXPECT_EQ(ResolvePmvPath(u""), u"");
    EXPECT_EQ(ResolvePmvPath(u"Q:\\none"), u"");
}

TEST_F(DownloadFiles, FreeSpaceOfThePathsDrive) {
    plat::DiskFreeSpace space;
    space.availableToCaller = 123456789012;
    plat::SetDiskFreeSpaceOverride('E', space);
    // Only the drive letter matters, in either case. An empty path and an unmapped drive both give
    // 0.
    EXPECT_EQ(GetPathFreeSpace(u"E:\\Down\\a.rmvb"), 123456789012);
    EXPECT_EQ(GetPathFreeSpace(u"e:\\"), 123456789012);
    EXPECT_EQ(GetPathFreeSpace(u"E:"), 0);  // fewer than three characters
    EXPECT_EQ(GetPathFreeSpace(u""), 0);
    EXPECT_EQ(GetPathFreeSpace(u"Q:\\nothing mapped"), 0);
    plat::ClearDiskFreeSpaceOverrides();
}

TEST(DeleteTaskBlock, HoldsTheAddressCutBetweenCharactersWithinItsRoom) {
    const struct {
        const char* name;
        plat::WString address;
        size_t bytes;
    } rows[] = {
        {"short", u"bt://host/电影", 14},
        {"exactly 1024 bytes", plat::WString(1024, u'a'), 1024},
        {"one byte over", plat::WString(1025, u'a'), 1024},
        // 1 + 2 * 512 bytes: the last character would end at 1025.
        {"a double-byte character at the edge", u"a" + plat::WString(600, u'视'), 1023},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each block comes from the process heap and is freed at the end of its row.
        void* block = MakeDeleteTaskBlock(row.address);
        ASSERT_NE(block, nullptr);
        // The block is always 1057 bytes, however long the address is.
        EXPECT_EQ(plat::HeapSize(plat::GetProcessHeap(), 0, block), 1057u);
        const char* text = static_cast<const char*>(block);
        EXPECT_EQ(std::strlen(text), row.bytes);
        // The text equals the ANSI prefix that fits in 1024 bytes, so 1025 'a's keep 1024.
        EXPECT_EQ(text, AnsiPrefixWithin(row.address, 1024));
        // Every byte after the text up to the block's end is zero, so the text is always
        // terminated.
        const bool restZero =
            std::all_of(text + row.bytes, text + 1057, [](char c) { return c == 0; });
        EXPECT_TRUE(restZero);
        plat::HeapFree(plat::GetProcessHeap(), 0, block);
    }
}

}  // namespace
