// The playlists branch against a plain tree and the real store: names of
// new playlists, rename and delete with their questions, the two special
// playlists, entries from files, folders, drops and moves, and a restart.
#include <gtest/gtest.h>

#include <filesystem>

#include "fake_branch_window.h"
#include "mlc/playlist_branch.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

using namespace mlc_test;

class Playlists : public ::testing::Test {
protected:
    // Settings are initialised once per test. Start can then be called again over the same data
    // folder to simulate a restart.
    void SetUp() override {
        theSetting.Init();
        Start();
    }

    // (Re)starts the control: a new window, branch and store over the same
    // data folder, playlists enumerated as the window's creation asks.
    void Start() {
        // The old branch and store are destroyed before the window they point to, which is only
        // replaced afterwards.
        branch_.reset();
        store_.reset();
        window_ = std::make_unique<FakeBranchWindow>();
        branch_ = std::make_unique<CPlaylistBranch>(window_.get());
        window_->branch = branch_.get();
        store_ = std::make_unique<CMediaLibraryStore>(window_.get());
        window_->store = store_.get();
        // Enumerates the playlists found in the data folder. On a first start this leaves only the
        // default playlist, which the first test checks.
        store_->LoadPlaylists(1, 0);
    }

    // Loads the entries the store was asked for.
    void LoadRequested() {
        // Each recorded request is replayed through the store. Pump then delivers the entry blocks
        // that the load posted.
        for (const auto& [name, item] : window_->loadRequests) {
            store_->LoadPlaylist(name, item);
        }
        window_->loadRequests.clear();
        window_->Pump();
    }

    MediaTreeItem Playlist(const plat::WString& name) { return window_->Child(Root(), name); }
    MediaTreeItem Root() { return window_->PlaylistsNode(); }
    std::vector<plat::WString> Names() { return window_->Texts(Root()); }
    bool FileOf(const plat::WString& name) {
        // A playlist is saved as <name>.xml in the PlayList folder under the data folder.
        return Exists(theSetting.m_strDataFolder + u"\\PlayList\\" + name + u".xml");
    }
    MediaTreeItem NewPlaylist() {
        // Finds the new playlist through the rename edit the branch starts for it, so this relies
        // on every new playlist beginning a rename.
        branch_->OnPlaylistCommand(0x30001, Root());
        return window_->renames.back().first;
    }
    // A media file in the data folder's Temp folder.
    plat::WString Media(const plat::WString& name, size_t size = 40960) {
        const plat::WString path = theSetting.m_strDataFolder + u"\\Temp\\" + name;
        Write(path, std::string(size, 'm'));
        return path;
    }
    MediaTreeItem AddEntry(const plat::WString& path, MediaTreeItem playlist, int32_t code) {
        branch_->AddMediaToPlaylist(path, playlist, code);
        window_->Pump();
        // Yields nullptr either when the playlist has no children or when no child carries this
        // file name.
        return window_->FirstChild(playlist) == nullptr ? nullptr
                                                        : window_->Child(playlist, EntryName(path));
    }
    static plat::WString EntryName(const plat::WString& path) {
        // Takes the text after the last backslash. Without a backslash, rfind gives npos, npos + 1
        // wraps to 0, and the whole string is kept.
        return path.substr(path.rfind(u'\\') + 1);
    }
    plat::WString Rename(MediaTreeItem item, const plat::WString& name) {
        // The name is allocated on the heap because OnRenamePlaylist receives it as a pointer.
        branch_->OnRenamePlaylist(item, new plat::WString(name));
        // Yields the node's text after the rename, or an empty string when the playlists node has
        // no children.
        return window_->FirstChild(Root()) ? plat::WString(N(item)->text) : plat::WString();
    }

    std::unique_ptr<FakeBranchWindow> window_;
    std::unique_ptr<CPlaylistBranch> branch_;
    std::unique_ptr<CMediaLibraryStore> store_;
};

