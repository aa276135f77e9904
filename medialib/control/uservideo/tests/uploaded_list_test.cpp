// The uploaded videos: rows that follow the upload-complete list, and the
// play, page, address, share, guide and remove actions.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "branch_fixture.h"
#include "platform/global_memory.h"
#include "platform/registry.h"
#include "platform/start_recording.h"
#include "platform/ui/clipboard.h"

namespace {

// Logs a user in so that user-page addresses have a user id, and points VXT_RECORD_STARTS at a
// fresh file under VXT_ROOT so plat::ReadRecordedStarts can read back what the branch asked to
// open.
class UploadedList : public BranchTest {
protected:
    void SetUp() override {
        BranchTest::SetUp();
        LogIn(u"用户7");
        record_ = std::string(std::getenv("VXT_ROOT")) + "/starts.txt";
        // Deleting the old record file keeps entries from an earlier test out of this test's
        // expectations.
        std::filesystem::remove(record_);
        setenv("VXT_RECORD_STARTS", record_.c_str(), 1);
    }
    void TearDown() override {
        // Unsetting the variable stops later tests in the same process from writing to this
        // record.
        unsetenv("VXT_RECORD_STARTS");
        BranchTest::TearDown();
    }
    // Finished entities with ids and timestamps, as the list holds them.
    void Finished(std::vector<std::tuple<int64_t, int64_t, std::u16string>> uploads) {
        // The list is replaced entirely before the rebuild. File path C:\v\<title>.avi and url key
        // "k"+title are what the play, page and delete expectations below rely on.
        branch_->UploadCompleteList().Clear();
        for (const auto& [id, time, title] : uploads) {
            UGCSpace::UploadCompleteEntity entity;
            entity.m_uploadId = id;
            entity.m_timestamp = time;
            entity.m_fileSize = 1000;
            entity.SetTitle(title);
            entity.SetFilePath(u"C:\\v\\" + title + u".avi");
            entity.SetUrlKey(u"k" + title);
            branch_->UploadCompleteList().Add(entity);
        }
        branch_->RebuildUploadedList(true);
    }
    std::vector<std::u16string> Titles() {
        std::vector<std::u16string> out;
        for (HTREELISTITEM row : host_.Children(branch_->UploadedItem())) {
            out.push_back(host_.Text(row));
        }
        return out;
    }
    // at() throws when an id has no row, so a missing row fails the test instead of handing back a
    // null row.
    HTREELISTITEM Uploaded(int64_t id) { return branch_->UploadedMap().at(id); }
    tagSystemProcessItem* UploadedRecord(int64_t id) {
        // Uploaded rows carry a tagSystemProcessItem as their record, not a tagUploadingItem.
        return static_cast<tagSystemProcessItem*>(host_.GetItemData(Uploaded(id))->record);
    }
    std::string record_;
};

TEST_F(UploadedList, RowsFollowTheListNewestFirst) {
    Finished({{1, 100, u"a"}, {2, 300, u"b"}, {3, 200, u"c"}});
    // Rows are ordered by timestamp, newest first: 300, 200, 100 give b, c, a.
    EXPECT_EQ(Titles(), (std::vector<std::u16string>{u"b", u"c", u"a"}));
    // "a" left the list, "d" is new and newest: "a" goes, "d" comes first.
    Finished({{2, 300, u"b"}, {3, 200, u"c"}, {4, 400, u"d"}});
    EXPECT_EQ(Titles(), (std::vector<std::u16string>{u"d", u"b", u"c"}));
    // An empty list keeps the rows.
    Finished({});
    EXPECT_EQ(Titles().size(), 3u);
    // A changed title changes the row's text, not its place.
    Finished({{2, 300, u"b2"}, {3, 200, u"c"}, {4, 400, u"d"}});
    EXPECT_EQ(Titles(), (std::vector<std::u16string>{u"d", u"b2", u"c"}));
    EXPECT_EQ(UploadedRecord(2)->title, u"b2");
}

TEST_F(UploadedList, PlayOpensThePageWhenTheFileIsGone) {
    Finished({{5, 1, u"gone"}});
    const auto local = std::string(std::getenv("VXT_ROOT")) + "/here.avi";
    std::ofstream(local) << "x";
    Finished({{5, 1, u"gone"}, {6, 2, u"here"}});
    UploadedRecord(6)->filePath = plat::Utf8ToUtf16(local);
    // Row 6 points at a file that exists, so playing it goes to the host's player with that path.
    branch_->OnUploadMenuCommand(kCmdUploadPlay, Uploaded(6));
    ASSERT_EQ(host_.played.size(), 1u);
    EXPECT_EQ(host_.played[0].second, plat::Utf8ToUtf16(local));
    // Row 5's file does not exist, so the branch opens the video page built from the key "kgone"
    // instead.
    branch_->OnUploadMenuCommand(kCmdUploadPlay, Uploaded(5));
    const auto starts = plat::ReadRecordedStarts(record_);
    ASSERT_EQ(starts.size(), 1u);
    // Each recorded start holds tab-separated fields beginning with "open", and the last field is
    // empty.
    EXPECT_EQ(starts[0], "open\thttp://video.zorbiant.com/play_kgone.html\t");
}

TEST_F(UploadedList, PagesAndAddressesWithoutAKeyGoToTheUsersPage) {
    Finished({{7, 1, u"t"}});
    UploadedRecord(7)->urlKey.clear();
    // Without a url key, opening the page and opening the user's page both lead to the same space
    // page. The escaped user id is the two non-ASCII characters, as four bytes, followed by 7.
    branch_->OnUploadMenuCommand(kCmdUploadOpenPage, Uploaded(7));
    branch_->OnUploadMenuCommand(kCmdUploadMyPage, Uploaded(7));
    branch_->OnUploadMenuCommand(kCmdUploadCopyAddress, Uploaded(7));
    branch_->OnUploadMenuCommand(kCmdUploadShare, Uploaded(7));  // needs a key: nothing
    const std::string page = "http://space.zorbiant.com/%D3%C3%BB%A77/apps/ugc";
    EXPECT_EQ(plat::ReadRecordedStarts(record_),
              (std::vector<std::string>{"open\t" + page + "\t", "open\t" + page + "\t"}));
    // Copying the address also falls back to the space page when there is no key.
    EXPECT_EQ(plat::ui::GetClipboardText(plat::fw::HWND{}).value_or(u"<none>"),
              plat::Utf8ToUtf16(page));
    EXPECT_TRUE(PlayerTexts().empty());
}

TEST_F(UploadedList, ABusyClipboardKeepsItsTextAndFreesTheCopy) {
    Finished({{8, 1, u"t"}});
    ASSERT_TRUE(plat::ui::SetClipboardText(plat::fw::HWND{}, u"before"));
    // While the test holds the clipboard open, the branch cannot take it. The earlier text must
    // survive, and the copy's memory must still be freed.
    ASSERT_TRUE(plat::ui::OpenClipboard(plat::fw::HWND{}));  // someone holds it
    branch_->CopyPlayAddress(Uploaded(8));
    plat::ui::CloseClipboard();
    EXPECT_EQ(plat::ui::GetClipboardText(plat::fw::HWND{}).value_or(u""), u"before");
    // LeakSanitizer (asan preset) sees the global block freed.
}

TEST_F(UploadedList, ShareAndGuidePostsToThePlayer) {
    Finished({{42, 1, u"海"}});
    branch_->ShareVideo(Uploaded(42));
    branch_->OnRowClick(Uploaded(42));  // a click posts the guide page
    // Player texts read as code:text. Sharing posts code 1000, and a row click posts the guide
    // address with code 20484.
    EXPECT_EQ(PlayerTexts(),
              (std::vector<std::string>{
                  "1000:分享视频:#海#\r\nhttp://video.zorbiant.com/play_k%BA%A3.html",
                  "20484:http://guide.zorbiant.com/ugc_movie.html?movie=42&userid=%D3%C3%BB%A77"}));
    const auto guide = player_->Messages().back();
    EXPECT_EQ(guide.View().subtype, 3);
    const std::string address =
        "http://guide.zorbiant.com/ugc_movie.html?movie=42&userid=%D3%C3%BB%A77";
    // The length counts the address's characters, and the block grows by two bytes per character
    // on top of a fixed 278.
    EXPECT_EQ(guide.View().length, static_cast<int32_t>(address.size()));  // without its zero
    EXPECT_EQ(guide.block.size(), 278 + 2 * address.size());
}

TEST_F(UploadedList, RemoveFromTheListOnlyOnResultZero) {
    Finished({{9, 1, u"t"}});
    // commandCode sets the result of the delete command. With 8 the row and the list entry both
    // stay, and the command carried the file path with 32768.
    commandCode = 8;
    branch_->OnUploadMenuCommand(kCmdUploadDelete, Uploaded(9));
    EXPECT_EQ(branch_->UploadedMap().count(9), 1u);
    EXPECT_TRUE(branch_->UploadCompleteList().Contains(9));
    EXPECT_EQ(Commands().back(), "C:\\v\\t.avi:32768");
    commandCode = 0;
    // Only result 0 removes the row from the map and the entity from the list.
    branch_->OnUploadMenuCommand(kCmdUploadDelete, Uploaded(9));
    EXPECT_EQ(branch_->UploadedMap().count(9), 0u);
    EXPECT_FALSE(branch_->UploadCompleteList().Contains(9));
    EXPECT_TRUE(host_.boxes.empty());  // no confirmation
}

}  // namespace
