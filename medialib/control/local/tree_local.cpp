// The media tree window's local media members: records from the store, the
// finder, drops and the host; categories; the scan from the user's side;
// menus and commands; the keyword filter; file icons.
#include <algorithm>
#include <memory>

#include "keyword_filter.h"
#include "local_branch.h"
#include "local_menus.h"
#include "mlc/property_dialogs.h"
#include "mls/widgets/file_size.h"
#include "platform/file_browser.h"
#include "platform/text_case.h"
#include "platform/ui/message_box.h"

using plat::WString;
namespace ui = plat::ui;
using namespace mlc_local;

namespace {

// The record pointer comes back only for local media rows; any other type, or null data, gives
// null.
tagLocalMedia* LocalMediaOf(tagMediaItemData* data) {
    return data != nullptr && data->type == kNodeLocalMedia
               ? static_cast<tagLocalMedia*>(data->record)
               : nullptr;
}

}  // namespace

void CMediaTreeList::AddLocalMedia(tagLocalMedia* media, int32_t fromStore) {
    // Record arrivals, path checks and category visits go straight to the branch's library, which
    // owns the local rows.
    m_pLocalBranch->Library().AddLocalMedia(media, fromStore);
}

bool CMediaTreeList::IsKnownMediaPath(const WString& path) {
    return m_pLocalBranch->Library().IsKnownPath(path);
}

void CMediaTreeList::VisitCategories(const std::function<bool(const WString& name)>& visit) {
    m_pLocalBranch->Library().VisitCategories(visit);
}

void CMediaTreeList::WithMediaDirs(const std::function<void(CMediaFolderList& dirs)>& use) {
    // The lock is held while use runs, so the callback reads and edits the folder list without
    // other holders of the lock interleaving.
    CCritSectionLock lock(&m_MediaDirsLock);
    use(m_MediaDirs);
}

void CMediaTreeList::LoadMediaDirs() {
    CCritSectionLock lock(&m_MediaDirsLock);
    // Without a store the current list stays unchanged.
    if (m_pStore != nullptr) {
        std::vector<WString> dirs;
        m_pStore->GetMediaDirs(dirs);
        m_MediaDirs.Assign(std::move(dirs));
    }
}

void CMediaTreeList::SaveMediaDirs() {
    CCritSectionLock lock(&m_MediaDirsLock);
    if (m_pStore != nullptr) {
        m_pStore->SaveMediaDirs(m_MediaDirs.Folders());
    }
}

plat::ui::HICON CMediaTreeList::GetFileIcon(const WString& path) {
    return static_cast<plat::ui::HICON>(m_pLocalBranch->FileIcon(path));
}

void CMediaTreeList::FreeLocalMediaNodes() {
    // Frees the library's rows first and then the branch's icons.
    m_pLocalBranch->Library().FreeAll();
    m_pLocalBranch->FreeIcons();
}

LRESULT CMediaTreeList::OnAddLocalMedia(WPARAM wParam, LPARAM lParam) {
    // wParam carries the record and lParam the fromStore flag, as they were passed through the
    // window message.
    return m_pLocalBranch->Library().OnAddLocalMedia(reinterpret_cast<tagLocalMedia*>(wParam),
                                                     static_cast<int32_t>(lParam));
}

void CMediaTreeList::AddMediaFile(const WString& path, BOOL play) {
    // Torrents are the downloads' business.
    if (path.empty() || IsTorrentPath(path)) {
        return;
    }
    // The add thread takes the path with play as 1 or 0, and loads are then posted for the local
    // media, downloads and playlists.
    m_DiskFinder.GetAddThread().QueuePath(path, play ? 1 : 0);
    PostLoad(TM_LOAD_LOCALMEDIA);
    PostLoad(TM_LOAD_DOWNLOADS);
    PostLoad(TM_LOAD_PLAYLISTS, 0, 0);
    // The file's folder is scanned once, unless a folder scanned before
    // holds it.
    const WString folder = FolderOfPath(path);
    // A path whose folder does not exist is still queued, but it starts no scan.
    if (!PathExists(folder)) {
        return;
    }
    WString lower = folder;
    // Lowercased so that folders differing only in letter case count as one scanned folder; the
    // scan itself gets the original spelling.
    plat::MakeLowerCase(lower);
    mlc_local::CScannedFolders& scanned = m_pLocalBranch->ScannedFolders();
    if (scanned.Offer(lower)) {
        // A scan that runs, or that a stop has not ended yet, would make
        // this one a no-op: the folder waits for its end instead.
        if (m_DiskFinder.IsScanning()) {
            scanned.Defer(folder);
        } else {
            m_DiskFinder.StartScan(folder.c_str());
        }
    }
}

