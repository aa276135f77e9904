// The local media finder: which files join the library, the folder walk,
// the media folder list, the drives of a full scan, and the two threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <unistd.h>

#include "fake_finder_owner.h"
#include "media_fixtures.h"
#include "mlr/tree_messages.h"
#include "mlsv/media/disk_media_finder.h"
#include "mlsv/media/disk_media_scanner.h"
#include "mlsv/media/media_files.h"
#include "mlsv/media/media_info.h"
#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/thread.h"
#include "platform/ui/message.h"

namespace fs = std::filesystem;

namespace {

using plat::WString;

// 40960 bytes (40 × 1024). The first test expects a file of this size to be added and one of
// kMedia - 1 bytes to be refused, so every file meant to be added is written at this size.
constexpr uint64_t kMedia = 40960;

// Each test gets a D: folder emptied by MapDrive and its own FakeFinderOwner, so records and info
// texts never carry over from one test to the next.
class FinderTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetClockMode(plat::ClockMode::Auto);  // the walk's pauses cost nothing
        // MapDrive deletes and recreates the folder behind D:. Without this, files left by an
        // earlier test in the same process would turn up in this test's walks.
        drive_ = media_fixtures::MapDrive('D');
        // This puts a copy of the built runtime under the system folder's WMVCORE.DLL name before
        // any scanner is made.
        media_fixtures::InstallRuntime("WMVCORE.DLL");
    }
    void TearDown() override { FreeWmvCore(); }

    // A file below the drive's folder ("a/b.avi"), sparse.
    void Put(const std::string& relative, uint64_t size = kMedia) {
        // The head is empty, so WriteFile only extends the file with truncate. Every put file is
        // all zero bytes of the given size, which is enough for tests that look at name, size and
        // folder.
        media_fixtures::WriteFile(drive_ + "/" + relative, {}, size);
    }
    // The depth and found counters start at zero on each call, so every Scan is a fresh walk from
    // `folder`.
    BOOL Scan(CDiskMediaScanner& scanner, const std::string& folder) {
        int32_t depth = 0;
        int32_t found = 0;
        return scanner.ScanFolder(plat::Utf8ToUtf16(folder), depth, found, nullptr, TRUE);
    }
    // The names come back in the order the owner took the records, which the tests treat as the
    // order of adding.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const tagLocalMedia* record : owner_.Added()) {
            names.push_back(plat::Utf16ToUtf8(record->name));
        }
        return names;
    }

    std::string drive_;
    FakeFinderOwner owner_;
};

