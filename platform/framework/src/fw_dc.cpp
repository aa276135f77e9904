// CDC and the window DCs over DC handles.
#include "platform/framework/fw_dc.h"

#include <memory>
#include <utility>

#include "platform/framework/fw_window.h"
#include "window_binding.h"

namespace plat::fw {

namespace {

// A null text gives an empty view, and a negative count measures up to the terminator: u"abc" with
// count -1 yields length 3. Otherwise exactly count units are taken.
WStringView TextOf(LPCWSTR text, int count) {
    if (text == nullptr) {
        return {};
    }
    if (count < 0) {
        return WStringView(text);
    }
    return WStringView(text, static_cast<size_t>(count));
}

template <typename T>
T* Wrap(HGDIOBJ handle) {
    // A null handle gives nullptr. Otherwise a fresh T wraps the handle and its ownership moves to
    // KeepTemporary, so the caller does not own the returned pointer.
    if (handle == nullptr) {
        return nullptr;
    }
    auto object = std::make_unique<T>();
    object->m_hObject = handle;
    return static_cast<T*>(WindowBinding::KeepTemporary(std::move(object)));
}

}  // namespace

CDC::~CDC() {
    // Frees a DC this object made; a borrowed handle is refused and stays.
    if (m_hDC != nullptr) {
        // Detach clears both handles before DeleteDC runs, so this object no longer refers to the
        // freed handle.
        ui::DeleteDC(Detach());
    }
}

CDC* CDC::FromHandle(HDC hdc) {
    if (hdc == nullptr) {
        return nullptr;
    }
    // Each call builds a new CDC, even for a handle seen before. The drawing and attribute handles
    // are set to the same value, and KeepTemporary holds the object.
    auto dc = std::make_unique<CDC>();
    dc->m_hDC = dc->m_hAttribDC = hdc;
    return WindowBinding::KeepTemporary(std::move(dc));
}

BOOL CDC::Attach(HDC hdc) {
    // Attach refuses a null handle and never replaces an attached one. Both handles are set
    // together, as Detach clears them together.
    if (m_hDC != nullptr || hdc == nullptr) {
        return FALSE;
    }
    m_hDC = m_hAttribDC = hdc;
    return TRUE;
}

HDC CDC::Detach() {
    HDC h = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

BOOL CDC::CreateCompatibleDC(CDC* like) {
    // A null like passes a null handle to the creator. If creation returns null, Attach fails and
    // this returns FALSE.
    return Attach(ui::CreateCompatibleDcHandle(like != nullptr ? like->m_hDC : nullptr));
}

BOOL CDC::CreateIC(LPCWSTR driver, LPCWSTR, LPCWSTR, const void*) {
    // Only the display is a device here.
    if (driver == nullptr || WStringView(driver) != u"DISPLAY") {
        return FALSE;
    }
    // The other three arguments are ignored. The match against "DISPLAY" is exact and
    // case-sensitive.
    return Attach(ui::CreateCompatibleDcHandle(nullptr));
}

BOOL CDC::DeleteDC() {
    if (m_hDC == nullptr) {
        return FALSE;
    }
    // Returns FALSE when nothing is attached, without calling the library.
    return ui::DeleteDC(Detach()) ? TRUE : FALSE;
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object) {
    return ui::SelectObject(m_hDC, object);
}

CPen* CDC::SelectObject(CPen* pen) {
    // Whatever handle the raw select returns is wrapped as a temporary CPen. A null pen, or a null
    // returned handle, gives nullptr. The overloads below work the same way.
    return pen != nullptr ? Wrap<CPen>(SelectObject(pen->m_hObject)) : nullptr;
}

CBrush* CDC::SelectObject(CBrush* brush) {
    return brush != nullptr ? Wrap<CBrush>(SelectObject(brush->m_hObject)) : nullptr;
}

CFont* CDC::SelectObject(CFont* font) {
    return font != nullptr ? Wrap<CFont>(SelectObject(font->m_hObject)) : nullptr;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    return bitmap != nullptr ? Wrap<CBitmap>(SelectObject(bitmap->m_hObject)) : nullptr;
}

CGdiObject* CDC::SelectObject(CGdiObject* object) {
    return object != nullptr ? Wrap<CGdiObject>(SelectObject(object->m_hObject)) : nullptr;
}

int CDC::SelectObject(CRgn* region) {
    // A region goes to clipping instead and returns a region code, not an object.
    return SelectClipRgn(region);
}

CGdiObject* CDC::SelectStockObject(int index) {
    return Wrap<CGdiObject>(SelectObject(ui::GetStockObject(index)));
}

CFont* CDC::GetCurrentFont() const {
    return Wrap<CFont>(ui::GetCurrentObject(m_hDC, ui::OBJ_FONT));
}

CBitmap* CDC::GetCurrentBitmap() const {
    return Wrap<CBitmap>(ui::GetCurrentObject(m_hDC, ui::OBJ_BITMAP));
}

int CDC::SaveDC() {
    // dc() maps the attached handle to a ui::Dc. Here and in the accessors below, a missing Dc
    // turns the call into a no-op returning zero or an empty value.
    ui::Dc* d = dc();
    return d != nullptr ? d->SaveDc() : 0;
}

BOOL CDC::RestoreDC(int saved) {
    ui::Dc* d = dc();
    return d != nullptr && d->RestoreDc(saved) ? TRUE : FALSE;
}

COLORREF CDC::SetTextColor(COLORREF color) {
    ui::Dc* d = dc();
    return d != nullptr ? d->SetTextColor(color) : 0;
}

COLORREF CDC::SetBkColor(COLORREF color) {
    ui::Dc* d = dc();
    return d != nullptr ? d->SetBkColor(color) : 0;
}

COLORREF CDC::GetTextColor() const {
    ui::Dc* d = dc();
    // Reading colours also requires the Dc to have state, else 0.
    return d != nullptr && d->state() != nullptr ? ui::GetTextColor(*d) : 0;
}

COLORREF CDC::GetBkColor() const {
    ui::Dc* d = dc();
    return d != nullptr && d->state() != nullptr ? ui::GetBkColor(*d) : 0;
}

int CDC::SetBkMode(int mode) {
    ui::Dc* d = dc();
    return d != nullptr ? d->SetBkMode(mode) : 0;
}

int CDC::GetBkMode() const {
    ui::Dc* d = dc();
    return d != nullptr ? ui::GetBkMode(*d) : 0;
}

int CDC::SetMapMode(int mode) {
    ui::Dc* d = dc();
    return d != nullptr ? ui::SetMapMode(*d, mode) : 0;
}

int CDC::GetMapMode() const {
    ui::Dc* d = dc();
    return d != nullptr ? ui::GetMapMode(*d) : 0;
}

CPoint CDC::SetWindowOrg(int x, int y) {
    ui::Dc* d = dc();
    return d != nullptr ? CPoint(ui::SetWindowOrg(*d, POINT{x, y})) : CPoint();
}

CPoint CDC::GetWindowOrg() const {
    ui::Dc* d = dc();
    return d != nullptr ? CPoint(ui::GetWindowOrg(*d)) : CPoint();
}

CPoint CDC::SetViewportOrg(int x, int y) {
    ui::Dc* d = dc();
    return d != nullptr ? CPoint(d->SetViewportOrg(POINT{x, y})) : CPoint();
}

CPoint CDC::GetViewportOrg() const {
    ui::Dc* d = dc();
    return d != nullptr ? CPoint(ui::GetViewportOrg(*d)) : CPoint();
}

CSize CDC::SetWindowExt(int cx, int cy) {
    ui::Dc* d = dc();
    SIZE previous{};
    // previous is only meaningful when the set succeeds; on failure the result is (0, 0).
    return d != nullptr && ui::SetWindowExt(*d, SIZE{cx, cy}, &previous)
               ? CSize(previous.cx, previous.cy)
               : CSize(0, 0);
}

CSize CDC::SetViewportExt(int cx, int cy) {
    ui::Dc* d = dc();
    SIZE previous{};
    return d != nullptr && ui::SetViewportExt(*d, SIZE{cx, cy}, &previous)
               ? CSize(previous.cx, previous.cy)
               : CSize(0, 0);
}

void CDC::LPtoDP(LPPOINT points, int count) const {
    if (ui::Dc* d = dc()) {
        ui::LPtoDP(*d, points, count);
    }
}

void CDC::LPtoDP(LPRECT rect) const {
    if (rect != nullptr) {
        // The RECT is treated as two POINTs, (left, top) and (right, bottom), so both corners
        // convert in one call.
        LPtoDP(reinterpret_cast<LPPOINT>(rect), 2);
    }
}

void CDC::DPtoLP(LPPOINT points, int count) const {
    if (ui::Dc* d = dc()) {
        ui::DPtoLP(*d, points, count);
    }
}

void CDC::DPtoLP(LPRECT rect) const {
    if (rect != nullptr) {
        DPtoLP(reinterpret_cast<LPPOINT>(rect), 2);
    }
}

int CDC::GetDeviceCaps(int index) const {
    ui::Dc* d = dc();
    return d != nullptr ? ui::GetDeviceCaps(*d, index) : 0;
}

BOOL CDC::IsPrinting() const {
    ui::Dc* d = dc();
    // Printing is reported if the flag set on this object is on or if the Dc itself says so.
    return m_bPrinting || (d != nullptr && ui::IsPrinting(*d)) ? TRUE : FALSE;
}

int CDC::GetClipBox(LPRECT box) const {
    ui::Dc* d = dc();
    return d != nullptr ? ui::GetClipBox(*d, box) : ui::RGN_ERROR;
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
    ui::Dc* d = dc();
    // A Dc that converts to false is treated like a missing one and gives RGN_ERROR.
    if (d == nullptr || !*d) {
        return ui::RGN_ERROR;
    }
    d->IntersectClipRect(RECT{left, top, right, bottom});
    RECT box;
    // The region code comes from a fresh clip-box query after the change, not from the intersect
    // call.
    return ui::GetClipBox(*d, &box);
}

int CDC::IntersectClipRect(LPCRECT rect) {
    return rect != nullptr ? IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom)
                           : ui::RGN_ERROR;
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom) {
    ui::Dc* d = dc();
    if (d == nullptr || !*d) {
        return ui::RGN_ERROR;
    }
    d->ExcludeClipRect(RECT{left, top, right, bottom});
    RECT box;
    return ui::GetClipBox(*d, &box);
}

int CDC::ExcludeClipRect(LPCRECT rect) {
    return rect != nullptr ? ExcludeClipRect(rect->left, rect->top, rect->right, rect->bottom)
                           : ui::RGN_ERROR;
}

int CDC::SelectClipRgn(CRgn* region) {
    // Goes through the raw handle rather than dc(). A null region passes a null HRGN.
    return ui::SelectClipRgn(m_hDC, region != nullptr ? static_cast<HRGN>(*region) : nullptr);
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
    ui::Dc* d = dc();
    if (d != nullptr && rect != nullptr) {
        // The background colour becomes the fill's, as the original leaves it.
        d->SetBkColor(color);
        // Only the low 24 bits of the colour reach the brush, so 0x01FF0000 fills with 0x00FF0000.
        ui::FillRect(*d, *rect, ui::Brush{color & 0xFFFFFF, false});
    }
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
    // The width and height become right and bottom: (10, 20, 30, 40) gives {10, 20, 40, 60}.
    const RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, color);
}

