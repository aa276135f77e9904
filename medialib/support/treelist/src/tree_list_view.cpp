// The tree list's view state: expansion, selection, the rows and where they
// lie, and which row lies under a point.
#include <algorithm>

#include "mls/treelist/tree_list_ctrl.h"

namespace ui = plat::ui;

// ---- Expansion.

BOOL CTreeListCtrl::Expand(tagTreeListItem* item, BOOL refresh) {
    CSingleLock lock(&m_lock, TRUE);
    // Items without children cannot be expanded.
    if (!IsValidItem(item) || item->pFirstChild == nullptr) {
        return FALSE;
    }
    // In single-expand mode each expanded sibling is collapsed with its own refresh. That includes
    // the item itself when it is already expanded, which is then set expanded again.
    if (m_bSingleExpand && item->pParent != nullptr) {
        for (tagTreeListItem* sibling = item->pParent->pFirstChild; sibling != nullptr;
             sibling = sibling->pNextSibling) {
            if (sibling->bExpanded) {
                Collapse(sibling, TRUE);
            }
        }
    }
    if (!item->bExpanded) {
        item->bExpanded = TRUE;
        if (refresh) {
            Refresh();
        }
    }
    return TRUE;
}

BOOL CTreeListCtrl::Collapse(tagTreeListItem* item, BOOL refresh) {
    CSingleLock lock(&m_lock, TRUE);
    if (!IsValidItem(item)) {
        return FALSE;
    }
    // Only direct children are unselected; deeper selected descendants keep their selection.
    for (tagTreeListItem* child = item->pFirstChild; child != nullptr;
         child = child->pNextSibling) {
        UnselectItem(child);
    }
    if (item->bExpanded) {
        item->bExpanded = FALSE;
        if (refresh) {
            Refresh();
        }
    }
    return TRUE;
}

// ---- Selection.

void CTreeListCtrl::ClearSelection() {
    // Takes no lock of its own, so callers must hold it.
    for (tagTreeListItem* selected : m_selection) {
        selected->bSelected = FALSE;
    }
    m_selection.clear();
}

void CTreeListCtrl::SelectItem(tagTreeListItem* item, BOOL clearFirst) {
    CSingleLock lock(&m_lock, TRUE);
    if (item == nullptr) {
        ClearSelection();
        if (m_hWnd) {
            Invalidate(TRUE);
        }
        return;
    }
    if (!IsValidItem(item)) {
        return;
    }
    // With clearFirst, the result is a single selection. Without it, the item toggles: an
    // unselected item is added and a selected one is removed.
    if (clearFirst) {
        ClearSelection();
    }
    auto found = std::find(m_selection.begin(), m_selection.end(), item);
    if (found == m_selection.end()) {
        item->bSelected = TRUE;
        m_selection.push_back(item);
    } else {
        const BOOL wasSelected = item->bSelected;
        item->bSelected = !wasSelected;
        if (wasSelected) {
            m_selection.erase(found);
        }
    }
    if (m_hWnd) {
        Invalidate(TRUE);
    }
    // The list scrolls to the item even when the toggle just deselected it.
    EnsureVisible(item);
}

void CTreeListCtrl::UnselectItem(tagTreeListItem* item) {
    CSingleLock lock(&m_lock, TRUE);
    auto found = std::find(m_selection.begin(), m_selection.end(), item);
    if (found != m_selection.end()) {
        item->bSelected = FALSE;
        m_selection.erase(found);
    }
}

tagTreeListItem* CTreeListCtrl::GetSelectedItem() {
    CSingleLock lock(&m_lock, TRUE);
    // The first entry is the item selected earliest that is still selected.
    return m_selection.empty() ? nullptr : m_selection.front();
}

tagTreeListItem* CTreeListCtrl::GetSelectedItemAt(int index) {
    CSingleLock lock(&m_lock, TRUE);
    if (index < 0 || index >= static_cast<int>(m_selection.size())) {
        return nullptr;
    }
    return m_selection[index];
}

// ---- Rows.

int CTreeListCtrl::HeaderHeight() const {
    return m_rcHeader.bottom - m_rcHeader.top;
}