TEST_F(FinderTest, WhichFilesJoinTheLibrary) {
    const std::pair<std::string, uint64_t> files[] = {
        {"Music/牛奶.mp3", kMedia},          {"Program Files/x.avi", kMedia},
        {"Program Files Old/y.avi", kMedia}, {"x/windows/y/z.avi", kMedia},
        {"clips/small.avi", kMedia - 1},     {"clips/big.avi", kMedia},
        {"clips/film.MKV", kMedia},          {"clips/home.Avi", kMedia},
        {"clips/notes.txt", kMedia},         {"clips/noext", kMedia},
        {"clips/XXX/a.avi", kMedia},         {"Local Settings/Temp/t.wmv", kMedia},
    };
    for (const auto& [name, size] : files) {
        Put(name, size);
    }
    // Each path is paired with what AddMediaFile is expected to return. "Program Files" is refused
    // while "Program Files Old" is accepted, so the match is on a whole folder name. small.avi is
    // one byte short. Extension case does not matter (.MKV, .Avi). A file that does not exist is
    // refused.
    const std::pair<const char16_t*, BOOL> expected[] = {
        {u"D:\\Music\\牛奶.mp3", FALSE},         {u"D:\\Program Files\\x.avi", FALSE},
        {u"D:\\Program Files Old\\y.avi", TRUE}, {u"D:\\x\\windows\\y\\z.avi", FALSE},
        {u"D:\\clips\\small.avi", FALSE},        {u"D:\\clips\\big.avi", TRUE},
        {u"D:\\clips\\film.MKV", TRUE},          {u"D:\\clips\\home.Avi", TRUE},
        {u"D:\\clips\\notes.txt", FALSE},        {u"D:\\clips\\noext", FALSE},
        {u"D:\\clips\\XXX\\a.avi", FALSE},       {u"D:\\Local Settings\\Temp\\t.wmv", FALSE},
        {u"D:\\clips\\missing.avi", FALSE},
    };
    CDiskMediaScanner scanner(&owner_, nullptr);
    for (const auto& [path, added] : expected) {
        EXPECT_EQ(scanner.AddMediaFile(path), added) << plat::Utf16ToUtf8(path);
    }
    // A known path counts as added without a second record.
    EXPECT_TRUE(scanner.AddMediaFile(u"d:\\CLIPS\\BIG.AVI"));
    // Four records are expected: y.avi, big.avi, film.MKV and home.Avi, in that order. The
    // upper-cased spelling of big.avi adds no fifth record, and index 1 below is big.avi because
    // y.avi was taken first.
    EXPECT_EQ(owner_.Added().size(), 4u);

    // A video without tags: the file name as Name, the default category.
    const tagLocalMedia* big = owner_.Added()[1];
    EXPECT_EQ(big->name, u"big.avi");
    EXPECT_EQ(big->genera, u"综合杂集");
    EXPECT_EQ(big->extName, u".avi");
    EXPECT_EQ(big->fileSize, 40960);
    // -1 is the expected duration for a sparse file whose header holds no readable length.
    EXPECT_EQ(big->seconds, -1);
    // The thumbnail path is the owner's data folder, then "\Thumbs\", the file name and ".bmp".
    EXPECT_EQ(big->thumbPath, owner_.dataFolder + u"\\Thumbs\\big.avi.bmp");
}

TEST_F(FinderTest, ExtensionsAndTheMusicFlag) {
    for (const char* ext : {"pmv", "asf", "wma", "wmv", "rm", "rmvb", "ra", "mpga", "mpeg", "mpg",
                            "avi", "mov", "mp3", "MKV", "flv", "MOD", "qt", "Mp3"}) {
        Put(std::string("e/f.") + ext);
        const WString path = u"D:\\e\\f." + plat::Utf8ToUtf16(ext);
        int32_t music = -1;
        EXPECT_TRUE(IsSupportedMediaFile(path, &music)) << ext;
        const std::string lower = plat::Utf16ToUtf8(path.substr(path.rfind(u'.') + 1));
        // `lower` keeps the file's own case, because substr does not lower it. That is why "Mp3"
        // is listed next to "mp3", and why "MKV" and "MOD" fall to the not-music side.
        const bool isMusic = lower == "wma" || lower == "ra" || lower == "mp3" || lower == "Mp3";
        EXPECT_EQ(music, isMusic ? 1 : 0) << ext;
    }
    EXPECT_TRUE(IsMusicFile(u"a.WMA"));
    EXPECT_TRUE(IsMusicFile(u"a.mp3"));
    // IsSupportedMediaFile sets the music flag for .ra, but IsMusicFile is expected to answer
    // false for it. The two checks use different lists.
    EXPECT_FALSE(IsMusicFile(u"a.ra"));
}

TEST_F(FinderTest, ManyRefusedFilesEndAPass) {
    for (int i = 0; i < 30; ++i) {
        Put("refused/a" + std::to_string(100 + i) + ".txt");
    }
    for (int i = 0; i < 10; ++i) {
        Put("refused/b" + std::to_string(i) + ".avi");
    }
    Put("kept/a0.avi");  // one added file keeps the pass going
    for (int i = 0; i < 30; ++i) {
        Put("kept/b" + std::to_string(100 + i) + ".txt");
    }
    Put("kept/c.avi");
    CDiskMediaScanner scanner(&owner_, nullptr);
    EXPECT_TRUE(Scan(scanner, "D:\\refused"));
    EXPECT_TRUE(owner_.Added().empty());
    EXPECT_TRUE(Scan(scanner, "D:\\kept"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a0.avi", "c.avi"}));
}

TEST_F(FinderTest, FilesFiveFolderLevelsDeepAreReadAndNoDeeper) {
    Put("t/one.avi");
    // six.avi lies five folder levels below t (2/3/4/5/6) and is expected to be read. seven.avi
    // lies one level deeper and is expected to be skipped.
    Put("t/2/3/4/5/6/six.avi");
    Put("t/2/3/4/5/6/7/seven.avi");
    CDiskMediaScanner scanner(&owner_, nullptr);
    // The trailing backslash on the start folder is accepted.
    EXPECT_TRUE(Scan(scanner, "D:\\t\\"));
    std::vector<std::string> names = Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"one.avi", "six.avi"}));
    // A folder that does not exist.
    EXPECT_FALSE(Scan(scanner, "D:\\nothing"));
}

