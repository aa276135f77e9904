/*
 * A strip under the tree list that shows one line of text next to a stop button, and hides itself
 * while the text is empty. Text arrives only as posted messages. PostInfoBarText copies the string
 * to the heap and posts it to the window held in g_infoBarWindow. OnInfoText takes that copy,
 * deletes it and cuts the text to fit m_szText, and OnNcDestroy frees any copies still queued.
 * OnCreate records the window and OnDestroy clears it, along with theInfoBar. The button sits at
 * the right edge, centred vertically, with the text to its left; clicking it calls StopLocalSearch
 * on m_pList.
 */
#include "mls/treelist/tree_list_info.h"

#include <algorithm>
#include <atomic>

#include "kit_skin.h"
#include "mlr/tree_messages.h"
#include "mls/settings/skin.h"
#include "mls/skin/skin_image.h"
#include "mls/treelist/media_tree_services.h"
#include "mls/treelist/mem_dc.h"
#include "platform/text_cut.h"

using namespace plat::fw;
namespace ui = plat::ui;

CTreeListInfo* theInfoBar = nullptr;

namespace {

// Posters on other threads reach the bar through this copy of its window,
// set when the window is made and cleared before it goes.
std::atomic<HWND> g_infoBarWindow{};

constexpr DWORD kButtonStyle =
    ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_CLIPSIBLINGS | ui::WS_CLIPCHILDREN | ui::BS_OWNERDRAW;

}  // namespace

// The text is copied to the heap because the post outlives the caller's string. With no window, or
// a failed post, the copy is freed here and FALSE is returned; otherwise the bar owns it.
BOOL PostInfoBarText(const CString& text) {
    const HWND bar = g_infoBarWindow.load();
    auto* heapText = new CString(text);
    if (bar == HWND{} ||
        !ui::PostMessage(bar, WM_LIST_INFO_TEXT, reinterpret_cast<WPARAM>(heapText), 0)) {
        delete heapText;
        return FALSE;
    }
    return TRUE;
}

BEGIN_MESSAGE_MAP(CTreeListInfo, CWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_DESTROY()
ON_WM_NCDESTROY()
ON_MESSAGE(WM_LIST_INFO_TEXT, &CTreeListInfo::OnInfoText)
ON_WM_CREATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

CTreeListInfo::CTreeListInfo() = default;
CTreeListInfo::~CTreeListInfo() = default;

void CTreeListInfo::PreSubclassWindow() {
    SetProp(u"NoSubClass", 1);
    CWnd::PreSubclassWindow();
}

int CTreeListInfo::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1) {
        return -1;
    }
    // OnSize later moves the button to GetButtonRect.
    if (!m_button.Create(u"", kButtonStyle, CRect(0, 0, 200, 200), this, kStopButtonId)) {
        return -1;
    }
    m_button.SetStretch(TRUE);
    m_button.LoadImages(252, 246, 244, 252, 0);
    // The window is recorded only once the button exists, so a failed create never gets posted to.
    g_infoBarWindow.store(m_hWnd);
    return 0;
}

// Gives an empty rectangle while there is no button window or image, so TextRect then uses the
// full width.
CRect CTreeListInfo::GetButtonRect() const {
    CSkinImage* image = m_button.GetNormalImage();
    if (m_button.m_hWnd == HWND{} || image == nullptr) {
        return CRect(0, 0, 0, 0);
    }
    const CSize size = image->GetSize(static_cast<CDC*>(nullptr));
    CRect client;
    GetClientRect(&client);
    const int right = client.right - kButtonGap;
    // Centres the button vertically. For example, a client 30 high and an image 16x16 give top =
    // (30 - 16) / 2 = 7, a box from 7 to 23, ending kButtonGap short of the right edge.
    const int top = (client.Height() - size.cy) / 2;
    return CRect(right - size.cx, top, right, top + size.cy);
}

