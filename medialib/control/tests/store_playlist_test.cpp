// Playlists in the store: the entry files byte for byte, names that must
// not reach outside the playlist folder, rename and delete by a name in
// another case, the enumeration with its default playlist, the load of one
// playlist's entries, and the media folder list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_store_owner.h"
#include "mls/settings/setting.h"
#include "platform/files.h"

namespace {

using namespace mlc_test;

// Fixture for the playlist tests. SetUp reinitialises theSetting, whose m_strDataFolder both
// RealFile and several tests read.
class StorePlaylists : public ::testing::Test {
protected:
    void SetUp() override { theSetting.Init(); }

    // A file in the data folder that exists, for entries that must survive.
    plat::WString RealFile(const char16_t* name) {
        // Called after a store has been constructed, which makes the Temp folder under the data
        // folder.
        const plat::WString path = theSetting.m_strDataFolder + u"\\Temp\\" + name;
        Write(path, "media");
        return path;
    }

    FakeStoreOwner owner_;
};

// Builds a complete record. genera is filled in only to show that playlist files leave it out: the
// expected PLF elements carry no Genera attribute.
tagLocalMedia Entry(const plat::WString& path, const char16_t* name, int64_t size) {
    tagLocalMedia entry;
    entry.path = path;
    entry.name = name;
    entry.namePinYin = u"py";
    entry.extName = u".avi";
    entry.genera = u"not stored in a playlist";
    entry.duration = u"1:00";
    entry.fileSize = size;
    return entry;
}

TEST_F(StorePlaylists, EntriesAreSavedUpdatedAndRemovedByPathIgnoringCase) {
    CMediaLibraryStore store(&owner_);
    // A playlist named N is kept as "N.xml" in the playlist folder.
    const plat::WString file = store.m_strPlaylistFolder + u"\\My List.xml";
    tagLocalMedia a = Entry(u"C:\\v\\A.avi", u"A", 1);
    tagLocalMedia b = Entry(u"C:\\v\\B.avi", u"B", 2);
    // The first save creates My List.xml, and the next one appends B after A.
    store.SavePlaylistEntry(u"My List", &a);  // makes the file
    store.SavePlaylistEntry(u"My List", &b);
    a.path = u"c:\\V\\a.AVI";
    a.fileSize = 10;
    // Both the list name and the path differ from the stored ones only in case, so A's element is
    // updated in place. FileSize becomes 10, while the stored path keeps its first spelling
    // "C:\v\A.avi" and its position before B.
    store.SavePlaylistEntry(u"my list", &a);  // the same file, the same entry
    EXPECT_EQ(Bytes(file),
              StoreFile("Medias",
                        "<PLF Name=\"A\" NamePinYin=\"py\" ExtName=\".avi\" Duration=\"1:00\" "
                        "FileSize=\"10\">C:\\v\\A.avi</PLF>\r\n"
                        "<PLF Name=\"B\" NamePinYin=\"py\" ExtName=\".avi\" Duration=\"1:00\" "
                        "FileSize=\"2\">C:\\v\\B.avi</PLF>\r\n"));
    // Removal also matches the path ignoring case. The second call finds nothing, and the file's
    // bytes stay as they are.
    store.RemovePlaylistEntry(u"My List", &a);
    store.RemovePlaylistEntry(u"My List", &a);  // none left: nothing saved
    EXPECT_EQ(Bytes(file),
              StoreFile("Medias",
                        "<PLF Name=\"B\" NamePinYin=\"py\" ExtName=\".avi\" Duration=\"1:00\" "
                        "FileSize=\"2\">C:\\v\\B.avi</PLF>\r\n"));

    tagPlaylist empty;
    empty.name = u"Empty";
    // A new playlist file gets an empty Medias skeleton.
    store.CreatePlaylistFile(&empty);
    EXPECT_EQ(Bytes(store.m_strPlaylistFolder + u"\\Empty.xml"), StoreFile("Medias", ""));
    store.CreatePlaylistFile(&empty);        // an existing file is left as it is
    // Removing from a list that has no file creates that file with its skeleton.
    store.RemovePlaylistEntry(u"Gone", &b);  // a removal makes the file it needs
    EXPECT_EQ(Bytes(store.m_strPlaylistFolder + u"\\Gone.xml"), StoreFile("Medias", ""));
}

// Each name must be refused by every playlist call. The names are empty, hold a path separator or
// parent reference, start with a dot, hold a character Windows forbids in file names, or hold a
// control character. Afterwards nothing inside or outside the playlist folder has been made,
// renamed or removed.
TEST_F(StorePlaylists, UnsafeNamesTouchNoFile) {
    CMediaLibraryStore store(&owner_);
    const plat::WString data = theSetting.m_strDataFolder;
    // A decoy in the data folder that "..\LocalMedia" would reach from the playlist folder; its
    // bytes must stay those of the empty skeleton.
    Write(data + u"\\LocalMedia.xml", StoreFile("Medias", ""));
    Write(store.m_strPlaylistFolder + u"\\Keep.xml", StoreFile("Medias", ""));
    const tagLocalMedia entry = Entry(u"C:\\v\\A.avi", u"A", 1);
    const char16_t* names[] = {
        u"",
        u"..\\LocalMedia",
        u"../x",
        u".hidden",
        u"a:b",
        u"a*",
        u"a?",
        u"a\"b",
        u"a<b",
        u"a>b",
        u"a|b",
        u"tab\there",
        u"..\\..\\..\\evil",
    };
    for (const char16_t* name : names) {
        SCOPED_TRACE(plat::Utf16ToUtf8(name));
        tagPlaylist playlist;
        playlist.name = name;
        store.CreatePlaylistFile(&playlist);
        store.SavePlaylistEntry(name, &entry);
        store.RemovePlaylistEntry(name, &entry);
        // Renames are tried in both directions: from the valid Keep to an unsafe name, and from an
        // unsafe name to the valid Other.
        store.RenamePlaylistFile(u"Keep", name);
        store.RenamePlaylistFile(name, u"Other");
        store.DeletePlaylistFile(name);
        // A load with a null item and an unsafe name must hand no entries to the owner; entries_
        // is checked to be empty below.
        store.LoadPlaylist(name, nullptr);
    }
    EXPECT_EQ(Bytes(data + u"\\LocalMedia.xml"), StoreFile("Medias", ""));
    EXPECT_TRUE(Exists(store.m_strPlaylistFolder + u"\\Keep.xml"));
    EXPECT_FALSE(Exists(store.m_strPlaylistFolder + u"\\Other.xml"));
    EXPECT_FALSE(Exists(data + u"\\x.xml"));
    EXPECT_FALSE(Exists(data + u"\\evil.xml"));
    // The listing must hold exactly one file, which proves no other file was made in the playlist
    // folder.
    const auto listed = plat::fs::FindFilesW(store.m_strPlaylistFolder + u"\\*.*");
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->size(), 1u);  // Keep.xml alone
    EXPECT_TRUE(owner_.entries_.empty());
}

