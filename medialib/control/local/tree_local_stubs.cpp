// Empty members of the local media branch that the tree window's core
// calls; the branch replaces each with its own.
#include "mlc/media_tree_list.h"

// Each member here does nothing and returns 0, false or an empty value, so the tree window's core
// can call all of them without any effect.
void CMediaTreeList::AddMediaFile(const plat::WString&, BOOL) {}

void CMediaTreeList::Search() {}

void CMediaTreeList::PlayLocalMedia(HTREELISTITEM) {}

void CMediaTreeList::BuildLocalMediaMenu(plat::fw::CMenu&, HTREELISTITEM) {}

void CMediaTreeList::OnLocalMediaCommand(UINT, HTREELISTITEM) {}

void CMediaTreeList::StopLocalSearch() {}

void CMediaTreeList::MoveToCategory(tagTreeListItem*, tagTreeListItem*) {}

// An empty icon handle, so no file gets an icon from this member.
plat::ui::HICON CMediaTreeList::GetFileIcon(const plat::WString&) {
    return {};
}

void CMediaTreeList::FreeLocalMediaNodes() {}

LRESULT CMediaTreeList::OnAddLocalMedia(WPARAM, LPARAM) {
    return 0;
}

LRESULT CMediaTreeList::OnRenameCategory(WPARAM, LPARAM) {
    return 0;
}

LRESULT CMediaTreeList::OnScanFinished(WPARAM, LPARAM) {
    return 0;
}

void CMediaTreeList::AddLocalMedia(tagLocalMedia*, int32_t) {}

// Always false, so no path ever counts as known.
bool CMediaTreeList::IsKnownMediaPath(const plat::WString&) {
    return false;
}

// The visitor is never called, so a visit sees no category.
void CMediaTreeList::VisitCategories(const std::function<bool(const plat::WString& name)>&) {}

// The callback is never run, so no directory list is handed out or changed.
void CMediaTreeList::WithMediaDirs(const std::function<void(std::vector<plat::WString>& dirs)>&) {}

void CMediaTreeList::LoadMediaDirs() {}

void CMediaTreeList::SaveMediaDirs() {}
