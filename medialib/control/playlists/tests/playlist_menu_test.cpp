// The playlists' menus, the tool bar's targets, "select all" and the play
// mode commands with the mode menu's check marks.
#include <gtest/gtest.h>

#include "fake_branch_window.h"
#include "mlc/play_modes.h"
#include "mlc/playlist_branch.h"
#include "mlc/playlist_dialogs.h"

namespace {

using namespace mlc_test;

class PlaylistMenus : public ::testing::Test {
protected:
    // Settings are initialised before AddEntry reads m_strDataFolder, the fake window gets its
    // branch and store before anything uses them, and the default list is looked up by name only
    // after LoadPlaylists has run.
    void SetUp() override {
        theSetting.Init();
        window_.branch = &branch_;
        store_ = std::make_unique<CMediaLibraryStore>(&window_);
        window_.store = store_.get();
        store_->LoadPlaylists(1, 0);
        defaults_ = Child(u"默认播放列表");
        other_ = AddList(u"Other");
        third_ = AddList(u"Third");
        entryA_ = AddEntry(other_, u"a.mp3");
        entryB_ = AddEntry(other_, u"b.mp3");
    }

    // Finds a top-level playlist node by its text under the playlists node.
    MediaTreeItem Child(const plat::WString& name) { return W().Child(W().PlaylistsNode(), name); }
    MediaTreeItem AddList(const plat::WString& name) {
        branch_.AddPlaylist(NewPlaylistRecord(name), kPlaylistFromCategory);
        return Child(name);
    }
    MediaTreeItem AddEntry(MediaTreeItem list, const plat::WString& name) {
        // Each entry is a real 40960-byte file under the data folder's Temp directory, written
        // before the branch is asked to add it.
        const plat::WString path = theSetting.m_strDataFolder + u"\\Temp\\" + name;
        Write(path, std::string(40960, 'x'));
        branch_.AddMediaToPlaylist(path, list, kEntryFromFiles);
        // The name lookup comes after W().Pump(), so the add has been processed by the fake window
        // before the entry is searched for.
        W().Pump();
        return W().Child(list, name);
    }
    // Keeps only the ids of PlaylistMenuLines, in menu order, so cases compare menus without their
    // texts.
    std::vector<uint32_t> Ids(MediaTreeItem item) {
        std::vector<uint32_t> ids;
        for (const auto& line : branch_.PlaylistMenuLines(item)) {
            ids.push_back(line.id);
        }
        return ids;
    }
    FakeBranchWindow& W() { return window_; }

