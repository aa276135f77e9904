// The standard controls as framework windows.
#include "platform/framework/fw_controls.h"

namespace plat::fw {

// Registers runtime class information for the four control wrappers, each with CWnd as its base.
// The button and header maps reflect WM_DRAWITEM back to the control, so the control object's
// DrawItem gets owner-draw requests instead of the parent.
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)

BEGIN_MESSAGE_MAP(CButton, CWnd)
ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CHeaderCtrl, CWnd)
ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

namespace {
// Passed as LPARAM wherever a message here takes no second argument.
const LPARAM kNoParam = 0;
}

// ---- CButton

BOOL CButton::Create(LPCWSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // The class name "Button" selects the control, and the caption becomes the button's text. The
    // result is whatever CWnd::Create reports.
    return CWnd::Create(u"Button", caption, style, rect, parent, id);
}

int CButton::GetCheck() const {
    return static_cast<int>(ui::SendMessage(m_hWnd, ui::BM_GETCHECK, 0, kNoParam));
}

void CButton::SetCheck(int check) {
    // check travels unchanged in WPARAM, so a negative value arrives as a large unsigned WPARAM.
    ui::SendMessage(m_hWnd, ui::BM_SETCHECK, static_cast<WPARAM>(check), kNoParam);
}

UINT CButton::GetState() const {
    return static_cast<UINT>(ui::SendMessage(m_hWnd, ui::BM_GETSTATE, 0, kNoParam));
}

void CButton::SetState(BOOL highlight) {
    // Any nonzero BOOL is normalised to 1, so the control only ever sees 0 or 1.
    ui::SendMessage(m_hWnd, ui::BM_SETSTATE, highlight ? 1 : 0, kNoParam);
}

UINT CButton::GetButtonStyle() const {
    // Only the low 16 bits of the window style count as the button style. For example, a window
    // style of 0x50010001 gives 0x0001.
    return GetStyle() & 0xFFFF;
}

void CButton::SetButtonStyle(UINT style, BOOL redraw) {
    // The style goes in WPARAM and the redraw flag goes in LPARAM as 1 or 0.
    ui::SendMessage(m_hWnd, ui::BM_SETSTYLE, style, redraw ? 1 : 0);
}

// The body is empty, so a reflected draw request on a plain CButton paints nothing.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

// ---- CEdit

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // Edit controls are created with no initial text.
    return CWnd::Create(u"Edit", nullptr, style, rect, parent, id);
}

void CEdit::SetLimitText(UINT max) {
    ui::SendMessage(m_hWnd, ui::EM_LIMITTEXT, max, kNoParam);
}

UINT CEdit::GetLimitText() const {
    return static_cast<UINT>(ui::SendMessage(m_hWnd, ui::EM_GETLIMITTEXT, 0, kNoParam));
}

void CEdit::SetSel(int start, int end, BOOL) {
    // start is sign-extended through intptr_t before becoming a WPARAM, so a negative start keeps
    // its sign. end travels as a signed LPARAM.
    ui::SendMessage(m_hWnd, ui::EM_SETSEL, static_cast<WPARAM>(static_cast<intptr_t>(start)), end);
}

void CEdit::GetSel(int& start, int& end) const {
    // The control writes the two offsets through the pointers passed in WPARAM and LPARAM. Both
    // start at zero, so a control that writes nothing yields 0 and 0.
    uint32_t s = 0;
    uint32_t e = 0;
    ui::SendMessage(m_hWnd, ui::EM_GETSEL, reinterpret_cast<WPARAM>(&s),
                    reinterpret_cast<LPARAM>(&e));
    // Offsets above INT_MAX wrap to negative values in this conversion.
    start = static_cast<int>(s);
    end = static_cast<int>(e);
}

void CEdit::ReplaceSel(LPCWSTR text, BOOL) {
    // The message takes a narrow string, so the text is converted to UTF-8 first, and a null text
    // replaces the selection with nothing. utf8 lives until the function returns, so the pointer
    // stays valid while the control reads it.
    const std::string utf8 = Utf16ToUtf8(text != nullptr ? text : u"");
    ui::SendMessage(m_hWnd, ui::EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(utf8.c_str()));
}

BOOL CEdit::SetReadOnly(BOOL readOnly) {
    return ui::SendMessage(m_hWnd, ui::EM_SETREADONLY, readOnly ? 1 : 0, kNoParam) != 0;
}

int CEdit::GetLineCount() const {
    return static_cast<int>(ui::SendMessage(m_hWnd, ui::EM_GETLINECOUNT, 0, kNoParam));
}

void CEdit::Cut() {
    // Each clipboard operation is forwarded as its standard message with both arguments zero.
    ui::SendMessage(m_hWnd, ui::WM_CUT, 0, kNoParam);
}
void CEdit::Copy() {
    ui::SendMessage(m_hWnd, ui::WM_COPY, 0, kNoParam);
}
void CEdit::Paste() {
    ui::SendMessage(m_hWnd, ui::WM_PASTE, 0, kNoParam);
}
void CEdit::Clear() {
    ui::SendMessage(m_hWnd, ui::WM_CLEAR, 0, kNoParam);
}