TEST_F(FinderTest, SubFoldersRichestInMediaAreWalkedFirst) {
    for (int i = 0; i < 2; ++i) {
        Put("o/a/" + std::to_string(i) + ".avi");
    }
    for (int i = 0; i < 5; ++i) {
        Put("o/b/" + std::to_string(i) + ".avi");
    }
    fs::create_directories(drive_ + "/o/c");
    fs::create_directories(drive_ + "/o/d");
    fs::create_directories(drive_ + "/o/.hidden/x");
    CDiskMediaScanner scanner(&owner_, nullptr);
    // Folder a holds 2 media files, b holds 5, and c and d are empty. The hidden folder is never
    // reported.
    EXPECT_TRUE(Scan(scanner, "D:\\o"));
    const std::string walking = "正在扫描目录：";
    std::vector<std::string> texts = owner_.InfoTexts();
    // The start folder, the second pass in list order, the third by richness.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         walking + "D:\\o", walking + "D:\\o\\a", walking + "D:\\o\\b",
                         walking + "D:\\o\\c", walking + "D:\\o\\d", walking + "D:\\o\\b",
                         walking + "D:\\o\\a", walking + "D:\\o\\c", walking + "D:\\o\\d"}));
}

// The walk on a real file system: folders by their real spelling (case
// twins both walked), links followed with each folder walked once (a loop
// ends), a dangling link and an unreadable folder passed over.
TEST_F(FinderTest, TheWalkFollowsTheRealFileSystem) {
    Put("Real/Dup/one.avi");
    Put("Real/dup/two.avi");
    Put("Real/Sub/Deep/Film.wmv");
    Put("Real/locked/hidden.avi");
    Put("Store/Albums/song.avi");
    // This link is relative to Real, so Real/Music leads to Store/Albums. song.avi is expected
    // under the link's own path, not under the target's.
    fs::create_directory_symlink("../Store/Albums", drive_ + "/Real/Music");
    // Dup/loop points back at Real. The walk has to recognise a folder it has already entered, or
    // it would never end.
    fs::create_directory_symlink("..", drive_ + "/Real/Dup/loop");
    fs::create_symlink("nothing.avi", drive_ + "/Real/dangling.avi");
    // With no permissions, a non-root user cannot list the folder, and the walk must pass over it.
    fs::permissions(drive_ + "/Real/locked", fs::perms::none);
    CDiskMediaScanner scanner(&owner_, nullptr);
    EXPECT_TRUE(Scan(scanner, "D:\\Real"));
    // Permissions are restored before any assertion can stop the test, so MapDrive in a later test
    // can delete the folder.
    fs::permissions(drive_ + "/Real/locked", fs::perms::owner_all);
    std::vector<std::string> paths = owner_.AddedPaths();
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> expected{"D:\\Real\\Dup\\one.avi", "D:\\Real\\Music\\song.avi",
                                      "D:\\Real\\Sub\\Deep\\Film.wmv", "D:\\Real\\dup\\two.avi"};
    // root reads a folder whatever its mode bits, so hidden.avi is expected only then.
    if (geteuid() == 0) {
        expected.push_back("D:\\Real\\locked\\hidden.avi");  // root reads it
    }
    EXPECT_EQ(paths, expected);
    // Known folders are kept as lower-cased keys.
    std::vector<WString> dirs;
    owner_.WithMediaDirs([&](CMediaFolderList& list) { dirs = list.Folders(); });
    // The known folder is stored lower-cased, though the added paths above keep the file system's
    // spelling.
    EXPECT_NE(std::find(dirs.begin(), dirs.end(), u"d:\\real\\sub\\deep"), dirs.end());
}

