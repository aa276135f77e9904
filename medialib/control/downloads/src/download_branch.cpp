/*
 * Keeps the download rows of the media tree in a map from lower-cased address to node data, and
 * each node's record is the download itself. The engine's reports (added, progress, size,
 * finished, disk full) arrive through the On methods. They update records under m_DownloadLock,
 * save them through the host and post follow-up messages to the tree window. Menu commands go
 * through OnDownloadCommand to start, stop, play, remove or delete. A finished download's row
 * moves from the downloading group to the downloaded one. m_CurrentDownload is the download last
 * played; it is cleared when that record is stopped, removed or freed.
 */
#include "mlc/downloads/download_branch.h"

#include <algorithm>

#include "mlc/downloads/download_files.h"
#include "mlr/tree_messages.h"
#include "mls/settings/profile_read.h"
#include "mls/settings/profile_write.h"
#include "mls/widgets/file_size.h"
#include "platform/files.h"
#include "platform/ui/message_box.h"

namespace {

constexpr char16_t kSettingsFile[] = u"Reelbox.ini";
constexpr char16_t kSettingsSection[] = u"Common";
constexpr char16_t kAutoNextKey[] = u"bAutoDownloadNext";

// Yields the record only for nodes of the download type, so null data and other tree nodes give
// nullptr.
tagChannelDownload* RecordOf(tagMediaItemData* data) {
    return data != nullptr && data->type == kNodeDownload
               ? static_cast<tagChannelDownload*>(data->record)
               : nullptr;
}

}  // namespace

// The auto-next flag comes from the settings file, with 1 passed as the default.
CDownloadBranch::CDownloadBranch(IDownloadTreeHost& host)
    : m_Host(host), m_bAutoNext(ReadProfileInt(kSettingsSection, kAutoNextKey, 1, kSettingsFile)) {}

CDownloadBranch::~CDownloadBranch() {
    // Queued adds were never placed in the map, so their records are still owned here.
    for (const PendingAdd& pending : m_PendingAdds) {
        delete pending.download;
    }
}

// The player gets the thread id as decimal text that includes its terminating zero byte. For
// example, 1234 is sent as the five bytes "1234\0".
std::string CDownloadBranch::EngineIdBytes(uint32_t threadId) {
    std::string text = std::to_string(threadId);
    text.push_back('\0');
    return text;
}

uint32_t CDownloadBranch::EngineThreadId() {
    return m_Host.EngineMessageThreadId();
}

// True when ::EnsureEngine reports nonzero for m_Engine on the engine message thread.
// StartDownload issues nothing otherwise.
bool CDownloadBranch::EnsureEngine() {
    return ::EnsureEngine(m_Engine, EngineThreadId()) != 0;
}

// Uses the same lower-cased key as AddDownload, so addresses that differ only in letter case find
// the same node.
tagMediaItemData* CDownloadBranch::FindData(const plat::WString& address) {
    auto found = m_DownloadMap.find(DownloadKey(address));
    return found == m_DownloadMap.end() ? nullptr : found->second;
}

// Searches only the children of the downloading and downloaded groups, comparing node data
// pointers. Gives nullptr when the node has no row.
MediaTreeItem CDownloadBranch::FindItem(const tagMediaItemData* data) {
    for (int32_t group : {kNodeDownloading, kNodeDownloaded}) {
        for (MediaTreeItem child : m_Host.Children(m_Host.FixedNode(group))) {
            if (m_Host.ItemData(child) == data) {
                return child;
            }
        }
    }
    return nullptr;
}

// Collects the records of one fixed node's download-type children, in child order, skipping other
// node types.
std::vector<tagChannelDownload*> CDownloadBranch::RecordsUnder(int32_t fixedType) {
    std::vector<tagChannelDownload*> records;
    for (MediaTreeItem child : m_Host.Children(m_Host.FixedNode(fixedType))) {
        if (tagChannelDownload* record = RecordOf(m_Host.ItemData(child))) {
            records.push_back(record);
        }
    }
    return records;
}

void CDownloadBranch::ExpandWhenCollapsed(MediaTreeItem item) {
    if (item != nullptr && !m_Host.IsExpanded(item)) {
        m_Host.Expand(item);
    }
}

