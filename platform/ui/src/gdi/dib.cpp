/*
 * Turns a bitmap's 32-bit ARGB pixels into Windows DIB rows at 24 or 32 bits per pixel: bottom-up,
 * padded to 4 bytes, with bytes in blue, green, red and then alpha order. DibStride gives the
 * padded row length that GetDibRows uses to size its buffer and to step between rows.
 */
#include "platform/ui/dib.h"

namespace plat::ui {

uint32_t DibStride(int32_t width, uint16_t bitCount) {
    // Negative widths count as 0, and the 64-bit product cannot overflow; for example, width 3 at
    // 24 bits is 72 bits, which rounds up to 96 bits, or 12 bytes.
    const uint64_t bits = static_cast<uint64_t>(width > 0 ? width : 0) * bitCount;
    return static_cast<uint32_t>((bits + 31) / 32 * 4);
}

std::optional<std::vector<uint8_t>> GetDibRows(const Bitmap& bitmap, uint16_t bitCount) {
    if (bitCount != 24 && bitCount != 32) {
        return std::nullopt;
    }
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    const uint32_t stride = DibStride(width, bitCount);
    const std::vector<uint32_t> pixels = bitmap.CopyPixels();
    std::vector<uint8_t> rows(static_cast<size_t>(stride) * static_cast<size_t>(height), 0);
    const size_t bytesPerPixel = bitCount / 8;
    for (int y = 0; y < height; ++y) {
        // Premultiplied colour is the colour over black.
        const uint32_t* source = pixels.data() + static_cast<size_t>(height - 1 - y) * width;
        uint8_t* out = rows.data() + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x, out += bytesPerPixel) {
            const uint32_t argb = source[x];
            out[0] = static_cast<uint8_t>(argb);
            out[1] = static_cast<uint8_t>(argb >> 8);
            out[2] = static_cast<uint8_t>(argb >> 16);
            if (bytesPerPixel == 4) {
                out[3] = static_cast<uint8_t>(argb >> 24);
            }
        }
    }
    return rows;
}

}  // namespace plat::ui