TEST_F(Playlists, AFirstStartMakesTheDefaultPlaylistAndNewOnesTakeTheSmallestFreeNumber) {
    EXPECT_EQ(Names(), std::vector<plat::WString>{u"默认播放列表"});
    EXPECT_TRUE(FileOf(u"默认播放列表"));
    EXPECT_EQ(branch_->DefaultPlaylistItem(), Playlist(u"默认播放列表"));
    EXPECT_EQ(branch_->ConfigPlaylistItem(), Playlist(u"默认播放列表"));

    // The root is collapsed first so that the check below can see the new playlist expand it.
    N(Root())->expanded = false;
    const MediaTreeItem first = NewPlaylist();
    EXPECT_EQ(N(first)->text, u"新列表1");
    EXPECT_TRUE(FileOf(u"新列表1"));
    EXPECT_TRUE(window_->IsExpanded(Root()));               // code 8 opens the playlists
    EXPECT_EQ(window_->renames.back().second, u"新列表1");  // and starts the rename
    // Names count up from 1 while lower numbers are taken.
    EXPECT_EQ(N(NewPlaylist())->text, u"新列表2");

    // IDYES answers the delete question.
    window_->answers = {plat::ui::IDYES};
    branch_->DeletePlaylist(first, true);
    EXPECT_FALSE(FileOf(u"新列表1"));
    // After 新列表1 is deleted, 1 is the smallest free number again. The new node is appended, so the
    // names end out of numeric order.
    EXPECT_EQ(N(NewPlaylist())->text, u"新列表1");
    EXPECT_EQ(Names(), (std::vector<plat::WString>{u"默认播放列表", u"新列表2", u"新列表1"}));
}

TEST_F(Playlists, RenamesIgnoreCaseOnlyChangesRefuseClashesAndMoveTheFile) {
    const MediaTreeItem abc = NewPlaylist();
    ASSERT_EQ(Rename(abc, u"abc"), u"abc");
    const MediaTreeItem other = NewPlaylist();
    ASSERT_EQ(Rename(other, u"Other"), u"Other");
    // Making abc the configured playlist lets the last checks see that the configured name follows
    // the rename.
    branch_->SetDefaultPlaylist(abc);

    struct Case {
        const char16_t* typed;
        const char16_t* shown;  // the node's text afterwards
        bool clash;
    } cases[] = {
        {u"ABC", u"abc", false},   // case only: nothing changes
        {u"other", u"abc", true},  // another playlist's name in any case
        {u"OTHER", u"abc", true},        {u"默认播放列表", u"abc", true},
        {u"bad/name", u"abc", false},  // no file name: ends silently
        {u"Renamed", u"Renamed", false},
    };
    // Every case renames abc. Only the last one succeeds, so all earlier cases expect the text to
    // stay abc.
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::Utf16ToUtf8(c.typed));
        window_->messages.clear();
        EXPECT_EQ(Rename(abc, c.typed), c.shown);
        if (c.clash) {
            ASSERT_EQ(window_->messages.size(), 1u);
            EXPECT_EQ(window_->messages[0].text,
                      u"列表\"" + plat::WString(c.typed) + u"\"已存在！");
            EXPECT_EQ(window_->messages[0].caption, u"重命名播放列表失败");
            EXPECT_EQ(window_->messages[0].type, plat::ui::MB_OK | plat::ui::MB_ICONERROR);
        } else {
            EXPECT_TRUE(window_->messages.empty());
        }
    }
    EXPECT_FALSE(FileOf(u"abc"));
    EXPECT_TRUE(FileOf(u"Renamed"));
    EXPECT_EQ(store_->GetDefaultPlaylist(), u"Renamed");  // the configured name follows
    EXPECT_EQ(branch_->GetConfigPlaylistName(), u"Renamed");
    EXPECT_EQ(N(Playlist(u"Other"))->text, u"Other");
}

