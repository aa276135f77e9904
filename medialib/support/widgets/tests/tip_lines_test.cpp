// The hover tip's texts: FormatFileSize and the lines of each item type,
// byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mlr/music_records.h"
#include "mlr/node_data.h"
#include "mlr/store_records.h"
#include "mlr/system_process_item.h"
#include "mlr/upload_records.h"
#include "mls/widgets/file_size.h"
#include "mls/widgets/tip_lines.h"
#include "platform/framework/fw_time.h"

namespace {

// Keeps only the text of each line, dropping its measured flag.
std::vector<std::u16string> Texts(int32_t type, const void* record) {
    std::vector<std::u16string> texts;
    for (const TipLine& line : MakeTipLines(type, record)) {
        texts.emplace_back(line.text.GetString());
    }
    return texts;
}

// Worked values: 1536 / 1024 = 1.5 gives "1.50KB", while 1023 stays in bytes. 3 << 40 shows as
// 3072 GB, so GB is the largest unit. A negative size keeps its sign.
TEST(FileSizeTest, FirstUnitWithAWholeQuotient) {
    const struct {
        int64_t bytes;
        const char16_t* text;
    } cases[] = {
        {1536, u"1.50KB"},
        {int64_t{1} << 30, u"1.00GB"},
        {0, u"0.00Byte"},
        {-2048, u"-2.00KB"},
        {1023, u"1023.00Byte"},
        {(int64_t{5} << 20) + (int64_t{1} << 19), u"5.50MB"},
        {int64_t{3} << 40, u"3072.00GB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::u16string(FormatFileSize(c.bytes).GetString()), c.text) << c.bytes;
    }
}

TEST(TipLinesTest, DurationShowsOnlyTheUnitsThatCount) {
    // 3725 s = 1 h 2 min 5 s. Zero units before the first non-zero one are left out, but once
    // hours show, minutes and seconds show too, even at 0.
    EXPECT_EQ(std::u16string(FormatTipDuration(3725).GetString()), u"时长：1小时2分钟5秒");
    EXPECT_EQ(std::u16string(FormatTipDuration(65).GetString()), u"时长：1分钟5秒");
    EXPECT_EQ(std::u16string(FormatTipDuration(5).GetString()), u"时长：5秒");
    EXPECT_EQ(std::u16string(FormatTipDuration(3600).GetString()), u"时长：1小时0分钟0秒");
}

TEST(TipLinesTest, LocalMediaAndEntriesWithAndWithoutFacts) {
    tagLocalMedia media;
    media.name = u"Song.mp3";
    media.fileSize = 1536;
    media.duration = u"3:05";
    const std::vector<std::u16string> full = {u"Song.mp3", u"文件大小：1.50KB", u"时长：3:05"};
    EXPECT_EQ(Texts(kNodeLocalMedia, &media), full);
    // A playlist entry holds the same record and gets the same three lines.
    EXPECT_EQ(Texts(kNodePlaylistEntry, &media), full);

    // With no name the name line is dropped. Size 0 and an empty duration read as the unknown
    // text.
    tagLocalMedia bare;  // no name, size 0, no duration
    const std::vector<std::u16string> unknown = {u"文件大小：未知", u"时长：未知"};
    EXPECT_EQ(Texts(kNodeLocalMedia, &bare), unknown);
}

TEST(TipLinesTest, DownloadShowsProgressOnlyWhileLoading) {
    tagChannelDownload download;
    download.name = u"Film";
    download.fileSize = int64_t{1} << 30;
    download.bitrate = u"512";
    download.speed = 42.25f;
    download.percent = 12.5f;
    const std::vector<std::u16string> head = {u"Film", u"文件大小：1.00GB", u"时长：未知",
                                              u"码率：512Kbps"};
    const struct {
        int32_t state;
        bool progress;
    } cases[] = {
        {kDownloadRunning, true},
        {kDownloadPlaying, true},
        {kDownloadPlaying | kDownloadFinished, false},
        {kDownloadStopped, false},
        {kDownloadRunning | kDownloadFinished, true},
    };
    for (const auto& c : cases) {
        download.state = c.state;
        std::vector<std::u16string> expected = head;
        if (c.progress) {
            // The speed has one decimal, so 42.25 shows as 42.2. The percent has two decimals.
            expected.push_back(u"下载速度：42.2Kbps");
            expected.push_back(u"下载进度：12.50%");
        }
        EXPECT_EQ(Texts(kNodeDownload, &download), expected) << c.state;
    }
    download.bitrate.clear();
    download.state = kDownloadStopped;
    // Index 3 is the bitrate line, which always follows name, size and duration.
    EXPECT_EQ(Texts(kNodeDownload, &download)[3], u"码率：未知");
}

TEST(TipLinesTest, SongTakesItsTextsAsTheyCome) {
    tagMusicChannel song;
    song.Title = u"Title";
    song.FileSize = u"3.2M";
    song.Artist = u"Band";
    // The song's fields are already strings and appear unchanged after their labels.
    EXPECT_EQ(Texts(kNodeSong, &song),
              (std::vector<std::u16string>{u"Title", u"文件大小：3.2M", u"艺术家：Band"}));
    tagMusicChannel empty;
    EXPECT_EQ(Texts(kNodeSong, &empty),
              (std::vector<std::u16string>{u"文件大小：未知", u"艺术家：未知"}));
}

TEST(TipLinesTest, UploadLinesByState) {
    tagUploadingItem upload;
    upload.title = u"Clip";
    // Sizes are counted in units of 1048576 bytes: 10 × 1048576 shows as "10.0M", 2048 as "2.0K",
    // and 5 of 10 as 50.00%.
    upload.fileSize = 10 * 1048576;
    upload.uploaded = 5 * 1048576;
    upload.speed = 2048;
    // The info text is split at line breaks, each piece is trimmed, and blank or white-space-only
    // pieces are dropped, leaving two lines.
    upload.infoText = u"  first line \n\n\t\nsecond\n";
    const std::vector<std::u16string> running = {
        u"Clip",           u"文件大小：10.0M",  u"已经上传：5.0M",
        u"上传速度：2.0K", u"上传进度：50.00%", u"first line",
        u"second"};
    upload.state = kUploadRunning;
    EXPECT_EQ(Texts(kNodeUploadingFile, &upload), running);
    // The title and the message lines count towards the tip's width.
    const std::vector<TipLine> lines = MakeTipLines(kNodeUploadingFile, &upload);
    // Only the title and the message lines are measured; labelled lines such as the size are not.
    EXPECT_TRUE(lines[0].measured);
    EXPECT_FALSE(lines[1].measured);
    EXPECT_TRUE(lines[6].measured);

    upload.infoText.clear();
    // While waiting, the speed line gives way to a waiting text placed after the progress.
    upload.state = kUploadWaiting;
    EXPECT_EQ(Texts(kNodeUploadingFile, &upload),
              (std::vector<std::u16string>{u"Clip", u"文件大小：10.0M", u"已经上传：5.0M",
                                           u"上传进度：50.00%", u"上传等待中"}));
    // While verifying, only the title, the size and the verifying text remain.
    upload.state = kUploadVerifying;
    EXPECT_EQ(Texts(kNodeUploadingFile, &upload),
              (std::vector<std::u16string>{u"Clip", u"文件大小：10.0M", u"文件验证中"}));
    // Size 0 while uploading: a progress of 0, not a division by zero.
    upload.state = kUploadRunning;
    upload.fileSize = 0;
    // Index 4 is the progress line.
    EXPECT_EQ(Texts(kNodeUploadingFile, &upload)[4], u"上传进度：0.00%");
}

TEST(TipLinesTest, UploadedVideoWithItsLocalTime) {
    tagSystemProcessItem video;
    video.title = u"Done";
    // 3 × 1048576 / 2 bytes is 1.5 units, shown as "1.5M".
    video.fileSize = 3 * 1048576 / 2;
    video.timestamp = 1700000000;
    // The expected text is built from the same local-time conversion, so the check holds in any
    // time zone.
    const plat::fw::CTime time(video.timestamp);
    plat::fw::CString when;
    when.Format(u"上传时间：%d-%02d-%02d %02d:%02d", time.GetYear(), time.GetMonth(), time.GetDay(),
                time.GetHour(), time.GetMinute());
    EXPECT_EQ(Texts(kNodeUploadedVideo, &video),
              (std::vector<std::u16string>{u"Done", u"文件大小：1.5M", when.GetString()}));
    video.timestamp = 0;
    // A timestamp of 0 leaves out the upload-time line.
    EXPECT_EQ(Texts(kNodeUploadedVideo, &video).size(), 2u);
}

TEST(TipLinesTest, NoLinesWithoutARecordOrForOtherTypes) {
    tagLocalMedia media;
    media.name = u"x";
    // These types give no lines even with a valid record.
    for (const int32_t type : {kNodeCategory, kNodePlaylist, 9, 10, 24, kNodeMusicGenre}) {
        EXPECT_TRUE(MakeTipLines(type, &media).empty()) << type;
    }
    // A null record gives no lines, even for types that normally have some.
    for (const int32_t type : {kNodeLocalMedia, kNodeUploadingFile, kNodeUploadedVideo}) {
        EXPECT_TRUE(MakeTipLines(type, nullptr).empty()) << type;
    }
}

}  // namespace
