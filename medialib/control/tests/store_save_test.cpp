// The store's files as it writes them: the folders and files made at once,
// and the exact bytes of saved local media, downloads and the default
// playlist.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "mlc/media_library_store.h"
#include "mls/settings/setting.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

// Reads a store path as raw bytes. It gives nullopt when the path has no native form, and
// otherwise whatever ReadFile returns for the native path.
std::optional<std::string> Bytes(const plat::WString& path) {
    const auto native = plat::ToNativePathW(path);
    return native ? plat::fs::ReadFile(*native) : std::nullopt;
}

// A path counts as present when Stat yields a value for it.
bool Exists(const plat::WString& path) {
    return plat::fs::Stat(path).has_value();
}

// The XML declaration that begins every store file, ending in CRLF.
constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Fixture for the save tests. SetUp reinitialises theSetting before each test constructs its
// store.
class StoreSave : public ::testing::Test {
protected:
    void SetUp() override { theSetting.Init(); }
};

// Constructing a store, here with a null owner, makes the four folders and the MediaDirs and
// PlayList_Config skeletons. LocalMedia.xml and ChsDownload.xml are not made at construction.
TEST_F(StoreSave, AFreshDataFolderGetsItsFoldersAndTwoFiles) {
    CMediaLibraryStore store(nullptr);
    const plat::WString data = theSetting.m_strDataFolder;
    for (const char16_t* folder : {u"\\PlayList", u"\\Temp", u"\\Music", u"\\UGC"}) {
        EXPECT_TRUE(Exists(data + folder)) << plat::Utf16ToUtf8(folder);
    }
    EXPECT_EQ(Bytes(data + u"\\MediaDirs.xml"),
              std::string(kDeclaration) + "<Root>\r\n<MediaDirs/>\r\n</Root>\r\n");
    EXPECT_EQ(Bytes(data + u"\\PlayList_Config.xml"),
              std::string(kDeclaration) + "<Root>\r\n<Settings/>\r\n</Root>\r\n");
    EXPECT_FALSE(Exists(data + u"\\LocalMedia.xml"));
    EXPECT_FALSE(Exists(data + u"\\ChsDownload.xml"));
    // Only the genre file's path is checked; the test does not look for the file.
    EXPECT_EQ(store.m_strGenreFile, data + u"\\Music\\MusicGenera.xml");
    EXPECT_EQ(store.GetDefaultPlaylist(), u"默认播放列表");  // none configured yet
}

// Paths are keys as spelled: a file whose path differs in case only is
// another file with its own element.
TEST_F(StoreSave, LocalMediaInAttributeOrderWithPathsAsSpelled) {
    CMediaLibraryStore store(nullptr);
    tagLocalMedia media;
    media.path = u"D:\\Movies\\A&B.rmvb";
    media.name = u"A&B";
    media.namePinYin = u"ab";
    media.extName = u".rmvb";
    media.genera = u"电影";
    media.duration = u"1:02:03";
    // A size beyond 32 bits is written in full in decimal.
    media.fileSize = 5000000000;
    store.SaveLocalMedia(&media);
    tagLocalMedia twin = media;
    // The path differs only in case, so it is stored as a second element of its own.
    twin.path = u"d:\\movies\\a&b.RMVB";
    twin.name = u"twin";
    store.SaveLocalMedia(&twin);
    // The save finds its element by the exact path and updates it where it stands. FileSize
    // becomes "-1", and the element stays first.
    media.fileSize = -1;
    store.SaveLocalMedia(&media);  // updates its own element only
    // Attributes come in the fixed order Name, NamePinYin, ExtName, Genera, Duration, FileSize,
    // and the path is the element text. An ampersand is escaped as &amp; both in attributes and in
    // text.
    const std::string first =
        "<LM Name=\"A&amp;B\" NamePinYin=\"ab\" ExtName=\".rmvb\" "
        "Genera=\"\xE7\x94\xB5\xE5\xBD\xB1\" Duration=\"1:02:03\" "
        "FileSize=\"-1\">D:\\Movies\\A&amp;B.rmvb</LM>\r\n";
    const std::string second =
        "<LM Name=\"twin\" NamePinYin=\"ab\" ExtName=\".rmvb\" "
        "Genera=\"\xE7\x94\xB5\xE5\xBD\xB1\" Duration=\"1:02:03\" "
        "FileSize=\"5000000000\">d:\\movies\\a&amp;b.RMVB</LM>\r\n";
    EXPECT_EQ(Bytes(store.m_strLocalMediaFile), std::string(kDeclaration) +
                                                    "<Root>\r\n<Medias>\r\n" + first + second +
                                                    "</Medias>\r\n</Root>\r\n");
    // Removal matches the exact spelling, so only the twin's element goes.
    store.RemoveLocalMedia(&twin);
    EXPECT_EQ(
        Bytes(store.m_strLocalMediaFile),
        std::string(kDeclaration) + "<Root>\r\n<Medias>\r\n" + first + "</Medias>\r\n</Root>\r\n");
    store.RemoveLocalMedia(&media);
    // Removing the last element leaves an open and close Medias pair, not the self-closing
    // skeleton.
    EXPECT_EQ(Bytes(store.m_strLocalMediaFile),
              std::string(kDeclaration) + "<Root>\r\n<Medias>\r\n</Medias>\r\n</Root>\r\n");
}