TEST_F(Playlists, DeletingAsksOncePerSelectedPlaylistAndSparesTheDefault) {
    std::vector<MediaTreeItem> lists;
    for (const char16_t* name : {u"One", u"Two", u"Three"}) {
        lists.push_back(NewPlaylist());
        Rename(lists.back(), name);
    }
    window_->Select({lists[0], lists[1], lists[2]});
    // Answers are consumed in selection order: One is kept (IDNO), while Two and Three are
    // deleted.
    window_->answers = {plat::ui::IDNO, plat::ui::IDYES, plat::ui::IDYES};
    branch_->OnPlaylistCommand(0x30003, lists[0]);

    ASSERT_EQ(window_->messages.size(), 3u);
    EXPECT_EQ(window_->messages[0].text, u"确定要删除播放列表“One”吗？");
    EXPECT_EQ(window_->messages[2].text, u"确定要删除播放列表“Three”吗？");
    EXPECT_EQ(window_->messages[0].caption, u"删除播放列表");
    EXPECT_EQ(window_->messages[0].type, plat::ui::MB_YESNO | plat::ui::MB_ICONQUESTION);
    EXPECT_EQ(Names(), (std::vector<plat::WString>{u"默认播放列表", u"One"}));
    EXPECT_TRUE(FileOf(u"One"));
    EXPECT_FALSE(FileOf(u"Two"));
    EXPECT_FALSE(FileOf(u"Three"));
    // The kept playlist's deleting flag is cleared again after the refused question.
    EXPECT_EQ(static_cast<tagPlaylist*>(N(lists[0])->data->record)->flags & kPlaylistDeleting, 0);

    // The default playlist is never asked about, from the menu or the tool bar.
    window_->messages.clear();
    window_->Select({Playlist(u"默认播放列表")});
    // The default playlist is tried once selected and once with an empty selection, so the
    // command's target is used in the second case.
    branch_->OnPlaylistCommand(0x30003, Playlist(u"默认播放列表"));
    window_->Select({});
    branch_->OnPlaylistCommand(0x30003, Playlist(u"默认播放列表"));
    EXPECT_TRUE(window_->messages.empty());
    EXPECT_TRUE(FileOf(u"默认播放列表"));

    // A second delete while the question is open does nothing.
    window_->duringMessage = [&] { branch_->DeletePlaylist(lists[0], true); };
    window_->answers = {plat::ui::IDYES};
    branch_->DeletePlaylist(lists[0], true);
    EXPECT_EQ(window_->messages.size(), 1u);
    EXPECT_EQ(Names(), std::vector<plat::WString>{u"默认播放列表"});
}

TEST_F(Playlists, DeletingTheConfiguredPlaylistFallsBackToTheDefaultAndSavesIt) {
    const MediaTreeItem mine = NewPlaylist();
    Rename(mine, u"Mine");
    // This command makes the target the configured playlist; the store's default name changes to
    // Mine.
    branch_->OnPlaylistCommand(0x3000C, mine);
    EXPECT_EQ(store_->GetDefaultPlaylist(), u"Mine");
    EXPECT_EQ(branch_->ConfigPlaylistItem(), mine);

    branch_->DeletePlaylist(mine, false);
    EXPECT_EQ(branch_->ConfigPlaylistItem(), Playlist(u"默认播放列表"));
    EXPECT_EQ(branch_->GetConfigPlaylistName(), u"默认播放列表");
    EXPECT_EQ(store_->GetDefaultPlaylist(), u"默认播放列表");
}

TEST_F(Playlists, APlaylistTypedWithCapitalsKeepsItsEntriesAfterARenameAndARestart) {
    const MediaTreeItem item = NewPlaylist();
    Rename(item, u"my list");
    // A rename that changes only the case leaves the stored name, and its file, as they are.
    Rename(item, u"My List");  // case only: kept as "my list"
    const plat::WString song = Media(u"song.mp3");
    AddEntry(song, item, kEntryFromFiles);
    Rename(item, u"Road Trip");
    const plat::WString film = Media(u"Film.AVI");
    AddEntry(film, Playlist(u"Road Trip"), kEntryFromFiles);
    Rename(Playlist(u"Road Trip"), u"My List");
    branch_->SetDefaultPlaylist(Playlist(u"My List"));

    // Restarts over the same data folder, because Start does not run theSetting.Init again.
    Start();
    // Restarting asks for the configured playlist's entries, and replaying those requests fills
    // the playlist.
    LoadRequested();  // the configured list's entries are asked for at once
    const MediaTreeItem again = Playlist(u"My List");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(branch_->ConfigPlaylistItem(), again);
    EXPECT_EQ(window_->Texts(again), (std::vector<plat::WString>{u"song.mp3", u"Film.AVI"}));
    EXPECT_EQ(window_->toolbarShown, 0);  // entries from the file touch no tool bar
}

