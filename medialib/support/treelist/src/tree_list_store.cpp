// The tree list's items: inserting, deleting, changing and walking them
// under the list's lock, from any thread.
#include <algorithm>

#include "mls/treelist/tree_list_ctrl.h"

namespace {

// Runs `refresh` when asked and returns `result`.
template <typename T>
T Finish(CTreeListCtrl* list, BOOL refresh, T result) {
    // Callers still hold the list lock here, so Refresh runs under it.
    if (refresh) {
        list->Refresh();
    }
    return result;
}

}  // namespace

CTreeListCtrl::CTreeListCtrl() = default;

CTreeListCtrl::~CTreeListCtrl() {
    CSingleLock lock(&m_lock, TRUE);
    // The rows are cleared first, so DeleteSubtree records no deleted rows while the tree is torn
    // down.
    m_visibleRows.clear();
    m_deletedRows.clear();
    if (m_pRoot != nullptr) {
        // FALSE keeps a control that is being destroyed from refreshing.
        DeleteItem(m_pRoot, FALSE);
    }
    // Items that no longer hang from the root (there are none unless a
    // subclass unlinked one) go too.
    for (auto& [item, data] : m_itemMap) {
        DestroyItem(item);
    }
    m_itemMap.clear();
    m_dataMap.clear();
}

tagTreeListItem* CTreeListCtrl::InsertItem(LPCWSTR text, void* itemData, tagTreeListItem* parent,
                                           tagTreeListItem* after, BOOL append, BOOL refresh) {
    CSingleLock lock(&m_lock, TRUE);
    // Parent and after must each be null or a live item, and after is spliced in as a child of
    // parent without further checks.
    if ((parent != nullptr && !IsValidItem(parent)) || (after != nullptr && !IsValidItem(after))) {
        return nullptr;
    }
    if (parent == nullptr) {
        parent = m_pRoot;
    }
    // With no root, the new item becomes the root, which cannot be placed after anything.
    if (parent == nullptr && after != nullptr) {
        return nullptr;
    }

    auto* item = new tagTreeListItem;
    item->strText = text != nullptr ? text : u"";
    item->pItemData = itemData;
    if (parent == nullptr) {
        m_pRoot = item;
    } else {
        item->pParent = parent;
        // The item goes right after `after` when one is given. Otherwise it becomes the sole child
        // of a parent with none, the last child when append is set, or else the first child.
        if (after != nullptr) {
            item->pPrevSibling = after;
            item->pNextSibling = after->pNextSibling;
            if (after->pNextSibling != nullptr) {
                after->pNextSibling->pPrevSibling = item;
            } else {
                parent->pLastChild = item;
            }
            after->pNextSibling = item;
        } else if (parent->pFirstChild == nullptr) {
            parent->pFirstChild = item;
            parent->pLastChild = item;
        } else if (append) {
            item->pPrevSibling = parent->pLastChild;
            parent->pLastChild->pNextSibling = item;
            parent->pLastChild = item;
        } else {
            item->pNextSibling = parent->pFirstChild;
            parent->pFirstChild->pPrevSibling = item;
            parent->pFirstChild = item;
        }
    }

    // A new item at the address of one deleted since the last layout must
    // not inherit that item's row.
    if (m_deletedRows.count(item) != 0) {
        // Every pending row is purged now, while the address still counts as deleted; once it is
        // in m_itemMap again, old and new could not be told apart.
        DropDeletedRows();
    }
    m_itemMap[item] = itemData;
    // The change count moves on each insert, delete and data change, which lets SetItemsVisible
    // refuse item lists gathered earlier.
    ++m_changeCount;
    if (itemData != nullptr) {
        // Null data is not indexed, and a repeated data pointer maps to the newest item.
        m_dataMap[itemData] = item;
    }
    return Finish(this, refresh, item);
}

tagTreeListItem* CTreeListCtrl::InsertItem(const tagTreeListInsert* insert, BOOL refresh) {
    if (insert == nullptr) {
        return nullptr;
    }
    return InsertItem(insert->pszText, insert->pItemData, insert->pParent, insert->pAfter,
                      insert->bAppend, refresh);
}

BOOL CTreeListCtrl::DeleteItem(tagTreeListItem* item, BOOL refresh) {
    CSingleLock lock(&m_lock, TRUE);
    // The hot item is cleared before validation, so even a stale pointer equal to it resets it.
    if (item == m_pHotItem) {
        m_pHotItem = nullptr;
    }
    if (!IsValidItem(item)) {
        return FALSE;
    }
    DeleteSubtree(item);
    return Finish(this, refresh, TRUE);
}

