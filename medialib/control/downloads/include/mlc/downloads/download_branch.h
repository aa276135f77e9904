// The downloads of the media tree: the rows under "我的下载" and everything
// the tree window does with them. The engine message thread reports new
// downloads, progress and sizes by posted messages; the handlers here keep
// one node per address (ignoring case), move finished downloads to
// "已下载", start, stop and play them through the engine and the host's
// player window, check the disk and delete files on request.
//
// Lives inside the tree window and runs on its thread; the tree calls come
// through IDownloadTreeHost. Other threads reach it only by the messages
// they post to the window.
#pragma once

#include <cstdint>
#include <deque>
#include <map>

#include "mlc/downloads/download_rules.h"
#include "mlc/downloads/download_tree_host.h"
#include "mls/threads/crit_section.h"
#include "mlsv/engine/engine_messages.h"
#include "mlsv/engine/engine_steps.h"

class CDownloadBranch {
public:
    // Reads "bAutoDownloadNext" from the control's settings (default 1).
    explicit CDownloadBranch(IDownloadTreeHost& host);
    // Frees the records of adds still waiting for a question (the rows are
    // freed by FreeDownloadNodes at the window's destruction).
    ~CDownloadBranch();
    CDownloadBranch(const CDownloadBranch&) = delete;
    CDownloadBranch& operator=(const CDownloadBranch&) = delete;

    // Message handlers (the window's message map calls them).
    intptr_t OnDownloadAdded(tagChannelDownload* download, intptr_t flags);
    intptr_t OnDownloadProgress(tagDownloadProgress* progress);
    intptr_t OnDownloadFinished(tagMediaItemData* data);
    intptr_t OnDownloadSize(tagDownloadSizeInfo* size);
    intptr_t OnDiskFull(tagChannelDownload* download, tagMediaItemData* data);

    // Loads the engine when needed and hands it the message thread's id.
    bool EnsureEngine();
    void StartDownload(tagChannelDownload* download);
    void StopDownload(tagChannelDownload* download);
    void StopAllDownloads();
    void StartAndPlayDownload(tagChannelDownload* download, int playWhileDownloading);
    void EndDownloadPlayback();
    void DeleteDownloadFiles(tagChannelDownload* download);
    void ShowFileMissing(const plat::WString& path);

    // The context menu of a row (empty for rows that are no download) and
    // its commands.
    std::vector<DownloadMenuEntry> BuildDownloadMenu(MediaTreeItem clicked);
    void OnDownloadCommand(uint32_t id, MediaTreeItem clicked);
    void GetSelectedItemsOfType(std::vector<MediaTreeItem>& items, int32_t type);

    // The host's WM_LIST_RESET_CURRENT: stops the download being played.
    void StopCurrentDownload();
    // Window destruction, in two steps: first every download stops and the
    // engine is released (before the engine message thread ends), later the
    // rows' data and records are freed (the tree items go with the tree).
    void StopAllAndReleaseEngine();
    void FreeDownloadNodes();

    tagChannelDownload* CurrentDownload() const { return m_CurrentDownload; }
    bool AutoNext() const { return m_bAutoNext != 0; }
    EngineLink& Engine() { return m_Engine; }
    // The engine message thread's id as the data of WM_LIST_ENGINE_ID.
    static std::string EngineIdBytes(uint32_t threadId);

private:
    struct PendingAdd {
        tagChannelDownload* download;
        intptr_t flags;
    };
    void AddDownload(tagChannelDownload* download, intptr_t flags);
    tagMediaItemData* FindData(const plat::WString& address);
    MediaTreeItem FindItem(const tagMediaItemData* data);
    std::vector<tagChannelDownload*> RecordsUnder(int32_t fixedType);
    void ExpandWhenCollapsed(MediaTreeItem item);
    void RemoveNode(MediaTreeItem item);
    void SendEngineIdToPlayer();
    uint32_t EngineThreadId();

    IDownloadTreeHost& m_Host;
    // Guards m_DownloadMap; re-entered by handlers run from a question's
    // modal loop.
    CCritSection m_DownloadLock;
    std::map<plat::WString, tagMediaItemData*> m_DownloadMap;
    tagChannelDownload* m_CurrentDownload = nullptr;
    int32_t m_bAutoNext = 1;
    EngineLink m_Engine;
    // Adds that arrived while a duplicate question was open; handled, in
    // order, once it is answered.
    bool m_bAskingDuplicate = false;
    std::deque<PendingAdd> m_PendingAdds;
};
