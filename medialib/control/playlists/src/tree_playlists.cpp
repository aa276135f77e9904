// The media tree list's playlist members: each hands its work to the
// playlists branch; the store's owner calls answer from it.
#include "mlc/media_tree_list.h"
#include "platform/ui/menu.h"
#include "platform/ui/message.h"

namespace {

// Casts the branch's item handle to the tree list's handle type, so both name the same node. Only
// the two getters below use it, and they return the result as a tagTreeListItem pointer.
HTREELISTITEM Item(MediaTreeItem item) {
    return static_cast<HTREELISTITEM>(item);
}

}  // namespace

void CMediaTreeList::PlayPlaylistEntry(HTREELISTITEM item) {
    m_Playlists.PlayPlaylistEntry(item);
}

BOOL CMediaTreeList::IsDefaultPlaylist(HTREELISTITEM item) {
    // Turns the branch's bool into the window API's TRUE or FALSE.
    return m_Playlists.IsDefaultPlaylist(item) ? TRUE : FALSE;
}

void CMediaTreeList::BuildPlaylistMenu(plat::fw::CMenu& menu, HTREELISTITEM item) {
    // Appends the branch's lines in the order given. A line whose id is 0 becomes a separator, and
    // its text is not used.
    for (const CPlaylistBranch::MenuLine& line : m_Playlists.PlaylistMenuLines(item)) {
        if (line.id == 0) {
            menu.AppendMenu(plat::ui::MF_SEPARATOR);
        } else {
            menu.AppendMenu(plat::ui::MF_STRING, line.id, line.text);
        }
    }
}

void CMediaTreeList::OnPlaylistCommand(uint32_t command, tagTreeListItem* target) {
    m_Playlists.OnPlaylistCommand(command, target);
}

void CMediaTreeList::AddToPlaylistByName(const plat::WString& name, HTREELISTITEM media) {
    const tagMediaItemData* data = GetNodeData(media);
    // Only a node whose data is local media with a record adds anything. Categories, playlists and
    // nodes without data are passed over silently, with no message.
    if (data != nullptr && data->type == kNodeLocalMedia && data->record != nullptr) {
        m_Playlists.AddToPlaylistByName(name,
                                        static_cast<const tagLocalMedia*>(data->record)->path);
    }
}

void CMediaTreeList::AddCategoryToPlaylist(const plat::WString& name, HTREELISTITEM category) {
    std::vector<plat::WString> paths;
    // Walks the direct children only, so media inside nested categories is not collected. Children
    // that are not local media, or that have no record, are skipped.
    for (HTREELISTITEM child = GetChildItem(category); child != nullptr;
         child = GetNextSiblingItem(child)) {
        const tagMediaItemData* data = GetNodeData(child);
        if (data != nullptr && data->type == kNodeLocalMedia && data->record != nullptr) {
            paths.push_back(static_cast<const tagLocalMedia*>(data->record)->path);
        }
    }
    // Called even when no child qualified, so the branch receives an empty path list in that case.
    m_Playlists.AddCategoryToPlaylist(name, paths);
}

void CMediaTreeList::SelectSiblings(HTREELISTITEM item) {
    m_Playlists.SelectSiblings(item);
}

tagTreeListItem* CMediaTreeList::GetActivePlaylist() {
    return Item(m_Playlists.GetActivePlaylist());
}

tagTreeListItem* CMediaTreeList::GetSelectedPlaylistEntry() {
    return Item(m_Playlists.GetSelectedPlaylistEntry());
}

void CMediaTreeList::MoveToPlaylist(tagTreeListItem* entry, tagTreeListItem* playlist) {
    m_Playlists.MoveToPlaylist(entry, playlist);
}

void CMediaTreeList::FreePlaylistNodes() {
    m_Playlists.FreeAll();
}

LRESULT CMediaTreeList::OnAddPlaylist(WPARAM wParam, LPARAM lParam) {
    // The message carries the node data pointer in wParam and the add code in lParam, which is
    // narrowed to 32 bits here.
    return m_Playlists.OnAddPlaylist(reinterpret_cast<tagMediaItemData*>(wParam),
                                     static_cast<int32_t>(lParam));
}

LRESULT CMediaTreeList::OnRenamePlaylist(WPARAM wParam, LPARAM lParam) {
    // wParam carries the playlist item and lParam a heap string holding the new name. The tests
    // create it with new and never free it.
    return m_Playlists.OnRenamePlaylist(reinterpret_cast<HTREELISTITEM>(wParam),
                                        reinterpret_cast<plat::WString*>(lParam));
}

LRESULT CMediaTreeList::OnAddPlaylistEntry(WPARAM wParam, LPARAM) {
    // Only wParam is read, as the entry block; lParam is ignored.
    return m_Playlists.OnAddPlaylistEntry(reinterpret_cast<tagPlaylistEntryBlock*>(wParam));
}

void CMediaTreeList::RequestPlaylistEntries(HTREELISTITEM playlist) {
    plat::WString name;
    // The branch returns true only while a request for this playlist is still due. A second call
    // for the same playlist returns false (see the last test), so the entries are loaded once.
    if (m_Playlists.TakeEntriesRequest(playlist, &name)) {
        // The name is copied to the heap because the posted message carries only a pointer.
        // PostLoadPlaylist frees the copy itself if posting fails.
        PostLoadPlaylist(new plat::WString(name), playlist);
    }
}

void CMediaTreeList::AddPlaylist(tagPlaylist* playlist, int32_t code) {
    m_Playlists.AddPlaylist(playlist, code);
}

plat::WString CMediaTreeList::GetConfigPlaylistName() {
    return m_Playlists.GetConfigPlaylistName();
}

void CMediaTreeList::SetConfigPlaylistName(const plat::WString& name) {
    m_Playlists.SetConfigPlaylistName(name);
}

CCritSection& CMediaTreeList::PlaylistLock() {
    return m_Playlists.PlaylistLock();
}

bool CMediaTreeList::IsPlaylistMapEmpty() {
    return m_Playlists.IsPlaylistMapEmpty();
}

std::vector<tagPlaylistNodeRef> CMediaTreeList::PlaylistNodes() {
    return m_Playlists.PlaylistNodes();
}

void CMediaTreeList::PostPlaylistEntry(tagPlaylistEntryBlock* block) {
    // The branch window owns the block only once it has accepted it. On refusal nobody else will
    // free the block, so its record and the block are deleted here.
    if (!m_BranchWindow.PostEntryBlock(block)) {
        delete block->record;
        delete block;
    }
}

void CMediaTreeList::PostLoadPlaylist(plat::WString* name, MediaTreeItem item) {
    const uint32_t thread = GetEngineThreadIdValue();
    // A thread id of 0 means there is no engine thread to post to. In that case, or when posting
    // fails, the name is freed here. On success the receiving thread owns it.
    if (thread == 0 ||
        !plat::ui::PostThreadMessage(thread, TM_LOAD_PLAYLIST, reinterpret_cast<WPARAM>(name),
                                     reinterpret_cast<LPARAM>(item))) {
        delete name;
    }
}

void CMediaTreeList::AddMediaToPlaylist(const plat::WString& path, MediaTreeItem playlist,
                                        int32_t code) {
    m_Playlists.AddMediaToPlaylist(path, playlist, code);
}

MediaTreeItem CMediaTreeList::GetConfigPlaylistItem() {
    return m_Playlists.ConfigPlaylistItem();
}

tagPlaylist* CMediaTreeList::GetPlaylistOfItem(MediaTreeItem item) {
    return m_Playlists.PlaylistOf(item);
}
