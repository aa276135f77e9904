// The rules of the download rows that need no window: the state flags, the
// key of a download, the texts the tree shows, the play types it reports,
// the command addresses it hands to the engine and the player, and the
// context menu for a given state and selection.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mlr/store_records.h"
#include "platform/codepage.h"

// URLAction of the address the player window gets to download and play.
inline constexpr int32_t kEngineActionPlay = 55;

// Play types of the play statistics for downloads.
inline constexpr int32_t kPlayTypeStoppedDownload = 2;
inline constexpr int32_t kPlayTypeRunningDownload = 3;
inline constexpr int32_t kPlayTypeFinishedDownload = 4;

// The activity bits (stopped, downloading, playing) of a state.
inline constexpr int32_t kDownloadActivityBits =
    kDownloadStopped | kDownloadRunning | kDownloadPlaying;

// Makes `activity` (one of the three activity bits) the download's only
// activity; the finished bit stays as it was.
void SetDownloadActivity(tagChannelDownload& download, int32_t activity);
inline bool IsDownloadFinished(const tagChannelDownload& d) {
    return (d.state & kDownloadFinished) != 0;
}
inline bool IsDownloadStopped(const tagChannelDownload& d) {
    return (d.state & kDownloadStopped) != 0;
}
inline bool IsDownloadRunning(const tagChannelDownload& d) {
    return (d.state & kDownloadRunning) != 0;
}
inline bool IsDownloadPlaying(const tagChannelDownload& d) {
    return (d.state & kDownloadPlaying) != 0;
}

// The key of a download in the tree's map: its address in lower case.
plat::WString DownloadKey(const plat::WString& address);

// Play type of a download that is not finished: 3 when it is downloading or
// played while downloading, else 2.
int32_t UnfinishedPlayType(const tagChannelDownload& download, bool playWhileDownloading);

// The address the player window gets to download and play (URLAction 55),
// in UTF-16; the player's own send converts and cuts it.
plat::WString MakePlayCommandAddress(const tagChannelDownload& download);

// Texts of the questions and messages.
namespace download_text {
inline constexpr char16_t kDuplicateCaption[] = u"重复任务提示";
inline constexpr char16_t kDuplicateFinished[] =
    u"该任务已在下载列表中，且已下载完成, 查看并执行该任务？";
inline constexpr char16_t kDuplicateUnfinished[] = u"该任务已在下载列表中，查看并执行该任务？";
inline constexpr char16_t kWarning[] = u"警告";
inline constexpr char16_t kError[] = u"错误";
inline constexpr char16_t kDeleteSelected[] = u"确认要彻底删除所选视频吗？删除后将不可恢复！";
inline constexpr char16_t kMyDownloads[] = u"我的下载";
inline constexpr char16_t kDownloading[] = u"正在下载";
inline constexpr char16_t kDownloaded[] = u"已下载";
}  // namespace download_text

plat::WString DiskFullText(const plat::WString& name, const plat::WString& freeText,
                           const plat::WString& neededText);
plat::WString DeleteOneText(const plat::WString& fullPath);
plat::WString FileMissingText(const plat::WString& path);

// Commands of the download menu.
namespace download_cmd {
inline constexpr uint32_t kStop = 0x50001;
inline constexpr uint32_t kPlay = 0x50002;
inline constexpr uint32_t kRemoveFromList = 0x50003;
inline constexpr uint32_t kDeleteCompletely = 0x50004;
inline constexpr uint32_t kLocateFile = 0x50005;
inline constexpr uint32_t kDownload = 0x50006;
inline constexpr uint32_t kStopAll = 0x50007;
inline constexpr uint32_t kProperties = 0x50008;
inline constexpr uint32_t kNetworkSettings = 0x50009;
inline constexpr uint32_t kStartAll = 0x5000A;
inline constexpr uint32_t kDeleteSelected = 0x5000B;
inline constexpr uint32_t kRemoveSelected = 0x5000C;
inline constexpr uint32_t kStartSelected = 0x5000D;
inline constexpr uint32_t kStopSelected = 0x5000E;
inline constexpr uint32_t kAutoNext = 0x5000F;
}  // namespace download_cmd

// One line of the download menu; id 0 is a separator.
struct DownloadMenuEntry {
    uint32_t id = 0;
    plat::WString text;
    bool checked = false;

    bool operator==(const DownloadMenuEntry&) const = default;
};

// The menu of a download row: `state` is the clicked record's, `selected`
// the number of selected download rows.
std::vector<DownloadMenuEntry> DownloadMenuEntries(int32_t state, size_t selected, bool autoNext);