// Names on disk that are not UTF-8 (936 bytes, or bytes of no code page)
// join the library under names that open the same files again; none
// collapses into another, not even a 936 name and its UTF-8 twin.
TEST_F(FinderTest, NamesThatAreNotUtf8KeepTheirOwnFiles) {
    const std::pair<std::string, std::u16string> files[] = {
        {"\xCD\xF5\xB7\xC6.mp3", u"gb2312"},             // 王菲 in 936
        {"\xE7\x8E\x8B\xE8\x8F\xB2.mp3", u"utf8 twin"},  // 王菲 in UTF-8
        {"\xD6\xEC\xE9\x46\xBB\xF9.mp3", u"gbk"},        // 朱镕基, GBK only
        {"\xFF\xFE.mp3", u"no code page"},
        {"\xB8\xE8/\xC7\xFA.mp3", u"936 folder"},  // 歌/曲
    };
    // Each file gets a distinct author tag, so a record's author shows which on-disk name it came
    // from, whatever its path became.
    for (const auto& [name, author] : files) {
        media_fixtures::WriteFile(drive_ + "/n/" + name,
                                  media_fixtures::MakeMp3({u"t", author, u"a", 5}), kMedia);
    }
    CDiskMediaScanner scanner(&owner_, nullptr);
    EXPECT_TRUE(Scan(scanner, "D:\\n"));
    std::map<std::u16string, WString> pathOf;
    for (const tagLocalMedia* record : owner_.Added()) {
        pathOf[record->author] = record->path;
        // Reading the tags again through the record's path proves that the path opens the same
        // file.
        const CGetMediaInfo again(record->path);
        EXPECT_EQ(again.m_strAuthor, record->author) << plat::Utf16ToUtf8(record->path);
    }
    // Five distinct authors mean no two names collapsed into one record.
    ASSERT_EQ(pathOf.size(), std::size(files));
    EXPECT_EQ(pathOf[u"utf8 twin"], u"D:\\n\\王菲.mp3");
    EXPECT_EQ(pathOf[u"gbk"], u"D:\\n\\朱镕基.mp3");
    EXPECT_EQ(pathOf[u"936 folder"], u"D:\\n\\歌\\曲.mp3");
    // The twin's 936 name and the name of no code page are escaped byte by
    // byte into private-use characters.
    EXPECT_EQ(pathOf[u"gb2312"], u"D:\\n\\\uF7CD\uF7F5\uF7B7\uF7C6.mp3");
    EXPECT_EQ(pathOf[u"no code page"], u"D:\\n\\\uF7FF\uF7FE.mp3");
}

TEST_F(FinderTest, LongPathsKeepTheirWholeKeys) {
    std::string folder = "long";
    // The folder starts as "long" (4 characters), then gains 101-character steps: 105, 206, 307.
    // That is at least 280 characters in 100-character components.
    while (folder.size() < 280) {
        folder += "/" + std::string(100, 'y');  // ("xxx" is a sensitive word)
    }
    Put(folder + "/first.avi");
    Put(folder + "/second.avi");
    WString lower = plat::Utf8ToUtf16("D:\\" + folder + "\\Second.AVI");
    std::replace(lower.begin(), lower.end(), u'/', u'\\');
    // "D:\" (3) + 307 + "\Second.AVI" (11) gives 321 characters.
    ASSERT_GT(lower.size(), 300u);
    ToLowerPath(lower);
    // ToLowerPath lowers the whole string, up to its last character.
    EXPECT_EQ(lower.substr(lower.size() - 10), u"second.avi");
    CDiskMediaScanner scanner(&owner_, nullptr);
    EXPECT_TRUE(Scan(scanner, "D:\\long"));
    // first.avi and second.avi differ only from character 311 onward. Two records show that both
    // keys were kept whole.
    EXPECT_EQ(owner_.Added().size(), 2u);
}

