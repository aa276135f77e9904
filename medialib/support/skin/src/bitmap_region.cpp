// CreateRegionFromBitmap: the pixels of a bitmap that differ from one
// colour, as a region of row runs (the shape of a skinned pop-up).
#include <cstring>
#include <vector>

#include "mls/skin/gdi_draw_helper.h"
#include "platform/ui/gdi/dib_bits.h"

namespace ui = plat::ui;

namespace SkinControl {

namespace {

// Room for the header and either three masks or a 256-entry colour table.
constexpr size_t kInfoBytes = sizeof(ui::BITMAPINFOHEADER) + 256 * sizeof(ui::RGBQUAD);
// Rectangles added whenever the region data is full.
constexpr uint32_t kGrowBy = 40;

// The transparent colour in the bitmap's pixel form.
uint32_t PixelOf(COLORREF color, int bitsPerPixel) {
    // COLORREF holds red in its low byte and blue in bits 16 to 23. At 16 bits a pixel is packed
    // as 5 bits red, 6 green and 5 blue, so magenta (255, 0, 255) gives (31 << 11) | (0 << 5) | 31
    // = 0xF81F. Every other depth gets 0xRRGGBB with the COLORREF's top byte kept, so magenta
    // gives 0x00FF00FF.
    const uint32_t red = color & 0xFF;
    const uint32_t green = (color >> 8) & 0xFF;
    const uint32_t blue = (color >> 16) & 0xFF;
    if (bitsPerPixel == 16) {
        return ((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3);
    }
    return (color & 0xFF000000u) | (red << 16) | (green << 8) | blue;
}

}  // namespace

// Returns null for a null bitmap, when the display context cannot be made, when either GetDIBits
// call fails, or for a depth other than 8, 16, 24 or 32.
HRGN CreateRegionFromBitmap(HBITMAP bitmap, COLORREF transparent) {
    if (bitmap == nullptr) {
        return nullptr;
    }
    CDC display;
    if (!display.CreateIC(u"DISPLAY", nullptr, nullptr, nullptr)) {
        return nullptr;
    }
    // The block is sized for the header plus a colour table or masks, since GetDIBits may write
    // either after the header.
    std::vector<uint8_t> infoBytes(kInfoBytes);
    auto* info = reinterpret_cast<ui::BITMAPINFO*>(infoBytes.data());
    info->bmiHeader = ui::BITMAPINFOHEADER{};
    // With no bits buffer, this first call only fills the header with the bitmap's width, height
    // and depth.
    if (ui::GetDIBits(display.GetSafeHdc(), bitmap, 0, 0, nullptr, info, ui::DIB_RGB_COLORS) == 0) {
        return nullptr;
    }
    const int width = info->bmiHeader.biWidth;
    // A negative height marks top-down rows, so only its size is kept.
    const int height =
        info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
    const int depth = info->bmiHeader.biBitCount;
    if (width <= 0 || height <= 0 || (depth != 8 && depth != 16 && depth != 24 && depth != 32)) {
        return nullptr;
    }
    // Asking for a positive height returns the rows bottom-up, which is why the scan reads buffer
    // row height - 1 - y for image row y.
    info->bmiHeader.biHeight = height;  // bottom-up rows
    // Rows are padded to whole 4-byte words: width 10 at 24 bits is 30 bytes, and (240 + 31) / 32
    // = 8 words gives 32 bytes.
    const size_t stride = ((static_cast<size_t>(width) * depth + 31) / 32) * 4;
    std::vector<uint8_t> bits(stride * height);
    if (ui::GetDIBits(display.GetSafeHdc(), bitmap, 0, static_cast<uint32_t>(height), bits.data(),
                      info, ui::DIB_RGB_COLORS) == 0) {
        return nullptr;
    }
    display.DeleteDC();

    const uint32_t key = PixelOf(transparent, depth);
    auto opaque = [&](const uint8_t* row, int x) {
        switch (depth) {
            // An 8-bit pixel is an index into the colour table that the second GetDIBits filled.
            // The entry is compared as 0xRRGGBB with the key's low 24 bits.
            case 8: {
                const ui::RGBQUAD& entry = info->bmiColors[row[x]];
                const uint32_t value = (static_cast<uint32_t>(entry.rgbRed) << 16) |
                                       (static_cast<uint32_t>(entry.rgbGreen) << 8) | entry.rgbBlue;
                return value != (key & 0x00FFFFFFu);
            }
            case 16: {
                uint16_t value;
                // memcpy reads the 2 bytes without assuming they are aligned.
                std::memcpy(&value, row + x * 2, 2);
                return value != (key & 0xFFFFu);
            }
            case 24: {
                // Bytes are stored blue, green, red, and the key's low byte is blue, so p[0] is
                // matched with key & 0xFF.
                const uint8_t* p = row + x * 3;
                return p[0] != (key & 0xFF) || p[1] != ((key >> 8) & 0xFF) ||
                       p[2] != ((key >> 16) & 0xFF);
            }
            // At 32 bits the whole word is compared, top byte included.
            default: {
                uint32_t value;
                std::memcpy(&value, row + x * 4, 4);
                return value != key;
            }
        }
    };

    // Room starts at one run per row and grows by kGrowBy runs whenever it is full.
    uint32_t capacity = static_cast<uint32_t>(height);
    std::vector<RECT> rects;
    rects.reserve(capacity);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = bits.data() + stride * static_cast<size_t>(height - 1 - y);
        for (int x = 0; x < width;) {
            // Transparent pixels are skipped. Each opaque stretch then becomes one run.
            if (!opaque(row, x)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < width && opaque(row, x)) {
                ++x;
            }
            if (rects.size() == capacity) {
                capacity += kGrowBy;
                rects.reserve(capacity);
            }
            // Each run is a one-pixel-high rectangle from start up to x. Opaque pixels 2 to 5 on
            // row 3 give {2, 3, 6, 4}.
            rects.push_back(RECT{start, y, x, y + 1});
        }
    }

    // The region data is the header followed directly by the rectangles.
    std::vector<uint8_t> data(sizeof(ui::RGNDATAHEADER) + rects.size() * sizeof(RECT));
    ui::RGNDATAHEADER header;
    header.nCount = static_cast<uint32_t>(rects.size());
    header.nRgnSize = static_cast<uint32_t>(rects.size() * sizeof(RECT));
    // The bounds are the whole bitmap, not just the opaque runs.
    header.rcBound = RECT{0, 0, width, height};
    std::memcpy(data.data(), &header, sizeof header);
    // When nothing is opaque the region has no rectangles, and the copy is skipped.
    if (!rects.empty()) {
        std::memcpy(data.data() + sizeof header, rects.data(), rects.size() * sizeof(RECT));
    }
    // A null transform keeps the coordinates as they are. The new region is handed to the caller;
    // nothing here keeps it.
    return ui::ExtCreateRegion(nullptr, static_cast<uint32_t>(data.size()),
                               reinterpret_cast<const ui::RGNDATA*>(data.data()));
}

}  // namespace SkinControl
