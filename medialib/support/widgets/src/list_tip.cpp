/*
 * A popup tip that shows the details of one item of a tree list near the cursor. A show timer
 * counts ticks until the delay has passed, then ShowNow checks the cursor and lays the tip out. A
 * leave timer, started by mouse moves inside the tip, hides it once the cursor is outside the
 * window. A refresh timer repaints every second, so each paint reads the item's record again.
 * LayoutTip serves both sizing and painting, building the text from MakeTipLines. The link helpers
 * store the drawn link rectangle, and the mouse handlers hit-test clicks against it.
 */
#include "mls/widgets/list_tip.h"

#include <algorithm>

#include "mlr/node_data.h"
#include "mls/settings/skin.h"
#include "mls/treelist/mem_dc.h"
#include "mls/treelist/tree_list_ctrl.h"
#include "mls/widgets/shown_text.h"
#include "platform/file_browser.h"
#include "platform/shell_execute.h"
#include "platform/ui/metrics.h"

using namespace plat::fw;
namespace ui = plat::ui;

namespace {

// How often the leave timer checks the cursor after a mouse move inside the tip.
constexpr unsigned int kLeaveCheckMs = 100;
// The repaint period. Each paint rebuilds the lines from the current record, so values such as
// download speed and progress follow it.
constexpr unsigned int kRefreshMs = 1000;
// Added to the widest measured line once that line is wider than kMinWidth.
constexpr int kWideLineExtra = 30;
// The tip opens this far right of the cursor (or left of it at the work
// area's right edge), and this far below it (or above the bottom edge).
constexpr int kCursorGapX = 12;
constexpr int kCursorGapY = 4;

// The high bit of GetAsyncKeyState is set while a key is down. The check covers the left, right
// and middle buttons.
bool AnyMouseButtonDown() {
    for (const ui::VirtualKey key : {ui::VK_LBUTTON, ui::VK_RBUTTON, ui::VK_MBUTTON}) {
        if ((ui::GetAsyncKeyState(key) & 0x8000) != 0) {
            return true;
        }
    }
    return false;
}

// The cursor position in screen coordinates, the same space as the window and work-area rectangles
// it is compared with.
CPoint CursorPos() {
    CPoint cursor;
    ui::GetCursorPos(&cursor);
    return cursor;
}

}  // namespace

// Routes the three timers, mouse moves (cursor shape and the leave check), button release (link
// click), and painting with no erase.
BEGIN_MESSAGE_MAP(CListTip, CWnd)
ON_WM_CREATE()
ON_WM_TIMER()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

CListTip::CListTip() = default;
CListTip::~CListTip() = default;

// The tip is a parentless tool popup. The owner list is kept and dereferenced on every layout and
// show, so it has to stay valid while the tip exists.
BOOL CListTip::Create(const RECT& rect, CTreeListCtrl* ownerList) {
    m_pOwnerList = ownerList;
    const LPCWSTR className = AfxRegisterWndClass(ui::CS_DBLCLKS | ui::CS_HREDRAW | ui::CS_VREDRAW);
    return CreateEx(ui::WS_EX_TOOLWINDOW, className, nullptr,
                    ui::WS_POPUP | ui::WS_CLIPSIBLINGS | ui::WS_CLIPCHILDREN, rect, nullptr, 0);
}

BOOL CListTip::DestroyWindow() {
    return CWnd::DestroyWindow();
}

// The link starts disabled, so the cursor stays an arrow and clicks are ignored until it is
// enabled. The refresh timer runs for the window's whole life.
int CListTip::OnCreate(LPCREATESTRUCT cs) {
    const int created = CWnd::OnCreate(cs);
    if (created != 0) {
        return created;
    }
    m_link.underline = FALSE;
    m_link.enabled = FALSE;
    m_link.visible = TRUE;
    SetTimer(kRefreshTimer, kRefreshMs);
    return 0;
}

// Each call restarts the countdown from zero, so calls that keep coming postpone the tip.
void CListTip::StartShowTimer() {
    KillTimer(kShowTimer);
    SetTimer(kShowTimer, kTickMs);
    m_nTicks = 0;
}

