/*
 * Builds a window region covering the pixels of a bitmap that do not match a key colour.
 * CreateRegionFromBitmap reads the bitmap as a device-independent bitmap through a display
 * information context. NonKeyRuns scans the pixels top row first into one-pixel-tall rectangles,
 * one for each unbroken stretch of non-key pixels. The rectangles are then packed behind a
 * region-data header for ExtCreateRegion.
 */
#include "mlc/uservideo/bitmap_region.h"

#include <cstring>
#include <memory>

namespace ui = plat::ui;

namespace {

// 0x00RRGGBB from a COLORREF (0x00BBGGRR).
uint32_t ToRgbOrder(ui::ColorRef key) {
    return ((key & 0xFF) << 16) | (key & 0xFF00) | ((key >> 16) & 0xFF);
}

// Keeps the top 5, 6 and 5 bits of red, green and blue: red 0xFF, green 0x80, blue 0x40 give
// 0xF800 | 0x400 | 0x8 = 0xFC08.
uint32_t To565(ui::ColorRef key) {
    const uint32_t r = key & 0xFF;
    const uint32_t g = (key >> 8) & 0xFF;
    const uint32_t b = (key >> 16) & 0xFF;
    return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
}

}  // namespace

// Each run is {left, top, right, bottom} with right exclusive. An unsupported depth, an empty
// size, null bits or a buffer shorter than the padded rows yields no runs.
std::vector<ui::Rect> NonKeyRuns(const ui::BITMAPINFO& info, const uint8_t* bits, size_t size,
                                 ui::ColorRef key) {
    std::vector<ui::Rect> runs;
    const ui::BITMAPINFOHEADER& header = info.bmiHeader;
    const int depth = header.biBitCount;
    const int64_t width = header.biWidth;
    const int64_t height = header.biHeight < 0 ? -int64_t{header.biHeight} : header.biHeight;
    if ((depth != 8 && depth != 16 && depth != 24 && depth != 32) || width <= 0 || height <= 0 ||
        bits == nullptr) {
        return runs;
    }
    // Rows are padded to 32-bit words: width 3 at 24 bits is 72 bits, rounded up to 96, so 12
    // bytes.
    const int64_t stride = ((width * depth + 31) / 32) * 4;
    if (stride * height > static_cast<int64_t>(size)) {
        return runs;
    }
    const uint32_t rgbKey = ToRgbOrder(key);
    const uint32_t key565 = To565(key);
    const auto isKey = [&](const uint8_t* row, int64_t x) {
        switch (depth) {
            case 8: {
                const ui::RGBQUAD& entry = (&info.bmiColors[0])[row[x]];
                // The reserved byte takes part, so an entry matches only when that byte is zero
                // and the colour equals the key.
                const uint32_t value = (uint32_t{entry.rgbReserved} << 24) |
                                       (uint32_t{entry.rgbRed} << 16) |
                                       (uint32_t{entry.rgbGreen} << 8) | entry.rgbBlue;
                return value == rgbKey;
            }
            case 16:
                return uint32_t(row[2 * x] | (row[2 * x + 1] << 8)) == key565;
            case 24:
                return ((uint32_t{row[3 * x + 2]} << 16) | (uint32_t{row[3 * x + 1]} << 8) |
                        row[3 * x]) == rgbKey;
            default: {
                uint32_t value;
                // The whole word is compared, top byte included, so a pixel that differs from the
                // key only in that byte is not key.
                std::memcpy(&value, row + 4 * x, 4);
                return value == rgbKey;
            }
        }
    };
    runs.reserve(static_cast<size_t>(height));
    for (int64_t y = 0; y < height; ++y) {
        // Bottom-up storage keeps the top row last, so output row y reads stored row height-1-y.
        const int64_t stored = header.biHeight < 0 ? y : height - 1 - y;
        const uint8_t* row = bits + stored * stride;
        int64_t x = 0;
        while (x < width) {
            while (x < width && isKey(row, x)) {
                ++x;
            }
            const int64_t start = x;
            while (x < width && !isKey(row, x)) {
                ++x;
            }
            if (x > start) {
                runs.push_back({static_cast<int>(start), static_cast<int>(y), static_cast<int>(x),
                                static_cast<int>(y + 1)});
            }
        }
    }
    return runs;
}

ui::HRGN CreateRegionFromBitmap(ui::HBITMAP bitmap, ui::ColorRef key) {
    ui::BITMAP described;
    if (bitmap == nullptr || ui::GetObjectW(bitmap, sizeof(described), &described) == 0) {
        return nullptr;
    }
    // An information context of the display reads the pixels.
    const ui::HDC context = ui::CreateCompatibleDcHandle(nullptr);
    if (context == nullptr) {
        return nullptr;
    }
    // Room for the header and a 256-entry colour table.
    std::vector<uint8_t> infoBytes(sizeof(ui::BITMAPINFOHEADER) + 256 * sizeof(ui::RGBQUAD));
    auto* info = reinterpret_cast<ui::BITMAPINFO*>(infoBytes.data());
    info->bmiHeader = ui::BITMAPINFOHEADER{};
    info->bmiHeader.biWidth = described.bmWidth;
    info->bmiHeader.biHeight = described.bmHeight;
    info->bmiHeader.biBitCount = described.bmBitsPixel;
    ui::HRGN region = nullptr;
    // The first read passes no pixel buffer and is relied on to fill biSizeImage and the colour
    // table; a zero size skips the pixel read.
    if (ui::GetDIBits(context, bitmap, 0, static_cast<uint32_t>(described.bmHeight), nullptr, info,
                      ui::DIB_RGB_COLORS) != 0 &&
        info->bmiHeader.biSizeImage > 0) {
        std::vector<uint8_t> pixels(info->bmiHeader.biSizeImage + 4);
        if (ui::GetDIBits(context, bitmap, 0, static_cast<uint32_t>(described.bmHeight),
                          pixels.data(), info, ui::DIB_RGB_COLORS) != 0) {
            const std::vector<ui::Rect> runs = NonKeyRuns(*info, pixels.data(), pixels.size(), key);
            std::vector<uint8_t> data(sizeof(ui::RGNDATAHEADER) + runs.size() * sizeof(ui::Rect));
            ui::RGNDATAHEADER head;
            head.nCount = static_cast<uint32_t>(runs.size());
            head.nRgnSize = static_cast<uint32_t>(runs.size() * sizeof(ui::Rect));
            head.rcBound = {0, 0, described.bmWidth, described.bmHeight};
            std::memcpy(data.data(), &head, sizeof(head));
            // With no runs nothing is copied, and the region gets zero rectangles.
            if (!runs.empty()) {
                std::memcpy(data.data() + sizeof(head), runs.data(), head.nRgnSize);
            }
            region = ui::ExtCreateRegion(nullptr, static_cast<uint32_t>(data.size()),
                                         reinterpret_cast<const ui::RGNDATA*>(data.data()));
        }
    }
    // The context is released on every path once it was created.
    ui::DeleteDC(context);
    return region;
}