CRect CTreeListInfo::TextRect() const {
    CRect text;
    GetClientRect(&text);
    const CRect button = GetButtonRect();
    if (!button.IsRectEmpty()) {
        text.right = button.left - kButtonGap;
    }
    return text;
}

void CTreeListInfo::OnSize(unsigned int type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    if (m_button.m_hWnd != HWND{}) {
        m_button.MoveWindow(GetButtonRect(), TRUE);
    }
}

LRESULT CTreeListInfo::OnInfoText(WPARAM wParam, LPARAM) {
    auto* heapText = reinterpret_cast<CString*>(wParam);
    const CString text = heapText != nullptr ? *heapText : CString();
    delete heapText;
    const BOOL wasShown = m_bShown;
    m_bShown = text.IsEmpty() ? FALSE : TRUE;
    // Clears the whole buffer first, so a shorter new text leaves no tail of the old one.
    std::fill(std::begin(m_szText), std::end(m_szText), u'\0');
    // The room holds kMaxText units; a character that does not fit whole is
    // left out rather than shown as half a surrogate pair.
    const size_t length = plat::Utf16CutLength(
        plat::WStringView(text.GetString(), static_cast<size_t>(text.GetLength())), kMaxText);
    std::copy_n(text.GetString(), length, m_szText);
    // Layout and visibility change only when the text switches between empty and non-empty;
    // otherwise only the text area is redrawn.
    if (m_bShown != wasShown) {
        if (m_pList != nullptr) {
            m_pList->RecalcLayout();
        }
        ShowWindow(static_cast<int>(m_bShown ? ui::SW_SHOW : ui::SW_HIDE));
    }
    const CRect area = TextRect();
    InvalidateRect(&area, TRUE);
    return 0;
}

// Only the stop button's id stops the search, and every command still reaches the base handler.
BOOL CTreeListInfo::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (ui::LoWord(wParam) == kStopButtonId && m_pList != nullptr) {
        m_pList->StopLocalSearch();
    }
    return CWnd::OnCommand(wParam, lParam);
}

// Nothing is erased here: OnPaint fills the whole client area through a memory DC.
BOOL CTreeListInfo::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CTreeListInfo::OnPaint() {
    CPaintDC paint(this);
    // All drawing goes to the memory copy, which reaches the screen when dc goes out of scope at
    // the end of OnPaint.
    CMemDC dc(&paint);
    CRect client;
    GetClientRect(&client);
    PaintBarBackground(&dc, client);
    CRect text = TextRect();
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(theSkin.m_clrListNormalText);
    HGDIOBJ oldFont = nullptr;
    // With no normal font the DC's current font is used, and nothing is restored afterwards.
    if (const HFONT font = KitNormalFont()) {
        oldFont = dc.SelectObject(static_cast<HGDIOBJ>(font));
    }
    dc.DrawText(m_szText, -1, &text,
                ui::DT_SINGLELINE | ui::DT_VCENTER | ui::DT_END_ELLIPSIS | ui::DT_LEFT);
    if (oldFont != nullptr) {
        dc.SelectObject(oldFont);
    }
}

void CTreeListInfo::OnDestroy() {
    // Cleared before the window goes, so new posts fail and free their own copy; texts already
    // queued are freed in OnNcDestroy.
    g_infoBarWindow.store(HWND{});
    CWnd::OnDestroy();
    // Clears the global only while it still points at this bar.
    if (theInfoBar == this) {
        theInfoBar = nullptr;
    }
}

void CTreeListInfo::OnNcDestroy() {
    // The window system drops a destroyed window's queued messages; each
    // text still queued is a heap string.
    MSG msg;
    while (ui::PeekMessage(&msg, m_hWnd, WM_LIST_INFO_TEXT, WM_LIST_INFO_TEXT, ui::PM_REMOVE)) {
        delete reinterpret_cast<CString*>(msg.wParam);
    }
    CWnd::OnNcDestroy();
}
