// The tree list's mouse and keys: the hot item, clicks that select and
// toggle items, and the arrow keys on the first selected item.
#include "mls/treelist/tree_list_ctrl.h"
#include "platform/ui/input.h"
#include "platform/ui/message_ids.h"

namespace ui = plat::ui;

namespace {

// Marks one row's rectangle for repaint, with its background erased.
void InvalidateRow(CWnd* wnd, const RECT& rect) {
    wnd->InvalidateRect(&rect, TRUE);
}

}  // namespace

// The hot item changes under the lock: DeleteItem clears it from other
// threads, and a handler reads the old one's rectangle only while it is
// still a live item.
void CTreeListCtrl::SetHotItem(tagTreeListItem* item) {
    CSingleLock lock(&m_lock, TRUE);
    m_pHotItem = item;
}

void CTreeListCtrl::OnMouseMove(UINT flags, CPoint point) {
    CWnd::OnMouseMove(flags, point);
    {
        CSingleLock lock(&m_lock, TRUE);
        tagTreeListItem* old = m_pHotItem;
        tagTreeListItem* hot = HitTest(point);
        m_pHotItem = hot;
        // IsValidItem guards the old item, which may have been deleted since it became hot; the
        // lock keeps it alive while its rcPaint is read.
        if (old != nullptr && IsValidItem(old)) {
            InvalidateRow(this, old->rcPaint);
        }
        if (hot != nullptr) {
            InvalidateRow(this, hot->rcPaint);
        }
    }
    TrackMouseLeave(this);
}

// Recomputes the hot item from where the cursor is now, which gives null when it is over no item,
// then repaints the whole list.
void CTreeListCtrl::OnMouseLeave() {
    CPoint cursor;
    ui::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    SetHotItem(HitTest(cursor));
    Invalidate(TRUE);
    OnHotItemChanged();
}

void CTreeListCtrl::OnLButtonDown(UINT flags, CPoint point) {
    {
        CSingleLock lock(&m_lock, TRUE);
        SetFocus();
        tagTreeListItem* hit = HitTest(point);
        // Ctrl-click on an item adds to the selection (clearFirst FALSE). A plain click, or a
        // Ctrl-click on empty space, clears the selection first; on empty space hit is null.
        const BOOL clearFirst = (flags & ui::MK_CONTROL) != 0 && hit != nullptr ? FALSE : TRUE;
        SelectItem(hit, clearFirst);
    }
    CWnd::OnLButtonDown(flags, point);
}

void CTreeListCtrl::OnRButtonDown(UINT flags, CPoint point) {
    {
        CSingleLock lock(&m_lock, TRUE);
        SetFocus();
        tagTreeListItem* hit = HitTest(point);
        m_pHotItem = hit;
        // With two or more items already selected, a right-click leaves the selection alone and
        // only the hot item moves.
        if (m_selection.size() < 2) {
            const BOOL clearFirst = (flags & ui::MK_CONTROL) != 0 && hit != nullptr ? FALSE : TRUE;
            SelectItem(hit, clearFirst);
        }
        Invalidate(TRUE);
    }
    CWnd::OnRButtonDown(flags, point);
}

void CTreeListCtrl::OnLButtonUp(UINT flags, CPoint point) {
    {
        CSingleLock lock(&m_lock, TRUE);
        tagTreeListItem* hit = HitTest(point);
        // A plain left release on an item toggles whether it is expanded. With Ctrl held, the
        // release leaves it as it is, so a Ctrl-click only changes the selection.
        if (hit != nullptr && (flags & ui::MK_CONTROL) == 0) {
            if (hit->bExpanded) {
                Collapse(hit, TRUE);
            } else {
                Expand(hit, TRUE);
            }
        }
    }
    CWnd::OnLButtonUp(flags, point);
}

void CTreeListCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    // Keys act on the first selected item; with none selected, every key goes to the base handler.
    tagTreeListItem* item = GetSelectedItem();
    if (item == nullptr) {
        CWnd::OnKeyDown(key, repeat, flags);
        return;
    }
    bool passOn = false;
    switch (key) {
        // Page Up and Page Down are swallowed: they are neither handled here nor passed on.
        case ui::VK_PRIOR:
        case ui::VK_NEXT:
            break;
        case ui::VK_LEFT:
            // Left collapses an expanded item and otherwise passes the key on; Right below does
            // the reverse.
            if (IsItemExpanded(item)) {
                Collapse(item, TRUE);
            } else {
                passOn = true;
            }
            break;
        case ui::VK_RIGHT:
            if (!IsItemExpanded(item)) {
                Expand(item, TRUE);
            } else {
                passOn = true;
            }
            break;
        case ui::VK_UP:
        case ui::VK_DOWN: {
            CSingleLock lock(&m_lock, TRUE);
            const int row = RowIndexOf(item);
            const int next = key == ui::VK_UP ? row - 1 : row + 1;
            // For example, with 5 visible rows and the item at row 0, Up gives next = -1 and does
            // nothing, while Down selects m_visibleRows[1]. A row of -1 also does nothing.
            if (row >= 0 && next >= 0 && next < static_cast<int>(m_visibleRows.size())) {
                SelectItem(m_visibleRows[next], TRUE);
            }
            break;
        }
        default:
            passOn = true;
            break;
    }
    if (passOn) {
        CWnd::OnKeyDown(key, repeat, flags);
    }
}