// ---- CStatic

BOOL CStatic::Create(LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // The class name "Static" selects the control, and text becomes its label.
    return CWnd::Create(u"Static", text, style, rect, parent, id);
}

HICON CStatic::SetIcon(HICON icon) {
    // The icon handle goes in WPARAM, and whatever the control returns is cast back to HICON.
    return static_cast<HICON>(ui::SendMessage(m_hWnd, ui::STM_SETICON, icon, kNoParam));
}

HICON CStatic::GetIcon() const {
    return static_cast<HICON>(ui::SendMessage(m_hWnd, ui::STM_GETICON, 0, kNoParam));
}

// ---- CHeaderCtrl

BOOL CHeaderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // A header control is created with no window text.
    return CWnd::Create(u"SysHeader32", nullptr, style, rect, parent, id);
}

int CHeaderCtrl::GetItemCount() const {
    return static_cast<int>(ui::SendMessage(m_hWnd, ui::HDM_GETITEMCOUNT, 0, kNoParam));
}

int CHeaderCtrl::InsertItem(int pos, HDITEM* item) {
    // The position goes in WPARAM and the item pointer in LPARAM. The returned int is the
    // control's answer, taken as is.
    return static_cast<int>(ui::SendMessage(m_hWnd, ui::HDM_INSERTITEMW, static_cast<WPARAM>(pos),
                                            reinterpret_cast<LPARAM>(item)));
}

BOOL CHeaderCtrl::DeleteItem(int pos) {
    return ui::SendMessage(m_hWnd, ui::HDM_DELETEITEM, static_cast<WPARAM>(pos), kNoParam) != 0;
}

BOOL CHeaderCtrl::GetItem(int pos, HDITEM* item) const {
    return ui::SendMessage(m_hWnd, ui::HDM_GETITEMW, static_cast<WPARAM>(pos),
                           reinterpret_cast<LPARAM>(item)) != 0;
}

BOOL CHeaderCtrl::SetItem(int pos, HDITEM* item) {
    return ui::SendMessage(m_hWnd, ui::HDM_SETITEMW, static_cast<WPARAM>(pos),
                           reinterpret_cast<LPARAM>(item)) != 0;
}

BOOL CHeaderCtrl::GetItemRect(int index, LPRECT rect) const {
    return ui::SendMessage(m_hWnd, ui::HDM_GETITEMRECT, static_cast<WPARAM>(index),
                           reinterpret_cast<LPARAM>(rect)) != 0;
}

BOOL CHeaderCtrl::Layout(HDLAYOUT* layout) {
    return ui::SendMessage(m_hWnd, ui::HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(layout)) != 0;
}

int CHeaderCtrl::HitTest(HDHITTESTINFO* info) {
    return static_cast<int>(
        ui::SendMessage(m_hWnd, ui::HDM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}

int CHeaderCtrl::SetHotDivider(CPoint point) {
    // WPARAM 1 marks LPARAM as a packed point. Each coordinate is cut to 16 bits, so x = -5 is
    // sent as 0xFFFB.
    return static_cast<int>(ui::SendMessage(
        m_hWnd, ui::HDM_SETHOTDIVIDER, 1,
        ui::MakeLParam(static_cast<uint16_t>(point.x), static_cast<uint16_t>(point.y))));
}

int CHeaderCtrl::SetHotDivider(int index) {
    // WPARAM 0 marks LPARAM as a divider index rather than a point.
    return static_cast<int>(ui::SendMessage(m_hWnd, ui::HDM_SETHOTDIVIDER, 0, index));
}

uintptr_t CHeaderCtrl::SetImageList(uintptr_t imageList) {
    // The image list is an opaque integer in both directions; nothing here interprets it.
    return static_cast<uintptr_t>(
        ui::SendMessage(m_hWnd, ui::HDM_SETIMAGELIST, 0, static_cast<LPARAM>(imageList)));
}

uintptr_t CHeaderCtrl::GetImageList() const {
    return static_cast<uintptr_t>(ui::SendMessage(m_hWnd, ui::HDM_GETIMAGELIST, 0, kNoParam));
}

BOOL CHeaderCtrl::GetOrderArray(int* array, int count) const {
    // The array must hold at least count ints. The parameter order here is (array, count), while
    // SetOrderArray takes (count, array).
    return ui::SendMessage(m_hWnd, ui::HDM_GETORDERARRAY, static_cast<WPARAM>(count),
                           reinterpret_cast<LPARAM>(array)) != 0;
}

BOOL CHeaderCtrl::SetOrderArray(int count, int* array) {
    return ui::SendMessage(m_hWnd, ui::HDM_SETORDERARRAY, static_cast<WPARAM>(count),
                           reinterpret_cast<LPARAM>(array)) != 0;
}

int CHeaderCtrl::OrderToIndex(int order) const {
    return static_cast<int>(
        ui::SendMessage(m_hWnd, ui::HDM_ORDERTOINDEX, static_cast<WPARAM>(order), kNoParam));
}

// The body is empty, so a reflected draw request on a plain header paints nothing.
void CHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

}  // namespace plat::fw