TEST_F(StorePlaylists, RenameAndDeleteFindTheFileByANameInAnotherCase) {
    CMediaLibraryStore store(&owner_);
    tagPlaylist playlist;
    // The later calls spell the name "我的 list", which differs from this one only in the case of
    // its Latin letters.
    playlist.name = u"我的 List";
    store.CreatePlaylistFile(&playlist);
    Write(store.m_strPlaylistFolder + u"\\Taken.xml", "taken");

    // Taken.xml exists under the target name, so the rename is refused and Taken.xml keeps its
    // bytes "taken".
    store.RenamePlaylistFile(u"我的 list", u"Taken");  // never replaces another list
    EXPECT_EQ(Bytes(store.m_strPlaylistFolder + u"\\Taken.xml"), "taken");
    // The target differs from the source only in case; the next call still finds the file through
    // a third spelling.
    store.RenamePlaylistFile(u"我的 list", u"我的 LIST");  // only the case changes
    store.RenamePlaylistFile(u"我的 list", u"New Name");
    EXPECT_EQ(Bytes(store.m_strPlaylistFolder + u"\\New Name.xml"), StoreFile("Medias", ""));
    std::vector<plat::WString> names;
    const auto listed = plat::fs::FindFilesW(store.m_strPlaylistFolder + u"\\*.*");
    ASSERT_TRUE(listed);
    for (const auto& found : *listed) {
        names.push_back(found.name);
    }
    // Only these two files remain, so the rename left no copy under the old name.
    EXPECT_EQ(names, (std::vector<plat::WString>{u"New Name.xml", u"Taken.xml"}));
    // Delete finds New Name.xml through the lower-case name.
    store.DeletePlaylistFile(u"new name");
    EXPECT_FALSE(Exists(store.m_strPlaylistFolder + u"\\New Name.xml"));
}

