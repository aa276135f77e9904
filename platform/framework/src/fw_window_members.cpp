// CWnd's members over the window system's calls.
#include <algorithm>

#include "platform/framework/fw_window.h"
#include "platform/ui/metrics.h"

namespace plat::fw {

namespace {

// A null name becomes an empty UTF-8 string before it reaches the window system's property calls.
std::string Utf8(LPCWSTR text) {
    return plat::Utf16ToUtf8(text != nullptr ? text : u"");
}

}  // namespace

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    // Width and height are turned into right and bottom edges, for example (10, 20, 100, 50) gives
    // Rect{10, 20, 110, 70}.
    ui::MoveWindow(m_hWnd, ui::Rect{x, y, x + width, y + height}, repaint != 0);
}

// A null rect leaves the window where it is.
void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
    if (rect != nullptr) {
        MoveWindow(rect->left, rect->top, rect->Width(), rect->Height(), repaint);
    }
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    ui::WindowPos pos;
    // A null insertAfter becomes HWND_TOP; the flags decide whether the z-order is used at all.
    pos.insertAfter = insertAfter != nullptr ? insertAfter->m_hWnd : ui::HWND_TOP;
    pos.x = x;
    pos.y = y;
    pos.cx = cx;
    pos.cy = cy;
    pos.flags = flags;
    return ui::SetWindowPos(m_hWnd, pos) ? TRUE : FALSE;
}

// A failed query zeroes the rect, so callers never read stale values; a null rect is ignored.
void CWnd::GetWindowRect(LPRECT rect) const {
    if (rect != nullptr && !ui::GetWindowRect(m_hWnd, rect)) {
        *rect = RECT{};
    }
}

void CWnd::GetClientRect(LPRECT rect) const {
    if (rect != nullptr && !ui::GetClientRect(m_hWnd, rect)) {
        *rect = RECT{};
    }
}

void CWnd::ClientToScreen(LPPOINT point) const {
    if (point != nullptr) {
        ui::ClientToScreen(m_hWnd, point);
    }
}

// Shifts the whole rect by the screen position of the client origin; with that origin at (300,
// 200), (0, 0, 50, 50) becomes (300, 200, 350, 250).
void CWnd::ClientToScreen(LPRECT rect) const {
    if (rect == nullptr) {
        return;
    }
    POINT origin{0, 0};
    ui::ClientToScreen(m_hWnd, &origin);
    *rect = ui::OffsetRect(*rect, origin.x, origin.y);
}

void CWnd::ScreenToClient(LPPOINT point) const {
    if (point != nullptr) {
        ui::ScreenToClient(m_hWnd, point);
    }
}

// Finds the client origin through ClientToScreen and subtracts it, the inverse of the rect
// overload above.
void CWnd::ScreenToClient(LPRECT rect) const {
    if (rect == nullptr) {
        return;
    }
    POINT origin{0, 0};
    ui::ClientToScreen(m_hWnd, &origin);
    *rect = ui::OffsetRect(*rect, -origin.x, -origin.y);
}

BOOL CWnd::ShowWindow(int command) {
    return ui::ShowWindow(m_hWnd, static_cast<ui::ShowCmd>(command)) ? TRUE : FALSE;
}

BOOL CWnd::IsWindowVisible() const {
    return ui::IsWindowVisible(m_hWnd) ? TRUE : FALSE;
}

BOOL CWnd::EnableWindow(BOOL enable) {
    return ui::EnableWindow(m_hWnd, enable != 0) ? TRUE : FALSE;
}

BOOL CWnd::IsWindowEnabled() const {
    return ui::IsWindowEnabled(m_hWnd) ? TRUE : FALSE;
}

void CWnd::BringWindowToTop() {
    ui::BringWindowToTop(m_hWnd);
}

