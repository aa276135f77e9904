/*
 * Builds the lines of an item tip from a record chosen by node type. Each record kind has a helper
 * that adds its lines to a LineList in display order, with "unknown" text for missing values. Only
 * upload titles, uploaded-video titles and the upload info pieces are flagged as measured, which
 * lets them set the tip's width. FormatTipDuration formats seconds apart from the other lines.
 */
#include "mls/widgets/tip_lines.h"

#include "mlr/music_records.h"
#include "mlr/node_data.h"
#include "mlr/store_records.h"
#include "mlr/system_process_item.h"
#include "mlr/upload_records.h"
#include "mls/widgets/file_size.h"
#include "platform/framework/fw_time.h"

using plat::fw::CString;

namespace {

// Bytes per megabyte, used for the M values.
constexpr double kMega = 1048576.0;

// Collects the tip lines in order. Take moves them out, leaving the list empty.
class LineList {
public:
    void Add(const CString& text, bool measured = false) { lines_.push_back({text, measured}); }
    void AddOptional(const plat::WString& text, bool measured = false) {
        if (!text.empty()) {
            Add(CString(text.c_str()), measured);
        }
    }
    // printf-style formatting through FormatV. Formatted lines are never measured.
    void AddFormat(const char16_t* format, ...) {
        va_list args;
        va_start(args, format);
        CString text;
        text.FormatV(format, args);
        va_end(args);
        Add(text);
    }
    std::vector<TipLine> Take() { return std::move(lines_); }

private:
    std::vector<TipLine> lines_;
};

// A size of zero or below is shown as unknown.
void AddSizeLine(LineList& lines, int64_t fileSize) {
    if (fileSize > 0) {
        lines.AddFormat(u"文件大小：%s", FormatFileSize(fileSize).GetString());
    } else {
        lines.Add(u"文件大小：未知");
    }
}

void AddDurationLine(LineList& lines, const plat::WString& duration) {
    if (!duration.empty()) {
        lines.AddFormat(u"时长：%s", duration.c_str());
    } else {
        lines.Add(u"时长：未知");
    }
}

void LocalMediaLines(LineList& lines, const tagLocalMedia& media) {
    lines.AddOptional(media.name);
    AddSizeLine(lines, media.fileSize);
    AddDurationLine(lines, media.duration);
}

void DownloadLines(LineList& lines, const tagChannelDownload& download) {
    lines.AddOptional(download.name);
    AddSizeLine(lines, download.fileSize);
    AddDurationLine(lines, download.duration);
    if (!download.bitrate.empty()) {
        lines.AddFormat(u"码率：%sKbps", download.bitrate.c_str());
    } else {
        lines.Add(u"码率：未知");
    }
    // The state is a bit set. Speed and progress appear while the download runs, or while it plays
    // before it is finished.
    const int32_t state = download.state;
    const bool running = (state & kDownloadRunning) != 0;
    const bool playingUnfinished =
        (state & kDownloadPlaying) != 0 && (state & kDownloadFinished) == 0;
    if (running || playingUnfinished) {
        lines.AddFormat(u"下载速度：%.1fKbps", static_cast<double>(download.speed));
        lines.AddFormat(u"下载进度：%.2f%%", static_cast<double>(download.percent));
    }
}

void SongLines(LineList& lines, const tagMusicChannel& song) {
    lines.AddOptional(song.Title);
    if (!song.FileSize.empty()) {
        lines.AddFormat(u"文件大小：%s", song.FileSize.c_str());
    } else {
        lines.Add(u"文件大小：未知");
    }
    if (!song.Artist.empty()) {
        lines.AddFormat(u"艺术家：%s", song.Artist.c_str());
    } else {
        lines.Add(u"艺术家：未知");
    }
}

void UploadLines(LineList& lines, const tagUploadingItem& upload) {
    lines.AddOptional(upload.title, true);
    // The size is in megabytes with one decimal, so 5242880 bytes prints 5.0M.
    lines.AddFormat(u"文件大小：%1.1fM", static_cast<double>(upload.fileSize) / kMega);
    const int32_t state = upload.state;
    // Running, waiting and paused uploads show the uploaded amount and progress. Only running ones
    // show speed.
    const bool counting =
        state == kUploadRunning || state == kUploadWaiting || state == kUploadPaused;
    if (counting) {
        lines.AddFormat(u"已经上传：%1.1fM", static_cast<double>(upload.uploaded) / kMega);
    }
    if (state == kUploadRunning) {
        lines.AddFormat(u"上传速度：%1.1fK", static_cast<double>(upload.speed) / 1024.0);
    }
    if (counting) {
        // A zero file size gives 0% rather than a division by zero.
        const double percent = upload.fileSize != 0
                                   ? static_cast<double>(upload.uploaded) /
                                         static_cast<double>(upload.fileSize) * 100.0
                                   : 0.0;
        lines.AddFormat(u"上传进度：%1.2f%%", percent);
    }
    if (state == kUploadVerifying) {
        lines.Add(u"文件验证中");
    }
    if (state == kUploadWaiting) {
        lines.Add(u"上传等待中");
    }
    const CString message(upload.infoText.c_str());
    // Each line of the info text, trimmed, becomes a measured line, and empty pieces are skipped.
    // The bound includes the length, so text after the last newline is taken. For example, "a\n\n
    // b" gives "a" and "b".
    int start = 0;
    while (start <= message.GetLength()) {
        int end = message.Find(u'\n', start);
        if (end < 0) {
            end = message.GetLength();
        }
        CString piece = message.Mid(start, end - start);
        piece.Trim();
        if (!piece.IsEmpty()) {
            lines.Add(piece, true);
        }
        start = end + 1;
    }
}

void UploadedVideoLines(LineList& lines, const tagSystemProcessItem& video) {
    lines.AddOptional(video.title, true);
    lines.AddFormat(u"文件大小：%1.1fM", static_cast<double>(video.fileSize) / kMega);
    // A timestamp of zero or below leaves out the upload time line.
    if (video.timestamp > 0) {
        const plat::fw::CTime time(video.timestamp);
        lines.AddFormat(u"上传时间：%d-%02d-%02d %02d:%02d", time.GetYear(), time.GetMonth(),
                        time.GetDay(), time.GetHour(), time.GetMinute());
    }
}

}  // namespace

