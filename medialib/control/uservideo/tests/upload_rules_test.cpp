// The branch's fixed rules: list status bits to states, buttons and menus
// per row, page addresses with their encoding, and the texts it sends.
#include <gtest/gtest.h>

#include "mlc/uservideo/upload_actions.h"
#include "mlc/uservideo/uploading_item.h"
#include "mlc/uservideo/user_video_pages.h"
#include "mlr/node_data.h"
#include "platform/codepage.h"

namespace {

// Each case pairs status bits with the state and error text expected back, which shows the
// precedence: 0x1 wins over every other bit (0x3 and 0x20001 give 1), 0x4 wins over 0x20000
// (0x20004 gives 2), and 0x2 gives 3. Bit 0x20000 alone gives 6 and is the only case that writes
// the failure text. Bits with no known meaning, such as 0 or 0x80000000, fall back to 3.
TEST(UploadRules, StatusBitsGiveTheFirstMatchingState) {
    const struct {
        uint32_t bits;
        int32_t state;
        bool failed;
    } cases[] = {
        {0x1, 1, false},        {0x3, 1, false},     {0x2, 3, false},     {0x6, 3, false},
        {0x4, 2, false},        {0x20000, 6, true},  {0x20004, 2, false}, {0, 3, false},
        {0x80000000, 3, false}, {0x20001, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        std::u16string error;
        EXPECT_EQ(UploadStateFromStatusBits(c.bits, &error), c.state);
        EXPECT_EQ(error, c.failed ? std::u16string(u"检测失败，文件审核未通过") : u"");
    }
    // Finished only when both values are equal, so 0 against 100 and 100 against 99 both count as
    // not finished.
    EXPECT_FALSE(IsUploadFinished(0, 100));
    EXPECT_TRUE(IsUploadFinished(100, 100));
    EXPECT_FALSE(IsUploadFinished(100, 99));
}

TEST(UploadRules, ProgressFraction) {
    tagUploadingItem item;
    // A default-constructed item reports 0 rather than dividing by an unset size.
    EXPECT_EQ(UploadProgressFraction(item), 0.0f);
    item.fileSize = 200;
    item.uploaded = 50;
    item.state = 1;
    // In state 1 the fraction is bytes uploaded over file size: 50 / 200 = 0.25.
    EXPECT_FLOAT_EQ(UploadProgressFraction(item), 0.25f);
    item.state = 5;
    item.verifyProgress = 0.5f;
    // In state 5 the fraction comes from verifyProgress, and the byte counts no longer matter.
    EXPECT_FLOAT_EQ(UploadProgressFraction(item), 0.5f);
}

// Renders each button as text/command/image followed by a space, so one string comparison checks
// order and count, and an empty list gives "".
std::string Describe(const std::vector<UploadButtonSpec>& buttons) {
    std::string out;
    for (const auto& b : buttons) {
        out += plat::Utf16ToUtf8(b.text) + "/" + std::to_string(b.command) + "/" +
               std::to_string(b.image) + " ";
    }
    return out;
}

TEST(UploadRules, QueueRowButtonsByState) {
    // States 1, 2 and 5 share pause and delete, 3 offers upload, and 6 offers retry. States 0 and
    // 4 get no buttons at all.
    EXPECT_EQ(Describe(QueueRowButtons(1)), "暂停/1205/267 删除/1203/265 ");
    EXPECT_EQ(Describe(QueueRowButtons(2)), "暂停/1205/267 删除/1203/265 ");
    EXPECT_EQ(Describe(QueueRowButtons(5)), "暂停/1205/267 删除/1203/265 ");
    EXPECT_EQ(Describe(QueueRowButtons(3)), "上传/1201/268 删除/1203/265 ");
    EXPECT_EQ(Describe(QueueRowButtons(6)), "重试/1206/280 删除/1203/265 ");
    EXPECT_EQ(Describe(QueueRowButtons(0)), "");
    EXPECT_EQ(Describe(QueueRowButtons(4)), "");
    // The action row has one fixed button of its own, built apart from the per-state queue
    // buttons.
    EXPECT_EQ(Describe({kUploadVideoButton}), "上传视频/1200/264 ");
}

// Separators render as "-", so their positions between the commands are checked too.
std::string Describe(const std::vector<UploadMenuEntry>& entries) {
    std::string out;
    for (const auto& e : entries) {
        out += e.IsSeparator() ? std::string("-")
                               : plat::Utf16ToUtf8(e.text) + "=" + std::to_string(e.command);
        out += " ";
    }
    return out;
}

// The expanded flag only swaps expand (1207) for collapse (1208) on the branch rows. Upload-action
// and local-media rows get no menu. Queue file rows follow the same state split as the buttons,
// and any other state keeps only delete and properties. Uploaded videos use 1211 for properties
// instead of 1210, and two separators split their entries into three groups.
TEST(UploadRules, MenusPerRowTypeAndState) {
    const struct {
        int32_t type;
        int32_t state;
        bool expanded;
        const char* menu;
    } cases[] = {
        {kNodeMyUploads, 0, false,
         "展开(&E)=1207 刷新(&R)=1209 上传视频(&U)=1200 查看我上传的视频(&S)=1215 "},
        {kNodeMyUploads, 0, true,
         "收起(&C)=1208 刷新(&R)=1209 上传视频(&U)=1200 查看我上传的视频(&S)=1215 "},
        {kNodeUploadAction, 0, false, ""},
        {kNodeUploading, 0, true, "收起(&C)=1208 刷新(&R)=1209 速度调节(&S)=1216 "},
        {kNodeUploaded, 0, false, "展开(&E)=1207 刷新(&R)=1209 查看我上传的视频(&S)=1215 "},
        {kNodeUploadingFile, 1, false, "暂停(&P)=1205 删除(&D)=1203 属性(&F)=1210 "},
        {kNodeUploadingFile, 2, false, "暂停(&P)=1205 删除(&D)=1203 属性(&F)=1210 "},
        {kNodeUploadingFile, 5, false, "暂停(&P)=1205 删除(&D)=1203 属性(&F)=1210 "},
        {kNodeUploadingFile, 3, false, "上传(&U)=1201 删除(&D)=1203 属性(&F)=1210 "},
        {kNodeUploadingFile, 6, false, "重试(&R)=1206 删除(&D)=1203 属性(&F)=1210 "},
        {kNodeUploadingFile, 0, false, "删除(&D)=1203 属性(&F)=1210 "},
        {kNodeUploadedVideo, 1, false,
         "播放(&P)=1204 去网页播放(&V)=1212 - 复制播放地址(&C)=1213 分享(&S)=1214 - "
         "仅从列表中删除(&D)=1203 属性(&F)=1211 "},
        {kNodeLocalMedia, 0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        EXPECT_EQ(Describe(UploadMenuEntries(c.type, c.state, c.expanded)), c.menu);
    }
}

TEST(UploadPages, AddressesEncodeKeyAndUser) {
    const UserVideoHosts hosts{u"v.test", u"s.test", u"g.test"};
    // Letters, digits and - _ . ~ are kept as they are. Space, quote, ampersand and slash become
    // uppercase %XX escapes.
    EXPECT_EQ(BuildVideoPageUrl(u"Ab-9_.~", u"u1", hosts), u"http://v.test/play_Ab-9_.~.html");
    EXPECT_EQ(BuildVideoPageUrl(u"k y\"&/", u"", hosts), u"http://v.test/play_k%20y%22%26%2F.html");
    // With no key the address falls back to the user's space page, and with neither key nor user
    // it is empty.
    EXPECT_EQ(BuildVideoPageUrl(u"", u"user 1", hosts), u"http://s.test/user%201/apps/ugc");
    EXPECT_EQ(BuildVideoPageUrl(u"", u"", hosts), u"");
    // Non-ASCII text is first converted to a multibyte code page and then escaped byte by byte, so
    // one character becomes two escapes.
    EXPECT_EQ(BuildMyUploadsPageUrl(u"中", hosts), u"http://s.test/%D6%D0/apps/ugc");
    // The guide address is a narrow string, and the movie id is printed as signed decimal, so -1
    // stays "-1".
    EXPECT_EQ(BuildGuidePageAddress(42, u"张三", hosts),
              "http://g.test/ugc_movie.html?movie=42&userid=%D5%C5%C8%FD");
    EXPECT_EQ(BuildGuidePageAddress(-1, u"a&b", hosts),
              "http://g.test/ugc_movie.html?movie=-1&userid=a%26b");
}

TEST(UploadPages, TextsSentToThePlayer) {
    // The title is wrapped in '#' and followed by CRLF and then the address.
    EXPECT_EQ(BuildShareText(u"t", u"http://v/play_k.html"),
              u"分享视频:#t#\r\nhttp://v/play_k.html");
    EXPECT_EQ(ResumedUploadsText(3), u"已开始自动上传上次退出时未完成的3个任务。");
}

// The test environment gives no host settings, so each of the three hosts must equal its default.
TEST(UploadPages, HostsComeFromTheSettingsOrTheirDefaults) {
    const UserVideoHosts hosts = ReadUserVideoHosts();
    EXPECT_EQ(hosts.page, u"video.zorbiant.com");
    EXPECT_EQ(hosts.space, u"space.zorbiant.com");
    EXPECT_EQ(hosts.guide, u"guide.zorbiant.com");
}

}  // namespace