// --- the engine's reports ---

intptr_t CDownloadBranch::OnDownloadAdded(tagChannelDownload* download, intptr_t flags) {
    // A report with no record is ignored.
    if (download == nullptr) {
        return 0;
    }
    CCritSectionLock lock(&m_DownloadLock);
    if (m_bAskingDuplicate) {
        // A duplicate question's modal loop brought this add: it waits for
        // the answer, so two questions never stand open at once.
        m_PendingAdds.push_back({download, flags});
        return 0;
    }
    // After the first add, adds queued during a duplicate question are drained in arrival order.
    // An add that opens its own question queues any later ones again.
    AddDownload(download, flags);
    while (!m_PendingAdds.empty()) {
        const PendingAdd next = m_PendingAdds.front();
        m_PendingAdds.pop_front();
        AddDownload(next.download, next.flags);
    }
    return 0;
}

// Takes ownership of `download`. For a new address it becomes the node's record. For a known
// address it is deleted, either after its percent is merged or when the user declines. Adds
// flagged as coming from the store skip the question, the save, the selection and the start.
void CDownloadBranch::AddDownload(tagChannelDownload* download, intptr_t flags) {
    const bool fromStore = (flags & kDownloadFromStore) != 0;
    const plat::WString key = DownloadKey(download->address);
    tagChannelDownload* kept = download;
    tagMediaItemData* data = nullptr;
    auto found = m_DownloadMap.find(key);
    if (found == m_DownloadMap.end()) {
        data = new tagMediaItemData;
        data->type = kNodeDownload;
        data->record = download;
        m_DownloadMap.emplace(key, data);
    } else {
        data = found->second;
        kept = static_cast<tagChannelDownload*>(data->record);
        // A duplicate loaded from the store is merged silently; a duplicate from elsewhere asks
        // first.
        if (!fromStore) {
            // While the flag is set, re-entrant adds from the modal box's message loop are queued
            // instead of opening a second question.
            m_bAskingDuplicate = true;
            const int answer =
                m_Host.MessageBox(IsDownloadFinished(*kept) ? download_text::kDuplicateFinished
                                                            : download_text::kDuplicateUnfinished,
                                  download_text::kDuplicateCaption,
                                  plat::ui::MB_YESNO | plat::ui::MB_ICONINFORMATION);
            m_bAskingDuplicate = false;
            // On a decline, the existing row stays as it is and only the new record is dropped.
            if (answer != plat::ui::IDYES) {
                delete download;
                return;
            }
        }
        // The larger progress wins: for example, 40 kept and 65 new gives 65.
        kept->percent = std::max(kept->percent, download->percent);
        delete download;
    }

    if ((flags & kDownloadTellListWindow) != 0) {
        m_Host.SendToList(WM_LIST_TASK_ADDED, {});
    }
    if (!fromStore) {
        m_Host.SaveDownload(kept);
        ExpandWhenCollapsed(m_Host.FixedNode(kNodeMyDownloads));
    }
    // A new node has no row yet; a known node may already have a row in either group.
    MediaTreeItem item = FindItem(data);
    if (item == nullptr) {
        MediaTreeItem parent =
            m_Host.FixedNode(IsDownloadFinished(*kept) ? kNodeDownloaded : kNodeDownloading);
        item = m_Host.InsertLast(parent, kept->name, data);
        // A store load stops once the row is placed, so startup expands, selects and starts
        // nothing.
        if (fromStore) {
            return;
        }
        ExpandWhenCollapsed(parent);
    } else {
        if (fromStore) {
            return;
        }
        ExpandWhenCollapsed(m_Host.ParentOf(item));
    }
    if (item != nullptr) {
        m_Host.SelectOnly(item);
    }
    // With the play-now flag the download is played while it downloads; otherwise it is only
    // started, and StartDownload ignores finished downloads.
    if ((flags & kDownloadPlayNow) != 0) {
        StartAndPlayDownload(kept, 1);
    } else {
        StartDownload(kept);
    }
    m_Host.FireMLEvent();
}