TEST_F(FinderTest, TheMediaFolderListKeepsTheWidestFolders) {
    struct Case {
        std::vector<WString> before;
        std::string file;
        std::vector<WString> after;
    };
    // Each case gives the folder list before, the file added, and the list after. A listed folder
    // that contains the file's folder leaves the list alone. A new folder that contains listed
    // ones takes the place of the first one. Anything else is appended in lower case.
    const Case cases[] = {
        {{}, "A/x.avi", {u"d:\\a"}},
        {{u"d:\\a"}, "A/B/x.avi", {u"d:\\a"}},
        {{u"d:\\a\\b", u"d:\\q"}, "A/x.avi", {u"d:\\a", u"d:\\q"}},
        {{u"d:\\q"}, "A/x.avi", {u"d:\\q", u"d:\\a"}},
        {{u"d:\\music"}, "music2/x.avi", {u"d:\\music"}},  // kept: a plain substring test
        {{u""}, "A/x.avi", {u"", u"d:\\a"}},               // an empty entry contains nothing
    };
    for (const Case& c : cases) {
        // A fresh owner for each case, so the cases' lists don't mix. The files themselves all
        // land on the fixture's shared D: folder.
        FakeFinderOwner owner;
        owner.WithMediaDirs([&](CMediaFolderList& dirs) { dirs.Assign(c.before); });
        Put(c.file);
        WString path = plat::Utf8ToUtf16("D:\\" + c.file);
        std::replace(path.begin(), path.end(), u'/', u'\\');
        CDiskMediaScanner scanner(&owner, nullptr);
        ASSERT_TRUE(scanner.AddMediaFile(path));
        std::vector<WString> after;
        owner.WithMediaDirs([&](CMediaFolderList& dirs) { after = dirs.Folders(); });
        EXPECT_EQ(after, c.after) << c.file;
    }
}

TEST_F(FinderTest, TheExcludedFolderListSkipsWhatIsNotSet) {
    // With the data folder cleared, it is expected to be missing from the list rather than
    // appearing as an empty entry.
    owner_.dataFolder.clear();
    setenv("TMP", "/tmp/vextora-finder-tmp", 1);
    setenv("TEMP", "/tmp/vextora-finder-tmp", 1);
    CDiskMediaScanner scanner(&owner_, nullptr);
    const std::vector<WString>& list = scanner.GetExcludedFolders();
    EXPECT_TRUE(std::none_of(list.begin(), list.end(), [](const WString& s) { return s.empty(); }));
    // The native /tmp folder is expected to show up under z: in lower case.
    EXPECT_NE(std::find(list.begin(), list.end(), u"z:\\tmp\\vextora-finder-tmp"), list.end());
    EXPECT_EQ(list.size(), 7u);  // no data folder, TEMP equal to TMP
    Put("fine/x.avi");
    // A file outside every excluded folder is still added.
    EXPECT_TRUE(scanner.AddMediaFile(u"D:\\fine\\x.avi"));
    unsetenv("TMP");
    unsetenv("TEMP");
    // Unset, both come from the platform's temp folder.
    CDiskMediaScanner defaults(&owner_, nullptr);
    // With both variables unset, the platform temp folder fills in. TMP and TEMP then coincide,
    // and the count is again 7.
    EXPECT_EQ(defaults.GetExcludedFolders().size(), 7u);
}

