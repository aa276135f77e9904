/*
 * Holds the download rules that need no window or engine: state bit edits, the map key, play
 * types, the player's address, message texts, and the context menu built from a state and a
 * selection count.
 */
#include "mlc/downloads/download_rules.h"

#include "platform/text_case.h"

void SetDownloadActivity(tagChannelDownload& download, int32_t activity) {
    // Clears all three activity bits, then sets the given one and drops any bits of `activity`
    // outside the mask. For example, finished|running with activity stopped becomes
    // finished|stopped.
    download.state = (download.state & ~kDownloadActivityBits) | (activity & kDownloadActivityBits);
}

plat::WString DownloadKey(const plat::WString& address) {
    plat::WString key = address;
    // Lower-casing makes addresses that differ only in letter case map to one download.
    plat::MakeLowerCase(key);
    return key;
}

int32_t UnfinishedPlayType(const tagChannelDownload& download, bool playWhileDownloading) {
    // A stopped download played with the while-downloading flag still counts as 3.
    return IsDownloadRunning(download) || playWhileDownloading ? kPlayTypeRunningDownload
                                                               : kPlayTypeStoppedDownload;
}

plat::WString MakePlayCommandAddress(const tagChannelDownload& download) {
    // The number is built as ASCII text and widened character by character, giving "?URLAction=55"
    // in the address.
    std::string action = std::to_string(kEngineActionPlay);
    return download.address + u"?URLAction=" + plat::WString(action.begin(), action.end()) +
           u"&SaveDir=" + download.saveDir + u"&SaveFileName=" + download.saveFileName;
}

plat::WString DiskFullText(const plat::WString& name, const plat::WString& freeText,
                           const plat::WString& neededText) {
    return u"磁盘空间不够，无法下载“" + name + u"”, 可用空间 " + freeText + u", 需要空间 " +
           neededText;
}

plat::WString DeleteOneText(const plat::WString& fullPath) {
    return u"确认要彻底删除“" + fullPath + u"”吗？删除后将不可恢复！";
}

plat::WString FileMissingText(const plat::WString& path) {
    return u"文件不存在！" + path;
}

std::vector<DownloadMenuEntry> DownloadMenuEntries(int32_t state, size_t selected, bool autoNext) {
    using namespace download_cmd;
    const bool finished = (state & kDownloadFinished) != 0;
    std::vector<DownloadMenuEntry> menu;
    auto add = [&](uint32_t id, const char16_t* text, bool checked = false) {
        menu.push_back({id, text, checked});
    };
    auto separator = [&] { menu.push_back({}); };
    // With two or more download rows selected, only the selection commands appear. Start and stop
    // are left out when the clicked record is finished, even if other selected ones are not.
    if (selected >= 2) {
        if (!finished) {
            add(kStartSelected, u"开始下载(&M)");
            add(kStopSelected, u"停止下载(&G)");
            separator();
        }
        add(kRemoveSelected, u"仅从列表删除(&T)");
        add(kDeleteSelected, u"彻底删除(&C)");
        return menu;
    }
    const bool stopped = (state & kDownloadStopped) != 0;
    const bool running = (state & kDownloadRunning) != 0;
    const bool playing = (state & kDownloadPlaying) != 0;
    // For a single row, each activity bit adds its own items, and Download appears only while
    // unfinished.
    if (stopped) {
        if (!finished) {
            add(kDownload, u"下载(&D)");
        }
        add(kPlay, u"播放(&P)");
    }
    if (running) {
        add(kPlay, u"播放(&P)");
        add(kStop, u"停止(&S)");
    }
    if (playing) {
        if (!finished) {
            add(kDownload, u"下载(&D)");
        }
        add(kStop, u"停止(&S)");
    }
    // Start all and stop all appear only for an unfinished clicked download.
    if (!finished) {
        add(kStartAll, u"全部开始(&M)");
        add(kStopAll, u"全部停止(&G)");
    }
    separator();
    add(kLocateFile, u"定位文件(&L)...");
    add(kRemoveFromList, u"仅从列表删除(&T)");
    add(kDeleteCompletely, u"彻底删除(&C)...");
    separator();
    // The auto-next item carries the current setting as its check mark.
    add(kAutoNext, u"自动顺序下载(&B)", autoNext);
    separator();
    add(kProperties, u"属性(&F)...");
    // Network settings appear only while the clicked download is running.
    if (running) {
        add(kNetworkSettings, u"网络属性(&N)...");
    }
    return menu;
}