// Copies percent and speed into the record matched by address, saves it and repaints. `progress`
// is freed here whether or not a record matched.
intptr_t CDownloadBranch::OnDownloadProgress(tagDownloadProgress* progress) {
    if (progress == nullptr) {
        return 0;
    }
    {
        CCritSectionLock lock(&m_DownloadLock);
        tagMediaItemData* data = FindData(progress->address);
        if (tagChannelDownload* download = RecordOf(data)) {
            download->percent = progress->percent;
            download->speed = progress->speed;
            if (progress->finished != 0) {
                download->state |= kDownloadFinished;
                // The row is not moved here; the node data is posted to the tree window, so the
                // move happens after this report returns.
                m_Host.PostToTree(WM_MTL_DOWNLOAD_FINISHED,
                                  reinterpret_cast<plat::ui::WParam>(data), 0);
            }
            m_Host.SaveDownload(download);
            m_Host.RepaintNow();
        }
    }
    delete progress;
    return 0;
}

intptr_t CDownloadBranch::OnDownloadFinished(tagMediaItemData* data) {
    // `data` is only compared until it is found among the rows: a download
    // removed while this message was queued is simply not there.
    for (MediaTreeItem child : m_Host.Children(m_Host.FixedNode(kNodeDownloading))) {
        // Rows are matched by node data pointer.
        if (m_Host.ItemData(child) != data) {
            continue;
        }
        tagChannelDownload* download = RecordOf(data);
        // A matched row whose record is not marked finished stays in the downloading group.
        if (download == nullptr || !IsDownloadFinished(*download)) {
            break;
        }
        // The row is rebuilt under the downloaded group with the same node data, so the map entry
        // stays valid.
        m_Host.DeleteItem(child);
        MediaTreeItem done = m_Host.FixedNode(kNodeDownloaded);
        MediaTreeItem moved = m_Host.InsertLast(done, download->name, data);
        // A download that is being played is brought into view in its new place.
        if (IsDownloadPlaying(*download)) {
            ExpandWhenCollapsed(done);
            if (moved != nullptr) {
                m_Host.EnsureVisible(moved);
            }
        }
        // The file joins the local media only when it exists at its full path; its .pmv companion
        // does not count.
        if (DownloadFileExists(download->fullPath)) {
            m_Host.AddMediaFile(download->fullPath);
        }
        // Auto-next starts the first stopped download in the downloading group, in row order, and
        // leaves running ones alone.
        if (m_bAutoNext != 0) {
            for (tagChannelDownload* next : RecordsUnder(kNodeDownloading)) {
                if (IsDownloadStopped(*next)) {
                    StartDownload(next);
                    break;
                }
            }
        }
        break;
    }
    // The local media reload is posted whether or not a row moved.
    m_Host.PostToEngineThread(TM_LOAD_LOCALMEDIA);
    return 0;
}

// Stores the total size reported for the address, saves the record and checks the drive's free
// space. `size` is freed here in every case.
intptr_t CDownloadBranch::OnDownloadSize(tagDownloadSizeInfo* size) {
    if (size == nullptr) {
        return 0;
    }
    {
        CCritSectionLock lock(&m_DownloadLock);
        tagMediaItemData* data = FindData(size->address);
        if (tagChannelDownload* download = RecordOf(data)) {
            download->fileSize = size->FileSize();
            m_Host.SaveDownload(download);
            m_Host.Invalidate();
            // Bytes already written are not subtracted: the whole size must fit.
            if (download->noDiskCheck == 0 &&
                download->fileSize > GetPathFreeSpace(download->fullPath)) {
                // An unknown drive, or a path shorter than three characters, gives 0 free bytes,
                // so any positive size posts this. A nonzero noDiskCheck skips the check.
                m_Host.PostToTree(WM_MTL_DISK_FULL, reinterpret_cast<plat::ui::WParam>(download),
                                  reinterpret_cast<plat::ui::LParam>(data));
            }
        }
    }
    delete size;
    return 0;
}