TEST_F(StorePlaylists, EnumerationOffersTheDefaultFirstAndAsksForTheConfiguredList) {
    CMediaLibraryStore store(&owner_);
    owner_.store = &store;
    // The configured name differs only in case from its file My List.xml.
    store.SetDefaultPlaylist(u"my list");
    // Only files ending in exactly ".xml" with a nonempty stem are offered. notes.txt, ".xml" and
    // LOUD.XML are absent from the list expected below.
    for (const char16_t* name : {u"My List.xml", u"默认播放列表.xml", u"Another.xml", u"notes.txt",
                                 u".xml", u"LOUD.XML"}) {
        Write(store.m_strPlaylistFolder + u"\\" + name, StoreFile("Medias", ""));
    }
    EXPECT_EQ(store.LoadPlaylists(0, 0), 0);
    // "默认播放列表", the name GetDefaultPlaylist gives when none is configured, is offered first. Then
    // come Another and My List, each with code 0.
    const std::vector<std::pair<plat::WString, int32_t>> offered = {
        {u"默认播放列表", 0}, {u"Another", 0}, {u"My List", 0}};
    EXPECT_EQ(owner_.added_, offered);
    EXPECT_EQ(owner_.GetConfigPlaylistName(), u"my list");
    // Entries are requested only for the configured list, once, under its file's spelling "My
    // List". The request carries the tree item of the third node, the one added for My List.
    ASSERT_EQ(owner_.loadRequests_.size(), 1u);
    EXPECT_EQ(owner_.loadRequests_[0].first, u"My List");
    EXPECT_EQ(owner_.loadRequests_[0].second, owner_.nodes_[2].item);
    EXPECT_EQ(store.m_nPlaylistsState.load(), CMediaLibraryStore::kLoaded);

    // The enumeration has already run on this store, so this call offers no further playlists.
    store.LoadPlaylists(1, 1);  // runs once
    EXPECT_EQ(owner_.added_.size(), offered.size());
}

TEST_F(StorePlaylists, AllEntriesAreAskedForOnceEach) {
    CMediaLibraryStore store(&owner_);
    // No file is named Gone, so the configured list is replaced by the default name at the end.
    store.SetDefaultPlaylist(u"Gone");
    for (const char16_t* name : {u"A.xml", u"B.xml"}) {
        Write(store.m_strPlaylistFolder + u"\\" + name, StoreFile("Medias", ""));
    }
    // Stands for a list the user has already opened: it is added before the enumeration with its
    // entriesRequested flag set.
    auto* clicked = new tagPlaylist;
    clicked->name = u"A";
    owner_.AddPlaylist(clicked, 8);  // its entries already asked for by a click
    owner_.nodes_[0].playlist->entriesRequested = 1;
    // A's flag is set, so only B's entries are requested, and B's flag is set in turn. B is
    // offered with code 1.
    store.LoadPlaylists(1, 1);
    EXPECT_EQ(owner_.added_.back(), (std::pair<plat::WString, int32_t>{u"B", 1}));
    ASSERT_EQ(owner_.loadRequests_.size(), 1u);
    EXPECT_EQ(owner_.loadRequests_[0].first, u"B");
    EXPECT_EQ(owner_.nodes_[1].playlist->entriesRequested, 1);
    // The configured list has no file: the default takes its place.
    EXPECT_EQ(owner_.GetConfigPlaylistName(), u"默认播放列表");
}

