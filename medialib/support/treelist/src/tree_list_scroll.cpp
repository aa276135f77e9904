// The tree list's scroll bars: which bars the content needs, the scroll
// requests of the bars, and the mouse wheel. Scrolling is by whole rows;
// the vertical position is the index of the top row.
#include <cstdlib>

#include "mls/treelist/tree_list_ctrl.h"
#include "platform/ui/message_ids.h"
#include "platform/ui/metrics.h"

namespace ui = plat::ui;

// Returns 0 for the content width; the horizontal extent comes from GetHeaderWidth instead.
int CTreeListCtrl::GetContentWidth() {
    return 0;
}

int CTreeListCtrl::GetContentHeight() {
    CSingleLock lock(&m_lock, TRUE);
    DropDeletedRows();
    // Deleted rows are dropped first, so back() is never a freed item. Layout starts the rows
    // below the header, so the last row's bottom is the full height, and with no rows the height
    // is just the header.
    return m_visibleRows.empty() ? HeaderHeight() : m_visibleRows.back()->rcRow.bottom;
}

// Returns the right edge of the last header column, which is the total column width. It returns 1
// when there is no header or no columns, so the width is never zero.
int CTreeListCtrl::GetHeaderWidth() {
    if (!m_hHeader) {
        return 1;
    }
    const int count = static_cast<int>(ui::SendMessage(m_hHeader, ui::HDM_GETITEMCOUNT, 0, 0));
    if (count <= 0) {
        return 1;
    }
    RECT item{};
    ui::SendMessage(m_hHeader, ui::HDM_GETITEMRECT, static_cast<WPARAM>(count - 1),
                    reinterpret_cast<LPARAM>(&item));
    return item.right;
}

void CTreeListCtrl::UpdateScrollBars() {
    CSingleLock lock(&m_lock, TRUE);
    if (!m_hWnd) {
        return;
    }
    const int contentHeight = GetContentHeight();
    int bottom = m_rcList.bottom;
    ui::ScrollInfo info;
    info.mask = ui::SIF_RANGE | ui::SIF_POS;
    ui::GetScrollInfo(m_hWnd, ui::SB_VERT, &info);
    // The bar stays needed while the view is scrolled away from the top, even after the rows come
    // to fit, so the user can still scroll back.
    const bool needed = bottom < contentHeight || info.pos > info.min;
    if (needed) {
        // The list bottom is shortened by one horizontal scroll bar's height, clamped so it never
        // rises above the list top.
        bottom -= ui::GetSystemMetrics(ui::SM_CYHSCROLL);
        if (bottom < m_rcList.top) {
            bottom = m_rcList.top;
        }
    }
    UpdateVScroll(bottom);
}

void CTreeListCtrl::UpdateVScroll(int listBottom) {
    CSingleLock lock(&m_lock, TRUE);
    if (!m_hWnd) {
        return;
    }
    ui::ScrollInfo info;
    info.mask = ui::SIF_RANGE | ui::SIF_PAGE | ui::SIF_POS;
    const int rowsInView = GetRowsInView();
    // Units are rows: the range is 0 to the last row index, the page is the rows that fit, and the
    // old position is clamped to the last row. For example, 50 rows with 10 in view and an old
    // position of 60 give a range of 0..49, a page of 10 and a position of 49.
    if (listBottom < GetContentHeight() && rowsInView > 0) {
        ui::ScrollInfo old;
        old.mask = ui::SIF_POS;
        ui::GetScrollInfo(m_hWnd, ui::SB_VERT, &old);
        info.min = 0;
        info.max = static_cast<int>(m_visibleRows.size()) - 1;
        info.page = static_cast<uint32_t>(rowsInView);
        info.pos = old.pos > info.max ? info.max : old.pos;
    } else {
        // A zero range and page is what the list sets when it needs no vertical bar.
        info.min = 0;
        info.max = 0;
        info.page = 0;
        info.pos = 0;
    }
    ui::SetScrollInfo(m_hWnd, ui::SB_VERT, info, true);
}

// Units are pixels, and unlike UpdateVScroll this method takes no lock.
void CTreeListCtrl::UpdateHScroll(const RECT& rect) {
    if (!m_hWnd) {
        return;
    }
    const int width = GetHeaderWidth();
    const int page = rect.right - rect.left;
    ui::ScrollInfo info;
    info.mask = ui::SIF_RANGE | ui::SIF_PAGE | ui::SIF_POS;
    // The position is clamped so that the page ends on the last pixel. For example, a width of 800
    // and a page of 600 give a position of at most 199. When the columns fit, info is sent with
    // its default values.
    if (width > page) {
        ui::ScrollInfo old;
        old.mask = ui::SIF_POS;
        ui::GetScrollInfo(m_hWnd, ui::SB_HORZ, &old);
        info.max = width - 1;
        info.page = static_cast<uint32_t>(page);
        info.pos = old.pos > width - page - 1 ? width - page - 1 : old.pos;
    }
    ui::SetScrollInfo(m_hWnd, ui::SB_HORZ, info, true);
}