void CDC::FillRect(LPCRECT rect, CBrush* brush) {
    ui::Dc* d = dc();
    if (d == nullptr || rect == nullptr || brush == nullptr) {
        return;
    }
    // If BrushOf yields nothing for this brush, nothing is drawn.
    if (auto b = ui::BrushOf(*brush)) {
        ui::FillRect(*d, *rect, *b);
    }
}

void CDC::FrameRect(LPCRECT rect, CBrush* brush) {
    ui::Dc* d = dc();
    if (d == nullptr || rect == nullptr || brush == nullptr) {
        return;
    }
    if (auto b = ui::BrushOf(*brush)) {
        ui::FrameRect(*d, *rect, *b);
    }
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom) {
    ui::Dc* d = dc();
    return d != nullptr && ui::Rectangle(*d, RECT{left, top, right, bottom}) ? TRUE : FALSE;
}

BOOL CDC::Rectangle(LPCRECT rect) {
    return rect != nullptr ? Rectangle(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

CPoint CDC::MoveTo(int x, int y) {
    ui::Dc* d = dc();
    POINT previous{};
    if (d != nullptr) {
        ui::MoveToEx(*d, POINT{x, y}, &previous);
    }
    // previous stays (0, 0) when there is no Dc.
    return CPoint(previous);
}

BOOL CDC::LineTo(int x, int y) {
    ui::Dc* d = dc();
    return d != nullptr && ui::LineTo(*d, POINT{x, y}) ? TRUE : FALSE;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
    ui::Dc* d = dc();
    return d != nullptr ? ui::SetPixel(*d, x, y, color) : 0xFFFFFFFFu;
}

COLORREF CDC::GetPixel(int x, int y) const {
    ui::Dc* d = dc();
    return d != nullptr ? ui::GetPixel(*d, x, y) : 0xFFFFFFFFu;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop) {
    ui::Dc* d = dc();
    ui::Dc* s = src != nullptr ? src->dc() : nullptr;
    if (d == nullptr) {
        return FALSE;
    }
    const RECT to{x, y, x + width, y + height};
    if (s == nullptr) {
        // Raster operations without a source (BLACKNESS, WHITENESS).
        ui::Dc none;
        // An empty ui::Dc is passed as the source, so a null or unbound src still reaches
        // ui::BitBlt.
        return ui::BitBlt(*d, to, none, POINT{xSrc, ySrc}, rop) ? TRUE : FALSE;
    }
    return ui::BitBlt(*d, to, *s, POINT{xSrc, ySrc}, rop) ? TRUE : FALSE;
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc,
                     int srcWidth, int srcHeight, DWORD rop) {
    ui::Dc* d = dc();
    ui::Dc* s = src != nullptr ? src->dc() : nullptr;
    // Unlike BitBlt, a missing source makes this fail with FALSE.
    if (d == nullptr || s == nullptr) {
        return FALSE;
    }
    return ui::StretchBlt(*d, RECT{x, y, x + width, y + height}, *s,
                          RECT{xSrc, ySrc, xSrc + srcWidth, ySrc + srcHeight}, rop)
               ? TRUE
               : FALSE;
}

BOOL CDC::AlphaBlend(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc,
                     int srcWidth, int srcHeight, ui::BlendFunction blend) {
    ui::Dc* d = dc();
    ui::Dc* s = src != nullptr ? src->dc() : nullptr;
    if (d == nullptr || s == nullptr) {
        return FALSE;
    }
    return ui::AlphaBlend(*d, RECT{x, y, x + width, y + height}, *s,
                          RECT{xSrc, ySrc, xSrc + srcWidth, ySrc + srcHeight}, blend)
               ? TRUE
               : FALSE;
}

int CDC::DrawText(LPCWSTR text, int count, LPRECT rect, UINT format) {
    ui::Dc* d = dc();
    if (d == nullptr || rect == nullptr) {
        return 0;
    }
    return ui::DrawTextW(*d, TextOf(text, count), rect, format);
}

int CDC::DrawText(const CString& text, LPRECT rect, UINT format) {
    // The CString's length is passed, so the count is explicit rather than read up to a
    // terminator.
    return DrawText(text.GetString(), text.GetLength(), rect, format);
}

BOOL CDC::TextOut(int x, int y, LPCWSTR text, int count) {
    ui::Dc* d = dc();
    if (d == nullptr) {
        return FALSE;
    }
    // The text is drawn as one unclipped line in a box 0x7FFF wide and high starting at (x, y);
    // (10, 5) gives {10, 5, 32777, 32772}. TRUE is returned whatever the draw reports.
    RECT r{x, y, x + 0x7FFF, y + 0x7FFF};
    ui::DrawTextW(*d, TextOf(text, count), &r, ui::DT_SINGLELINE | ui::DT_NOCLIP | ui::DT_NOPREFIX);
    return TRUE;
}

BOOL CDC::TextOut(int x, int y, const CString& text) {
    return TextOut(x, y, text.GetString(), text.GetLength());
}

CSize CDC::GetTextExtent(LPCWSTR text, int count) const {
    ui::Dc* d = dc();
    SIZE size{};
    if (d != nullptr) {
        // size stays (0, 0) when there is no Dc.
        ui::GetTextExtentPointW(*d, TextOf(text, count), &size);
    }
    return CSize(size.cx, size.cy);
}

CSize CDC::GetTextExtent(const CString& text) const {
    return GetTextExtent(text.GetString(), text.GetLength());
}

// ---------------------------------------------------------------------------
// Window DCs.

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd != nullptr ? wnd->GetSafeHwnd() : HWND{}) {
    ui::PaintStruct ps;
    // BeginPaint's result is turned into an HDC by AdoptDc. The erase flag and paint rectangle are
    // then copied into m_ps before the handle is attached. A null wnd uses an empty window handle.
    HDC hdc = ui::AdoptDc(ui::BeginPaint(m_hWnd, &ps));
    m_ps.hdc = hdc;
    m_ps.fErase = ps.erase ? TRUE : FALSE;
    m_ps.rcPaint = ps.paint;
    Attach(hdc);
}

CPaintDC::~CPaintDC() {
    // Detaching first keeps the base destructor from freeing the handle a second time. EndPaint
    // gets the saved paint data before the handle is deleted, and is skipped if the handle no
    // longer maps to a Dc.
    HDC hdc = Detach();
    if (ui::Dc* d = ui::DcFromHandle(hdc)) {
        ui::PaintStruct ps;
        ps.paint = m_ps.rcPaint;
        ps.erase = m_ps.fErase != FALSE;
        ui::EndPaint(m_hWnd, ps, *d);
    }
    ui::DeleteDC(hdc);
}

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd != nullptr ? wnd->GetSafeHwnd() : HWND{}) {
    Attach(ui::AdoptDc(ui::GetDC(m_hWnd)));
}

CClientDC::~CClientDC() {
    // The handle is detached before being released, so the base destructor finds nothing to free.
    ui::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd != nullptr ? wnd->GetSafeHwnd() : HWND{}) {
    Attach(ui::AdoptDc(ui::GetWindowDC(m_hWnd)));
}

CWindowDC::~CWindowDC() {
    ui::ReleaseDC(m_hWnd, Detach());
}

}  // namespace plat::fw