// With no playlist files, the enumeration writes the default list's skeleton file and offers it
// with code 7. It also makes that list the configured one and requests its entries.
TEST_F(StorePlaylists, AnEmptyFolderGetsTheDefaultPlaylistWithItsFile) {
    CMediaLibraryStore store(&owner_);
    owner_.store = &store;
    store.LoadPlaylists(1, 0);
    const std::vector<std::pair<plat::WString, int32_t>> offered = {{u"默认播放列表", 7}};
    EXPECT_EQ(owner_.added_, offered);
    EXPECT_EQ(owner_.GetConfigPlaylistName(), u"默认播放列表");
    EXPECT_EQ(Bytes(store.m_strPlaylistFolder + u"\\默认播放列表.xml"), StoreFile("Medias", ""));
    ASSERT_EQ(owner_.loadRequests_.size(), 1u);
    EXPECT_EQ(owner_.loadRequests_[0].first, u"默认播放列表");
}

// The data folder itself ends in ".xml". The Films list inside it is still found and offered, and
// because one list was found, no default list is made.
TEST_F(StorePlaylists, ADataFolderNamedLikeAFileHidesNoPlaylist) {
    const plat::WString folder = theSetting.m_strDataFolder + u"\\x.xml";
    ASSERT_TRUE(plat::fs::CreateDirectories(folder));
    // Changed before the store is constructed, so the store builds its paths under this folder.
    theSetting.m_strDataFolder = folder;
    CMediaLibraryStore store(&owner_);
    Write(store.m_strPlaylistFolder + u"\\Films.xml", StoreFile("Medias", ""));
    store.LoadPlaylists(1, 0);
    ASSERT_FALSE(owner_.added_.empty());
    EXPECT_EQ(owner_.added_[0], (std::pair<plat::WString, int32_t>{u"Films", 1}));
    EXPECT_EQ(owner_.added_.size(), 1u);  // the map was not empty: no default made
}

TEST_F(StorePlaylists, ALoadPostsLiveEntriesAndDropsVanishedOnes) {
    CMediaLibraryStore store(&owner_);
    // The file exists on disk, so this entry survives the load's existence check.
    const plat::WString live = RealFile(u"live.avi");
    std::string liveText = plat::Utf16ToUtf8(live);
    // Three entries: one whose file exists, one whose path is absent, and one with an empty path.
    // Only the first survives.
    const std::string body = "<PLF Name=\"L\" ExtName=\".avi\" FileSize=\"42\">" + liveText +
                             "</PLF>\r\n"
                             "<PLF Name=\"G\">C:\\gone\\gone.avi</PLF>\r\n"
                             "<PLF Name=\"E\"></PLF>\r\n";
    const plat::WString file = store.m_strPlaylistFolder + u"\\List.xml";
    Write(file, StoreFile("Medias", body));
    // An arbitrary handle value; the load must copy it unchanged into the block it posts.
    const auto item = reinterpret_cast<MediaTreeItem>(0x77);
    // "LIST" finds List.xml ignoring case.
    store.LoadPlaylist(u"LIST", item);
    // The surviving entry reaches the owner in a single block tagged kEntryFromStore, and Genera
    // stays empty because playlist files do not carry it.
    ASSERT_EQ(owner_.blocks_.size(), 1u);
    const tagPlaylistEntryBlock& block = *owner_.blocks_[0];
    EXPECT_EQ(block.item, item);
    EXPECT_EQ(block.code, kEntryFromStore);
    EXPECT_EQ(block.record->path, live);
    EXPECT_EQ(block.record->name, u"L");
    EXPECT_EQ(block.record->fileSize, 42);
    EXPECT_TRUE(block.record->genera.empty());
    // The dropped entries are also removed from the file itself, which now holds only the live
    // one.
    EXPECT_EQ(Bytes(file), StoreFile("Medias", "<PLF Name=\"L\" ExtName=\".avi\" FileSize=\"42\">" +
                                                   liveText + "</PLF>\r\n"));

    store.LoadPlaylist(u"Missing", item);  // the load makes no file
    EXPECT_FALSE(Exists(store.m_strPlaylistFolder + u"\\Missing.xml"));
}

