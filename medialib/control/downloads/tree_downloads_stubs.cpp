// Empty members of the downloads branch that the tree window's core
// calls; the branch replaces each with its own.
#include "mlc/media_tree_list.h"

// Supplies every downloads member the tree window's core calls, doing no work: the two queries
// answer FALSE, the five message handlers return 0 and the rest ignore their arguments.
BOOL CMediaTreeList::HasCurrentDownload() {
    return FALSE;
}

void CMediaTreeList::StopCurrentDownload() {}

void CMediaTreeList::StopDownload(HTREELISTITEM) {}

void CMediaTreeList::StartAndPlayDownload(HTREELISTITEM) {}

// FALSE reports no node as running or playing (flag bits 0x2, 0x4).
BOOL CMediaTreeList::IsDownloadActive(HTREELISTITEM) {
    return FALSE;
}

void CMediaTreeList::BuildDownloadMenu(plat::fw::CMenu&, HTREELISTITEM) {}

void CMediaTreeList::OnDownloadCommand(UINT, HTREELISTITEM) {}

void CMediaTreeList::StopAllDownloads() {}

void CMediaTreeList::FreeDownloadNodes() {}

LRESULT CMediaTreeList::OnAddDownload(WPARAM, LPARAM) {
    return 0;
}

LRESULT CMediaTreeList::OnDownloadProgress(WPARAM, LPARAM) {
    return 0;
}

LRESULT CMediaTreeList::OnDownloadFinished(WPARAM, LPARAM) {
    return 0;
}

LRESULT CMediaTreeList::OnDownloadSize(WPARAM, LPARAM) {
    return 0;
}

LRESULT CMediaTreeList::OnDiskFull(WPARAM, LPARAM) {
    return 0;
}

void CMediaTreeList::PostAddDownload(tagChannelDownload*, int32_t) {}

// This overload serves the engine thread owner's interface, the int32_t one the store owner's.
void CMediaTreeList::PostAddDownload(tagChannelDownload*, intptr_t) {}