    FakeBranchWindow window_;
    // Declared after window_, so window_ exists when branch_ is built from its address and
    // outlives it; store_, declared later, is destroyed first.
    CPlaylistBranch branch_{&window_};
    std::unique_ptr<CMediaLibraryStore> store_;
    MediaTreeItem defaults_ = nullptr;
    MediaTreeItem other_ = nullptr;
    MediaTreeItem third_ = nullptr;
    MediaTreeItem entryA_ = nullptr;
    MediaTreeItem entryB_ = nullptr;
};

TEST_F(PlaylistMenus, MenuItemsFollowTheSelection) {
    // The ids every playlist menu below ends with, zeros included; with() appends them to a case's
    // own leading ids, so "nothing selected" expects {0x3000D, 0x30002, 0, 0x30004, ...}.
    const std::vector<uint32_t> tail{0, 0x30004, 0x30005, 0, 0x30007, 0, 0x30008, 0, 0x30001};
    auto with = [&](std::vector<uint32_t> head) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    struct Case {
        const char* what;
        std::vector<MediaTreeItem> selected;
        MediaTreeItem clicked;
        std::vector<uint32_t> ids;
    } cases[] = {
        {"the playlists node", {}, W().PlaylistsNode(), {0x30001}},
        {"nothing selected", {}, other_, with({0x3000D, 0x30002})},
        {"one, not the configured", {other_}, other_, with({0x3000D, 0x3000C, 0x30003, 0x30002})},
        {"the configured default alone", {defaults_}, defaults_, with({0x3000D})},
        {"two with the default", {defaults_, third_}, third_, with({0x3000D, 0x30003, 0x30002})},
        {"an entry, not playing",
         {entryA_},
         entryA_,
         {0x30009, 0x3000B, 0x30006, 0, 0x30004, 0x30005, 0, 0x30008, 0, 0x30001, 0, 0x3000E}},
        {"an entry but none selected", {}, entryA_, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The selection is cleared before each case so items from the previous case don't carry
        // over.
        W().Select({});
        for (MediaTreeItem item : c.selected) {
            W().AddToSelection(item);
        }
        EXPECT_EQ(Ids(c.clicked), c.ids);
    }
    // The first selected entry playing offers "停止(&S)" in place of "播放(&P)".
    W().Select({entryB_, entryA_});
    W().current = entryB_;
    const auto lines = branch_.PlaylistMenuLines(entryA_);
    EXPECT_EQ(lines.front().id, 0x3000Au);
    EXPECT_EQ(plat::WString(lines.front().text), u"停止(&S)");
    // With the selection cleared, sending the command on entryA_ still counts one stop.
    W().Select({});
    branch_.OnPlaylistCommand(0x3000A, entryA_);
    EXPECT_EQ(W().stops, 1);
}

TEST_F(PlaylistMenus, TheToolBarsTargetsFollowTheSelectionThenTheExpandedList) {
    // Expected targets: a selected playlist itself; for a selected entry its parent list plus the
    // entry, other_ because entryB_ is selected ahead of third_; with only the playlists node
    // selected, the first expanded list; with nothing, the first list, defaults_.
    struct Case {
        const char* what;
        std::vector<MediaTreeItem> selected;
        std::vector<MediaTreeItem> expanded;
        MediaTreeItem active;
        MediaTreeItem entry;
    } cases[] = {
        {"a selected playlist", {third_}, {}, third_, nullptr},
        {"a selected entry", {entryB_, third_}, {}, other_, entryB_},
        {"the first expanded", {W().PlaylistsNode()}, {third_}, third_, nullptr},
        {"else the first", {}, {}, defaults_, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every list is collapsed first so only the case's own lists count as expanded.
        for (MediaTreeItem item : {defaults_, other_, third_}) {
            N(item)->expanded = false;
        }
        for (MediaTreeItem item : c.expanded) {
            N(item)->expanded = true;
        }
        W().Select({});
        for (MediaTreeItem item : c.selected) {
            W().AddToSelection(item);
        }
        EXPECT_EQ(branch_.GetActivePlaylist(), c.active);
        EXPECT_EQ(branch_.GetSelectedPlaylistEntry(), c.entry);
    }
}

TEST_F(PlaylistMenus, SelectAllSelectsTheSiblings) {
    // On a playlist the command selects all three lists; on an entry it selects both entries of
    // that entry's list, in tree order.
    branch_.OnPlaylistCommand(0x30008, third_);
    EXPECT_EQ(W().SelectedNodes(), (std::vector<MediaTreeItem>{defaults_, other_, third_}));
    branch_.OnPlaylistCommand(0x30008, entryB_);
    EXPECT_EQ(W().SelectedNodes(), (std::vector<MediaTreeItem>{entryA_, entryB_}));
}

TEST_F(PlaylistMenus, PlayModeCommandsKeepTheWrapBitAndTheMenuChecksInItsOrder) {
    // Traced from the table: bit 0x10 survives the first four commands while the low part is
    // replaced (0x14 becomes 0x11, 0x12 becomes 0x18), 0x3002A flips only 0x10, and 0x30040,
    // 0x30041 and 0 leave the mode alone.
    struct Case {
        uint32_t command;
        int32_t before;
        int32_t after;
    } commands[] = {
        {0x30027, 0x14, 0x11}, {0x30028, 0x14, 0x12}, {0x30029, 0x01, 0x04},
        {0x3002B, 0x12, 0x18}, {0x3002A, 0x14, 0x04}, {0x3002A, 0x04, 0x14},
        {0x30040, 0x14, 0x14}, {0x30041, 0x14, 0x14}, {0, 0x14, 0x14},
    };
    for (const Case& c : commands) {
        SCOPED_TRACE(c.command);
        W().playMode = c.before;
        branch_.OnPlaylistCommand(c.command, other_);
        EXPECT_EQ(W().playMode, c.after);
    }
    // The checked command follows low bits in the order 1, 4, 8, 2: 0x15 has 1 and 4 and checks
    // 0x30027, 0x0E has 2, 4 and 8 and checks 0x30029, and 0x10 checks nothing.
    struct Check {
        int32_t mode;
        uint32_t kind;
    } checks[] = {{0x15, 0x30027}, {0x0E, 0x30029}, {0x0A, 0x3002B}, {0x12, 0x30028}, {0x10, 0}};
    for (const Check& c : checks) {
        EXPECT_EQ(CheckedPlayKindCommand(c.mode), c.kind) << c.mode;
    }
}

TEST_F(PlaylistMenus, AddFilesUsesTheChosenPathsAndTheDialogBufferSplitsNames) {
    W().chosenFiles = {theSetting.m_strDataFolder + u"\\Temp\\a.mp3",
                       theSetting.m_strDataFolder + u"\\Temp\\new.txt"};
    branch_.OnPlaylistCommand(0x30004, entryA_);  // an entry's playlist
    W().Pump();
    EXPECT_EQ(W().chooserTitles.back(), u"选择文件添加到播放列表 \"Other\"");
    EXPECT_EQ(W().Texts(other_).size(), 2u);  // a.mp3 was there; the text file is no media

    // Directory first, then each name, each NUL-ended, with an extra NUL at the end; sizeof / 2
    // counts UTF-16 units, 27 here including the literal's own terminator.
    const char16_t multi[] = u"C:\\Music\0one.mp3\0two.mp3\0\0";
    EXPECT_EQ(ChosenPaths(multi, sizeof(multi) / 2),
              (std::vector<plat::WString>{u"C:\\Music\\one.mp3", u"C:\\Music\\two.mp3"}));
    // With one file the buffer holds only the full path, which comes back unchanged.
    const char16_t single[] = u"C:\\Music\\one.mp3\0\0";
    EXPECT_EQ(ChosenPaths(single, sizeof(single) / 2),
              std::vector<plat::WString>{u"C:\\Music\\one.mp3"});
    const plat::WString filter = FilterForDialog(kPlaylistFileFilter);
    // The length 15 is given explicitly because a plain pointer constructor would stop at the
    // first embedded NUL, after nine characters.
    const plat::WString end(u"所有文件(*.*)\0*.*\0\0", 15);
    EXPECT_EQ(filter.substr(filter.size() - end.size()), end);
}

}  // namespace