TEST_F(Playlists, OnlyMediaFilesOfTheMinimumSizeBecomeEntriesAndEachPathOnce) {
    const MediaTreeItem list = Playlist(u"默认播放列表");
    struct Case {
        plat::WString path;
        bool added;
    } cases[] = {
        {Media(u"small.mp3", 40959), false},
        {Media(u"notes.txt"), false},
        {Media(u"exact.MKV", 40960), true},
        {theSetting.m_strDataFolder + u"\\Temp\\missing.mp3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::Utf16ToUtf8(c.path));
        EXPECT_EQ(AddEntry(c.path, list, kEntryFromFiles) != nullptr, c.added);
    }
    // The same path in another case: no second entry.
    plat::WString upper = cases[2].path;
    // The path ends in "exact.MKV", which is 9 characters, so replacing 5 characters at size - 9
    // turns "exact" into "EXACT".
    upper.replace(upper.size() - 9, 5, u"EXACT");
    branch_->AddMediaToPlaylist(upper, list, kEntryFromFiles);
    window_->Pump();
    EXPECT_EQ(window_->Texts(list), std::vector<plat::WString>{u"exact.MKV"});
}

TEST_F(Playlists, ADroppedFileJoinsTheConfiguredPlaylistAndPlaysAndDroppedAgainPlaysTheSameEntry) {
    const MediaTreeItem list = branch_->ConfigPlaylistItem();
    // The root is collapsed so the drop can be seen expanding both the root and the playlist.
    N(Root())->expanded = false;
    const plat::WString song = Media(u"drop.mp3");
    const MediaTreeItem entry = AddEntry(song, list, kEntryDropped);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(window_->IsExpanded(Root()));
    EXPECT_TRUE(window_->IsExpanded(list));
    EXPECT_EQ(window_->played, std::vector<plat::WString>{song});
    EXPECT_EQ(window_->current, entry);
    EXPECT_EQ(window_->reports.back(), std::make_pair(song, kPlayTypeLocal));
    EXPECT_EQ(window_->toolbarShown, 1);

    window_->current = nullptr;
    // Dropping a known path again plays it again (played grows to 2) and makes the existing entry
    // current without adding a second one.
    AddEntry(song, list, kEntryDropped);
    EXPECT_EQ(window_->played.size(), 2u);
    EXPECT_EQ(window_->current, entry);
    EXPECT_EQ(window_->Texts(list).size(), 1u);
    EXPECT_EQ(window_->toolbarShown, 1);  // a known path leaves the tool bar alone

    // The host's add makes an entry current without playing it.
    const plat::WString other = Media(u"host.wma");
    // An entry added from the host becomes current, but nothing is played.
    const MediaTreeItem hosted = AddEntry(other, list, kEntryFromHost);
    EXPECT_EQ(window_->current, hosted);
    EXPECT_EQ(window_->played.size(), 2u);
}

TEST_F(Playlists, RemovingThePlayingEntryStopsFirstAndForgetsIt) {
    const MediaTreeItem list = Playlist(u"默认播放列表");
    const MediaTreeItem a = AddEntry(Media(u"a.mp3"), list, kEntryFromFiles);
    const MediaTreeItem b = AddEntry(Media(u"b.mp3"), list, kEntryFromFiles);
    branch_->PlayPlaylistEntry(a);
    ASSERT_EQ(window_->current, a);
    window_->Select({a, b});
    // The command removes every selected entry. Stopping comes before the playing entry's data is
    // freed, so current and lastPlayed both end null.
    branch_->OnPlaylistCommand(0x30006, a);
    EXPECT_EQ(window_->stops, 1);
    EXPECT_EQ(window_->current, nullptr);
    EXPECT_EQ(window_->lastPlayed, nullptr);
    EXPECT_TRUE(window_->Texts(list).empty());
    // After both entries are removed, the saved file must no longer contain "PLF".
    EXPECT_EQ(Bytes(theSetting.m_strDataFolder + u"\\PlayList\\默认播放列表.xml")->find("PLF"),
              std::string::npos);
}

TEST_F(Playlists, MovingAnEntryRebuildsItFromItsFile) {
    const MediaTreeItem from = Playlist(u"默认播放列表");
    const MediaTreeItem to = NewPlaylist();
    const plat::WString kept = Media(u"kept.mp3");
    const plat::WString gone = Media(u"gone.mp3");
    const MediaTreeItem keptEntry = AddEntry(kept, from, kEntryFromFiles);
    const MediaTreeItem goneEntry = AddEntry(gone, from, kEntryFromFiles);
    // The file is deleted after it was added, so it still has an entry but no longer exists on
    // disk.
    std::filesystem::remove(*plat::ToNativePathW(gone));

    // A moved entry is rebuilt from its file. The missing file leaves the source playlist and
    // never arrives in the target.
    branch_->MoveToPlaylist(keptEntry, to);
    branch_->MoveToPlaylist(goneEntry, to);
    window_->Pump();
    EXPECT_TRUE(window_->Texts(from).empty());
    EXPECT_EQ(window_->Texts(to), std::vector<plat::WString>{u"kept.mp3"});
    EXPECT_TRUE(window_->IsExpanded(to));
}

TEST_F(Playlists, AFolderIsWalkedDepthFirstInListingOrderAndLinksAreNotFollowed) {
    namespace fs = std::filesystem;
    const plat::WString folder = theSetting.m_strDataFolder + u"\\Temp\\Walk";
    const fs::path native = *plat::ToNativePathW(theSetting.m_strDataFolder + u"\\Temp");
    fs::create_directories(native / "Walk" / "b-sub" / "deeper");
    for (const char16_t* name : {u"a.mp3", u"b-sub\\inner.mp3", u"b-sub\\deeper\\deep.avi",
                                 u"c.wmv", u"b-sub\\skip.txt"}) {
        Media(plat::WString(u"Walk\\") + name);
    }
    // Both links point back to the walked folder. Following either would revisit files or loop
    // without end.
    fs::create_directory_symlink(native / "Walk", native / "Walk" / "b-sub" / "loop");
    fs::create_directory_symlink(native / "Walk", native / "Walk" / "zz-loop");

    const MediaTreeItem list = Playlist(u"默认播放列表");
    window_->chosenFolder = folder;
    branch_->OnPlaylistCommand(0x30005, list);
    window_->Pump();
    EXPECT_EQ(window_->chooserTitles.back(), u"选择文件夹中的文件添加到播放列表 \"默认播放列表\"");
    // Inside b-sub, the folder deeper is walked before inner.mp3, the text file is skipped, and
    // c.wmv follows after the whole subfolder.
    EXPECT_EQ(window_->Texts(list),
              (std::vector<plat::WString>{u"a.mp3", u"deep.avi", u"inner.mp3", u"c.wmv"}));
}

TEST_F(Playlists, EntriesForAVanishedPlaylistOrAFailedNodeAreFreed) {
    const MediaTreeItem list = NewPlaylist();
    branch_->AddMediaToPlaylist(Media(u"late.mp3"), list, kEntryFromFiles);
    // The entry's block is already queued when its playlist goes away.
    branch_->DeletePlaylist(list, false);
    EXPECT_EQ(window_->PendingEntries(), 1u);
    // Pumping must free both the record and the block, because no playlist is left to take them.
    window_->Pump();  // the record goes with its block (LSan would see a leak)

    const MediaTreeItem defaults = Playlist(u"默认播放列表");
    // Only the next insert fails. The path must not be remembered, or the retry below would count
    // as a duplicate.
    window_->failInserts = 1;
    EXPECT_EQ(AddEntry(Media(u"fails.mp3"), defaults, kEntryFromFiles), nullptr);
    // The path was not kept: a second try adds it.
    EXPECT_NE(AddEntry(Media(u"fails.mp3"), defaults, kEntryFromFiles), nullptr);
}

TEST_F(Playlists, NamesThatAreNoFileNamesMakeNoPlaylist) {
    for (const char16_t* name : {u"..\\outside", u"a/b", u"", u".hidden", u"C:evil"}) {
        // Each record must be freed by the branch, without a node or a file being made.
        branch_->AddPlaylist(NewPlaylistRecord(name), kPlaylistFromCategory);
    }
    EXPECT_EQ(Names(), std::vector<plat::WString>{u"默认播放列表"});
    EXPECT_FALSE(Exists(theSetting.m_strDataFolder + u"\\outside.xml"));
    // A name known in another case is freed, not added twice.
    branch_->AddPlaylist(NewPlaylistRecord(u"默认播放列表"), kPlaylistFromCategory);
    EXPECT_EQ(Names().size(), 1u);
}

TEST_F(Playlists, PlayingAMissingFileSaysSoAndPlaysNothing) {
    const MediaTreeItem list = Playlist(u"默认播放列表");
    const plat::WString path = Media(u"vanish.mp3");
    const MediaTreeItem entry = AddEntry(path, list, kEntryFromFiles);
    std::filesystem::remove(*plat::ToNativePathW(path));
    // Playing the playlist targets its first entry, whose file no longer exists.
    branch_->OnPlaylistCommand(0x3000D, list);  // play the list: its first entry
    ASSERT_EQ(window_->messages.size(), 1u);
    EXPECT_EQ(window_->messages[0].text, u"文件不存在！" + path);
    EXPECT_EQ(window_->messages[0].caption, u"错误");
    EXPECT_TRUE(window_->played.empty());
    EXPECT_EQ(window_->current, nullptr);
    (void)entry;
}

TEST_F(Playlists, TheLocalMediaMenuAddsByNameAndACategoryBecomesAPlaylist) {
    const plat::WString a = Media(u"cat-a.mp3");
    const plat::WString b = Media(u"cat-b.avi");
    branch_->AddCategoryToPlaylist(u"Films", {a, b});
    window_->Pump();
    const MediaTreeItem films = Playlist(u"Films");
    ASSERT_NE(films, nullptr);
    EXPECT_TRUE(FileOf(u"Films"));
    EXPECT_EQ(window_->Texts(films), (std::vector<plat::WString>{u"cat-a.mp3", u"cat-b.avi"}));
    // Keys are the lowercased names, listed here with films before 默认播放列表.
    EXPECT_EQ(branch_->PlaylistKeys(), (std::vector<plat::WString>{u"films", u"默认播放列表"}));

    // Again, in another case: the playlist is kept, the files are known.
    branch_->AddCategoryToPlaylist(u"FILMS", {a});
    // An unknown playlist name adds nothing and creates no playlist.
    branch_->AddToPlaylistByName(u"no such list", a);
    window_->Pump();
    EXPECT_EQ(Names(), (std::vector<plat::WString>{u"默认播放列表", u"Films"}));
    EXPECT_EQ(window_->Texts(films).size(), 2u);

    // The first click asks for the entries once; the store asked for none.
    plat::WString name;
    // A playlist made from a category has its entries asked for only on the first take; the second
    // take returns false.
    EXPECT_TRUE(branch_->TakeEntriesRequest(films, &name));
    EXPECT_EQ(name, u"Films");
    EXPECT_FALSE(branch_->TakeEntriesRequest(films, &name));
}

}  // namespace