intptr_t CDownloadBranch::OnDiskFull(tagChannelDownload* download, tagMediaItemData* data) {
    // The message carries pointers it does not own: act only when the node
    // is still in the map with this very record.
    {
        CCritSectionLock lock(&m_DownloadLock);
        const bool known = std::any_of(
            m_DownloadMap.begin(), m_DownloadMap.end(),
            [&](const auto& entry) { return entry.second == data && data->record == download; });
        // A download already stopped is left alone, so the message is not shown for it.
        if (!known || download == nullptr || IsDownloadStopped(*download)) {
            return 0;
        }
    }
    // Stops the download, deletes its file or .pmv companion and sends the delete notice, all
    // before the message reports the free and needed sizes.
    DeleteDownloadFiles(download);
    m_Host.MessageBox(
        DiskFullText(download->name, FormatFileSize(GetPathFreeSpace(download->fullPath)).Str(),
                     FormatFileSize(download->fileSize).Str()),
        download_text::kError, plat::ui::MB_OK | plat::ui::MB_ICONERROR);
    return 0;
}

// --- start, stop, play ---

void CDownloadBranch::StartDownload(tagChannelDownload* download) {
    // Finished downloads are never restarted, and nothing happens when the engine cannot be
    // loaded.
    if (download == nullptr || IsDownloadFinished(*download) || !EnsureEngine()) {
        return;
    }
    // An active download gets its engine stop before the start command is issued.
    StopDownload(download);
    const std::string command = FormatEngineCommand(download->address, kEngineActionStart,
                                                    download->saveDir, download->saveFileName);
    m_Engine.api.PlayURL(m_Engine.instance, command.c_str(), 0);
    // The download is marked running once the command is issued; PlayURL's result is not checked.
    SetDownloadActivity(*download, kDownloadRunning);
}

void CDownloadBranch::StopDownload(tagChannelDownload* download) {
    if (download == nullptr) {
        return;
    }
    // The current download is cleared whenever it is stopped.
    if (download == m_CurrentDownload) {
        m_CurrentDownload = nullptr;
    }
    // Only running or playing downloads reach the engine; a playing one also has the player
    // stopped.
    if (IsDownloadRunning(*download)) {
        StopEngineDownload(m_Engine, EngineThreadId(), *download);
    } else if (IsDownloadPlaying(*download)) {
        StopEngineDownload(m_Engine, EngineThreadId(), *download);
        m_Host.SendToPlayer(WM_LIST_PLAY_STOP, {});
    }
    // Always ends stopped, whatever the earlier activity was; the finished bit is kept.
    SetDownloadActivity(*download, kDownloadStopped);
    m_Host.RepaintNow();
}

// Both groups are covered, so a finished file that is being played stops too.
void CDownloadBranch::StopAllDownloads() {
    for (int32_t group : {kNodeDownloading, kNodeDownloaded}) {
        for (tagChannelDownload* download : RecordsUnder(group)) {
            StopDownload(download);
        }
    }
}

// A download played while downloading goes back to plain downloading, while a finished one being
// played is simply stopped.
void CDownloadBranch::EndDownloadPlayback() {
    for (tagChannelDownload* download : RecordsUnder(kNodeDownloading)) {
        if (IsDownloadPlaying(*download)) {
            StopDownload(download);
            StartDownload(download);
        }
    }
    for (tagChannelDownload* download : RecordsUnder(kNodeDownloaded)) {
        if (IsDownloadPlaying(*download)) {
            StopDownload(download);
        }
    }
}

void CDownloadBranch::SendEngineIdToPlayer() {
    m_Host.SendToPlayer(WM_LIST_ENGINE_ID, EngineIdBytes(EngineThreadId()));
}

void CDownloadBranch::StartAndPlayDownload(tagChannelDownload* download, int playWhileDownloading) {
    if (download == nullptr) {
        return;
    }
    m_Host.ClearCurrentPlayItem();
    SendEngineIdToPlayer();
    // A finished download plays its file or .pmv companion; the statistics get its full path and
    // type 4.
    if (IsDownloadFinished(*download)) {
        m_Host.ReportLocalPlay(download->fullPath, kPlayTypeFinishedDownload);
        EndDownloadPlayback();
        const plat::WString path = GetDownloadFilePath(*download);
        // With neither file present, the error is shown, this record's state is unchanged and it
        // does not become the current download.
        if (!DownloadFileExists(path)) {
            ShowFileMissing(path);
            return;
        }
        m_Host.PlayUrl(path);
        SetDownloadActivity(*download, kDownloadPlaying);
        if (DownloadFileExists(download->fullPath)) {
            m_Host.AddMediaFile(download->fullPath);
        }
        m_Host.PostToEngineThread(TM_LOAD_LOCALMEDIA);
    } else {
        m_Host.ReportLocalPlay(download->fullPath,
                               UnfinishedPlayType(*download, playWhileDownloading != 0));
        StopAllDownloads();
        m_Host.PlayUrl(MakePlayCommandAddress(*download));
        SetDownloadActivity(*download, kDownloadPlaying);
    }
    // Set only after a successful start of play, in either branch.
    m_CurrentDownload = download;
    m_Host.RepaintNow();
}