void CTreeListCtrl::BuildVisibleRows() {
    CSingleLock lock(&m_lock, TRUE);
    m_visibleRows.clear();
    m_deletedRows.clear();
    // Rows are assigned in depth-first order from just below the header. For example, a 20-pixel
    // header and rows 18 high give the rows 20..38, 38..56 and so on.
    int y = HeaderHeight();
    if (m_pRoot != nullptr) {
        LayoutItem(m_pRoot, &y);
    }
}

void CTreeListCtrl::LayoutItem(tagTreeListItem* item, int* y) {
    item->pLastVisibleChild = nullptr;
    if (!item->bVisible) {
        return;
    }
    // The root gets no row unless m_bShowRoot is set, but its expanded children are laid out
    // either way.
    if (item != m_pRoot || m_bShowRoot) {
        m_visibleRows.push_back(item);
        item->rcRow.top = *y;
        *y += item->nHeight;
        item->rcRow.bottom = *y;
    }
    if (item->bExpanded) {
        for (tagTreeListItem* child = item->pFirstChild; child != nullptr;
             child = child->pNextSibling) {
            LayoutItem(child, y);
            if (child->bVisible) {
                item->pLastVisibleChild = child;
            }
        }
    }
}

int CTreeListCtrl::GetVisibleItemCount() {
    CSingleLock lock(&m_lock, TRUE);
    DropDeletedRows();
    return static_cast<int>(m_visibleRows.size());
}

int CTreeListCtrl::VScrollPos() {
    if (!m_hWnd) {
        return 0;
    }
    ui::ScrollInfo info;
    info.mask = ui::SIF_RANGE | ui::SIF_POS;
    // Returns 0 without a window, when the query fails, or when the bar has no range, so a
    // leftover position is ignored while the bar is inactive.
    if (!ui::GetScrollInfo(m_hWnd, ui::SB_VERT, &info) || info.max <= 0) {
        return 0;
    }
    return info.pos;
}

// Adds row heights from the list top, starting at row first, and returns the last row whose bottom
// stays within bottom, or first - 1 if none does. For example, with a top of 20, a bottom of 100
// and rows 30 high, the bottoms are 50, 80 and 110, so rows first..first+1 fit.
int CTreeListCtrl::FullyVisibleFrom(int first, int bottom) {
    int y = m_rcList.top;
    int last = first - 1;
    for (int i = first; i < static_cast<int>(m_visibleRows.size()); ++i) {
        y += m_visibleRows[i]->nHeight;
        if (y > bottom) {
            break;
        }
        last = i;
    }
    return last;
}

int CTreeListCtrl::GetViewRange(int* first, int* last) {
    CSingleLock lock(&m_lock, TRUE);
    DropDeletedRows();
    int f = -1;
    int l = -1;
    const int pos = VScrollPos();
    // With no rows, or a position past the last row, the result is -1/-1 with a count of 0.
    if (!m_visibleRows.empty() && pos < static_cast<int>(m_visibleRows.size())) {
        f = pos;
        l = FullyVisibleFrom(f, m_rcList.bottom);
    }
    if (first != nullptr) {
        *first = f;
    }
    if (last != nullptr) {
        *last = l;
    }
    // The count is 0 when the top row itself does not fully fit.
    return f < 0 ? 0 : l - f + 1;
}

tagTreeListItem* CTreeListCtrl::GetTopItem() {
    CSingleLock lock(&m_lock, TRUE);
    DropDeletedRows();
    const int pos = VScrollPos();
    if (m_visibleRows.empty() || pos >= static_cast<int>(m_visibleRows.size())) {
        return nullptr;
    }
    return m_visibleRows[pos];
}

int CTreeListCtrl::GetRowsInView() {
    return GetViewRange(nullptr, nullptr);
}

int CTreeListCtrl::GetTopIndex() {
    CSingleLock lock(&m_lock, TRUE);
    return VScrollPos();
}

tagTreeListItem* CTreeListCtrl::GetBottomItem() {
    CSingleLock lock(&m_lock, TRUE);
    int first = -1;
    int last = -1;
    GetViewRange(&first, &last);
    if (first < 0 || last < 0) {
        return nullptr;
    }
    // last is at least first here, because a top row that does not fit would make last = first -
    // 1.
    return m_visibleRows[last];
}

