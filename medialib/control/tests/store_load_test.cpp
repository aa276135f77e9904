// Loading the store's files: the records handed to the owner, the load
// states, the skeletons and the ".bad" copy of a file that does not load.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fake_store_owner.h"
#include "mls/settings/setting.h"
#include "platform/folders.h"

namespace {

using namespace mlc_test;

// Fixture for the load tests. Each test gets a new FakeStoreOwner, and the checks read what the
// store handed to that owner (media_, downloads_) rather than the store's own state.
class StoreLoad : public ::testing::Test {
protected:
    // Runs before each test, so every store below is built after the settings are initialised and
    // takes its file and folder paths from them.
    void SetUp() override { theSetting.Init(); }
    FakeStoreOwner owner_;
};

// When the files are absent, each Load writes its skeleton and still ends in kLoaded. A skeleton
// is the declaration, Root, and one empty list element (Medias for local media, Chs for
// downloads), with CRLF line ends.
TEST_F(StoreLoad, AFreshFolderGetsSkeletonsAtTheFirstLoads) {
    CMediaLibraryStore store(&owner_);
    store.LoadLocalMedia();
    store.LoadDownloads();
    EXPECT_EQ(Bytes(store.m_strLocalMediaFile),
              std::string(kDeclaration) + "<Root>\r\n<Medias/>\r\n</Root>\r\n");
    EXPECT_EQ(Bytes(store.m_strDownloadsFile),
              std::string(kDeclaration) + "<Root>\r\n<Chs/>\r\n</Root>\r\n");
    EXPECT_EQ(store.m_nLocalMediaState.load(), CMediaLibraryStore::kLoaded);
    EXPECT_EQ(store.m_nDownloadsState.load(), CMediaLibraryStore::kLoaded);
}

// The user's data is the user's only: every level the store makes, down from
// the profile folder, and every file it writes.
TEST_F(StoreLoad, AFreshDataFolderIsPrivate) {
    CMediaLibraryStore store(&owner_);
    store.LoadLocalMedia();
    // Compares only the permission part of the mode: 0700 for each folder level and 0600 for each
    // written file.
    const auto mode = [](const plat::WString& path) { return plat::fs::Stat(path)->mode; };
    // The profile folder itself is checked, not only the levels the store makes under it.
    const plat::WString profile = plat::Utf8ToUtf16(plat::NativeUserProfileFolder());
    EXPECT_EQ(mode(profile), 0700u);
    for (const plat::WString& folder :
         {store.m_strDataFolder, store.m_strPlaylistFolder, store.m_strMusicFolder}) {
        EXPECT_EQ(mode(folder), 0700u) << plat::Utf16ToUtf8(folder);
    }
    // Both files are expected after this single load, each readable and writable by the owner
    // alone.
    for (const plat::WString& file : {store.m_strLocalMediaFile, store.m_strMediaDirsFile}) {
        EXPECT_EQ(mode(file), 0600u) << plat::Utf16ToUtf8(file);
    }
}

TEST_F(StoreLoad, LocalMediaRoundTripsWithTheCategoryRule) {
    CMediaLibraryStore store(&owner_);
    // Each case pairs the Genera given to the save with the value the load hands to the owner.
    // Surrounding blanks are trimmed ("  Films " gives "Films"). A missing or all-blank value
    // becomes "综合杂集".
    const struct {
        const char16_t* path;
        const char16_t* genera;  // nullptr: attribute missing
        const char16_t* loaded;
    } cases[] = {
        {u"C:\\a.avi", u"  Films ", u"Films"},
        {u"C:\\b.avi", nullptr, u"综合杂集"},
        {u"C:\\c.avi", u"   ", u"综合杂集"},  // blanks name no category
        {u"C:\\d.avi", u"音乐", u"音乐"},
    };
    for (const auto& c : cases) {
        tagLocalMedia media;
        media.path = c.path;
        media.name = u"n";
        media.fileSize = 7;
        // With a null genera the field keeps its default, which the save writes as Genera="". That
        // is why the edit below is needed to produce a truly missing attribute.
        if (c.genera != nullptr) {
            media.genera = c.genera;
        }
        // Every path is new, so each save adds one element in case order; the indexed checks after
        // the load rely on that order.
        store.SaveLocalMedia(&media);
    }
    // A missing attribute, not an empty one.
    std::string bytes = *Bytes(store.m_strLocalMediaFile);
    const std::string empty = " Genera=\"\"";
    // Only the first empty Genera is removed. If the save had written none, find returns npos and
    // erase throws std::out_of_range, which fails the test.
    bytes.erase(bytes.find(empty), empty.size());
    Write(store.m_strLocalMediaFile, bytes);

    // Each record in the edited file is handed to the owner, in file order.
    store.LoadLocalMedia();
    ASSERT_EQ(owner_.media_.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(owner_.media_[i]->path, cases[i].path);
        EXPECT_EQ(owner_.media_[i]->genera, cases[i].loaded);
        // The FileSize of 7 comes back for every case, including the one whose attribute was cut
        // out.
        EXPECT_EQ(owner_.media_[i]->fileSize, 7);
    }
    // A second call on the same store hands no further records, so the count stays at the number
    // of cases.
    store.LoadLocalMedia();  // runs once
    EXPECT_EQ(owner_.media_.size(), std::size(cases));
}

TEST_F(StoreLoad, DownloadsRoundTripPercentStateAndFullPath) {
    CMediaLibraryStore store(&owner_);
    // The loaded state keeps the high nibble and sets the low one to 1 (0x12 to 0x11, 0x02 and
    // 0x04 to 0x01). The full path joins dir and file with one backslash, whether or not the dir
    // ends in one. Doubled backslashes collapse, so \\server\\share gives \server\share\a.rmvb.
    const struct {
        float percent;
        int32_t state;
        const char16_t* dir;
        float loadedPercent;
        int32_t loadedState;
        const char16_t* fullPath;
    } cases[] = {
        {5.5f, 0x12, u"D:\\Movies\\", 5.5f, 0x11, u"D:\\Movies\\a.rmvb"},
        {100.0f, 0x02, u"D:\\Movies", 100.0f, 0x01, u"D:\\Movies\\a.rmvb"},
        {0.0f, 0x04, u"\\\\server\\\\share", 0.0f, 0x01, u"\\server\\share\\a.rmvb"},
    };
    // SaveDownload makes no downloads file of its own, so the skeleton is written first; without
    // it the saves below would store nothing.
    Write(store.m_strDownloadsFile, std::string(kDeclaration) + "<Root>\r\n<Chs/>\r\n</Root>\r\n");
    int n = 0;
    for (const auto& c : cases) {
        tagChannelDownload download;
        download.address = u"zep://" + plat::Utf8ToUtf16(std::to_string(n++));
        download.percent = c.percent;
        download.state = c.state;
        download.saveDir = c.dir;
        download.saveFileName = u"a.rmvb";
        store.SaveDownload(&download);
    }
    store.LoadDownloads();
    ASSERT_EQ(owner_.downloads_.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const tagChannelDownload& d = *owner_.downloads_[i];
        EXPECT_FLOAT_EQ(d.percent, cases[i].loadedPercent);
        EXPECT_EQ(d.state, cases[i].loadedState);
        EXPECT_EQ(d.fullPath, cases[i].fullPath);
        // noDiskCheck is set to 1 on every download the load hands over.
        EXPECT_EQ(d.noDiskCheck, 1);
    }
}

// Texts that do not parse read as zero. "nan" and "inf" give percent 0. A non-numeric State gives
// 0, which the low-nibble rule turns into 0x01, while "16" (0x10) becomes 0x11. FileSize "12ab"
// yields 12. A missing State reads like zero.
TEST_F(StoreLoad, StoredTextsThatAreNoNumbersReadAsZero) {
    CMediaLibraryStore store(&owner_);
    Write(store.m_strDownloadsFile,
          std::string(kDeclaration) +
              "<Root>\r\n<Chs>\r\n"
              "<Ch Percent=\"nan\" State=\"x\" FileSize=\"\">a</Ch>\r\n"
              "<Ch Percent=\"inf\" State=\"16\" FileSize=\"12ab\">b</Ch>\r\n"
              "<Ch Percent=\"42.25\">c</Ch>\r\n"
              "</Chs>\r\n</Root>\r\n");
    store.LoadDownloads();
    ASSERT_EQ(owner_.downloads_.size(), 3u);
    EXPECT_EQ(owner_.downloads_[0]->percent, 0.0f);
    EXPECT_EQ(owner_.downloads_[0]->state, 0x01);
    EXPECT_EQ(owner_.downloads_[1]->percent, 0.0f);
    EXPECT_EQ(owner_.downloads_[1]->state, 0x11);
    EXPECT_EQ(owner_.downloads_[1]->fileSize, 12);
    EXPECT_EQ(owner_.downloads_[2]->percent, 42.25f);
    EXPECT_EQ(owner_.downloads_[2]->state, 0x01);
}

// The broken bytes are kept unchanged under the same name plus ".bad". The skeleton takes the
// file's place, and no record reaches the owner.
TEST_F(StoreLoad, AnUnloadableFileIsKeptAsBadAndReplacedByItsSkeleton) {
    CMediaLibraryStore store(&owner_);
    const std::string broken = "\x01\x02 not xml <<<";
    Write(store.m_strLocalMediaFile, broken);
    store.LoadLocalMedia();
    EXPECT_EQ(Bytes(store.m_strLocalMediaFile + u".bad"), broken);
    EXPECT_EQ(Bytes(store.m_strLocalMediaFile),
              std::string(kDeclaration) + "<Root>\r\n<Medias/>\r\n</Root>\r\n");
    EXPECT_TRUE(owner_.media_.empty());
}

// What the loader refuses is handled as a damaged file: moved aside as it
// is, and the skeleton written as a regular file in its place.
TEST_F(StoreLoad, ARefusedEntryIsMovedToBadAndReplacedByItsSkeleton) {
    // Each case makes something at the local media path that the loader refuses, plus a check that
    // the ".bad" entry is still of that kind. This shows the entry was moved as it is, not read
    // and rewritten.
    const struct {
        const char* what;
        int (*make)(const std::string& path);
        bool (*isKind)(const struct stat& st);
    } cases[] = {
        {"fifo", [](const std::string& p) { return mkfifo(p.c_str(), 0600); },
         [](const struct stat& st) { return S_ISFIFO(st.st_mode); }},
        {"link to /dev/zero", [](const std::string& p) { return symlink("/dev/zero", p.c_str()); },
         [](const struct stat& st) { return S_ISLNK(st.st_mode); }},
        {"folder", [](const std::string& p) { return mkdir(p.c_str(), 0700); },
         [](const struct stat& st) { return S_ISDIR(st.st_mode); }},
        {"file over the cap",
         [](const std::string& p) {
             const int fd = creat(p.c_str(), 0600);
             // Sets the size one byte past plat::fs::kMaxWholeFileBytes without writing data. The
             // file exceeds the cap while taking almost no disk.
             const int rc = ftruncate(fd, plat::fs::kMaxWholeFileBytes + 1);  // sparse
             close(fd);
             return rc;
         },
         [](const struct stat& st) { return S_ISREG(st.st_mode); }},
    };
    for (const auto& c : cases) {
        FakeStoreOwner owner;
        CMediaLibraryStore store(&owner);
        const std::string native = *plat::ToNativePathW(store.m_strLocalMediaFile);
        // Every case uses the same path, so what an earlier case made or moved aside is cleared
        // first. Otherwise the lstat below could see a previous case's .bad.
        std::filesystem::remove_all(native);
        std::filesystem::remove_all(native + ".bad");
        // mkfifo, symlink, mkdir and ftruncate all return 0 on success, so one check serves every
        // case.
        ASSERT_EQ(c.make(native), 0) << c.what;
        store.LoadLocalMedia();
        EXPECT_EQ(Bytes(store.m_strLocalMediaFile), StoreFile("Medias", "")) << c.what;
        EXPECT_EQ(store.m_nLocalMediaState.load(), CMediaLibraryStore::kLoaded) << c.what;
        struct stat moved {};
        // lstat rather than stat, so a moved symlink is examined itself and not /dev/zero behind
        // it.
        ASSERT_EQ(lstat((native + ".bad").c_str(), &moved), 0) << c.what;
        EXPECT_TRUE(c.isKind(moved)) << c.what;
    }
}

// A well-formed file without Root is not treated as damaged. The state stays kLoadStarted, and the
// file keeps its bytes with no skeleton written over it.
TEST_F(StoreLoad, AFileWithoutRootLeavesTheLoadStarted) {
    CMediaLibraryStore store(&owner_);
    Write(store.m_strDownloadsFile, std::string(kDeclaration) + "<Other/>\r\n");
    store.LoadDownloads();
    EXPECT_EQ(store.m_nDownloadsState.load(), CMediaLibraryStore::kLoadStarted);
    EXPECT_EQ(Bytes(store.m_strDownloadsFile), std::string(kDeclaration) + "<Other/>\r\n");
}

}  // namespace