void CDownloadBranch::StopCurrentDownload() {
    if (m_CurrentDownload != nullptr) {
        StopDownload(m_CurrentDownload);
    }
}

// Removes just one file: the finished file when it exists, else its .pmv companion. Each nonzero
// engine thread slot then gets its own delete notice for the address.
void CDownloadBranch::DeleteDownloadFiles(tagChannelDownload* download) {
    StopDownload(download);
    const plat::WString path = GetDownloadFilePath(*download);
    // Empty when neither file exists, so there is nothing to delete.
    if (!path.empty()) {
        plat::fs::DeleteFile(plat::WStringView(path));
    }
    const uint32_t slots[2] = {m_Host.EngineThreadIdSlot(0), m_Host.EngineThreadIdSlot(1)};
    PostDeleteTask(download->address, slots);
}

void CDownloadBranch::ShowFileMissing(const plat::WString& path) {
    m_Host.MessageBox(FileMissingText(path), download_text::kError, plat::ui::MB_OK);
}

// --- input ---

void CDownloadBranch::GetSelectedItemsOfType(std::vector<MediaTreeItem>& items, int32_t type) {
    // The output is cleared first and keeps the selection order.
    items.clear();
    for (MediaTreeItem item : m_Host.SelectedItems()) {
        const tagMediaItemData* data = m_Host.ItemData(item);
        if (data != nullptr && data->type == type) {
            items.push_back(item);
        }
    }
}

// Gives an empty menu when the clicked row is not a download. Only download rows count as
// selected, so two or more of them switch to the multi-selection menu.
std::vector<DownloadMenuEntry> CDownloadBranch::BuildDownloadMenu(MediaTreeItem clicked) {
    const tagChannelDownload* download = RecordOf(m_Host.ItemData(clicked));
    if (download == nullptr) {
        return {};
    }
    std::vector<MediaTreeItem> selected;
    GetSelectedItemsOfType(selected, kNodeDownload);
    return DownloadMenuEntries(download->state, selected.size(), m_bAutoNext != 0);
}

// Drops the map entry, the store record and the tree item, then frees the record and the node
// data. The key is read from the record's address before the record is deleted.
void CDownloadBranch::RemoveNode(MediaTreeItem item) {
    tagMediaItemData* data = m_Host.ItemData(item);
    tagChannelDownload* download = RecordOf(data);
    if (download == nullptr) {
        return;
    }
    m_DownloadMap.erase(DownloadKey(download->address));
    m_Host.RemoveDownload(download);
    m_Host.DeleteItem(item);
    // Cleared before the delete, so m_CurrentDownload never refers to the freed record.
    if (m_CurrentDownload == download) {
        m_CurrentDownload = nullptr;
    }
    delete download;
    m_Host.FreeItemData(data);
}