// Hours appear only when nonzero, minutes when hours or minutes are nonzero, and seconds always.
// So 3725 gives 1小时2分钟5秒, 65 gives 1分钟5秒, and 3605 gives 1小时0分钟5秒.
CString FormatTipDuration(int64_t seconds) {
    const int64_t hours = seconds / 3600;
    const int64_t minutes = seconds % 3600 / 60;
    CString text(u"时长：");
    if (hours > 0) {
        text.AppendFormat(u"%d小时", static_cast<int>(hours));
    }
    if (hours > 0 || minutes > 0) {
        text.AppendFormat(u"%d分钟", static_cast<int>(minutes));
    }
    text.AppendFormat(u"%d秒", static_cast<int>(seconds % 60));
    return text;
}

// A null record or an unknown type gives no lines. The record is cast by the type tag alone, so
// the caller has to pass the record that matches it.
std::vector<TipLine> MakeTipLines(int32_t type, const void* record) {
    LineList lines;
    if (record == nullptr) {
        return {};
    }
    switch (type) {
        // Local media and playlist entries share one record type.
        case kNodeLocalMedia:
        case kNodePlaylistEntry:
            LocalMediaLines(lines, *static_cast<const tagLocalMedia*>(record));
            break;
        case kNodeDownload:
            DownloadLines(lines, *static_cast<const tagChannelDownload*>(record));
            break;
        case kNodeSong:
            SongLines(lines, *static_cast<const tagMusicChannel*>(record));
            break;
        case kNodeUploadingFile:
            UploadLines(lines, *static_cast<const tagUploadingItem*>(record));
            break;
        case kNodeUploadedVideo:
            UploadedVideoLines(lines, *static_cast<const tagSystemProcessItem*>(record));
            break;
        default:
            break;
    }
    return lines.Take();
}
