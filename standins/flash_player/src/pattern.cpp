/*
 * Draws a synthetic test frame one pixel at a time and reads its frame number back. PatternPixel
 * picks each pixel's colour in priority order: a marker pixel at the origin that carries the frame
 * number, then the frame number drawn as large digits on a dark box, then a light top bar, then a
 * square that slides with the frame, and last a diagonal striped gradient. RenderFrame fills a
 * whole buffer through PatternPixel. FrameNumberOf recovers the number from the marker pixel of
 * such a buffer.
 */
#include "flash_player/pattern.h"

#include <cstring>

namespace flash_player {
namespace {

// 5 x 7 digits, one row per byte, bit 4 the leftmost column.
constexpr uint8_t kDigits[10][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
};
// Each font pixel becomes a 4 x 4 square, so a digit covers 20 x 28 pixels.
constexpr int kScale = 4;
constexpr int kTextLeft = 8;
constexpr int kTextTop = 12;
constexpr int kCell = 6 * kScale;  // a digit and its gap
constexpr int kBlock = 32;
constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
    return kOpaque | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

// True when (x, y) lies on a stroke of the frame number's digits; `inBox`
// tells whether it lies in the dark box behind them.
bool OnDigit(uint32_t frame, int x, int y, bool* inBox) {
    char text[12];
    int count = 0;
    uint32_t value = frame;
    do {
        text[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    // The box extends one scaled pixel beyond the text on the left and top; for frame 123 (count
    // 3) it spans x 4..79 and y 8..43.
    const int left = kTextLeft - kScale;
    const int top = kTextTop - kScale;
    const int right = kTextLeft + count * kCell;
    const int bottom = kTextTop + 8 * kScale;
    *inBox = x >= left && x < right && y >= top && y < bottom;
    // Box pixels left of or above the text are border only, never strokes.
    if (!*inBox || x < kTextLeft || y < kTextTop) {
        return false;
    }
    // For frame 123, pixel (40, 20) gives cell 1, column 2 and row 2, so it reads row 2 of digit
    // '2'; text holds the digits reversed, hence count - 1 - cell.
    const int cell = (x - kTextLeft) / kCell;
    const int column = (x - kTextLeft) % kCell / kScale;
    const int row = (y - kTextTop) / kScale;
    // Column 5 of each cell is the gap between digits, and row 7 is the box's bottom margin.
    if (cell >= count || column >= 5 || row >= 7) {
        return false;
    }
    const int digit = text[count - 1 - cell] - '0';
    return (kDigits[digit][row] >> (4 - column) & 1) != 0;
}

}  // namespace

uint32_t PatternPixel(uint32_t frame, int x, int y, int width, int height) {
    if (x == 0 && y == 0) {
        // The origin pixel keeps only the low 24 bits of the frame, so frame 16777217 is stored as
        // 1.
        return kOpaque | (frame & 0xFFFFFF);
    }
    bool inBox = false;
    if (OnDigit(frame, x, y, &inBox)) {
        return Rgb(255, 255, 255);
    }
    if (inBox) {
        return Rgb(16, 16, 16);
    }
    if (y < 4) {
        return Rgb(240, 240, 240);
    }
    // travel is how far the block can move; width 640 gives 608, and frame 200 then puts the
    // block's left edge at 1000 % 608 = 392. Widths up to 32 keep it at 0.
    const int travel = width > kBlock ? width - kBlock : 1;
    const int blockLeft = static_cast<int>(frame * 5 % static_cast<uint32_t>(travel));
    const int blockTop = height / 2 - kBlock / 2;
    if (x >= blockLeft && x < blockLeft + kBlock && y >= blockTop && y < blockTop + kBlock) {
        return Rgb(250, 210, 40);
    }
    // Red rises from 0 at the left edge to 200 at the right edge; the one-pixel case avoids
    // dividing by zero.
    const uint32_t red = width > 1 ? static_cast<uint32_t>(x * 200 / (width - 1)) : 0;
    const uint32_t green = height > 1 ? static_cast<uint32_t>(y * 200 / (height - 1)) : 0;
    // Diagonal bands 16 pixels wide that shift by 3 pixels each frame.
    const bool stripe = (static_cast<uint32_t>(x + y) + frame * 3) / 16 % 2 == 0;
    return Rgb(red, green, stripe ? 160 : 90);
}

void RenderFrame(uint8_t* pixels, int width, int height, int pitch, uint32_t frame) {
    for (int y = 0; y < height; ++y) {
        // pitch is the row length in bytes and may exceed width * 4; each row must be aligned for
        // 32-bit stores.
        auto* row = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) *
                                                             static_cast<size_t>(pitch));
        for (int x = 0; x < width; ++x) {
            row[x] = PatternPixel(frame, x, y, width, height);
        }
    }
}

uint32_t FrameNumberOf(const uint8_t* pixels) {
    uint32_t first = 0;
    // memcpy reads the marker pixel without an alignment requirement, in the same byte order
    // RenderFrame wrote it.
    std::memcpy(&first, pixels, sizeof(first));
    return first & 0xFFFFFF;
}

}  // namespace flash_player