// Drives: a mount table and a device tree of the test's own.
class DriveTest : public FinderTest {
protected:
    // Mount points for letters D to J are described in a mountinfo file and a sysfs-like tree
    // under VXT_ROOT/devices. The drive tests read these instead of the host's.
    void SetUp() override {
        FinderTest::SetUp();
        base_ = fs::path(std::getenv("VXT_ROOT")) / "devices";
        fs::remove_all(base_);
        fs::create_directories(base_ / "sys/dev/block");
        std::ofstream mounts(base_ / "mountinfo");
        const struct {
            char letter;
            const char* fs;
            const char* device;   // major:minor
            const char* sysPath;  // below sys/devices, "" for none
            int removable;
        } drives[] = {
            {'D', "ext4", "8:1", "pci0/ata1/host0/block/sda/sda1", 0},
            {'E', "ext4", "8:17", "pci0/usb1/1-1/host2/block/sdb/sdb1", 0},
            {'F', "vfat", "8:33", "pci0/usb1/1-2/host3/block/sdc/sdc1", 1},
            {'G', "ext4", "8:49", "", 0},
            {'H', "nfs4", "0:50", "", 0},
            {'I', "xfs", "259:1", "pci0/nvme/nvme0/block/nvme0n1/nvme0n1p1", 0},
            {'J', "tmpfs", "0:51", "", 0},
        };
        // Mount ids start at 100. Each line follows the mountinfo field layout: id, parent,
        // major:minor, root, mount point, options, "-", file system type, source, super options.
        int id = 100;
        for (const auto& d : drives) {
            const std::string folder = media_fixtures::MapDrive(d.letter);
            mounts << id++ << " 1 " << d.device << " / " << folder << " rw - " << d.fs
                   << " /dev/x rw\n";
            // G, H and J get no device folder, so nothing under sys/dev/block leads to them. G's
            // bus type then cannot be found.
            if (*d.sysPath != '\0') {
                const fs::path device = base_ / "sys/devices" / d.sysPath;
                fs::create_directories(device);
                // The partition marker goes in the partition folder. The removable flag goes in
                // its parent, the whole-disk folder.
                std::ofstream(device / "partition") << 1;
                std::ofstream(device.parent_path() / "removable") << d.removable;
                // sys/dev/block/<major:minor> links to the device folder, as the kernel lays out
                // block devices.
                fs::create_directory_symlink(device, base_ / "sys/dev/block" / d.device);
            }
        }
        mounts.close();
        // Drive queries in the platform layer now read these two sources until TearDown clears
        // them.
        plat::SetDriveQuerySources({(base_ / "mountinfo").string(), (base_ / "sys").string()});
    }
    void TearDown() override {
        plat::SetDriveQuerySources({});
        FinderTest::TearDown();
    }
    fs::path base_;
};

TEST_F(DriveTest, AFullScanTakesFixedDisksOnNoUsbBus) {
    EXPECT_EQ(plat::GetDriveType(u"D:\\"), plat::DriveType::Fixed);
    EXPECT_EQ(plat::GetDriveType(u"F:\\"), plat::DriveType::Removable);
    EXPECT_EQ(plat::GetDriveType(u"H:\\"), plat::DriveType::Remote);
    EXPECT_EQ(plat::GetDriveType(u"J:\\"), plat::DriveType::RamDisk);
    EXPECT_EQ(plat::GetDriveType(u"Q:\\"), plat::DriveType::NoRootDir);
    EXPECT_EQ(plat::QueryVolumeBusType(u"\\\\.\\E:"), plat::kBusTypeUsb);
    EXPECT_EQ(plat::QueryVolumeBusType(u"\\\\.\\I:"), plat::kBusTypeNvme);
    EXPECT_FALSE(plat::QueryVolumeBusType(u"\\\\.\\G:").has_value());  // cannot be opened
    std::vector<WString> drives{u"stale"};
    // Only D (fixed, on ATA) and I (fixed, on NVMe) are expected. E is fixed but on USB. F is
    // removable, G has no readable bus, H is remote and J is a RAM disk. The stale entry shows the
    // vector is cleared first.
    CDiskMediaFinder::CDiskMediaFinderThread::GetLocalDrives(drives);
    EXPECT_EQ(drives, (std::vector<WString>{u"D:\\", u"I:\\"}));
}

