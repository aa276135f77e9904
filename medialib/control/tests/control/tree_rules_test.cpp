// The media tree's rules that need no window: the login text, the state
// images and status percent, the cut of a play address, the web texts and
// the download folder's drive.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "mlc/media_tree_list.h"
#include "mlc/reelbox_ctrl.h"
#include "mlsv/engine/url_encode.h"
#include "platform/disk_free_space.h"
#include "platform/drives.h"
#include "platform/multibyte.h"

using namespace plat;
namespace stdfs = std::filesystem;

// The id is the text after "uid=" up to the first '&', and only when that '&' comes after "uid=";
// otherwise it is empty. The level is 0 when it is missing or is not a number, and INT32_MAX when
// it overflows, as in the 99999999999 case.
TEST(ReelboxLogin, TheUserIdLiesBetweenUidAndTheFirstAmpersand) {
    const struct {
        const char16_t* text;
        const char16_t* userId;
        int32_t level;
    } cases[] = {
        {u"uid=abc&level=3", u"abc", 3},
        {u"level=3&uid=abc", u"", 3},   // the first "&" lies before "uid="
        {u"uid=abc", u"", 0},           // no "&"
        {u"user=abc&level=9", u"", 9},  // no "uid="
        {u"uid=&level=x", u"", 0},      // empty id, level not a number
        {u"uid=7&level=99999999999", u"7", INT32_MAX},
        {u"", u"", 0},
    };
    for (const auto& c : cases) {
        const LoginText login = ParseLoginText(c.text);
        EXPECT_EQ(login.userId, c.userId) << Utf16ToUtf8(c.text);
        EXPECT_EQ(login.level, c.level) << Utf16ToUtf8(c.text);
    }
}

// Each case maps a node type, its expanded and hot-row flags and its download state flags to one
// image index. Download nodes go by their state flags, and a download with no flags gets 0; the
// other types go by their expanded and hot flags.
TEST(ReelboxDrawingRules, StateImagesByTypeStateAndHotRow) {
    const struct {
        int32_t type;
        BOOL expanded;
        BOOL hot;
        int32_t downloadState;
        UINT image;
    } cases[] = {
        {kNodeDownload, FALSE, FALSE, kDownloadPlaying | kDownloadFinished, 222},
        {kNodeDownload, FALSE, TRUE, kDownloadFinished | kDownloadStopped, 254},
        {kNodeDownload, FALSE, FALSE, kDownloadRunning, 257},
        {kNodeDownload, FALSE, FALSE, kDownloadStopped, 256},
        {kNodeDownload, FALSE, FALSE, 0, 0},
        {kNodeCategory, FALSE, FALSE, 0, 228},
        {kNodePlaylist, FALSE, TRUE, 0, 227},
        {kNodeDownloading, TRUE, FALSE, 0, 226},
        {kNodeUploaded, TRUE, TRUE, 0, 225},
        {kNodeSearchLocal, TRUE, FALSE, 0, 231},
        {kNodeSearchLocal, FALSE, TRUE, 0, 232},
        {kNodeMyDownloads, FALSE, FALSE, 0, 205},
        {kNodeMusicCharts, FALSE, TRUE, 0, 206},
        {kNodeLocalFiles, TRUE, FALSE, 0, 209},
        {kNodeLocalMedia, TRUE, TRUE, 0, 210},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mlc::StateImageOf(c.type, c.expanded, c.hot, c.downloadState), c.image)
            << "type " << c.type << " state " << c.downloadState;
    }
}

