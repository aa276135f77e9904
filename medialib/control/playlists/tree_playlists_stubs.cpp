// Empty members of the playlists branch that the tree window's core
// calls; the branch replaces each with its own.
#include "mlc/media_tree_list.h"

// Most bodies do nothing or return their type's empty value (FALSE, 0, nullptr, an empty string or
// vector), so the tree window's core links and runs with no playlist behaviour here.
void CMediaTreeList::PlayPlaylistEntry(HTREELISTITEM) {}

// FALSE means no item is ever reported as the configured default list.
BOOL CMediaTreeList::IsDefaultPlaylist(HTREELISTITEM) {
    return FALSE;
}

void CMediaTreeList::BuildPlaylistMenu(plat::fw::CMenu&, HTREELISTITEM) {}

void CMediaTreeList::OnPlaylistCommand(uint32_t, tagTreeListItem*) {}

void CMediaTreeList::AddToPlaylistByName(const plat::WString&, HTREELISTITEM) {}

void CMediaTreeList::AddCategoryToPlaylist(const plat::WString&, HTREELISTITEM) {}

void CMediaTreeList::SelectSiblings(HTREELISTITEM) {}

// A null result means the core sees no active playlist, and below, no selected entry.
tagTreeListItem* CMediaTreeList::GetActivePlaylist() {
    return {};
}

tagTreeListItem* CMediaTreeList::GetSelectedPlaylistEntry() {
    return {};
}

void CMediaTreeList::MoveToPlaylist(tagTreeListItem*, tagTreeListItem*) {}

void CMediaTreeList::FreePlaylistNodes() {}

// The three message handlers return 0 without reading wParam or lParam.
LRESULT CMediaTreeList::OnAddPlaylist(WPARAM, LPARAM) {
    return 0;
}

LRESULT CMediaTreeList::OnRenamePlaylist(WPARAM, LPARAM) {
    return 0;
}

LRESULT CMediaTreeList::OnAddPlaylistEntry(WPARAM, LPARAM) {
    return 0;
}

void CMediaTreeList::RequestPlaylistEntries(HTREELISTITEM) {}

void CMediaTreeList::AddPlaylist(tagPlaylist*, int32_t) {}

plat::WString CMediaTreeList::GetConfigPlaylistName() {
    return {};
}

void CMediaTreeList::SetConfigPlaylistName(const plat::WString&) {}

// The one body with real state: it hands back the member m_PlaylistLock, so code that locks around
// playlist work still gets a usable lock.
CCritSection& CMediaTreeList::PlaylistLock() {
    return m_PlaylistLock;
}

bool CMediaTreeList::IsPlaylistMapEmpty() {
    return false;
}

std::vector<tagPlaylistNodeRef> CMediaTreeList::PlaylistNodes() {
    return {};
}

void CMediaTreeList::PostPlaylistEntry(tagPlaylistEntryBlock*) {}

void CMediaTreeList::PostLoadPlaylist(plat::WString*, MediaTreeItem) {}

void CMediaTreeList::AddMediaToPlaylist(const plat::WString&, MediaTreeItem, int32_t) {}

MediaTreeItem CMediaTreeList::GetConfigPlaylistItem() {
    return {};
}

tagPlaylist* CMediaTreeList::GetPlaylistOfItem(MediaTreeItem) {
    return {};
}