TEST_F(StoreSave, DownloadsNeedTheirFileAndWritePercentWithTwoDecimals) {
    CMediaLibraryStore store(nullptr);
    tagChannelDownload download;
    download.address = u"zep://1/abc";
    download.name = u"N";
    download.percent = 5.5f;
    download.state = 0x12;
    download.saveDir = u"D:\\Movies\\";
    download.saveFileName = u"a.rmvb";
    download.fileSize = 1234;
    store.SaveDownload(&download);  // no file yet: nothing is made here
    EXPECT_FALSE(Bytes(store.m_strDownloadsFile));

    const auto native = plat::ToNativePathW(store.m_strDownloadsFile);
    // Written directly in the skeleton form the load would make, so the later saves have a file to
    // go into.
    ASSERT_TRUE(plat::fs::WriteNativeFileAtomic(
        *native, std::string(kDeclaration) + "<Root>\r\n<Chs/>\r\n</Root>\r\n", 0644));
    store.SaveDownload(&download);
    // An address differing only in case matches the stored element, which is updated. The percent
    // becomes "100.00" while the address keeps its first spelling. State 0x12 is written as
    // decimal 18, and empty fields appear as empty attributes.
    download.address = u"ZEP://1/ABC";
    download.percent = 100;
    store.SaveDownload(&download);
    EXPECT_EQ(Bytes(store.m_strDownloadsFile),
              std::string(kDeclaration) +
                  "<Root>\r\n<Chs>\r\n<Ch Name=\"N\" NamePinYin=\"\" Percent=\"100.00\" "
                  "State=\"18\" SaveDir=\"D:\\Movies\\\" SaveFileName=\"a.rmvb\" Bitrate=\"\" "
                  "Duration=\"\" FileSize=\"1234\">zep://1/abc</Ch>\r\n</Chs>\r\n</Root>\r\n");
}

TEST_F(StoreSave, TheDefaultPlaylistIsSetInPlace) {
    CMediaLibraryStore store(nullptr);
    // The second call overwrites the same DefaultPlayList element, so the config file ends up
    // holding a single one.
    store.SetDefaultPlaylist(u"My List");
    store.SetDefaultPlaylist(u"默认播放列表");
    EXPECT_EQ(store.GetDefaultPlaylist(), u"默认播放列表");
    EXPECT_EQ(Bytes(store.m_strPlaylistConfigFile),
              std::string(kDeclaration) +
                  "<Root>\r\n<Settings>\r\n<DefaultPlayList>\xE9\xBB\x98\xE8\xAE\xA4\xE6\x92\xAD"
                  "\xE6\x94\xBE\xE5\x88\x97\xE8\xA1\xA8</DefaultPlayList>\r\n</Settings>\r\n"
                  "</Root>\r\n");
}

}  // namespace
