// The media tree list as the window of its playlist and chart branches.
#include "mlc/tree_branch_window.h"

#include "mlc/media_tree_list.h"
#include "mlc/playlist_dialogs.h"
#include "mlc/reelbox_ctrl.h"
#include "platform/file_browser.h"
#include "platform/random.h"
#include "platform/shell_execute.h"
#include "platform/ui/message.h"

namespace {

// Implements CTreeBranchWindow on top of the media tree list m_pList, so the playlist and chart
// branches never touch the list directly. Each method converts MediaTreeItem handles to
// HTREELISTITEM through this cast, changes bool flags to TRUE or FALSE, and forwards the call to
// the list or to the platform helpers. New playlists reach the list window as a synchronous
// message, while entry blocks are posted, and RefreshAfterEntries holds off repainting while more
// of those posts are still queued. The file and folder choosers are owned by the list's window.
HTREELISTITEM Item(MediaTreeItem item) {
    return static_cast<HTREELISTITEM>(item);
}

}  // namespace

MediaTreeItem CTreeBranchWindow::PlaylistsNode() {
    return m_pList->m_hPlaylistsItem;
}

MediaTreeItem CTreeBranchWindow::MusicChartsNode() {
    return m_pList->m_hMusicChartsItem;
}

MediaTreeItem CTreeBranchWindow::InsertLast(MediaTreeItem parent, const plat::WString& text,
                                            tagMediaItemData* data, bool refresh) {
    return m_pList->InsertItem(text.c_str(), data, Item(parent), nullptr, TRUE,
                               refresh ? TRUE : FALSE);
}

void CTreeBranchWindow::DeleteNode(MediaTreeItem item, bool refresh) {
    // The charts' first placeholder is one of the window's fixed nodes.
    if (item == m_pList->m_hMusicPlaceholderItem) {
        // The stored handle is cleared before removal so m_hMusicPlaceholderItem does not go on
        // naming a deleted node.
        m_pList->m_hMusicPlaceholderItem = nullptr;
    }
    m_pList->RemoveNode(Item(item), refresh ? TRUE : FALSE);
}

void CTreeBranchWindow::SetNodeText(MediaTreeItem item, const plat::WString& text) {
    m_pList->SetItemText(Item(item), text.c_str(), TRUE);
}

tagMediaItemData* CTreeBranchWindow::NodeData(MediaTreeItem item) {
    return m_pList->GetNodeData(Item(item));
}

MediaTreeItem CTreeBranchWindow::Parent(MediaTreeItem item) {
    return m_pList->GetParentItem(Item(item));
}

MediaTreeItem CTreeBranchWindow::FirstChild(MediaTreeItem item) {
    return m_pList->GetChildItem(Item(item));
}

MediaTreeItem CTreeBranchWindow::NextSibling(MediaTreeItem item) {
    return m_pList->GetNextSiblingItem(Item(item));
}

bool CTreeBranchWindow::IsExpanded(MediaTreeItem item) {
    return m_pList->IsItemExpanded(Item(item)) != FALSE;
}

void CTreeBranchWindow::Expand(MediaTreeItem item) {
    m_pList->Expand(Item(item), TRUE);
}

// Asks for selected items by increasing index until the list returns null, so the result keeps the
// list's own order and is empty when nothing is selected.
std::vector<MediaTreeItem> CTreeBranchWindow::SelectedNodes() {
    std::vector<MediaTreeItem> items;
    for (int i = 0;; ++i) {
        HTREELISTITEM item = m_pList->GetSelectedItemAt(i);
        if (item == nullptr) {
            return items;
        }
        items.push_back(item);
    }
}

// Only the first item is passed TRUE and the rest FALSE. An empty vector makes no call and leaves
// the selection as it is.
void CTreeBranchWindow::SetSelection(const std::vector<MediaTreeItem>& items) {
    bool first = true;
    for (MediaTreeItem item : items) {
        m_pList->SelectItem(Item(item), first ? TRUE : FALSE);
        first = false;
    }
}

void CTreeBranchWindow::EnsureVisible(MediaTreeItem item) {
    m_pList->EnsureVisible(Item(item));
}

void CTreeBranchWindow::RefreshTree() {
    m_pList->Refresh();
    m_pList->UpdateWindow();
}

// Peeks without removing any message. While another entry message is still queued, the refresh is
// skipped, so a burst of posted blocks repaints once, after the last one.
void CTreeBranchWindow::RefreshAfterEntries() {
    plat::ui::Msg waiting;
    if (!plat::ui::PeekMessage(&waiting, m_pList->m_hWnd, WM_MTL_ADD_PLAYLIST_ENTRY,
                               WM_MTL_ADD_PLAYLIST_ENTRY, plat::ui::PM_NOREMOVE)) {
        RefreshTree();
    }
}

