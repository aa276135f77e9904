/*
 * Adapts the media tree list window to the tree interfaces the local media code uses. Each node
 * method casts the opaque MediaTreeItem to the list's item handle with T and forwards the call to
 * the list. Store calls go through the list's store when it has one, and new records reach the
 * window by a posted message. The file icon cache is created lazily under a mutex, so any thread
 * may ask for icons, and FreeIcons drops it.
 */
#include "local_branch.h"

#include "platform/paths.h"

void LocalMediaBranchDeleter::operator()(CLocalMediaBranch* branch) const {
    delete branch;
}

CLocalMediaBranch* NewLocalMediaBranch(CMediaTreeList* list) {
    return new CLocalMediaBranch(list);
}

// Only the creation of the cache and the read of its pointer are under the lock. GetFileIcon runs
// after the lock is released, so icon lookups from several threads are not serialized by this
// method.
void* CLocalMediaBranch::FileIcon(const plat::WString& path) {
    mlc_local::CFileIconCache* cache = nullptr;
    {
        std::lock_guard lock(m_IconCacheLock);
        if (!m_pIconCache) {
            const plat::WString data = m_pList->GetDataFolder();
            // A data folder of "D:\Lib" gives the cache "D:\Lib\Temp". An empty data folder gives
            // the cache an empty folder path rather than "\Temp".
            m_pIconCache = std::make_unique<mlc_local::CFileIconCache>(
                data.empty() ? plat::WString() : data + u"\\Temp");
        }
        cache = m_pIconCache.get();
    }
    return cache->GetFileIcon(path);
}

// After the reset, the next FileIcon call creates a new cache.
void CLocalMediaBranch::FreeIcons() {
    std::lock_guard lock(m_IconCacheLock);
    m_pIconCache.reset();
}

MediaTreeItem CLocalMediaBranch::FirstChildOf(MediaTreeItem parent) {
    return m_pList->GetChildItem(T(parent));
}

MediaTreeItem CLocalMediaBranch::NextSiblingOf(MediaTreeItem item) {
    return m_pList->GetNextSiblingItem(T(item));
}

MediaTreeItem CLocalMediaBranch::PreviousSiblingOf(MediaTreeItem item) {
    return m_pList->GetPrevSiblingItem(T(item));
}

MediaTreeItem CLocalMediaBranch::ParentOf(MediaTreeItem item) {
    return m_pList->GetParentItem(T(item));
}

tagMediaItemData* CLocalMediaBranch::DataOf(MediaTreeItem item) {
    return m_pList->GetNodeData(T(item));
}

bool CLocalMediaBranch::IsExpanded(MediaTreeItem item) {
    return m_pList->IsItemExpanded(T(item)) != FALSE;
}

void CLocalMediaBranch::ExpandNode(MediaTreeItem item, bool expand) {
    if (expand) {
        m_pList->Expand(T(item), FALSE);
    } else {
        m_pList->Collapse(T(item), FALSE);
    }
}

void CLocalMediaBranch::ShowNode(MediaTreeItem item, bool shown) {
    m_pList->SetItemVisible(T(item), shown ? TRUE : FALSE, FALSE);
}

// The callback maps Show to TRUE and Hide to FALSE. Any other view gives -1, a third value handed
// back to SetChildrenVisible alongside the two booleans.
void CLocalMediaBranch::ShowChildren(MediaTreeItem parent, const ChildViewOf& view) {
    // One pass under the list's lock: a category of thousands of files is
    // not looked up item by item.
    m_pList->SetChildrenVisible(T(parent), [&view](void* data) {
        switch (view(static_cast<tagMediaItemData*>(data))) {
            case ChildView::Show:
                return TRUE;
            case ChildView::Hide:
                return FALSE;
            default:
                return -1;
        }
    });
}

uint64_t CLocalMediaBranch::ChangeCount() {
    return m_pList->GetChangeCount();
}

// Returns false without touching the list when the two vectors differ in length. Otherwise it
// returns the list's own result, passing along the change count the caller's index was built for.
bool CLocalMediaBranch::ShowNodes(const std::vector<MediaTreeItem>& items,
                                  const std::vector<uint8_t>& shown, uint64_t changeCount) {
    return items.size() == shown.size() &&
           m_pList->SetItemsVisible(items.data(), shown.data(), items.size(), changeCount);
}

void CLocalMediaBranch::Refresh() {
    m_pList->Refresh();
}

MediaTreeItem CLocalMediaBranch::LocalFilesNode() {
    return m_pList->m_hLocalFilesItem;
}

MediaTreeItem CLocalMediaBranch::SearchNode() {
    return m_pList->m_hSearchLocalItem;
}

MediaTreeItem CLocalMediaBranch::InsertAfter(const plat::WString& text, MediaTreeItem parent,
                                             MediaTreeItem after, tagMediaItemData* data) {
    // No predecessor: first child.
    return m_pList->InsertItem(text.c_str(), data, T(parent), T(after), FALSE, FALSE);
}

MediaTreeItem CLocalMediaBranch::AppendChild(const plat::WString& text, MediaTreeItem parent,
                                             tagMediaItemData* data) {
    return m_pList->InsertItem(text.c_str(), data, T(parent), nullptr, TRUE, FALSE);
}

void CLocalMediaBranch::DeleteNode(MediaTreeItem item) {
    m_pList->RemoveNode(T(item), FALSE);
}

void CLocalMediaBranch::SetNodeText(MediaTreeItem item, const plat::WString& text) {
    m_pList->SetItemText(T(item), text.c_str(), TRUE);
}

void CLocalMediaBranch::FreeNodeData(tagMediaItemData* data) {
    m_pList->FreeItemData(data);
}

void CLocalMediaBranch::EnsureVisible(MediaTreeItem item) {
    m_pList->EnsureVisible(T(item));
}

// Without a store the save is silently skipped; RemoveRecord behaves the same way.
void CLocalMediaBranch::SaveRecord(const tagLocalMedia* record) {
    if (CMediaLibraryStore* store = m_pList->GetStore()) {
        store->SaveLocalMedia(record);
    }
}

void CLocalMediaBranch::RemoveRecord(const tagLocalMedia* record) {
    if (CMediaLibraryStore* store = m_pList->GetStore()) {
        store->RemoveLocalMedia(record);
    }
}

// Fails when the window has no handle or the post fails. CLocalMediaLibrary::AddLocalMedia then
// deletes the record, so the record is handed over only when the post succeeds.
bool CLocalMediaBranch::PostAddRecord(tagLocalMedia* record, int32_t fromStore) {
    return m_pList->m_hWnd &&
           m_pList->PostMessage(WM_MTL_ADD_LOCALMEDIA, reinterpret_cast<WPARAM>(record),
                                static_cast<LPARAM>(fromStore));
}

void CLocalMediaBranch::RefreshAfterRecord() {
    // A load posts thousands of records: the tree is laid out and painted
    // once they are all in, not once per record.
    m_pList->RefreshUnlessQueued(WM_MTL_ADD_LOCALMEDIA);
}

// A node without data never counts as current, even when the list's current play item is null.
bool CLocalMediaBranch::IsCurrentItem(MediaTreeItem item) {
    const tagMediaItemData* data = DataOf(item);
    return data != nullptr && data == m_pList->GetCurrentPlayItem();
}

void CLocalMediaBranch::StopPlayback() {
    m_pList->StopPlay();
}
