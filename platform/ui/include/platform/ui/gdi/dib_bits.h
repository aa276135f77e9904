// Reading a bitmap's pixels as a device-independent bitmap (GetDIBits),
// and regions to and from their data records (ExtCreateRegion).
#pragma once

#include <cstdint>

#include "platform/ui/gdi/handles.h"

namespace plat::ui {

inline constexpr uint32_t BI_RGB = 0;
inline constexpr uint32_t BI_BITFIELDS = 3;
inline constexpr uint32_t DIB_RGB_COLORS = 0;

struct BITMAPINFOHEADER {
    uint32_t biSize = 40;
    int32_t biWidth = 0;
    int32_t biHeight = 0;  // positive: bottom-up rows; negative: top-down
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 0;
    uint32_t biCompression = BI_RGB;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);
struct RGBQUAD {
    uint8_t rgbBlue = 0;
    uint8_t rgbGreen = 0;
    uint8_t rgbRed = 0;
    uint8_t rgbReserved = 0;
};
// The header followed by its colour table or masks; callers allocate room
// for as many entries as the depth needs (256 at 8 bits, 3 masks).
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

// With `bits` null and biBitCount 0: fills the header with the bitmap's own
// format (1 bit for a monochrome bitmap, else the display's depth: 16 bits
// as BI_BITFIELDS 5-6-5 with its masks after the header) and the image size.
// With `bits` null and a depth set: fills biSizeImage and the colour table
// or masks. With `bits`: copies `lines` rows from row `start` (counted from
// the bottom) at 1, 4, 8 (a fixed palette, written to the table), 16 (5-5-5,
// or with BI_BITFIELDS 5-6-5), 24 or 32 bits per pixel, each row padded to
// 4 bytes, bottom-up unless biHeight is negative. Returns the rows copied
// (or 1 for a query); 0 for a bad handle, depth or argument.
int GetDIBits(HDC hdc, HBITMAP bitmap, uint32_t start, uint32_t lines, void* bits, BITMAPINFO* info,
              uint32_t usage);

// Region data: a 32-byte header of type RDH_RECTANGLES, then the rectangles.
inline constexpr uint32_t RDH_RECTANGLES = 1;
struct RGNDATAHEADER {
    uint32_t dwSize = 32;
    uint32_t iType = RDH_RECTANGLES;
    uint32_t nCount = 0;
    uint32_t nRgnSize = 0;
    Rect rcBound;
};
static_assert(sizeof(RGNDATAHEADER) == 32);
struct RGNDATA {
    RGNDATAHEADER rdh;
    char Buffer[1];
};
// The region of the data's rectangles; null when the header or the byte
// count does not hold them. The transform must be null (none is modelled).
HRGN ExtCreateRegion(const void* transform, uint32_t bytes, const RGNDATA* data);
// Bytes needed with `data` null or `bytes` too small (then nothing is
// written), else bytes written; 0 for a bad handle.
uint32_t GetRegionData(HRGN region, uint32_t bytes, RGNDATA* data);

}  // namespace plat::ui