void CMediaTreeList::PlayLocalMedia(HTREELISTITEM item) {
    tagMediaItemData* data = GetNodeData(item);
    const tagLocalMedia* media = LocalMediaOf(data);
    if (media == nullptr) {
        return;
    }
    // A missing file only shows an error and is neither played nor reported.
    if (!PathExists(media->path)) {
        const WString text = u"文件不存在！" + media->path;
        MessageBox(text.c_str(), u"错误", ui::MB_OK);
        return;
    }
    const WString path = media->path;
    PlayUrl(path);
    SetCurrentPlayItem(data, item);
    ReportLocalPlay(path, 1);
}

std::vector<WString> CMediaTreeList::PlaylistKeys() {
    // Playlist names are lowercased, sorted and deduplicated, so "Rock" and "rock" become the
    // single key "rock"; nodes without a playlist are skipped.
    std::vector<WString> keys;
    for (const tagPlaylistNodeRef& node : PlaylistNodes()) {
        if (node.playlist != nullptr) {
            WString key = node.playlist->name;
            plat::MakeLowerCase(key);
            keys.push_back(std::move(key));
        }
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

void CMediaTreeList::BuildLocalMediaMenu(plat::fw::CMenu& menu, HTREELISTITEM item) {
    tagMediaItemData* data = GetNodeData(item);
    if (data == nullptr) {
        return;
    }
    LocalMenuState state;
    state.nodeType = data->type;
    state.scanning = m_DiskFinder.IsScanning() != FALSE;
    // The row is current when its data is the same object as the current play item.
    state.current = data == GetCurrentPlayItem();
    if (data->type == kNodeCategory && data->record != nullptr) {
        state.categoryName = static_cast<tagLocalMediaGenera*>(data->record)->name;
    }
    // Only categories and files get a playlist sub-menu, so the keys are gathered only for them.
    if (data->type == kNodeCategory || data->type == kNodeLocalMedia) {
        state.playlistKeys = PlaylistKeys();
    }
    mlc_local::BuildLocalMediaMenu(menu.GetSafeHmenu(), state);
}

void CMediaTreeList::StopLocalSearch() {
    if (m_DiskFinder.IsScanning()) {
        m_DiskFinder.StopScan(kScanStopByUser);
        // The search node's text goes back at once; OnScanFinished sets it again when the scan
        // ends.
        SetItemText(m_hSearchLocalItem, mlc::kTextSearchLocal, TRUE);
    }
}

LRESULT CMediaTreeList::OnScanFinished(WPARAM, LPARAM) {
    // EndScan gives the code the scan was stopped with. A deletion of all categories asked for
    // during a scan (kCmdDeleteAllCategories) happens here, once the scan thread has ended.
    const int32_t code = m_DiskFinder.EndScan();
    if (code == kScanStopRemoveCategories) {
        DeleteAllGenera();
    }
    if (m_hSearchLocalItem != nullptr) {
        SetItemText(m_hSearchLocalItem, mlc::kTextSearchLocal, TRUE);
    }
    // A folder of an added file that waited for this scan's end; its own
    // end starts the next.
    if (code != kScanStopWindowClosing) {
        if (const auto waiting = m_pLocalBranch->ScannedFolders().TakeDeferred()) {
            m_DiskFinder.StartScan(waiting->c_str());
        }
    }
    return 0;
}

void CMediaTreeList::DeleteAllGenera() {
    m_pLocalBranch->Library().DeleteAllGenera();
    Refresh();
}

void CMediaTreeList::MoveToCategory(tagTreeListItem* media, tagTreeListItem* category) {
    m_pLocalBranch->Library().MoveToCategory(media, category);
    Refresh();
}

LRESULT CMediaTreeList::OnRenameGenera(WPARAM wParam, LPARAM lParam) {
    // Ownership of the name passes here through lParam, and the unique_ptr frees it on every
    // return, the early ones included.
    const std::unique_ptr<WString> name(reinterpret_cast<WString*>(lParam));
    auto* item = reinterpret_cast<HTREELISTITEM>(wParam);
    if (name == nullptr || !IsValidItem(item)) {
        return 1;
    }
    // Returns 1 when nothing was renamed because the item is invalid or not a category, and 0
    // otherwise, including when the name is already taken.
    switch (m_pLocalBranch->Library().RenameGenera(item, *name)) {
        case RenameResult::NotACategory:
            return 1;
        case RenameResult::NameTaken: {
            const WString text = u"分类\"" + *name + u"\"已存在！";
            MessageBox(text.c_str(), u"重命名媒体分类失败", ui::MB_OK | ui::MB_ICONERROR);
            return 0;
        }
        default:
            return 0;
    }
}

void CMediaTreeList::ShowGeneraProperty(HTREELISTITEM item) {
    const tagMediaItemData* data = GetNodeData(item);
    if (data == nullptr) {
        return;
    }
    CDlgPropertyLocalMediaGenera dialog;
    // The root shows the fixed local-files text and a category shows its record's name; any other
    // type leaves the dialog's name as it was.
    if (data->type == kNodeLocalFiles) {
        dialog.m_strName = mlc::kTextLocalFiles;
    } else if (data->type == kNodeCategory && data->record != nullptr) {
        dialog.m_strName = static_cast<tagLocalMediaGenera*>(data->record)->name.c_str();
    }
    // The bytes, files and categories counted below item fill the size and contents lines.
    const auto counts = m_pLocalBranch->Library().CountLocalMedia(item);
    dialog.m_strSize = FormatFileSize(counts.bytes);
    dialog.m_strContents = ContentsText(counts.files, counts.categories).c_str();
    dialog.DoModal();
}

void CMediaTreeList::LocateFile(const WString& path) {
    plat::ShowFileInBrowser(path);
}

void CMediaTreeList::OnLocalMediaCommand(UINT command, HTREELISTITEM item) {
    tagMediaItemData* data = GetNodeData(item);
    // Type 0 stands for a row without data, which matches none of the type checks below.
    const int32_t type = data != nullptr ? data->type : 0;
    tagLocalMedia* media = LocalMediaOf(data);
    CLocalMediaLibrary& library = m_pLocalBranch->Library();
    switch (command) {
        case kCmdLocateFile:
            if (media != nullptr) {
                // An empty result from ResolveExistingFile means nothing is shown.
                const WString file = ResolveExistingFile(media->path);
                if (!file.empty()) {
                    LocateFile(file);
                }
            }
            break;
        case kCmdStartScan:
            // The search node switches to the stop text only when no scan is running and StartScan
            // succeeds.
            if (!m_DiskFinder.IsScanning() && m_DiskFinder.StartScan(nullptr)) {
                SetItemText(m_hSearchLocalItem, mlc::kTextStopSearch, TRUE);
            }
            break;
        case kCmdStopScan:
            StopLocalSearch();
            break;
        case kCmdRemoveFile:
            if (media != nullptr) {
                library.RemoveLocalMediaAndEmptyCategory(item);
                Refresh();
            }
            break;
        case kCmdDeleteCategory:
            if (type == kNodeCategory) {
                library.DeleteGenera(item);
                Refresh();
            }
            break;
        case kCmdRenameCategory:
            if (type == kNodeCategory) {
                BeginRenameGenera(item);
            }
            break;
        case kCmdDeleteAllCategories:
            // During a scan the categories go once the scan thread has ended.
            if (m_DiskFinder.IsScanning()) {
                m_DiskFinder.StopScan(kScanStopRemoveCategories);
            } else {
                DeleteAllGenera();
            }
            break;
        case kCmdFileProperty:
            if (media != nullptr) {
                CDlgPropertyLocalMedia dialog;
                dialog.m_pLocalMedia = media;
                dialog.DoModal();
            }
            break;
        case kCmdGeneraProperty:
            if (type == kNodeLocalFiles || type == kNodeCategory) {
                ShowGeneraProperty(item);
            }
            break;
        case kCmdPlayFile:
            PlayLocalMedia(item);
            break;
        case kCmdStopPlaying:
            StopPlay();
            break;
        case kCmdPlayCategory:
            if (type == kNodeCategory) {
                // The category is expanded before its first child is fetched and played; a
                // category with no child plays nothing.
                if (!IsItemExpanded(item)) {
                    Expand(item, TRUE);
                }
                if (HTREELISTITEM first = GetChildItem(item)) {
                    PlayLocalMedia(first);
                }
            }
            break;
        default:
            break;
    }
}

void CMediaTreeList::Search() {
    // The first column header shows the keyword's header text, or the plain text when the keyword
    // is empty.
    const WString header = SearchHeaderText(m_Keyword);
    if (m_HeaderCtrl.m_hWnd) {
        plat::fw::HDITEM column;
        column.mask = ui::HDI_TEXT;
        column.pszText = const_cast<char16_t*>(header.c_str());
        m_HeaderCtrl.SetItem(0, &column);
    }
    // Single-expand mode is switched off for the three filter passes, which open every visited
    // node, and is put back afterwards.
    const BOOL oneBranch = m_bSingleExpand;
    m_bSingleExpand = FALSE;
    FilterRoots roots;
    roots.downloads = m_hMyDownloadsItem;
    roots.downloading = m_hDownloadingItem;
    roots.downloaded = m_hDownloadedItem;
    roots.localFiles = m_hLocalFilesItem;
    roots.playlists = m_hPlaylistsItem;
    const KeywordFilter filter{m_Keyword, m_KeywordPinYin};
    // The same order as the tests use: downloads, then local media, then playlists.
    FilterDownloads(*m_pLocalBranch, roots, filter);
    FilterLocalMedia(*m_pLocalBranch, roots, filter);
    FilterPlaylists(*m_pLocalBranch, roots, filter);
    m_bSingleExpand = oneBranch;
    Refresh();
}