// Commands act on the clicked row; the Selected commands act on every selected download row.
// Nothing runs when the clicked row is not a download, even for commands that ignore it, such as
// stop all.
void CDownloadBranch::OnDownloadCommand(uint32_t id, MediaTreeItem clicked) {
    using namespace download_cmd;
    tagChannelDownload* download = RecordOf(m_Host.ItemData(clicked));
    if (download == nullptr) {
        return;
    }
    // The selection is copied before any action runs, so rows removed by earlier actions do not
    // change which items are visited.
    auto forSelected = [&](auto&& action) {
        std::vector<MediaTreeItem> selected;
        GetSelectedItemsOfType(selected, kNodeDownload);
        for (MediaTreeItem item : selected) {
            if (tagChannelDownload* each = RecordOf(m_Host.ItemData(item))) {
                action(item, each);
            }
        }
    };
    switch (id) {
        case kStop:
            StopDownload(download);
            break;
        case kPlay:
            StartAndPlayDownload(download, 0);
            break;
        // The download is stopped, then its row and record are removed; its files stay on disk.
        case kRemoveFromList: {
            CCritSectionLock lock(&m_DownloadLock);
            StopDownload(download);
            RemoveNode(clicked);
            break;
        }
        // Files are deleted only on a yes answer; the question shows the full path.
        case kDeleteCompletely: {
            CCritSectionLock lock(&m_DownloadLock);
            if (m_Host.MessageBox(DeleteOneText(download->fullPath), download_text::kWarning,
                                  plat::ui::MB_YESNO | plat::ui::MB_ICONQUESTION) ==
                plat::ui::IDYES) {
                DeleteDownloadFiles(download);
                RemoveNode(clicked);
            }
            break;
        }
        case kLocateFile:
            // Locates the resolved file, so an unfinished download is shown by its .pmv companion;
            // nothing happens when neither file exists.
            if (const plat::WString path = GetDownloadFilePath(*download); !path.empty()) {
                m_Host.LocateFile(path);
            }
            break;
        case kDownload:
            StartDownload(download);
            break;
        case kStopAll:
            StopAllDownloads();
            break;
        case kProperties:
            m_Host.ShowOnlineFileProperty(download);
            break;
        case kNetworkSettings:
            ShowEngineSettings(m_Engine, EngineThreadId(), m_Host.TreeWindow());
            break;
        // Covers only the downloading group. Since StartDownload stops first, running downloads
        // are restarted too.
        case kStartAll:
            for (tagChannelDownload* each : RecordsUnder(kNodeDownloading)) {
                StartDownload(each);
            }
            break;
        case kDeleteSelected: {
            CCritSectionLock lock(&m_DownloadLock);
            if (m_Host.MessageBox(download_text::kDeleteSelected, download_text::kWarning,
                                  plat::ui::MB_YESNO | plat::ui::MB_ICONQUESTION) ==
                plat::ui::IDYES) {
                forSelected([&](MediaTreeItem item, tagChannelDownload* each) {
                    DeleteDownloadFiles(each);
                    RemoveNode(item);
                });
            }
            break;
        }
        case kRemoveSelected: {
            CCritSectionLock lock(&m_DownloadLock);
            forSelected([&](MediaTreeItem item, tagChannelDownload* each) {
                StopDownload(each);
                RemoveNode(item);
            });
            break;
        }
        // Each selected download is stopped and restarted; finished ones end up stopped, because
        // StartDownload skips them.
        case kStartSelected: {
            CCritSectionLock lock(&m_DownloadLock);
            forSelected([&](MediaTreeItem, tagChannelDownload* each) {
                StopDownload(each);
                StartDownload(each);
            });
            break;
        }
        case kStopSelected: {
            CCritSectionLock lock(&m_DownloadLock);
            forSelected([&](MediaTreeItem, tagChannelDownload* each) { StopDownload(each); });
            break;
        }
        // Toggles between 0 and 1 and writes the new value as text to the settings file, so 1
        // becomes "0".
        case kAutoNext: {
            m_bAutoNext = m_bAutoNext != 0 ? 0 : 1;
            const std::string value = std::to_string(m_bAutoNext);
            WriteProfileString(kSettingsSection, kAutoNextKey, plat::Utf8ToUtf16(value).c_str(),
                               kSettingsFile);
            break;
        }
        default:
            break;
    }
}

void CDownloadBranch::StopAllAndReleaseEngine() {
    StopAllDownloads();
    // Every download is stopped now, so the release has none to stop.
    ReleaseEngine(m_Engine, {});
}

// Frees every record and node data in the map; tree items and the store are left as they are.
void CDownloadBranch::FreeDownloadNodes() {
    CCritSectionLock lock(&m_DownloadLock);
    for (auto& [key, data] : m_DownloadMap) {
        delete RecordOf(data);
        m_Host.FreeItemData(data);
    }
    m_DownloadMap.clear();
    m_CurrentDownload = nullptr;
}