TEST_F(StorePlaylists, MediaFoldersDropTheVanishedAndAddTheNewAtTheEnd) {
    CMediaLibraryStore store(&owner_);
    const plat::WString data = theSetting.m_strDataFolder;
    const plat::WString a = data + u"\\A";
    const plat::WString b = data + u"\\B";
    const plat::WString c = data + u"\\C";
    for (const auto& dir : {a, b, c}) {
        ASSERT_TRUE(plat::fs::CreateDirectories(dir));
    }
    // Builds a MediaDirs file holding one Dir element per folder, in the order given.
    const auto dirsFile = [](const std::vector<plat::WString>& dirs) {
        std::string body;
        for (const auto& dir : dirs) {
            body += "<Dir>" + plat::Utf16ToUtf8(dir) + "</Dir>\r\n";
        }
        return StoreFile("MediaDirs", body);
    };
    const plat::WString bGone = data + u"\\B-gone";
    // SaveMediaDirs keeps stored folders that still exist, in stored order, even when the list
    // omits them, and drops those that no longer exist. It then appends, in list order, each
    // listed folder not already kept, comparing without case. In the first case, A is kept and
    // B-gone dropped; B-gone and C are then appended, giving A, B-gone, C.
    struct Case {
        const char* what;
        std::vector<plat::WString> stored, list, after;
    } cases[] = {
        {"a vanished one goes, and comes back at the end when listed",
         {a, bGone},
         {a, bGone, c},
         {a, bGone, c}},
        {"only the new one is added, after the last", {a, b}, {c, a}, {a, b, c}},
        {"a folder named in another case is known", {a}, {data + u"\\a"}, {a}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Write(store.m_strMediaDirsFile, dirsFile(k.stored));
        store.SaveMediaDirs(k.list);
        EXPECT_EQ(Bytes(store.m_strMediaDirsFile), dirsFile(k.after));
        // GetMediaDirs replaces the vector's contents, so the "stale" element must be gone
        // afterwards.
        std::vector<plat::WString> got = {u"stale"};
        store.GetMediaDirs(got);
        EXPECT_EQ(got, k.after);
    }
    // Nothing changed: the file is not written (its odd bytes stay).
    const std::string odd = dirsFile({a}) + "\r\n";
    // The file carries an extra CRLF after its end. The list matches what is stored, so no rewrite
    // happens and the extra bytes remain.
    Write(store.m_strMediaDirsFile, odd);
    store.SaveMediaDirs({a});
    EXPECT_EQ(Bytes(store.m_strMediaDirsFile), odd);
    // Empty texts are left out of the list; a file without Root gives none.
    Write(store.m_strMediaDirsFile, dirsFile({u"", a}));
    std::vector<plat::WString> got;
    store.GetMediaDirs(got);
    EXPECT_EQ(got, std::vector<plat::WString>{a});
    // Without Root, GetMediaDirs yields nothing and clears the vector it was given.
    Write(store.m_strMediaDirsFile, std::string(kDeclaration) + "<Other/>\r\n");
    store.GetMediaDirs(got);
    EXPECT_TRUE(got.empty());
}

}  // namespace