// The item leaves the maps, then its children are deleted, and then it is unlinked from its parent
// and siblings and freed.
void CTreeListCtrl::DeleteSubtree(tagTreeListItem* item) {
    if (item == m_pHotItem) {
        m_pHotItem = nullptr;
    }
    UnselectItem(item);
    if (item->pItemData != nullptr) {
        m_dataMap.erase(item->pItemData);
    }
    m_itemMap.erase(item);
    ++m_changeCount;
    for (tagTreeListItem* child = item->pFirstChild; child != nullptr;) {
        // next is saved before the recursive call frees child.
        tagTreeListItem* next = child->pNextSibling;
        DeleteSubtree(child);
        child = next;
    }

    if (tagTreeListItem* parent = item->pParent; parent != nullptr) {
        if (parent->pFirstChild == item) {
            parent->pFirstChild = item->pNextSibling;
        }
        if (parent->pLastChild == item) {
            parent->pLastChild = item->pPrevSibling;
        }
        // The cached last visible child is cleared rather than moved, and the next layout sets it
        // again.
        if (parent->pLastVisibleChild == item) {
            parent->pLastVisibleChild = nullptr;
        }
    }
    if (item->pPrevSibling != nullptr) {
        item->pPrevSibling->pNextSibling = item->pNextSibling;
    }
    if (item->pNextSibling != nullptr) {
        item->pNextSibling->pPrevSibling = item->pPrevSibling;
    }
    if (item == m_pRoot) {
        m_pRoot = nullptr;
    }
    // The rows drop the item before they are read again, so no paint or
    // hit test meets it after it is freed.
    if (!m_visibleRows.empty()) {
        m_deletedRows.insert(item);
    }
    DestroyItem(item);
}

// The item owns its button list and each button in it, as installed by SetItemButtons.
void CTreeListCtrl::DestroyItem(tagTreeListItem* item) {
    if (item->pButtons != nullptr) {
        for (tagTreeListButton* button : *item->pButtons) {
            delete button;
        }
        delete item->pButtons;
    }
    delete item;
}

// Purging is lazy: deletes only record addresses, and the readers of m_visibleRows call this
// before using it.
void CTreeListCtrl::DropDeletedRows() {
    if (m_deletedRows.empty()) {
        return;
    }
    std::erase_if(m_visibleRows,
                  [this](tagTreeListItem* row) { return m_deletedRows.count(row) != 0; });
    m_deletedRows.clear();
}

void CTreeListCtrl::DeleteAllItems() {
    {
        CSingleLock lock(&m_lock, TRUE);
        m_selection.clear();
        m_visibleRows.clear();
        m_deletedRows.clear();
        m_dataMap.clear();
        // Items are freed straight from m_itemMap without following links, and Refresh runs only
        // after the lock scope closes.
        for (auto& [item, data] : m_itemMap) {
            DestroyItem(item);
        }
        m_itemMap.clear();
        ++m_changeCount;
        m_pRoot = nullptr;
        m_pHotItem = nullptr;
    }
    Refresh();
}

BOOL CTreeListCtrl::SetItemText(tagTreeListItem* item, LPCWSTR text, BOOL refresh) {
    CSingleLock lock(&m_lock, TRUE);
    if (!IsValidItem(item)) {
        return FALSE;
    }
    item->strText = text != nullptr ? text : u"";
    return Finish(this, refresh, TRUE);
}

BOOL CTreeListCtrl::SetItemHeight(tagTreeListItem* item, int height, BOOL refresh) {
    CSingleLock lock(&m_lock, TRUE);
    if (!IsValidItem(item)) {
        return FALSE;
    }
    // rcRow keeps the old extent until the next layout, while GetItemRect and the view range read
    // nHeight at once.
    item->nHeight = height;
    return Finish(this, refresh, TRUE);
}

BOOL CTreeListCtrl::SetItemVisible(tagTreeListItem* item, BOOL visible, BOOL refresh) {
    CSingleLock lock(&m_lock, TRUE);
    if (!IsValidItem(item)) {
        return FALSE;
    }
    // At layout, a hidden item hides its whole subtree.
    item->bVisible = visible;
    return Finish(this, refresh, TRUE);
}

BOOL CTreeListCtrl::SetChildrenVisible(tagTreeListItem* item,
                                       const std::function<int(void* itemData)>& visible) {
    CSingleLock lock(&m_lock, TRUE);
    if (!IsValidItem(item)) {
        return FALSE;
    }
    // The children of a live item are live while the lock is held.
    for (tagTreeListItem* child = item->pFirstChild; child != nullptr;
         child = child->pNextSibling) {
        // The callback runs under the lock. An answer other than TRUE or FALSE leaves the child as
        // it is, and no refresh follows.
        const int answer = visible(child->pItemData);
        if (answer == TRUE || answer == FALSE) {
            child->bVisible = answer;
        }
    }
    return TRUE;
}