TEST_F(DriveTest, AFullScanWalksKnownFoldersThenDrivesLastToFirst) {
    media_fixtures::WriteFile(drive_ + "/known/k.avi", {}, kMedia);
    media_fixtures::WriteFile(drive_ + "/known/sub/s.avi", {}, kMedia);
    media_fixtures::WriteFile(drive_ + "/other/o.avi", {}, kMedia);
    fs::create_directories(drive_ + "/links");
    fs::create_directory_symlink("../known/sub", drive_ + "/links/sub");  // walked once
    const std::string driveI = std::getenv("VXT_DRIVE_I");
    media_fixtures::WriteFile(driveI + "/i/i.avi", {}, kMedia);
    media_fixtures::WriteFile(std::string(std::getenv("VXT_DRIVE_E")) + "/u/usb.avi", {}, kMedia);
    // LoadMediaDirs hands this list to the finder as the known folders of the store.
    owner_.storedDirs = {u"d:\\known"};
    {
        CDiskMediaFinder finder(&owner_);
        ASSERT_TRUE(finder.StartScan(nullptr));
        ASSERT_TRUE(owner_.WaitScanFinished(1, 30000));
        // A scan that ran to its end is expected to report kScanStopByUser here.
        EXPECT_EQ(finder.EndScan(), kScanStopByUser);
        EXPECT_FALSE(finder.IsScanning());
    }
    // The known folder first, then I: before D:, whose known folder is not entered again.
    EXPECT_EQ(owner_.AddedPaths(),
              (std::vector<std::string>{"d:\\known\\k.avi", "d:\\known\\sub\\s.avi", "I:\\i\\i.avi",
                                        "D:\\other\\o.avi"}));
    EXPECT_EQ(owner_.loads, 1);
    EXPECT_EQ(owner_.saves, 1);
    // The known folder stays, and the folder of each newly added file is appended. Both come from
    // one load and one save.
    EXPECT_EQ(owner_.savedDirs, (std::vector<WString>{u"d:\\known", u"i:\\i", u"d:\\other"}));
    const std::vector<std::string> texts = owner_.InfoTexts();
    EXPECT_EQ(texts.front(), "正在扫描...");
    EXPECT_EQ(texts.back(), "");
}

// An engine thread of the test's own: takes the playlist load requests.
class EngineThread {
public:
    EngineThread() {
        // PeekMessage runs before the id is published. Under the Win32 message rules a thread's
        // queue exists once it has called a message function, so messages posted after Id() turns
        // nonzero are not lost.
        thread_ = std::thread([this] {
            plat::ui::Msg msg;
            plat::ui::PeekMessage(&msg);
            id_.store(plat::GetCurrentThreadId());
            while (plat::ui::GetMessage(&msg)) {
                if (msg.message == TM_LOAD_PLAYLIST) {
                    // wParam carries a heap WString. The unique_ptr takes it over and frees it
                    // once it is copied.
                    std::unique_ptr<WString> name(reinterpret_cast<WString*>(msg.wParam));
                    std::lock_guard<std::mutex> lock(mutex_);
                    requests_.push_back(*name);
                }
            }
        });
        // The constructor waits until the thread has published its id, so Id() is never 0 for a
        // caller.
        while (id_.load() == 0) {
            std::this_thread::yield();
        }
    }
    ~EngineThread() {
        // WM_QUIT makes GetMessage return false, which ends the loop before join.
        plat::ui::PostThreadMessage(id_.load(), plat::ui::WM_QUIT, 0, 0);
        thread_.join();
    }
    uint32_t Id() const { return id_.load(); }
    std::vector<WString> Requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    std::thread thread_;
    std::atomic<uint32_t> id_{0};
    std::mutex mutex_;
    std::vector<WString> requests_;
};