// Stops the show and leave timers but not the refresh timer. Clearing m_item makes LayoutTip
// return FALSE, so later paints and shows do nothing until a new item is set.
void CListTip::HideTip() {
    KillTimer(kShowTimer);
    KillTimer(kLeaveTimer);
    m_nTicks = 0;
    if (IsWindowVisible()) {
        ShowWindow(static_cast<int>(ui::SW_HIDE));
    }
    m_item = tagTipItem{};
}

// The rows are the owner's client area in screen coordinates, less the header height at the top
// and a scrollbar width at the right, whether or not a scrollbar is shown. For example, a 400x300
// client with a 24-pixel header and a 17-pixel scrollbar leaves y 24..300 and x 0..383.
bool CListTip::CursorOverListRows() const {
    if (m_pOwnerList == nullptr || m_pOwnerList->m_hWnd == HWND{}) {
        return false;
    }
    CRect rows;
    m_pOwnerList->GetClientRect(&rows);
    m_pOwnerList->ClientToScreen(&rows);
    if (CWnd* header = m_pOwnerList->GetHeaderCtrl()) {
        CRect strip;
        header->GetWindowRect(&strip);
        rows.top += strip.Height();
    }
    rows.right -= ui::GetSystemMetrics(ui::SM_CXVSCROLL);
    return rows.PtInRect(CursorPos());
}

// Nothing is shown while a button is held, or when the cursor is not over the list rows. The size
// and place are computed first, then the tip is moved and made topmost without activation, so the
// list keeps focus.
void CListTip::ShowNow() {
    if (AnyMouseButtonDown() || m_pOwnerList == nullptr || !m_pOwnerList->IsWindowVisible() ||
        !CursorOverListRows()) {
        return;
    }
    CRect tip;
    BOOL laidOut = FALSE;
    {
        // The client DC is released at the end of this block, before the window moves.
        CClientDC dc(this);
        laidOut = LayoutTip(tip, &dc, FALSE, FALSE);
    }
    if (!laidOut) {
        return;  // the item has no data (any more): nothing to show
    }
    MoveWindow(&tip, TRUE);
    ui::WindowPos topmost;
    topmost.insertAfter = ui::HWND_TOPMOST;
    // NOMOVE and NOSIZE keep the rectangle MoveWindow just set, so only the z-order and visibility
    // change.
    topmost.flags = ui::SWP_SHOWWINDOW | ui::SWP_NOACTIVATE | ui::SWP_NOMOVE | ui::SWP_NOSIZE;
    ui::SetWindowPos(m_hWnd, topmost);
}

void CListTip::OnTimer(UINT_PTR id) {
    if (id == kRefreshTimer) {
        Invalidate(TRUE);
    } else if (id == kShowTimer) {
        ++m_nTicks;
        // Integer division sets the tick count. A 500 ms delay with 100 ms ticks shows on the
        // fifth tick, and a delay shorter than one tick needs 0 ticks, so it shows on the first.
        if (m_nTicks >= m_nShowDelay / kTickMs) {
            KillTimer(kShowTimer);
            m_nTicks = 0;
            ShowNow();
        }
    } else if (id == kLeaveTimer) {
        CRect window;
        GetWindowRect(&window);
        // The tip hides only while it is visible and the cursor has left its window rectangle.
        if (IsWindowVisible() && !window.PtInRect(CursorPos())) {
            KillTimer(kLeaveTimer);
            HideTip();
        }
    }
    CWnd::OnTimer(id);
}

void CListTip::OnMouseMove(unsigned int flags, CPoint point) {
    SetTimer(kLeaveTimer, kLeaveCheckMs);
    // m_link.rect is in client coordinates, as DrawLink stored it, matching the point passed here.
    const bool onLink = m_link.enabled && CRect(m_link.rect).PtInRect(point);
    ui::SetCursor(ui::LoadCursor(onLink ? ui::IDC_HAND : ui::IDC_ARROW));
    CWnd::OnMouseMove(flags, point);
}

void CListTip::OnLButtonUp(unsigned int flags, CPoint point) {
    // A link needs a nonempty path. The tip is hidden before the file browser opens.
    if (m_link.enabled && CRect(m_link.rect).PtInRect(point) && m_link.path[0] != 0) {
        HideTip();
        plat::ShowFileInBrowser(m_link.path, plat::ShowCommand::Show);
    }
    CWnd::OnLButtonUp(flags, point);
}