// The search relies on layout giving rows increasing, touching rcRow extents, and y is measured in
// layout coordinates. A y exactly on the boundary between two rows matches whichever of them the
// search probes first.
int CTreeListCtrl::RowFromY(int y, tagTreeListItem** item) {
    CSingleLock lock(&m_lock, TRUE);
    DropDeletedRows();
    if (item != nullptr) {
        *item = nullptr;
    }
    if (y < 0 || m_visibleRows.empty()) {
        return -1;
    }
    int low = 0;
    int high = static_cast<int>(m_visibleRows.size()) - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const RECT& row = m_visibleRows[middle]->rcRow;
        if (y < row.top) {
            high = middle - 1;
        } else if (y <= row.bottom) {
            if (item != nullptr) {
                *item = m_visibleRows[middle];
            }
            return middle;
        } else {
            low = middle + 1;
        }
    }
    return -1;
}

tagTreeListItem* CTreeListCtrl::HitTest(CPoint point, UINT* /*flags*/) {
    CSingleLock lock(&m_lock, TRUE);
    tagTreeListItem* top = GetTopItem();
    if (top == nullptr) {
        return nullptr;
    }
    tagTreeListItem* hit = nullptr;
    // Client y is turned into layout y. For example, with a 20-pixel header and the top row at
    // 200, a click at y 50 maps to 50 - 20 + 200 = 230.
    RowFromY(point.y - HeaderHeight() + top->rcRow.top, &hit);
    return hit;
}

// Does a linear search and takes no lock, so callers must hold it.
int CTreeListCtrl::RowIndexOf(tagTreeListItem* item) {
    DropDeletedRows();
    auto found = std::find(m_visibleRows.begin(), m_visibleRows.end(), item);
    return found == m_visibleRows.end() ? -1 : static_cast<int>(found - m_visibleRows.begin());
}

BOOL CTreeListCtrl::GetItemRect(tagTreeListItem* item, RECT* rect) {
    CSingleLock lock(&m_lock, TRUE);
    RECT result{};
    const int index = IsValidItem(item) ? RowIndexOf(item) : -1;
    if (index >= 0) {
        const int hpos = m_hWnd ? ui::GetScrollPos(m_hWnd, ui::SB_HORZ) : 0;
        result.left = m_rcList.left - hpos;
        result.right = m_rcList.right - hpos;
        result.top = m_rcList.top;
        // The top is the list top plus the heights of every row before index, counted from row 0.
        for (int i = 0; i < index; ++i) {
            result.top += m_visibleRows[i]->nHeight;
        }
        result.bottom = result.top + item->nHeight;
    }
    if (rect != nullptr) {
        *rect = result;
    }
    return index >= 0 ? TRUE : FALSE;
}

BOOL CTreeListCtrl::IsItemInView(tagTreeListItem* item) {
    CSingleLock lock(&m_lock, TRUE);
    if (!IsValidItem(item)) {
        return FALSE;
    }
    const int index = RowIndexOf(item);
    int first = -1;
    int last = -1;
    GetViewRange(&first, &last);
    // Only a fully visible row counts as in view.
    return index >= 0 && first >= 0 && index >= first && index <= last ? TRUE : FALSE;
}

void CTreeListCtrl::EnsureVisible(tagTreeListItem* item) {
    CSingleLock lock(&m_lock, TRUE);
    if (!IsValidItem(item)) {
        return;
    }
    const int index = RowIndexOf(item);
    int first = -1;
    int last = -1;
    const int count = GetViewRange(&first, &last);
    // Nothing happens if the item has no row, for example under a collapsed ancestor, or if the
    // list shows no rows.
    if (index < 0 || first < 0) {
        return;
    }
    int pos;
    if (index < first) {
        pos = index;
    } else if (index > last) {
        // An item below the view becomes the last of count rows. For example, with first 10, last
        // 19, a count of 10 and index 25, the position becomes 16, showing rows 16..25.
        pos = index + 1 - count;
    } else {
        return;
    }
    if (m_hWnd) {
        ui::SetScrollPos(m_hWnd, ui::SB_VERT, pos, true);
    }
}
