// The tree list as a window: its class, its header child, the layout of
// header and list, and the painting of the rows through the hooks.
#include <string>
#include <vector>
#include "mls/treelist/mem_dc.h"
#include "mls/treelist/tree_list_ctrl.h"
#include "mls/widgets/shown_text.h"

#include "platform/ui/automation.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/metrics.h"
#include "platform/ui/shell_drop.h"

namespace ui = plat::ui;

namespace {

constexpr char kClassName[] = "__TREE_LIST_CTRL__";
constexpr char16_t kClassNameW[] = u"__TREE_LIST_CTRL__";
// Posted to the window when a refresh was asked from another thread.
constexpr UINT kDeferredRefresh = ui::WM_APP + 0x7E1;
// A refresh that changes the layout (a scroll bar coming or going, the
// header answering a width change) runs again at most this often.
constexpr int kRefreshPasses = 4;

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

BEGIN_MESSAGE_MAP(CTreeListCtrl, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_MOUSEWHEEL()
ON_WM_LBUTTONUP()
ON_WM_DESTROY()
ON_WM_SETFOCUS()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_KEYDOWN()
ON_WM_MOUSELEAVE()
ON_MESSAGE(kDeferredRefresh, &CTreeListCtrl::OnDeferredRefresh)
END_MESSAGE_MAP()

void TrackMouseLeave(CWnd* wnd) {
    ui::TrackMouseEventOptions options;
    options.flags = ui::TME_LEAVE;
    options.hwnd = wnd != nullptr ? wnd->m_hWnd : HWND{};
    ui::TrackMouseEvent(options);
}

BOOL CTreeListCtrl::Create(LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                           UINT id) {
    if (!ui::ClassExists(kClassName)) {
        ui::WindowClassOptions options;
        options.name = kClassName;
        options.style = ui::CS_VREDRAW | ui::CS_HREDRAW | ui::CS_DBLCLKS;
        if (ui::RegisterClass(options) == 0 && !ui::ClassExists(kClassName)) {
            return FALSE;
        }
    }
    return CWnd::CreateEx(0, kClassNameW, windowName, style, rect, parent, id);
}

int CTreeListCtrl::InsertColumn(int index, LPCWSTR text, int format, int width, int /*unused*/) {
    if (!m_hHeader || !ui::IsWindow(m_hHeader)) {
        return -1;
    }
    ui::HdItemW item;
    item.mask = ui::HDI_WIDTH | ui::HDI_TEXT | ui::HDI_FORMAT;
    item.cxy = width;
    item.pszText = const_cast<char16_t*>(text != nullptr ? text : u"");
    item.fmt = format;
    return static_cast<int>(ui::SendMessage(m_hHeader, ui::HDM_INSERTITEMW,
                                            static_cast<WPARAM>(index),
                                            reinterpret_cast<LPARAM>(&item)));
}

CWnd* CTreeListCtrl::GetHeaderCtrl() const {
    return CWnd::FromHandle(m_hHeader);
}

tagTreeListItem* CTreeListCtrl::GetHotItem() {
    CSingleLock lock(&m_lock, TRUE);
    return m_pHotItem;
}

bool CTreeListCtrl::OnWindowThread() const {
    return ui::GetWindowThreadProcessId(m_hWnd) == ui::GetCurrentThreadId();
}

void CTreeListCtrl::Refresh() {
    CSingleLock lock(&m_lock, TRUE);
    if (!m_hHeader || !m_hWnd) {
        return;
    }
    if (!OnWindowThread()) {
        // The rows are current at once; the layout and the repaint need the
        // window's thread, which may be waiting for this lock.
        BuildVisibleRows();
        if (!m_refreshPosted) {
            m_refreshPosted = true;
            PostMessage(kDeferredRefresh);
        }
        return;
    }
    if (m_inRefresh) {
        m_refreshAgain = true;
        return;
    }
    m_inRefresh = true;
    // The rows depend on the items and on where the list begins, not on its
    // width: a pass that only answers a scroll bar or the header's widths
    // keeps them (the lock holds the items still meanwhile).
    int rowsTop = -1;
    for (int pass = 0; pass < kRefreshPasses; ++pass) {
        m_refreshAgain = false;
        LayoutHeaderAndList();
        if (HeaderHeight() != rowsTop) {
            BuildVisibleRows();
            rowsTop = HeaderHeight();
        }
        UpdateScrollBars();
        if (!m_refreshAgain) {
            break;
        }
    }
    m_inRefresh = false;
    RedrawWindow(nullptr, ui::RDW_INVALIDATE | ui::RDW_UPDATENOW);
}

void CTreeListCtrl::RefreshUnlessQueued(UINT message) {
    ui::Msg waiting;
    if (m_hWnd && OnWindowThread() &&
        ui::PeekMessage(&waiting, m_hWnd, message, message, ui::PM_NOREMOVE)) {
        return;
    }
    Refresh();
}

LRESULT CTreeListCtrl::OnDeferredRefresh(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    {
        CSingleLock lock(&m_lock, TRUE);
        m_refreshPosted = false;
    }
    Refresh();
    return 0;
}

void CTreeListCtrl::LayoutHeaderAndList() {
    RECT before{};
    ui::GetWindowRect(m_hHeader, &before);

    RECT client{};
    GetClientRect(&client);
    m_rcHeader = client;
    ui::WindowPos place;
    ui::HdLayout layout;
    layout.prc = &m_rcHeader;
    layout.pwpos = &place;
    ui::SendMessage(m_hHeader, ui::HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
    place.flags |= ui::SWP_SHOWWINDOW;
    ui::SetWindowPos(m_hHeader, place);

    RECT after{};
    ui::GetWindowRect(m_hHeader, &after);
    m_rcHeader = RECT{client.left, client.top, client.right, client.top + place.cy};
    m_rcList = client;
    m_rcList.top = m_rcHeader.bottom;

    if (!SameRect(before, after)) {
        LayoutColumns(GetHeaderCtrl());
    }
}

// ---- Hooks: the base draws nothing.

void CTreeListCtrl::DrawBackground(CDC* /*dc*/, RECT /*rcList*/) {}

void CTreeListCtrl::DrawItem(tagTreeListDrawItem* /*drawItem*/) {}

void CTreeListCtrl::OnHotItemChanged() {}

void CTreeListCtrl::LayoutColumns(CWnd* header) {
    if (header == nullptr || !ui::IsWindow(header->m_hWnd)) {
        return;
    }
    RECT window{};
    GetWindowRect(&window);
    RECT client{};
    GetClientRect(&client);
    const int w = window.right - window.left;
    const int s = ui::GetSystemMetrics(ui::SM_CXVSCROLL);
    const bool barShown = (client.right - client.left) + s <= w + 1;
    const int width = barShown ? w - s : w;

    int first = width - 49;
    if (first < 205) {
        first = 205;
    }
    int second = width - first - 1;
    if (second < 0) {
        second = 0;
    }

    ui::HdItemW item;
    item.mask = ui::HDI_WIDTH;
    header->SendMessage(ui::HDM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    item.cxy = second;
    header->SendMessage(ui::HDM_SETITEMW, 1, reinterpret_cast<LPARAM>(&item));
    item.cxy = first;
    header->SendMessage(ui::HDM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

BOOL CTreeListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header != nullptr && header->code == ui::HDN_ITEMCHANGEDW && m_hHeader &&
        header->hwndFrom == m_hHeader) {
        Refresh();
        if (result != nullptr) {
            *result = TRUE;
        }
        return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, result);
}

// ---- Messages.

int CTreeListCtrl::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1) {
        return -1;
    }
    ui::DragAcceptFiles(m_hWnd, true);
    ui::CreateWindowOptions header;
    header.className = "SysHeader32";
    header.style = ui::WS_CHILD | ui::WS_VISIBLE | ui::HDS_BUTTONS;
    header.x = 0;
    header.y = 0;
    header.width = 0;
    header.height = 0;
    header.parent = m_hWnd;
    header.id = 0;
    m_hHeader = ui::CreateWindowEx(header);
    if (!m_hHeader) {
        return -1;
    }
    Refresh();
    return 0;
}

void CTreeListCtrl::OnSize(UINT type, int cx, int cy) {
    Refresh();
    CWnd::OnSize(type, cx, cy);
}

BOOL CTreeListCtrl::OnEraseBkgnd(CDC* /*dc*/) {
    return TRUE;
}

void CTreeListCtrl::OnSetFocus(CWnd* old) {
    CWnd::OnSetFocus(old);
}

void CTreeListCtrl::OnDestroy() {
    DeleteAllItems();
    CWnd::OnDestroy();
}

void CTreeListCtrl::OnPaint() {
    CSingleLock lock(&m_lock, TRUE);
    CPaintDC paint(this);
    paint.ExcludeClipRect(&m_rcHeader);
    CMemDC buffer(&paint);
    DrawBackground(&buffer, m_rcList);

    int first = -1;
    int last = -1;
    GetViewRange(&first, &last);
    // No row is drawn wider than the largest bitmap: the rest of a longer
    // text would only be converted and laid out to be cut off.
    const auto rowText = [](const tagTreeListItem* item) {
        return TextShownIn(item->strText, ui::kMaxBitmapSide);
    };
    // The rows' texts go through a memory DC: automation hears them here.
    std::vector<std::string> shown;
    if (first != -1 && last != -1) {
        for (int row = first; row <= last && row < static_cast<int>(m_visibleRows.size()); ++row) {
            shown.push_back(plat::Utf16ToUtf8(rowText(m_visibleRows[row]).GetString()));
        }
    }
    ui::SetAutomationTexts(m_hWnd, std::move(shown));
    if (first == -1 || last == -1) {
        return;
    }
    // One row past the last whole one shows partly at the bottom.
    const int rows = static_cast<int>(m_visibleRows.size());
    const int end = last + 1 < rows ? last + 1 : last;
    const int hpos = ui::GetScrollPos(m_hWnd, ui::SB_HORZ);
    int y = m_rcList.top;
    for (int row = first; row <= end; ++row) {
        tagTreeListItem* item = m_visibleRows[row];
        tagTreeListDrawItem draw;
        draw.nRow = row;
        draw.pItem = item;
        draw.pDC = &buffer;
        draw.rcItem = RECT{m_rcList.left - hpos, y, m_rcList.right - hpos, y + item->nHeight};
        draw.pItemData = item->pItemData;
        draw.strText = rowText(item);
        item->rcPaint = draw.rcItem;
        DrawItem(&draw);
        y = draw.rcItem.bottom;
    }
}
