// The finder's two threads and the drive list of a full scan.
#include "mlr/tree_messages.h"
#include "mlsv/media/disk_media_finder.h"
#include "mlsv/media/disk_media_scanner.h"
#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/ui/message.h"

namespace {

using plat::WString;

constexpr int32_t kLoaded = 2;
// Entry codes of a queued file in the default playlist.
constexpr int32_t kEntryQueued = 2;
constexpr int32_t kEntryQueuedToPlay = 3;

}  // namespace

void CDiskMediaFinder::CDiskMediaAddThread::QueuePath(const WString& path, int32_t play) {
    CCritSectionLock lock(&m_QueueLock);
    m_Queue.push_back({path, play});
}

bool CDiskMediaFinder::CDiskMediaAddThread::ReadyToAdd(IMediaFinderOwner* owner) {
    return owner != nullptr && owner->GetLocalMediaLoadState() == kLoaded &&
           owner->GetPlaylistsLoadState() == kLoaded && owner->GetConfigPlaylistItem() != nullptr;
}

void CDiskMediaFinder::CDiskMediaAddThread::RequestDefaultPlaylist(IMediaFinderOwner* owner) {
    const MediaTreeItem item = owner->GetConfigPlaylistItem();
    tagPlaylist* list = owner->GetPlaylistOfItem(item);
    if (list == nullptr) {
        return;
    }
    WString name;
    {
        list->lock.Enter();
        // Set once only, so nothing rewrites it under a later reader.
        const bool requested = list->entriesRequested != 0;
        if (!requested) {
            list->entriesRequested = 1;
        }
        name = list->name;
        list->lock.Leave();
        if (requested) {
            return;
        }
    }
    auto* heapName = new WString(std::move(name));
    if (!plat::ui::PostThreadMessage(owner->GetEngineThreadId(), TM_LOAD_PLAYLIST,
                                     reinterpret_cast<plat::ui::WParam>(heapName),
                                     reinterpret_cast<plat::ui::LParam>(item))) {
        delete heapName;  // no engine thread took it
    }
}

uint32_t CDiskMediaFinder::CDiskMediaAddThread::ThreadWorkFunc() {
    while (!IsExitRequested()) {
        IMediaFinderOwner* owner = m_pFinder != nullptr ? m_pFinder->GetOwner() : nullptr;
        if (!ReadyToAdd(owner)) {
            plat::Sleep(10);
            continue;
        }
        RequestDefaultPlaylist(owner);
        QueuedFile next;
        bool have = false;
        {
            CCritSectionLock lock(&m_QueueLock);
            if (!m_Queue.empty()) {
                next = std::move(m_Queue.front());
                m_Queue.erase(m_Queue.begin());
                have = true;
            }
        }
        if (have) {
            CDiskMediaScanner scanner(owner, nullptr);
            scanner.AddMediaFile(next.path);
            owner->AddMediaToPlaylist(next.path, owner->GetConfigPlaylistItem(),
                                      next.play != 0 ? kEntryQueuedToPlay : kEntryQueued);
        }
        plat::Sleep(10);
    }
    return 0;
}

void CDiskMediaFinder::CDiskMediaFinderThread::GetLocalDrives(std::vector<WString>& drives) {
    drives.clear();
    for (const WString& root : plat::GetLogicalDriveStrings()) {
        if (plat::GetDriveType(root) != plat::DriveType::Fixed) {
            continue;
        }
        const WString volume = u"\\\\.\\" + root.substr(0, 2);
        const auto bus = plat::QueryVolumeBusType(volume);
        if (bus && *bus != plat::kBusTypeUsb) {
            drives.push_back(root);
        }
    }
}

uint32_t CDiskMediaFinder::CDiskMediaFinderThread::ThreadWorkFunc() {
    IMediaFinderOwner* owner = m_pFinder != nullptr ? m_pFinder->GetOwner() : nullptr;
    if (m_strFolder.empty()) {
        ScanEverything(owner);
    } else {
        ScanOneFolder(owner);
    }
    return 0;
}

void CDiskMediaFinder::CDiskMediaFinderThread::ScanOneFolder(IMediaFinderOwner* owner) {
    CDiskMediaScanner scanner(owner, nullptr);
    scanner.SetPauseMs(m_pFinder->GetScanPauseMs());
    int32_t depth = 0;
    int32_t found = 0;
    scanner.ScanFolder(m_strFolder, depth, found, this, TRUE);
    if (owner != nullptr) {
        owner->PostInfoBarText(WString());
        owner->SaveMediaDirs();
    }
}

void CDiskMediaFinder::CDiskMediaFinderThread::ScanEverything(IMediaFinderOwner* owner) {
    CDiskMediaScanner scanner(owner, nullptr);
    if (owner != nullptr) {
        owner->LoadMediaDirs();
        std::vector<WString> known;
        owner->WithMediaDirs([&](CMediaFolderList& dirs) { known = dirs.Folders(); });
        scanner.SetPauseMs(m_pFinder->GetScanPauseMs());
        for (auto it = known.rbegin(); it != known.rend(); ++it) {
            int32_t depth = 0;
            int32_t found = 0;
            scanner.ScanFolder(*it, depth, found, this, TRUE);
            if (IsExitRequested()) {
                break;
            }
        }
    }
    std::vector<WString> drives;
    GetLocalDrives(drives);
    CDiskMediaScanner driveScanner(owner, m_pFinder);
    driveScanner.SetPauseMs(m_pFinder->GetScanPauseMs());
    // A link on a drive into a known folder leads nowhere new.
    driveScanner.TakeVisitedFolders(scanner);
    for (auto it = drives.rbegin(); it != drives.rend() && !IsExitRequested(); ++it) {
        int32_t depth = 0;
        int32_t found = 0;
        driveScanner.ScanFolder(*it, depth, found, this, TRUE);
    }
    if (owner != nullptr) {
        owner->PostInfoBarText(WString());
        owner->SaveMediaDirs();
    }
}

void CDiskMediaFinder::CDiskMediaFinderThread::OnThreadExit() {
    if (m_pFinder != nullptr && m_pFinder->GetOwner() != nullptr) {
        m_pFinder->GetOwner()->PostScanFinished();
    }
}