void CTreeBranchWindow::FreeNodeData(tagMediaItemData* data) {
    m_pList->FreeItemData(data);
}

MediaTreeItem CTreeBranchWindow::CurrentItem() {
    tagMediaItemData* current = m_pList->GetCurrentPlayItem();
    // Returns null when nothing is playing or when the playing data matches no node.
    return current != nullptr ? m_pList->FindItemByData(current) : nullptr;
}

void CTreeBranchWindow::PlayUrl(const plat::WString& url) {
    m_pList->PlayUrl(url);
}

void CTreeBranchWindow::SetCurrentItem(MediaTreeItem item) {
    m_pList->SetCurrentPlayItem(m_pList->GetNodeData(Item(item)), Item(item));
}

void CTreeBranchWindow::StopPlayback() {
    m_pList->StopPlay();
}

void CTreeBranchWindow::ReportLocalPlay(const plat::WString& url, int32_t playType) {
    m_pList->ReportLocalPlay(url, playType);
}

int32_t CTreeBranchWindow::GetPlayMode() {
    return m_pList->m_PlayMode;
}

void CTreeBranchWindow::SetPlayMode(int32_t mode) {
    m_pList->SetPlayMode(mode);
}

// Returns 0 for n == 0 to avoid a modulo by zero; for n = 5 the result is Rand() % 5, in the range
// 0 to 4.
uint32_t CTreeBranchWindow::RandomBelow(uint32_t n) {
    return n == 0 ? 0 : static_cast<uint32_t>(plat::Rand()) % n;
}

int CTreeBranchWindow::ShowMessage(const plat::WString& text, const plat::WString& caption,
                                   uint32_t type) {
    return m_pList->MessageBox(text.c_str(), caption.c_str(), type);
}

void CTreeBranchWindow::ShowPlaylistToolbar() {
    // When the list has no control, the tool bar is not shown and nothing is reported.
    if (CReelboxCtrl* control = m_pList->GetControl()) {
        control->ShowToolBar(TRUE);
    }
}

// The text argument is unused; the list starts its own rename edit on the node.
void CTreeBranchWindow::BeginRenameEdit(MediaTreeItem item, const plat::WString&) {
    m_pList->BeginRenameGenera(Item(item));
}

void* CTreeBranchWindow::GetFileIcon(const plat::WString& path) {
    return reinterpret_cast<void*>(m_pList->GetFileIcon(path));
}

void CTreeBranchWindow::LocateFile(const plat::WString& path) {
    plat::ShowFileInBrowser(path);
}

std::vector<plat::WString> CTreeBranchWindow::ChooseFiles(const plat::WString& title) {
    return ChoosePlaylistFiles(m_pList->m_hWnd, title);
}

plat::WString CTreeBranchWindow::ChooseFolder(const plat::WString& title) {
    return ChoosePlaylistFolder(m_pList->m_hWnd, title);
}

// Reinterprets the list's field as a reference, so callers read and write it in place rather than
// working on a copy.
MediaTreeItem& CTreeBranchWindow::PendingExpandItem() {
    return reinterpret_cast<MediaTreeItem&>(m_pList->m_PendingExpandItem);
}

// Returns false without sending when the list window no longer exists. SendMessage blocks until
// the window has handled the new playlist, with data in WParam and code in LParam.
bool CTreeBranchWindow::SendAddPlaylist(tagMediaItemData* data, int32_t code) {
    if (!plat::ui::IsWindow(m_pList->m_hWnd)) {
        return false;
    }
    plat::ui::SendMessage(m_pList->m_hWnd, WM_MTL_ADD_PLAYLIST,
                          reinterpret_cast<plat::ui::WParam>(data),
                          static_cast<plat::ui::LParam>(code));
    return true;
}

// Posts without waiting and returns whether the post succeeded. The block pointer travels in
// WParam, and RefreshAfterEntries looks for these messages.
bool CTreeBranchWindow::PostEntryBlock(tagPlaylistEntryBlock* block) {
    return plat::ui::PostMessage(m_pList->m_hWnd, WM_MTL_ADD_PLAYLIST_ENTRY,
                                 reinterpret_cast<plat::ui::WParam>(block), 0);
}

CMediaLibraryStore* CTreeBranchWindow::Store() {
    return m_pList->GetStore();
}

plat::WString CTreeBranchWindow::DataFolder() {
    return m_pList->GetDataFolder();
}
