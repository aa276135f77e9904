// Empty members of the music charts branch that the tree window's core
// calls; the branch replaces each with its own.
#include "mlc/media_tree_list.h"

// Every body here is empty: no menu lines, no command handling and an empty address.
void CMediaTreeList::BuildMusicMenu(plat::fw::CMenu&, HTREELISTITEM) {}

void CMediaTreeList::OnMusicCommand(UINT, HTREELISTITEM) {}

plat::WString CMediaTreeList::ChooseSongUrl(HTREELISTITEM) {
    return {};
}

void CMediaTreeList::LoadGenreSongs(HTREELISTITEM) {}

void CMediaTreeList::FreeMusicNodes() {}

// The message handlers return 0 without reading their lists or ids.
LRESULT CMediaTreeList::OnMusicGenres(WPARAM, LPARAM) {
    return 0;
}

LRESULT CMediaTreeList::OnMusicSongs(WPARAM, LPARAM) {
    return 0;
}

// An empty window handle; the getters report no genre list download running and a refresh time of
// 0.
plat::ui::Hwnd CMediaTreeList::GetMusicWindow() {
    return {};
}

bool CMediaTreeList::IsGenreListDownloading() {
    return false;
}

void CMediaTreeList::SetGenreListDownloading(bool) {}

int32_t CMediaTreeList::GetGenreListRefreshTime() {
    return 0;
}

void CMediaTreeList::SetGenreListRefreshTime(int32_t) {}

void CMediaTreeList::EndGenreSongsDownload(int64_t) {}

void CMediaTreeList::SetGenreRefreshTime(int64_t, int32_t) {}

int32_t CMediaTreeList::GetFormatIcon(const plat::WString&) {
    return 0;
}

// An empty catalogue host.
plat::WString CMediaTreeList::GetCatalogueHost() {
    return {};
}