BOOL CTreeListCtrl::SetItemsVisible(void* const* items, const uint8_t* visible, size_t count,
                                    uint64_t changeCount) {
    CSingleLock lock(&m_lock, TRUE);
    // An unchanged count means none of the items was deleted since.
    if (changeCount != m_changeCount) {
        return FALSE;
    }
    // The items are raw item pointers, and items and visible must each hold count entries.
    for (size_t i = 0; i < count; ++i) {
        static_cast<tagTreeListItem*>(items[i])->bVisible = visible[i] ? TRUE : FALSE;
    }
    return TRUE;
}

BOOL CTreeListCtrl::SetItemData(tagTreeListItem* item, void* data, BOOL refresh) {
    CSingleLock lock(&m_lock, TRUE);
    if (!IsValidItem(item)) {
        return FALSE;
    }
    // The index moves from the old data to the new, and the change is counted like an insert.
    if (item->pItemData != nullptr) {
        m_dataMap.erase(item->pItemData);
    }
    item->pItemData = data;
    m_dataMap[data] = item;
    ++m_changeCount;
    return Finish(this, refresh, TRUE);
}

BOOL CTreeListCtrl::SetItemButtons(tagTreeListItem* item, CTreeListButtons* buttons) {
    CSingleLock lock(&m_lock, TRUE);
    if (!IsValidItem(item)) {
        return FALSE;
    }
    // The item takes ownership of buttons, which DestroyItem frees together with the item.
    item->pButtons = buttons;
    return TRUE;
}

CTreeListButtons* CTreeListCtrl::GetItemButtons(tagTreeListItem* item) {
    CSingleLock lock(&m_lock, TRUE);
    return IsValidItem(item) ? item->pButtons : nullptr;
}

void* CTreeListCtrl::GetItemData(tagTreeListItem* item) {
    CSingleLock lock(&m_lock, TRUE);
    return IsValidItem(item) ? item->pItemData : nullptr;
}

tagTreeListItem* CTreeListCtrl::GetParentItem(tagTreeListItem* item) {
    CSingleLock lock(&m_lock, TRUE);
    return IsValidItem(item) ? item->pParent : nullptr;
}

tagTreeListItem* CTreeListCtrl::GetChildItem(tagTreeListItem* item) {
    CSingleLock lock(&m_lock, TRUE);
    return IsValidItem(item) ? item->pFirstChild : nullptr;
}

tagTreeListItem* CTreeListCtrl::GetNextSiblingItem(tagTreeListItem* item) {
    CSingleLock lock(&m_lock, TRUE);
    return IsValidItem(item) ? item->pNextSibling : nullptr;
}

tagTreeListItem* CTreeListCtrl::GetPrevSiblingItem(tagTreeListItem* item) {
    CSingleLock lock(&m_lock, TRUE);
    return IsValidItem(item) ? item->pPrevSibling : nullptr;
}

tagTreeListItem* CTreeListCtrl::GetLastVisibleChild(tagTreeListItem* item) {
    CSingleLock lock(&m_lock, TRUE);
    // The cached child is validated too, because it is only set at layout time.
    if (!IsValidItem(item) || !IsValidItem(item->pLastVisibleChild)) {
        return nullptr;
    }
    return item->pLastVisibleChild;
}

BOOL CTreeListCtrl::IsItemExpanded(tagTreeListItem* item) {
    CSingleLock lock(&m_lock, TRUE);
    return IsValidItem(item) ? item->bExpanded : FALSE;
}

BOOL CTreeListCtrl::IsItemSelected(tagTreeListItem* item) {
    CSingleLock lock(&m_lock, TRUE);
    return IsValidItem(item) ? item->bSelected : FALSE;
}

tagTreeListItem* CTreeListCtrl::FindItemByData(void* data) {
    CSingleLock lock(&m_lock, TRUE);
    auto found = m_dataMap.find(data);
    return found != m_dataMap.end() ? found->second : nullptr;
}

uint64_t CTreeListCtrl::GetChangeCount() {
    CSingleLock lock(&m_lock, TRUE);
    return m_changeCount;
}

// An item is live exactly while it is a key of m_itemMap, and methods taking an item check this
// first. It locks again while callers already hold the lock, which relies on m_lock letting the
// same thread lock it again.
BOOL CTreeListCtrl::IsValidItem(tagTreeListItem* item) {
    CSingleLock lock(&m_lock, TRUE);
    return item != nullptr && m_itemMap.count(item) != 0 ? TRUE : FALSE;
}

tagTreeListItem* CTreeListCtrl::GetRootItem() {
    CSingleLock lock(&m_lock, TRUE);
    return m_pRoot;
}

void CTreeListCtrl::SetShowRoot(BOOL show) {
    // Takes no lock and no refresh, and is applied at the next layout.
    m_bShowRoot = show;
}