// Picks the area to centre in: the parent's client area for child windows, the owner's window rect
// otherwise, and the work area when there is no owner. The owner is the alternate owner, or else
// the parent.
void CWnd::CenterWindow(CWnd* alternateOwner) {
    RECT area;
    const HWND owner = alternateOwner != nullptr ? alternateOwner->m_hWnd : ui::GetParent(m_hWnd);
    const bool child = (GetStyle() & ui::WS_CHILD) != 0;
    if (child) {
        ui::GetClientRect(ui::GetParent(m_hWnd), &area);
    } else if (owner) {
        ui::GetWindowRect(owner, &area);
    } else {
        ui::SystemParametersInfo(ui::SPI_GETWORKAREA, 0, &area);
    }
    RECT mine;
    GetWindowRect(&mine);
    // Centring a 200x100 window in an area of (0, 0, 800, 600) gives x 300 and y 250; integer
    // division rounds odd differences toward zero.
    const int x = area.left + (area.Width() - mine.Width()) / 2;
    const int y = area.top + (area.Height() - mine.Height()) / 2;
    // Only the position changes; the size, the z-order and activation are left as they are.
    SetWindowPos(nullptr, x, y, 0, 0, ui::SWP_NOSIZE | ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
}

// A null rect invalidates the whole client area.
void CWnd::Invalidate(BOOL erase) {
    ui::InvalidateRect(m_hWnd, nullptr, erase != 0);
}

void CWnd::InvalidateRect(LPCRECT rect, BOOL erase) {
    ui::InvalidateRect(m_hWnd, rect, erase != 0);
}

void CWnd::ValidateRect(LPCRECT rect) {
    ui::ValidateRect(m_hWnd, rect);
}

void CWnd::UpdateWindow() {
    ui::UpdateWindow(m_hWnd);
}

BOOL CWnd::RedrawWindow(LPCRECT rect, UINT flags) {
    return ui::RedrawWindow(m_hWnd, rect, flags) ? TRUE : FALSE;
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, ui::TimerProc proc) {
    return ui::SetTimer(m_hWnd, id, elapse, proc);
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    return ui::KillTimer(m_hWnd, id) ? TRUE : FALSE;
}

CWnd* CWnd::SetFocus() {
    return FromHandle(ui::SetFocus(m_hWnd));
}

CWnd* CWnd::GetFocus() {
    return FromHandle(ui::GetFocus());
}

CWnd* CWnd::SetCapture() {
    return FromHandle(ui::SetCapture(m_hWnd));
}

CWnd* CWnd::GetCapture() {
    return FromHandle(ui::GetCapture());
}

CWnd* CWnd::GetParent() const {
    return FromHandle(ui::GetParent(m_hWnd));
}

CWnd* CWnd::SetParent(CWnd* parent) {
    // A null parent is passed as a null handle.
    return FromHandle(ui::SetParent(m_hWnd, parent != nullptr ? parent->m_hWnd : HWND{}));
}

CWnd* CWnd::GetTopLevelParent() const {
    return FromHandle(ui::GetAncestor(m_hWnd, ui::GA_ROOT));
}

CWnd* CWnd::GetOwner() const {
    return FromHandle(ui::GetWindow(m_hWnd, ui::GW_OWNER));
}

CWnd* CWnd::GetDlgItem(int id) const {
    return FromHandle(ui::GetDlgItem(m_hWnd, id));
}

int CWnd::GetDlgCtrlID() const {
    return ui::GetDlgCtrlID(m_hWnd);
}

BOOL CWnd::IsChild(const CWnd* wnd) const {
    // A null window gives FALSE without calling into the window system.
    return wnd != nullptr && ui::IsChild(m_hWnd, wnd->m_hWnd) ? TRUE : FALSE;
}

BOOL CWnd::SetProp(LPCWSTR name, uintptr_t value) {
    return ui::SetProp(m_hWnd, Utf8(name), value) ? TRUE : FALSE;
}

uintptr_t CWnd::GetProp(LPCWSTR name) const {
    return ui::GetProp(m_hWnd, Utf8(name));
}

uintptr_t CWnd::RemoveProp(LPCWSTR name) {
    return ui::RemoveProp(m_hWnd, Utf8(name));
}

// The stored long is truncated to its low 32 bits.
DWORD CWnd::GetStyle() const {
    return static_cast<DWORD>(ui::GetWindowLongPtr(m_hWnd, ui::GWL_STYLE));
}

DWORD CWnd::GetExStyle() const {
    return static_cast<DWORD>(ui::GetWindowLongPtr(m_hWnd, ui::GWL_EXSTYLE));
}

namespace {

// Clears the remove bits and then sets the add bits, for example before 0x0F, remove 0x03 and add
// 0x10 gives 0x1C. An unchanged value returns FALSE without writing anything.
BOOL Modify(HWND hwnd, int index, DWORD remove, DWORD add, UINT flags) {
    const auto before = static_cast<DWORD>(ui::GetWindowLongPtr(hwnd, index));
    const DWORD after = (before & ~remove) | add;
    if (before == after) {
        return FALSE;
    }
    ui::SetWindowLongPtr(hwnd, index, static_cast<intptr_t>(after));
    // A non-zero flags value triggers SetWindowPos with size, move, z-order and activation
    // suppressed, so only the caller's flags, such as a frame change, take effect.
    if (flags != 0) {
        ui::WindowPos pos;
        pos.flags = flags | ui::SWP_NOSIZE | ui::SWP_NOMOVE | ui::SWP_NOZORDER | ui::SWP_NOACTIVATE;
        ui::SetWindowPos(hwnd, pos);
    }
    return TRUE;
}

}  // namespace

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
    return Modify(m_hWnd, ui::GWL_STYLE, remove, add, flags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
    return Modify(m_hWnd, ui::GWL_EXSTYLE, remove, add, flags);
}

void CWnd::SetWindowText(LPCWSTR text) {
    ui::SetWindowTextW(m_hWnd, text != nullptr ? text : u"");
}

// Replaces the caller's string instead of appending to it.
void CWnd::GetWindowText(CString& text) const {
    text = CString(ui::GetWindowTextW(m_hWnd));
}

CString CWnd::GetWindowText() const {
    CString text;
    GetWindowText(text);
    return text;
}

int CWnd::GetWindowTextLength() const {
    // The length counts UTF-16 code units and fetches the whole text to measure it.
    return static_cast<int>(ui::GetWindowTextW(m_hWnd).size());
}

void CWnd::SetFont(HFONT font, BOOL redraw) {
    // The redraw flag travels as the LPARAM.
    SendMessage(ui::WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
}

HFONT CWnd::GetFont() const {
    return reinterpret_cast<HFONT>(ui::SendMessage(m_hWnd, ui::WM_GETFONT, 0, 0));
}

// A null info gives FALSE; otherwise the result is always TRUE, whatever the window system did.
BOOL CWnd::SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw) {
    if (info == nullptr) {
        return FALSE;
    }
    ui::SetScrollInfo(m_hWnd, bar, *info, redraw != 0);
    return TRUE;
}

BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask) {
    if (info == nullptr) {
        return FALSE;
    }
    // The mask argument overwrites any mask the caller put in info.
    info->mask = mask;
    return ui::GetScrollInfo(m_hWnd, bar, info) ? TRUE : FALSE;
}