// Nothing is erased here, since painting fills the whole client area.
BOOL CListTip::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CListTip::OnPaint() {
    CPaintDC paint(this);
    CMemDC dc(&paint);
    CRect unused;
    // In draw mode LayoutTip neither computes nor places a rectangle, so the one passed is left
    // untouched.
    LayoutTip(unused, &dc, TRUE, TRUE);
}

// With draw set, this fills, frames and writes each line. Otherwise it computes the width from the
// measured lines and the height from all lines, then places the tip near the cursor unless noPlace
// is set. It returns FALSE when there is no owner, no item, or no item data.
BOOL CListTip::LayoutTip(CRect& out, CDC* dc, BOOL draw, BOOL noPlace) {
    if (m_pOwnerList == nullptr || m_item.item == nullptr) {
        return FALSE;
    }
    const auto* data = static_cast<const tagMediaItemData*>(m_pOwnerList->GetItemData(m_item.item));
    if (data == nullptr) {
        return FALSE;
    }
    // The work area of the tip's monitor (the primary one when it is on
    // none): no line is wider than the tip, and the tip no wider than this.
    ui::MonitorHandle monitor = ui::MonitorFromWindow(m_hWnd, ui::MONITOR_DEFAULTTONULL);
    if (!monitor) {
        monitor = ui::MonitorFromPoint(ui::Point{0, 0}, ui::MONITOR_DEFAULTTOPRIMARY);
    }
    ui::MonitorInfo info;
    ui::GetMonitorInfo(monitor, &info);
    const int workWidth = info.work.right - info.work.left;

    CRect client;
    GetClientRect(&client);
    CRect text = client;
    text.DeflateRect(kMargin, kMargin);
    int lineTop = text.top;

    CFont* oldFont = nullptr;
    if (m_pSkin != nullptr && m_pSkin->m_fontNormal.GetSafeHandle() != nullptr) {
        oldFont = dc->SelectObject(&m_pSkin->m_fontNormal);
    }
    // The height of one CJK glyph sets the row step. Small fonts get 4 extra pixels and others 2,
    // so a height of 12 gives 16 and a height of 16 gives 18.
    CRect probe(0, 0, 2, 2);
    dc->DrawText(u"好", 1, &probe, ui::DT_CALCRECT);
    const int step = probe.Height() < 13 ? probe.Height() + 4 : probe.Height() + 2;

    if (draw) {
        dc->FillSolidRect(&client, m_pSkin != nullptr ? m_pSkin->m_clrToolTipBackground : 0);
        CBrush frame;
        frame.CreateSolidBrush(ui::Rgb(128, 128, 128));
        dc->FrameRect(&client, &frame);
        dc->SetTextColor(m_pSkin != nullptr ? m_pSkin->m_clrToolTipText : 0);
        dc->SetBkMode(ui::TRANSPARENT);
    }
    int widest = 0;
    for (const TipLine& line : MakeTipLines(data->type, data->record)) {
        // TextShownIn caps the line's length by the work-area width before it is drawn or
        // measured.
        const CString shown = TextShownIn(line.text, workWidth);
        if (draw) {
            CRect row(text.left, lineTop, text.right, lineTop + step);
            dc->DrawText(shown, &row, ui::DT_END_ELLIPSIS | ui::DT_VCENTER | ui::DT_SINGLELINE);
        }
        // Only lines flagged as measured widen the tip. Other lines are cut with an ellipsis at
        // the tip's width.
        if (line.measured) {
            CRect measure(0, 0, 0, 0);
            dc->DrawText(shown, &measure, ui::DT_CALCRECT | ui::DT_SINGLELINE);
            widest = std::max(widest, measure.Width());
        }
        // Every line adds a step, measured or not, so the height counts all lines.
        lineTop += step;
    }
    if (oldFont != nullptr) {
        dc->SelectObject(oldFont);
    }
    if (draw) {
        return TRUE;
    }
    // A title wider than the work area is cut there (with an ellipsis), so
    // the tip is placed by the width it really has and stays on screen.
    const int width = widest > kMinWidth
                          ? std::min(widest + kWideLineExtra, std::max(workWidth, kMinWidth))
                          : kMinWidth;
    // The height is the last line's bottom plus a margin. As a width example, with a 1920 work
    // area and a kMinWidth below 500, a widest line of 500 gives 530, and one of 2000 gives 1920.
    out = CRect(0, 0, width, lineTop + kMargin);
    if (!noPlace) {
        const CPoint cursor = CursorPos();
        const int height = out.Height();
        int x = cursor.x + kCursorGapX;
        // Flips left of the cursor when the tip would pass the right edge, clamped to the left
        // edge. For example, cursor x 1800, width 300 and right edge 1920 give 2112 > 1920, so x =
        // 1488.
        if (cursor.x + width + kCursorGapX > info.work.right) {
            x = std::max<int>(cursor.x - width - kCursorGapX, info.work.left);
        }
        int y = cursor.y + kCursorGapY;
        // Near the bottom, the tip's bottom sits a gap above the work area's bottom. With bottom
        // 1040, height 120 and cursor y 950, 954 >= 920, so y = 916.
        if (cursor.y + kCursorGapY >= info.work.bottom - height) {
            y = info.work.bottom - height - kCursorGapY;
        }
        out.OffsetRect(x, y);
    }
    return TRUE;
}