TEST_F(FinderTest, TheAddThreadWaitsForTheStoreThenAddsQueuedFiles) {
    Put("q/a.avi");
    Put("q/b.avi");
    EngineThread engine;
    owner_.engineThreadId = engine.Id();
    // State 1 stands for a store still loading. The add thread is expected to hold queued files
    // until it reads 2.
    owner_.localMediaState = 1;
    CDiskMediaFinder finder(&owner_);
    finder.GetAddThread().QueuePath(u"D:\\q\\a.avi", 1);
    finder.GetAddThread().QueuePath(u"D:\\q\\b.avi", 0);
    plat::Sleep(200);
    EXPECT_TRUE(owner_.PlaylistAdds().empty());  // local media not loaded yet
    owner_.localMediaState = 2;
    plat::Sleep(200);
    // Even with the store loaded, nothing is added while GetConfigPlaylistItem has no playlist to
    // give.
    EXPECT_TRUE(owner_.PlaylistAdds().empty());  // no default playlist yet
    owner_.SetConfigPlaylist(u"默认播放列表");
    ASSERT_TRUE(owner_.WaitPlaylistAdds(2, 30000));
    const auto adds = owner_.PlaylistAdds();
    EXPECT_EQ(adds[0].path, u"D:\\q\\a.avi");
    // The code passed to the owner is the queued flag plus 2: flag 1 gives 3, and flag 0 gives 2.
    EXPECT_EQ(adds[0].code, 3);
    EXPECT_EQ(adds[1].code, 2);
    EXPECT_EQ(adds[0].playlist, owner_.GetConfigPlaylistItem());
    EXPECT_EQ(owner_.Added().size(), 2u);
    // The playlist's entries are requested once for both files, and one load request carrying the
    // playlist's name reaches the engine thread.
    EXPECT_EQ(owner_.GetPlaylistOfItem(owner_.GetConfigPlaylistItem())->entriesRequested, 1);
    // Polls up to 100 times 10 ms, since the engine thread takes the request on its own.
    for (int i = 0; i < 100 && engine.Requests().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(engine.Requests(), (std::vector<WString>{u"默认播放列表"}));  // once
}

TEST_F(FinderTest, StartingAndStoppingScans) {
    for (int i = 0; i < 50; ++i) {
        Put("s/" + std::to_string(i) + "/x.avi");
    }
    CDiskMediaFinder finder(&owner_);
    EXPECT_TRUE(finder.StartScan(u"D:\\s"));
    EXPECT_TRUE(finder.IsScanning());
    // The second StartScan returns TRUE, but the first scan of D:\s goes on.
    EXPECT_TRUE(finder.StartScan(u"D:\\elsewhere"));  // a running scan is never replaced
    EXPECT_EQ(finder.StopScan(kScanStopRemoveCategories), 0);
    ASSERT_TRUE(owner_.WaitScanFinished(1, 30000));
    // The scan counts as running until EndScan takes its stop code, even after PostScanFinished
    // has been called.
    EXPECT_TRUE(finder.IsScanning());  // until the window handles the end
    EXPECT_EQ(finder.EndScan(), kScanStopRemoveCategories);
    EXPECT_FALSE(finder.IsScanning());
    EXPECT_EQ(owner_.saves, 1);

    EXPECT_TRUE(finder.StartScan(u"D:\\s"));
    // The window is going: at most 100 ms, and no end message is needed.
    finder.StopScan(kScanStopWindowClosing);
    EXPECT_EQ(finder.EndScan(), kScanStopWindowClosing);
    // Once a stop code has been taken, a second EndScan has nothing to return but -1.
    EXPECT_EQ(finder.EndScan(), -1);
}

TEST_F(FinderTest, TheScanAndTheAddThreadOnOneFileAddItOnce) {
    owner_.SetConfigPlaylist(u"list");
    for (int round = 0; round < 20; ++round) {
        const std::string name = "race\\" + std::to_string(round) + ".avi";
        Put("race/" + std::to_string(round) + ".avi");
        CDiskMediaFinder finder(&owner_);
        // With no pause between folders, the scan reaches the file while the add thread may be
        // handling the same path.
        finder.SetScanPauseMs(0);
        finder.GetAddThread().QueuePath(plat::Utf8ToUtf16("D:\\" + name), 0);
        finder.StartScan(u"D:\\race");
        ASSERT_TRUE(owner_.WaitScanFinished(round + 1, 30000));
        ASSERT_TRUE(owner_.WaitPlaylistAdds(static_cast<size_t>(round + 1), 30000));
        finder.EndScan();
    }
    std::vector<std::string> paths = owner_.AddedPaths();
    for (std::string& p : paths) {
        // Lower-casing the paths makes two spellings of one file equal. unique then finds a
        // duplicate record under any spelling.
        std::transform(p.begin(), p.end(), p.begin(), ::tolower);
    }
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(std::unique(paths.begin(), paths.end()), paths.end());
    EXPECT_EQ(paths.size(), 20u);
}

}  // namespace
