// GetDIBits at the classic depths, and region data records.
#include "platform/ui/gdi/dib_bits.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/ui/dib.h"
#include "platform/ui/display.h"

namespace plat::ui {

namespace {

// The fixed palette of 8- and 4-bit reads: the 16 classic colours first,
// then a 6 x 6 x 6 cube, then greys.
std::vector<RGBQUAD> Palette(int bits) {
    static const uint8_t classic[16][3] = {
        {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},  {0, 0, 128}, {128, 0, 128},
        {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
        {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    std::vector<RGBQUAD> out;
    // A 1-bit read gets only two entries, black then white.
    if (bits == 1) {
        out.push_back(RGBQUAD{0, 0, 0, 0});
        out.push_back(RGBQUAD{255, 255, 255, 0});
        return out;
    }
    for (const auto& c : classic) {
        // RGBQUAD stores blue, green, red, so each triple is written in reverse.
        out.push_back(RGBQUAD{c[2], c[1], c[0], 0});
    }
    if (bits == 4) {
        return out;
    }
    // Channel steps of 51 give 0, 51, …, 255, which makes 216 entries after the 16 classic ones,
    // 232 in all.
    for (int r = 0; r < 6; ++r) {
        for (int g = 0; g < 6; ++g) {
            for (int b = 0; b < 6; ++b) {
                out.push_back(RGBQUAD{static_cast<uint8_t>(b * 51), static_cast<uint8_t>(g * 51),
                                      static_cast<uint8_t>(r * 51), 0});
            }
        }
    }
    // The remaining 24 slots are greys from 8 upward in steps of 10, up to 238, which fills the
    // table to exactly 256.
    for (int i = 0; out.size() < 256; ++i) {
        const auto v = static_cast<uint8_t>(8 + i * 10);
        out.push_back(RGBQUAD{v, v, v, 0});
    }
    return out;
}

// Picks the entry with the smallest squared RGB distance and ignores alpha; ties go to the lower
// index, and an exact match ends the search early.
int Nearest(const std::vector<RGBQUAD>& palette, uint32_t argb) {
    const int r = (argb >> 16) & 0xFF;
    const int g = (argb >> 8) & 0xFF;
    const int b = argb & 0xFF;
    int best = 0;
    int bestDistance = 1 << 30;
    for (size_t i = 0; i < palette.size(); ++i) {
        const int dr = r - palette[i].rgbRed;
        const int dg = g - palette[i].rgbGreen;
        const int db = b - palette[i].rgbBlue;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
            if (d == 0) {
                break;
            }
        }
    }
    return best;
}

// The three 32-bit masks go into the colour table area right after the header, where BI_BITFIELDS
// readers expect them.
void WriteMasks(BITMAPINFO* info, uint32_t r, uint32_t g, uint32_t b) {
    uint32_t masks[3] = {r, g, b};
    std::memcpy(info->bmiColors, masks, sizeof masks);
}

bool SupportedDepth(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

// Returns 0 on failure, 1 for a call that only fills the header, and otherwise the number of scan
// lines written.
int GetDIBits(HDC hdc, HBITMAP handle, uint32_t start, uint32_t lines, void* bits, BITMAPINFO* info,
              uint32_t usage) {
    BitmapPtr bitmap = BitmapOf(handle);
    if (DcFromHandle(hdc) == nullptr || !bitmap || info == nullptr ||
        info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || usage != DIB_RGB_COLORS) {
        return 0;
    }
    BITMAPINFOHEADER& h = info->bmiHeader;
    const int width = bitmap->Width();
    const int height = bitmap->Height();
    // A null buffer with biBitCount 0 is a format query: the header gets the bitmap's size and a
    // depth of 1 for monochrome bitmaps, else the display depth, falling back to 32 when that
    // depth is not supported.
    if (bits == nullptr && h.biBitCount == 0) {
        int depth = BitsPixelOf(bitmap.get()) == 1 ? 1 : GetDisplayBitsPerPixel();
        if (!SupportedDepth(depth)) {
            depth = 32;
        }
        h.biWidth = width;
        h.biHeight = height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<uint16_t>(depth);
        h.biCompression = depth == 16 ? BI_BITFIELDS : BI_RGB;
        // For example, width 10 at 16 bits is 160 bits, a 20-byte stride, so the image size is 20
        // times the height.
        h.biSizeImage = DibStride(width, h.biBitCount) * static_cast<uint32_t>(height);
        h.biClrUsed = 0;
        if (depth == 16) {
            WriteMasks(info, 0xF800, 0x07E0, 0x001F);
        }
        return 1;
    }
    const int depth = h.biBitCount;
    // BI_BITFIELDS is accepted only at 16 and 32 bits.
    if (!SupportedDepth(depth) || (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) ||
        (h.biCompression == BI_BITFIELDS && depth != 16 && depth != 32)) {
        return 0;
    }
    // 16-bit BI_RGB is written as 5-5-5 below; only BI_BITFIELDS gets 5-6-5.
    const bool rgb565 = depth == 16 && h.biCompression == BI_BITFIELDS;
    const uint32_t stride = DibStride(width, static_cast<uint16_t>(depth));
    std::vector<RGBQUAD> palette;
    if (depth <= 8) {
        palette = Palette(depth);
        // The caller's colour table must have room for 2, 16 or 256 entries at depth 1, 4 or 8.
        std::memcpy(info->bmiColors, palette.data(), palette.size() * sizeof(RGBQUAD));
        h.biClrUsed = 0;
    } else if (rgb565) {
        WriteMasks(info, 0xF800, 0x07E0, 0x001F);
    } else if (depth == 32 && h.biCompression == BI_BITFIELDS) {
        WriteMasks(info, 0xFF0000, 0xFF00, 0xFF);
    }
    h.biSizeImage = stride * static_cast<uint32_t>(height);
    // With a null buffer, the call stops after filling the colour table and biSizeImage.
    if (bits == nullptr) {
        return 1;
    }
    if (start >= static_cast<uint32_t>(height)) {
        return 0;
    }
    const bool topDown = h.biHeight < 0;
    const uint32_t count = std::min(lines, static_cast<uint32_t>(height) - start);
    const std::vector<uint32_t> pixels = bitmap->CopyPixels();
    auto* out = static_cast<uint8_t*>(bits);
    for (uint32_t i = 0; i < count; ++i) {
        // Row `start + i` counted from the bottom of the image.
        const int fromBottom = static_cast<int>(start + i);
        // DIB lines count from the bottom, while the pixel copy is stored top row first.
        const int y = height - 1 - fromBottom;
        const uint32_t* src = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        // A negative biHeight asks for top-down output, so the same lines are stored in reverse
        // order.
        uint8_t* row = out + static_cast<size_t>(topDown ? count - 1 - i : i) * stride;
        // Clearing is needed because indexed depths OR bits into place, and it also zeroes the
        // padding bytes.
        std::memset(row, 0, stride);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = src[x];
            const uint32_t r = (p >> 16) & 0xFF;
            const uint32_t g = (p >> 8) & 0xFF;
            const uint32_t b = p & 0xFF;
            switch (depth) {
                case 1:
                case 4:
                case 8: {
                    const int index = Nearest(palette, p);
                    const int bit = x * depth;
                    // Pixels fill from the high bits down; for example, depth 4 at x 3 is bit 12,
                    // which is byte 1 with shift 8-4-4=0, the low nibble.
                    row[bit / 8] |= static_cast<uint8_t>(index << (8 - depth - bit % 8));
                    break;
                }
                case 16: {
                    const uint16_t v =
                        rgb565
                            ? static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3))
                            : static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
                    row[2 * x] = static_cast<uint8_t>(v);
                    row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
                    break;
                }
                case 24:
                    row[3 * x] = static_cast<uint8_t>(b);
                    row[3 * x + 1] = static_cast<uint8_t>(g);
                    row[3 * x + 2] = static_cast<uint8_t>(r);
                    break;
                default:
                    std::memcpy(row + 4 * x, &p, 4);  // blue, green, red, alpha
                    break;
            }
        }
    }
    return static_cast<int>(count);
}

// Accepts only untransformed rectangle lists and returns null on any malformed input.
HRGN ExtCreateRegion(const void* transform, uint32_t bytes, const RGNDATA* data) {
    if (transform != nullptr || data == nullptr || bytes < sizeof(RGNDATAHEADER)) {
        return nullptr;
    }
    RGNDATAHEADER h;
    // The header is copied out, not read in place through the pointer.
    std::memcpy(&h, data, sizeof h);
    if (h.dwSize != sizeof(RGNDATAHEADER) || h.iType != RDH_RECTANGLES ||
        (bytes - sizeof h) / sizeof(Rect) < h.nCount) {
        return nullptr;
    }
    std::vector<Rect> rects(h.nCount);
    if (h.nCount > 0) {
        std::memcpy(rects.data(), reinterpret_cast<const uint8_t*>(data) + sizeof h,
                    h.nCount * sizeof(Rect));
    }
    // Empty rectangles are dropped before the region is built.
    std::erase_if(rects, [](const Rect& r) { return r.IsEmpty(); });
    return AdoptRegion(Region::FromRects(rects));
}

// With a null or too-small buffer this returns the byte count needed, and it returns the same
// count after a successful copy.
uint32_t GetRegionData(HRGN handle, uint32_t bytes, RGNDATA* data) {
    std::optional<Region> region = RegionOf(handle);
    if (!region) {
        return 0;
    }
    const std::vector<Rect> rects = region->Rects();
    const auto need = static_cast<uint32_t>(sizeof(RGNDATAHEADER) + rects.size() * sizeof(Rect));
    if (data == nullptr || bytes < need) {
        return need;
    }
    RGNDATAHEADER h;
    h.nCount = static_cast<uint32_t>(rects.size());
    h.nRgnSize = static_cast<uint32_t>(rects.size() * sizeof(Rect));
    // An empty region reports an all-zero bounding box.
    h.rcBound = region->IsEmpty() ? Rect{} : region->Box();
    std::memcpy(data, &h, sizeof h);
    if (!rects.empty()) {
        std::memcpy(reinterpret_cast<uint8_t*>(data) + sizeof h, rects.data(),
                    rects.size() * sizeof(Rect));
    }
    return need;
}

}  // namespace plat::ui