// Selects the underline or normal skin font, plus transparent mode and the color. It returns the
// font to restore, or nullptr when the link is not drawn. A null result from SelectObject is
// replaced by the normal font.
CFont* CListTip::PrepareLink(CDC* dc, const tagTipLink& link, COLORREF color) {
    if (!link.enabled || !link.visible || m_pSkin == nullptr) {
        return nullptr;
    }
    CFont* old =
        dc->SelectObject(link.underline ? &m_pSkin->m_fontUnderline : &m_pSkin->m_fontNormal);
    dc->SetBkMode(ui::TRANSPARENT);
    dc->SetTextColor(color);
    return old != nullptr ? old : &m_pSkin->m_fontNormal;
}

// Draws the link on one line, cut to the given width with an ellipsis. The drawn rectangle is
// stored for the hit tests in OnMouseMove and OnLButtonUp.
void CListTip::DrawLink(CDC* dc, tagTipLink& link, int left, int top, int width, COLORREF color) {
    CFont* old = PrepareLink(dc, link, color);
    if (old == nullptr) {
        return;
    }
    CRect measure(0, 0, 0, 0);
    dc->DrawText(link.text, -1, &measure, ui::DT_CALCRECT | ui::DT_SINGLELINE);
    CRect rect(left, top, left + std::min(measure.Width(), width), top + measure.Height());
    link.rect = rect;
    dc->DrawText(link.text, -1, &rect, ui::DT_END_ELLIPSIS | ui::DT_SINGLELINE | ui::DT_VCENTER);
    dc->SelectObject(old);
}

// Breaks the link text into rows by pixel width. step is both the row height on input and the
// total height drawn on output.
void CListTip::DrawLinkWrapped(CDC* dc, tagTipLink& link, int left, int top, int width, int& step,
                               COLORREF color) {
    CFont* old = PrepareLink(dc, link, color);
    if (old == nullptr) {
        return;
    }
    const CString text(link.text);
    int start = 0;
    int y = top;
    int widest = 0;
    while (start < text.GetLength()) {
        // The longest prefix narrower than the width, at least one character.
        int count = text.GetLength() - start;
        // Shrinks one character at a time until the piece is narrower than the width. A single
        // character wider than the width still takes a row of its own, so start always advances.
        while (count > 1 && dc->GetTextExtent(text.Mid(start, count)).cx >= width) {
            --count;
        }
        const CString line = text.Mid(start, count);
        if (!line.IsEmpty()) {
            CRect row(left, y, left + width, y + step);
            dc->DrawText(line, &row, ui::DT_SINGLELINE | ui::DT_VCENTER);
            widest = std::max(widest, std::min(width, dc->GetTextExtent(line).cx));
            y += step;
        }
        start += count;
    }
    // The hit rectangle spans the widest row and all drawn rows.
    link.rect = CRect(left, top, left + widest, y);
    step = y - top;
    dc->SelectObject(old);
}
