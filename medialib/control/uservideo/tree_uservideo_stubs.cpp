// Empty members of the user videos branch that the tree window's core
// calls; the branch replaces each with its own.
#include "mlc/media_tree_list.h"

void CMediaTreeList::OnLogin(const plat::WString&, int32_t) {}

void CMediaTreeList::ShowUploadDialog() {}

// A default-constructed handle, so callers get no row back.
HTREELISTITEM CMediaTreeList::GetMyUploadsItem() {
    return {};
}

// Like GetMyUploadsItem, a default handle that names no row.
HTREELISTITEM CMediaTreeList::GetUploadingItem() {
    return {};
}

void CMediaTreeList::PollUploadProgress() {}

void CMediaTreeList::PollUploadVerify() {}

// Answers FALSE for every row and flag.
BOOL CMediaTreeList::OpenUploadRow(HTREELISTITEM, BOOL) {
    return FALSE;
}

// Every click on an item button answers FALSE.
BOOL CMediaTreeList::ClickItemButton(HTREELISTITEM, CPoint) {
    return FALSE;
}

void CMediaTreeList::ResetItemButtons(HTREELISTITEM) {}

void CMediaTreeList::PressItemButtons(HTREELISTITEM, CPoint) {}

void CMediaTreeList::HoverItemButtons(HTREELISTITEM, CPoint) {}

// Every point answers FALSE.
BOOL CMediaTreeList::SetButtonCursor(HTREELISTITEM, CPoint) {
    return FALSE;
}

void CMediaTreeList::ClearItemButtons(HTREELISTITEM) {}

void CMediaTreeList::PlayUploadItem(HTREELISTITEM) {}

void CMediaTreeList::OpenUploadedVideoPage(HTREELISTITEM) {}

void CMediaTreeList::BuildUploadMenu(plat::fw::CMenu&, HTREELISTITEM) {}

void CMediaTreeList::OnUploadMenuCommand(UINT, HTREELISTITEM) {}

void CMediaTreeList::RemoveUploadNodes() {}

// No row counts as failed here.
BOOL CMediaTreeList::IsUploadFailed(HTREELISTITEM) {
    return FALSE;
}

void CMediaTreeList::ShowUploadErrorTip(HTREELISTITEM, CPoint) {}

void CMediaTreeList::DrawUserVideoRow(tagTreeListDrawItem*, tagMediaItemData*, int) {}

// Each of these message handlers ignores WPARAM and LPARAM and answers 0.
LRESULT CMediaTreeList::OnUploadAdd(WPARAM, LPARAM) {
    return 0;
}

LRESULT CMediaTreeList::OnUploadState(WPARAM, LPARAM) {
    return 0;
}

LRESULT CMediaTreeList::OnUploadProgress(WPARAM, LPARAM) {
    return 0;
}

LRESULT CMediaTreeList::OnUploadList(WPARAM, LPARAM) {
    return 0;
}

LRESULT CMediaTreeList::OnClipcoreLoaded(WPARAM, LPARAM) {
    return 0;
}

// A default handle that names no window.
plat::ui::Hwnd CMediaTreeList::GetListWindow() const {
    return {};
}

// The level, file types and speed folder setters keep nothing.
void CMediaTreeList::SetUploadMinLevel(int32_t) {}

void CMediaTreeList::SetUploadFileTypes(const std::u16string&) {}

void CMediaTreeList::LoadUploadDialogLibrary() {}

void CMediaTreeList::FreeUploadDialogLibrary() {}

void CMediaTreeList::SetUploadSpeedFolder(const plat::WString&) {}
