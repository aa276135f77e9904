// GDI handles: numbers for DCs, pens, brushes, fonts, bitmaps and regions
// over the layer's own objects (gdi.h), for code written against handles.
//
// A handle carries its kind and a generation, so a freed, stale or foreign
// value is refused (null / false), never followed. Creating functions give
// handles the caller owns and frees with DeleteObject; stock objects are
// never freed. An object selected into a DC (or into a saved state of one)
// stays alive: DeleteObject refuses it until it is deselected, while the DC
// keeps drawing with it. Any thread may use a handle; using one DC from two
// threads at once is the caller's to avoid, as with the objects themselves.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/ui/gdi.h"

namespace plat::ui {

using HGDIOBJ = void*;
using HDC = struct HDC__*;
using HPEN = struct HPEN__*;
using HBRUSH = struct HBRUSH__*;
using HFONT = struct HFONT__*;
using HBITMAP = struct HBITMAP__*;
using HRGN = struct HRGN__*;

// Object types (GetObjectType).
inline constexpr uint32_t OBJ_PEN = 1;
inline constexpr uint32_t OBJ_BRUSH = 2;
inline constexpr uint32_t OBJ_DC = 3;
inline constexpr uint32_t OBJ_FONT = 6;
inline constexpr uint32_t OBJ_BITMAP = 7;
inline constexpr uint32_t OBJ_REGION = 8;
inline constexpr uint32_t OBJ_MEMDC = 10;

// Stock objects (GetStockObject).
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEFAULT_GUI_FONT = 17;

// Font records with the original layout.
inline constexpr int LF_FACESIZE = 32;
inline constexpr uint8_t DEFAULT_CHARSET = 1;
struct LOGFONTW {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    char16_t lfFaceName[LF_FACESIZE] = {};
};
LOGFONTW ToLogFontW(const LogFont& font);
LogFont FromLogFontW(const LOGFONTW& font);

struct BITMAP {
    int32_t bmType = 0;
    int32_t bmWidth = 0;
    int32_t bmHeight = 0;
    int32_t bmWidthBytes = 0;  // bytes per row, even
    uint16_t bmPlanes = 1;
    uint16_t bmBitsPixel = 0;
    void* bmBits = nullptr;
};
inline constexpr uint32_t BS_SOLID = 0;
inline constexpr uint32_t BS_NULL = 1;
struct LOGBRUSH {
    uint32_t lbStyle = BS_SOLID;
    ColorRef lbColor = 0;
    uintptr_t lbHatch = 0;
};
struct LOGPEN {
    uint32_t lopnStyle = PS_SOLID;
    Point lopnWidth;
    ColorRef lopnColor = 0;
};

// ---------------------------------------------------------------------------
// DC handles.

// The handle of a DC the caller keeps (a borrowed handle): valid while the
// Dc lives, whichever variable holds it; the same handle every time.
HDC HandleOf(Dc& dc);
// Hands the DC to the handle table; DeleteDC / ReleaseDC of the handle frees
// it. A DC that already had a handle keeps it.
HDC AdoptDc(Dc dc);
// The DC behind a handle; nullptr for a bad handle.
Dc* DcFromHandle(HDC hdc);
// Frees a DC the table owns (false for a borrowed or bad handle).
bool DeleteDC(HDC hdc);
int ReleaseDC(Hwnd hwnd, HDC hdc);
// A memory DC (1 x 1 stock bitmap) owned by the table.
HDC CreateCompatibleDcHandle(HDC like);

// ---------------------------------------------------------------------------
// Objects.

HPEN CreatePen(int style, int width, ColorRef color);
HBRUSH CreateSolidBrush(ColorRef color);
HFONT CreateFontIndirectW(const LOGFONTW* font);
HFONT CreateFontHandle(const LogFont& font);
// A bitmap of 1 bit (monochrome) or 32 bits per pixel on one plane; `bits`
// (optional) holds rows padded to 16 bits (1 bit) or 32-bit pixels, top row
// first. nullptr for other depths or over the size limits.
HBITMAP CreateBitmap(int width, int height, unsigned planes, unsigned bitsPixel, const void* bits);
// A bitmap like the DC's: a 1-bit one for a memory DC holding a 1-bit bitmap
// (or its stock bitmap), else 32 bits.
HBITMAP CreateCompatibleBitmap(HDC like, int width, int height);
// Gives the bitmap a handle (the table shares it).
HBITMAP AdoptBitmap(BitmapPtr bitmap);
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN AdoptRegion(Region region);

// Selects a pen, brush, font or bitmap into the DC and returns the handle
// selected before (the stock object at first); null without selecting when
// the object is null, bad, a bitmap for a DC other than a memory DC, or a
// bitmap already selected into another DC. A region is copied as the DC's
// clip and the result is the region kind, as an HGDIOBJ.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
// The object of a kind (OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP) selected.
HGDIOBJ GetCurrentObject(HDC hdc, uint32_t type);
// False for a bad handle, a DC handle and an object still selected; true for
// a stock object (which stays).
bool DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
uint32_t GetObjectType(HGDIOBJ object);
// Copies the object's record (BITMAP, LOGFONTW, LOGPEN, LOGBRUSH) into `out`
// when `size` holds it: bytes written; with `out` null, bytes needed; 0 for
// a bad handle or a short buffer.
int GetObjectW(HGDIOBJ object, int size, void* out);

// The objects behind handles (nullopt / nullptr for a bad handle).
std::optional<Pen> PenOf(HPEN pen);
std::optional<Brush> BrushOf(HBRUSH brush);
std::optional<LogFont> FontOf(HFONT font);
BitmapPtr BitmapOf(HBITMAP bitmap);
// Bits per pixel of a bitmap: 1 or 32 (0 for nullptr).
int BitsPixelOf(const Bitmap* bitmap);
std::optional<Region> RegionOf(HRGN region);

// Regions by handle. Each returns the resulting region kind (RGN_ERROR for
// a bad handle).
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
int GetRgnBox(HRGN region, Rect* box);
bool PtInRegion(HRGN region, int x, int y);
// Replaces the DC's clip with a copy of the region (null: no clip).
int SelectClipRgn(HDC hdc, HRGN region);
// The kind of a region: NULLREGION, SIMPLEREGION or COMPLEXREGION.
int RegionKind(const Region& region);

}  // namespace plat::ui
