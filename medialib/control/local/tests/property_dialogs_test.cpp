// The property dialogs through the modal hook: their labels for records
// and texts, missing values as "未知", and the template texts without a
// record.
#include <gtest/gtest.h>

#include <map>

#include "category_rules.h"
#include "mlc/property_dialogs.h"
#include "mls/widgets/file_size.h"
#include "platform/ui/dialog.h"
#include "platform/ui/display.h"
#include "platform/ui/modal_hook.h"

namespace ui = plat::ui;

namespace {

using Labels = std::map<int, std::string>;

// Runs the dialog and returns the texts of `ids` as shown, and its caption.
Labels Shown(plat::fw::CDialog& dialog, const std::vector<int>& ids) {
    // The hook fires when the dialog starts. It reads the requested items and the caption into
    // labels (the caption under key 0) and closes the dialog with IDOK, so DoModal returns without
    // any user input.
    Labels labels;
    ui::SetModalHook([&](const ui::ModalStart& start) {
        // Other modal kinds run untouched.
        if (start.kind != ui::ModalKind::Dialog) {
            return;
        }
        for (int id : ids) {
            labels[id] = ui::GetDlgItemText(start.window, id);
        }
        labels[0] = ui::GetWindowText(start.window);
        ui::EndDialog(start.window, ui::IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), ui::IDOK);
    // Cleared so that later modal runs are not answered by this hook.
    ui::SetModalHook({});
    return labels;
}

class PropertyDialogs : public ::testing::Test {
protected:
    // Each test starts with a 1024x768 screen.
    void SetUp() override { ui::SetScreenSize(ui::Size{1024, 768}); }
};

TEST_F(PropertyDialogs, LocalMediaLabels) {
    struct Case {
        int64_t size;
        plat::WString duration;
        std::string sizeLine, durationLine;
    };
    // 1572864 is 1.5 × 1048576 and shows as "1.50MB"; 1536 is 1.5 × 1024 and shows as "1.50KB"; a
    // zero size and an empty duration both show "未知".
    const Case cases[] = {
        {0, u"", "文件大小：未知", "时长：未知"},
        {1572864, u"3:05", "文件大小：1.50MB", "时长：3:05"},
        {1536, u"1:02:03", "文件大小：1.50KB", "时长：1:02:03"},
    };
    for (const Case& c : cases) {
        tagLocalMedia media;
        media.name = u"月亮代表我的心";
        media.path = u"C:\\Music\\月亮.mp3";
        media.fileSize = c.size;
        media.duration = c.duration;
        CDlgPropertyLocalMedia dialog;
        dialog.m_pLocalMedia = &media;
        const Labels labels = Shown(dialog, {212, 213, 214, 215});
        EXPECT_EQ(labels.at(0), "属性");
        EXPECT_EQ(labels.at(212), "文件名：月亮代表我的心");
        EXPECT_EQ(labels.at(213), c.sizeLine);
        EXPECT_EQ(labels.at(214), c.durationLine);
        EXPECT_EQ(labels.at(215), "文件保存位置：C:\\Music\\月亮.mp3");
    }
}

TEST_F(PropertyDialogs, GeneraAndSongTexts) {
    CDlgPropertyLocalMediaGenera genera;
    genera.m_strName = u"本地文件";
    // 3 << 20 is 3145728 bytes, exactly 3 MB, which shows as "3.00MB".
    genera.m_strSize = FormatFileSize(3 << 20);
    // Four files in two categories, formatted the way the Contents test below checks.
    genera.m_strContents = mlc_local::ContentsText(4, 2).c_str();
    EXPECT_EQ(
        Shown(genera, {216, 217, 218}),
        (Labels{{0, "属性"}, {216, "本地文件"}, {217, "3.00MB"}, {218, "4 个文件， 2 个分类"}}));

    struct Case {
        plat::WString size, artist;
        std::string sizeLine, artistLine;
    };
    // Song texts are shown bare, without a label prefix, and an empty size or artist becomes "未知".
    const Case cases[] = {{u"", u"", "未知", "未知"}, {u"3.2MB", u"邓丽君", "3.2MB", "邓丽君"}};
    for (const Case& c : cases) {
        CDlgPropertyMusicFile song;
        song.m_strFileName = u"甜蜜蜜";
        song.m_strFileSize = c.size.c_str();
        song.m_strArtist = c.artist.c_str();
        EXPECT_EQ(Shown(song, {219, 220, 221}),
                  (Labels{{0, "属性"}, {219, "甜蜜蜜"}, {220, c.sizeLine}, {221, c.artistLine}}));
    }
}

TEST_F(PropertyDialogs, DownloadLabels) {
    struct Case {
        int64_t size;
        float percent;
        plat::WString duration, bitrate;
        Labels labels;
    };
    // The percent shows with two decimals (12.5 gives "12.50%"), the bitrate gets a "Kbps" suffix,
    // and a zero size, an empty duration and an empty bitrate each show "未知".
    const Case cases[] = {
        {0,
         12.5f,
         u"",
         u"",
         {{213, "文件大小：未知"},
          {214, "完成度：12.50%"},
          {216, "时长：未知"},
          {217, "码率：未知"}}},
        {1572864,
         100.0f,
         u"45:00",
         u"500",
         {{213, "文件大小：1.50MB"},
          {214, "完成度：100.00%"},
          {216, "时长：45:00"},
          {217, "码率：500Kbps"}}},
    };
    for (const Case& c : cases) {
        tagChannelDownload download;
        download.name = u"天下足球";
        download.fileSize = c.size;
        download.percent = c.percent;
        download.duration = c.duration;
        download.bitrate = c.bitrate;
        download.fullPath = u"C:\\Downloads\\天下足球.rmvb";
        CDlgPropertyOnlineFile dialog(nullptr);
        dialog.m_pDownload = &download;
        // labels is not const, so operator[] can read ids that a case does not list.
        Labels labels = Shown(dialog, {212, 213, 214, 215, 216, 217});
        EXPECT_EQ(labels[212], "频道名：天下足球");
        EXPECT_EQ(labels[215], "文件保存位置：C:\\Downloads\\天下足球.rmvb");
        for (const auto& [id, text] : c.labels) {
            EXPECT_EQ(labels[id], text) << id;
        }
    }
    // Without a record the dialog shows its template texts, which are label prefixes with nothing
    // after them.
    CDlgPropertyOnlineFile empty(nullptr);
    EXPECT_EQ(Shown(empty, {212, 213, 217}),
              (Labels{{0, "属性"}, {212, "频道名："}, {213, "文件大小："}, {217, "码率："}}))
        << "without a record the template's texts stay";
}

TEST(PropertyTexts, Contents) {
    // Zero counts still give the full text.
    EXPECT_EQ(mlc_local::ContentsText(0, 0), u"0 个文件， 0 个分类");
    EXPECT_EQ(mlc_local::ContentsText(12, 3), u"12 个文件， 3 个分类");
}

}  // namespace
