// GDI object wrappers.
#include "platform/framework/fw_gdi_object.h"

#include <cmath>
#include <memory>

#include "platform/framework/fw_dc.h"
#include "window_binding.h"

namespace plat::fw {

namespace {

// Wraps a handle in a fresh T that WindowBinding::KeepTemporary takes over. A null handle gives
// null and creates no wrapper.
template <typename T, typename H>
T* Temporary(H handle) {
    if (handle == nullptr) {
        return nullptr;
    }
    auto object = std::make_unique<T>();
    object->m_hObject = handle;
    return static_cast<T*>(WindowBinding::KeepTemporary(std::move(object)));
}

}  // namespace

// The destructor deletes whatever handle is held, so Detach first if the handle must outlive the
// object.
CGdiObject::~CGdiObject() {
    DeleteObject();
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ handle) {
    return Temporary<CGdiObject>(handle);
}

// Refuses when a handle is already held or the new one is null. For the same reason, each Create
// method below returns FALSE on an object that already holds a handle or when creation yields
// null.
BOOL CGdiObject::Attach(HGDIOBJ handle) {
    if (m_hObject != nullptr || handle == nullptr) {
        return FALSE;
    }
    m_hObject = handle;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

// A failed delete leaves the handle held; only a successful delete clears it.
BOOL CGdiObject::DeleteObject() {
    if (m_hObject == nullptr || !ui::DeleteObject(m_hObject)) {
        return FALSE;
    }
    m_hObject = nullptr;
    return TRUE;
}

BOOL CGdiObject::CreateStockObject(int index) {
    return Attach(ui::GetStockObject(index));
}

CPen* CPen::FromHandle(HPEN pen) {
    return Temporary<CPen>(pen);
}

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
    return Attach(ui::CreatePen(style, width, color));
}

CBrush* CBrush::FromHandle(HBRUSH brush) {
    return Temporary<CBrush>(brush);
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    return Attach(ui::CreateSolidBrush(color));
}

CFont* CFont::FromHandle(HFONT font) {
    return Temporary<CFont>(font);
}

BOOL CFont::CreateFontIndirect(const LOGFONT* font) {
    return Attach(ui::CreateFontIndirectW(font));
}

// The height in pixels is tenths of a point times dpi over 720, rounded: 120 tenths at 96 dpi
// gives 16, stored as -16. Without a usable DC, 96 dpi is assumed.
BOOL CFont::CreatePointFont(int pointSizeTenths, LPCWSTR face, CDC* dc) {
    int dpi = 96;
    if (dc != nullptr && dc->GetSafeHdc() != nullptr) {
        dpi = dc->GetDeviceCaps(ui::LOGPIXELSY);
    }
    LOGFONT lf;
    // A negative height asks for the character height (without leading).
    lf.lfHeight = -static_cast<int32_t>(std::lround(pointSizeTenths * dpi / 720.0));
    lf.lfCharSet = ui::DEFAULT_CHARSET;
    // The face name is copied up to LF_FACESIZE - 1 characters, stopping at its terminator or at
    // once for a null face.
    for (int i = 0; face != nullptr && face[i] != 0 && i < ui::LF_FACESIZE - 1; ++i) {
        lf.lfFaceName[i] = face[i];
    }
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight,
                       BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                       BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCWSTR face) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    for (int i = 0; face != nullptr && face[i] != 0 && i < ui::LF_FACESIZE - 1; ++i) {
        lf.lfFaceName[i] = face[i];
    }
    return CreateFontIndirect(&lf);
}

CBitmap* CBitmap::FromHandle(HBITMAP bitmap) {
    return Temporary<CBitmap>(bitmap);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    // A null DC fails before anything is created.
    return dc != nullptr && Attach(ui::CreateCompatibleBitmap(dc->GetSafeHdc(), width, height));
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPixel, const void* bits) {
    return Attach(ui::CreateBitmap(width, height, planes, bitsPixel, bits));
}

CSize CBitmap::GetBitmapDimension() const {
    BITMAP bm;
    // A bitmap whose description cannot be read reports 0 by 0.
    return GetBitmap(&bm) != 0 ? CSize(bm.bmWidth, bm.bmHeight) : CSize(0, 0);
}

CRgn* CRgn::FromHandle(HRGN region) {
    return Temporary<CRgn>(region);
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
    return Attach(ui::CreateRectRgn(left, top, right, bottom));
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT rect) {
    // A null rect fails without creating a region.
    return rect != nullptr && CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

// This region receives the combination of a and b; a null operand is passed on as a null handle.
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
    return ui::CombineRgn(*this, a != nullptr ? static_cast<HRGN>(*a) : nullptr,
                          b != nullptr ? static_cast<HRGN>(*b) : nullptr, mode);
}

int CRgn::CopyRgn(const CRgn* source) {
    // Copying is a combine in copy mode, with only the source as operand.
    return CombineRgn(source, nullptr, ui::RGN_COPY);
}

int CRgn::OffsetRgn(int dx, int dy) {
    return ui::OffsetRgn(*this, dx, dy);
}

int CRgn::GetRgnBox(LPRECT box) const {
    return ui::GetRgnBox(*this, box);
}

BOOL CRgn::PtInRegion(int x, int y) const {
    return ui::PtInRegion(*this, x, y) ? TRUE : FALSE;
}

}  // namespace plat::fw