int CWnd::SetScrollPos(int bar, int pos, BOOL redraw) {
    return ui::SetScrollPos(m_hWnd, bar, pos, redraw != 0);
}

int CWnd::GetScrollPos(int bar) const {
    return ui::GetScrollPos(m_hWnd, bar);
}

void CWnd::SetScrollRange(int bar, int min, int max, BOOL redraw) {
    ui::SetScrollRange(m_hWnd, bar, min, max, redraw != 0);
}

void CWnd::GetScrollRange(int bar, int* min, int* max) const {
    ui::GetScrollRange(m_hWnd, bar, min, max);
}

// Gives the largest position the thumb can reach. With a range of 0 to 99 and a page of 10 the
// limit is 90; a page of 0 gives 99, and the result never falls below min. A failed query gives 0.
int CWnd::GetScrollLimit(int bar) {
    SCROLLINFO info;
    if (!GetScrollInfo(bar, &info, ui::SIF_RANGE | ui::SIF_PAGE)) {
        return 0;
    }
    return std::max(info.min, info.max - std::max(static_cast<int>(info.page) - 1, 0));
}

void CWnd::ShowScrollBar(UINT bar, BOOL show) {
    ui::ShowScrollBar(m_hWnd, static_cast<int>(bar), show != 0);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ui::PostMessage(m_hWnd, message, wParam, lParam) ? TRUE : FALSE;
}

}  // namespace plat::fw