namespace {

// The position a bar's request asks for, from the bar's current values.
int RequestedPosition(const ui::ScrollInfo& info, UINT code) {
    // Works from the bar's current values only, so the caller must fetch them with SIF_ALL, which
    // includes trackPos for the thumb codes.
    const int page = static_cast<int>(info.page);
    int pos = info.pos;
    switch (code) {
        case ui::SB_LINEUP:
            if (pos > info.min) {
                --pos;
            }
            break;
        case ui::SB_LINEDOWN:
            // A line down is allowed up to max - page + 1, the last position where a full page
            // fits. For example, with max 49 and page 10 it stops at 40, showing rows 40..49.
            if (pos <= info.max - page) {
                ++pos;
            }
            break;
        case ui::SB_PAGEUP:
            pos = pos - page < info.min ? info.min : pos - page;
            break;
        case ui::SB_PAGEDOWN:
            pos = pos + page > info.max ? info.max : pos + page;
            break;
        case ui::SB_TOP:
            pos = info.min;
            break;
        case ui::SB_BOTTOM:
            pos = info.max;
            break;
        case ui::SB_THUMBPOSITION:
        case ui::SB_THUMBTRACK:
            pos = info.trackPos;
            break;
        // Any other code, such as the end of a scroll, leaves the position unchanged.
        default:
            break;
    }
    return pos;
}

}  // namespace

void CTreeListCtrl::OnVScroll(UINT code, UINT /*pos*/, CScrollBar* /*bar*/) {
    ui::ScrollInfo info;
    info.mask = ui::SIF_ALL;
    ui::GetScrollInfo(m_hWnd, ui::SB_VERT, &info);
    ui::SetScrollPos(m_hWnd, ui::SB_VERT, RequestedPosition(info, code), true);
    // Rows can differ in height, so after the move the page is reset to the rows fully visible
    // from the new top. This is skipped when the bar has no range.
    if (info.max > 0) {
        int first = -1;
        int last = -1;
        const int fullyVisible = GetViewRange(&first, &last);
        if (fullyVisible != static_cast<int>(info.page)) {
            ui::ScrollInfo page;
            page.mask = ui::SIF_PAGE;
            page.page = static_cast<uint32_t>(fullyVisible);
            ui::SetScrollInfo(m_hWnd, ui::SB_VERT, page, false);
        }
    }
    // Rows are drawn from the scroll position, so the whole client is repainted at once.
    Invalidate(TRUE);
    UpdateWindow();
}

void CTreeListCtrl::OnHScroll(UINT code, UINT /*pos*/, CScrollBar* /*bar*/) {
    ui::ScrollInfo info;
    info.mask = ui::SIF_ALL;
    ui::GetScrollInfo(m_hWnd, ui::SB_HORZ, &info);
    ui::SetScrollPos(m_hWnd, ui::SB_HORZ, RequestedPosition(info, code), true);
    // The position is read back from the bar, not taken from RequestedPosition.
    const int p = ui::GetScrollPos(m_hWnd, ui::SB_HORZ);
    if (m_hHeader) {
        ui::WindowPos place;
        // The header is moved left by the offset and widened by the same amount, so its right edge
        // stays put. For example, an offset of 50 takes x from 0 to -50 and the width from 600 to
        // 650.
        place.x = m_rcHeader.left - p;
        place.y = m_rcHeader.top;
        place.cx = m_rcHeader.right - m_rcHeader.left + p;
        place.cy = m_rcHeader.bottom - m_rcHeader.top;
        place.flags = ui::SWP_NOZORDER | ui::SWP_NOACTIVATE;
        ui::SetWindowPos(m_hHeader, place);
        ui::RedrawWindow(m_hHeader, nullptr,
                         ui::RDW_INVALIDATE | ui::RDW_ERASE | ui::RDW_UPDATENOW);
    }
    RedrawWindow(nullptr, ui::RDW_INVALIDATE | ui::RDW_ERASE | ui::RDW_UPDATENOW);
}

BOOL CTreeListCtrl::OnMouseWheel(UINT /*flags*/, short delta, CPoint /*point*/) {
    uint32_t lines = 3;
    // Three lines stand as the default if the query leaves the value untouched.
    ui::SystemParametersInfo(ui::SPI_GETWHEELSCROLLLINES, 0, &lines);
    if (lines == ui::WHEEL_PAGESCROLL) {
        // In page mode, one page is scrolled per message, however large the delta.
        SendMessage(ui::WM_VSCROLL, delta < 0 ? ui::SB_PAGEDOWN : ui::SB_PAGEUP, 0);
        return TRUE;
    }
    // Integer division truncates. With 3 lines per notch, a delta of 120 gives 3 line steps, 40
    // gives 1 and 30 gives 0, and remainders are not carried to the next message. A negative delta
    // scrolls down.
    const int64_t count = static_cast<int64_t>(std::abs(static_cast<int>(delta))) *
                          static_cast<int64_t>(lines) / ui::WHEEL_DELTA;
    for (int64_t i = 0; i < count; ++i) {
        SendMessage(ui::WM_VSCROLL, delta < 0 ? ui::SB_LINEDOWN : ui::SB_LINEUP, 0);
    }
    return TRUE;
}