// The percent is truncated toward zero (99.9 gives 99, 0.5 gives 0) and clamped to 0..100; NaN
// gives 0 and +infinity gives 100.
TEST(ReelboxDrawingRules, TheStatusPercentIsTruncatedAndClamped) {
    EXPECT_EQ(mlc::DownloadPercentText(99.9f), 99);
    EXPECT_EQ(mlc::DownloadPercentText(0.5f), 0);
    EXPECT_EQ(mlc::DownloadPercentText(100.0f), 100);
    EXPECT_EQ(mlc::DownloadPercentText(250.0f), 100);
    EXPECT_EQ(mlc::DownloadPercentText(-3.0f), 0);
    EXPECT_EQ(mlc::DownloadPercentText(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(mlc::DownloadPercentText(std::numeric_limits<float>::infinity()), 100);
}

TEST(ReelboxPlayUrl, TheAddressIsCutAt259BytesBetweenCharacters) {
    // ASCII: exactly 259 bytes stay.
    const WString ascii(300, u'a');
    // 300 ASCII characters keep exactly 259 bytes, and a short path passes unchanged.
    EXPECT_EQ(CMediaTreeList::PlayUrlBytes(ascii), std::string(259, 'a'));
    EXPECT_EQ(CMediaTreeList::PlayUrlBytes(u"C:\\a.mp3"), "C:\\a.mp3");

    // A Chinese name: two bytes per character in the ANSI code page. After
    // one ASCII byte, 129 characters fill 259 bytes exactly; after none, the
    // 130th character would end at byte 260 and is left out whole.
    const WString chinese(200, u'影');
    const std::string two = WideToMultiByte(kCodePageAnsi, u"影").value();
    ASSERT_EQ(two.size(), 2u) << "the test expects a double-byte ANSI code page";
    // 129 two-byte characters take 258 bytes; the 130th would end at byte 260, so it is dropped
    // whole rather than split.
    const std::string cut = CMediaTreeList::PlayUrlBytes(chinese);
    EXPECT_EQ(cut.size(), 258u);
    EXPECT_EQ(MultiByteToWide(kCodePageAnsi, cut).value(), WString(129, u'影'));
    // One ASCII byte plus 129 two-byte characters is 1 + 258 = 259 bytes, the full limit.
    const std::string shifted = CMediaTreeList::PlayUrlBytes(u"x" + chinese);
    EXPECT_EQ(shifted.size(), 259u);
    EXPECT_EQ(MultiByteToWide(kCodePageAnsi, shifted).value(), u"x" + WString(129, u'影'));
}

// A space becomes %20 and '/' becomes %2F, while the apostrophe stays as it is.
TEST(ReelboxWebTexts, UrlEncodingKeepsTheApostropheAndGrowsForLongTexts) {
    WString text = u"a b/c'd";
    UrlEncode(text);
    EXPECT_EQ(text, u"a%20b%2Fc'd");

    WString chinese(2000, u'中');
    UrlEncode(chinese);
    // The expected escape is built from the ANSI bytes of the character, not written as fixed hex,
    // so it follows the code page in use.
    const std::string bytes = WideToMultiByte(kCodePageAnsi, u"中").value();
    char one[16];
    std::snprintf(one, sizeof one, "%%%02X%%%02X", static_cast<unsigned char>(bytes[0]),
                  static_cast<unsigned char>(bytes[1]));
    WString expected;
    for (int i = 0; i < 2000; ++i) {
        expected += Utf8ToUtf16(one);
    }
    // Each double-byte character becomes two %XX escapes of 3 characters each, so 2000 characters
    // grow to 2000 x 6 = 12000.
    EXPECT_EQ(chinese.size(), 12000u);
    EXPECT_EQ(chinese, expected);
}

// Drives of the test's own: D and E fixed, F removable.
class DownloadDrive : public ::testing::Test {
protected:
    // Under $VXT_ROOT/devices, each drive gets a folder named in VXT_DRIVE_<letter>, a line in
    // mountinfo, a device folder holding a partition file, a removable flag in its parent folder
    // and a symlink under sys/dev/block named by its device number.
    void SetUp() override {
        base_ = stdfs::path(std::getenv("VXT_ROOT")) / "devices";
        stdfs::create_directories(base_ / "sys/dev/block");
        std::ofstream mounts(base_ / "mountinfo");
        const struct {
            char letter;
            const char* device;
            const char* sysPath;
            int removable;
        } drives[] = {
            {'D', "8:1", "pci0/ata1/block/sda/sda1", 0},
            {'E', "8:17", "pci0/ata2/block/sdb/sdb1", 0},
            {'F', "8:33", "pci0/usb1/block/sdc/sdc1", 1},
        };
        // Mount ids count up from 100, one per drive.
        int id = 100;
        for (const auto& d : drives) {
            const stdfs::path folder = base_ / std::string(1, d.letter);
            stdfs::create_directories(folder);
            setenv((std::string("VXT_DRIVE_") + d.letter).c_str(), folder.c_str(), 1);
            mounts << id++ << " 1 " << d.device << " / " << folder.string()
                   << " rw - ext4 /dev/x rw\n";
            const stdfs::path device = base_ / "sys/devices" / d.sysPath;
            stdfs::create_directories(device);
            std::ofstream(device / "partition") << 1;
            // The removable flag goes in the parent folder (sdc for sdc1), not in the partition's
            // own folder.
            std::ofstream(device.parent_path() / "removable") << d.removable;
            stdfs::create_directory_symlink(device, base_ / "sys/dev/block" / d.device);
        }
        mounts.close();
        // The drive queries read these files until TearDown resets the sources with {} and clears
        // every free-space override.
        SetDriveQuerySources({(base_ / "mountinfo").string(), (base_ / "sys").string()});
    }
    void TearDown() override {
        SetDriveQuerySources({});
        ClearDiskFreeSpaceOverrides();
    }
    // Sets a drive's free-space override: the given count in the first and third fields and twice
    // it in the second; nullopt removes the override.
    static void Free(char letter, std::optional<uint64_t> bytes) {
        if (bytes) {
            SetDiskFreeSpaceOverride(letter, DiskFreeSpace{*bytes, *bytes * 2, *bytes});
        } else {
            SetDiskFreeSpaceOverride(letter, std::nullopt);
        }
    }
    stdfs::path base_;
};

// Only fixed drives compete: E wins with 20 free bytes even though the removable F has 99. When
// two are equal the first (D) wins, and when no fixed drive has any free bytes the result is
// empty.
TEST_F(DownloadDrive, TheFixedDriveWithTheMostFreeBytesWinsTheFirstOfEqualOnes) {
    const struct {
        uint64_t d, e, f;
        const char16_t* root;
    } cases[] = {
        {10, 20, 99, u"E:\\"},  // the removable F is never chosen
        {20, 20, 0, u"D:\\"},   // equal: the first
        {0, 0, 50, u""},        // no free bytes anywhere fixed
        {5, 0, 0, u"D:\\"},
    };
    for (const auto& c : cases) {
        Free('D', c.d);
        Free('E', c.e);
        Free('F', c.f);
        EXPECT_EQ(CMediaTreeList::GetDownloadRootDrive(), c.root);
    }
}
