// The region of a picture's non-key pixels over tiny bitmaps at every
// depth: asymmetric patterns, so a flipped row order or a mirrored run
// shows, and widths 1 to 3, so row padding shows.
#include <gtest/gtest.h>

#include <cstring>

#include "mlc/uservideo/bitmap_region.h"

namespace ui = plat::ui;

namespace {

// A pattern of rows top first; '.' is the key colour, 'x' anything else.
using Pattern = std::vector<std::string>;

std::vector<ui::Rect> Expected(const Pattern& rows) {
    std::vector<ui::Rect> runs;
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
        const std::string& row = rows[y];
        for (int x = 0; x < static_cast<int>(row.size());) {
            if (row[x] == '.') {
                ++x;
                continue;
            }
            const int start = x;
            while (x < static_cast<int>(row.size()) && row[x] != '.') {
                ++x;
            }
            runs.push_back({start, y, x, y + 1});
        }
    }
    return runs;
}

// Builds a bottom-up DIB of `depth` bits for the pattern; key pixels get
// value 0 (black), others a colour whose bytes are not all 0.
std::vector<ui::Rect> Runs(const Pattern& rows, int depth, std::vector<uint8_t>* infoStore) {
    const int width = static_cast<int>(rows[0].size());
    const int height = static_cast<int>(rows.size());
    infoStore->assign(sizeof(ui::BITMAPINFOHEADER) + 256 * sizeof(ui::RGBQUAD), 0);
    auto* info = reinterpret_cast<ui::BITMAPINFO*>(infoStore->data());
    info->bmiHeader = ui::BITMAPINFOHEADER{};
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = height;
    info->bmiHeader.biBitCount = static_cast<uint16_t>(depth);
    // Table entry 0 is black (the key), entry 7 a red that is not.
    (&info->bmiColors[0])[7].rgbRed = 0x80;
    const int stride = ((width * depth + 31) / 32) * 4;
    std::vector<uint8_t> bits(static_cast<size_t>(stride * height), 0xEE);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bits.data() + (height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const bool key = rows[y][x] == '.';
            switch (depth) {
                case 8:
                    row[x] = key ? 0 : 7;
                    break;
                case 16:
                    row[2 * x] = key ? 0 : 0x01;
                    row[2 * x + 1] = 0;
                    break;
                case 24:
                    row[3 * x] = 0;
                    row[3 * x + 1] = 0;
                    row[3 * x + 2] = key ? 0 : 0x40;
                    break;
                default:
                    const uint32_t value = key ? 0 : 0xFF000000u;  // alpha alone is not the key
                    std::memcpy(row + 4 * x, &value, 4);
            }
        }
    }
    return NonKeyRuns(*info, bits.data(), bits.size(), 0);
}

TEST(BitmapRegion, RunsAtEveryDepthAndWidth) {
    const Pattern patterns[] = {
        {"x", "."},
        {"x.", "xx", ".."},
        {"x.x", "..x", "xxx", "..."},
        {".xx", "x..", "x.x"},
    };
    for (int depth : {8, 16, 24, 32}) {
        for (const Pattern& pattern : patterns) {
            SCOPED_TRACE("depth " + std::to_string(depth) + ", first row " + pattern[0]);
            std::vector<uint8_t> info;
            EXPECT_EQ(Runs(pattern, depth, &info), Expected(pattern));
        }
    }
}

TEST(BitmapRegion, KeyColoursOtherThanBlack) {
    // A 32-bit pixel of 0x00FF8040 is the key RGB(0xFF, 0x80, 0x40).
    std::vector<uint8_t> store(sizeof(ui::BITMAPINFOHEADER) + 4, 0);
    auto* info = reinterpret_cast<ui::BITMAPINFO*>(store.data());
    info->bmiHeader = ui::BITMAPINFOHEADER{};
    info->bmiHeader.biWidth = 2;
    info->bmiHeader.biHeight = 1;
    info->bmiHeader.biBitCount = 32;
    const uint32_t pixels[2] = {0x00FF8040u, 0x00123456u};
    const auto runs = NonKeyRuns(*info, reinterpret_cast<const uint8_t*>(pixels), sizeof(pixels),
                                 ui::Rgb(0xFF, 0x80, 0x40));
    EXPECT_EQ(runs, (std::vector<ui::Rect>{{1, 0, 2, 1}}));
    // Too few bytes or an unknown depth: no runs.
    EXPECT_TRUE(NonKeyRuns(*info, reinterpret_cast<const uint8_t*>(pixels), 4, 0).empty());
    info->bmiHeader.biBitCount = 4;
    EXPECT_TRUE(NonKeyRuns(*info, reinterpret_cast<const uint8_t*>(pixels), 8, 0).empty());
}

TEST(BitmapRegion, RegionOfABitmapHandle) {
    // 3 x 2, top row "x.x", bottom row ".xx" (alpha set on non-key pixels).
    const uint32_t pixels[6] = {0xFF102030u, 0, 0xFF102030u, 0, 0xFF102030u, 0xFF102030u};
    ui::HBITMAP bitmap = ui::CreateBitmap(3, 2, 1, 32, pixels);
    ASSERT_NE(bitmap, nullptr);
    ui::HRGN region = CreateRegionFromBitmap(bitmap, 0);
    ASSERT_NE(region, nullptr);
    const bool inside[2][3] = {{true, false, true}, {false, true, true}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(ui::PtInRegion(region, x, y), inside[y][x]) << x << "," << y;
        }
    }
    ui::DeleteObject(region);
    ui::DeleteObject(bitmap);
    EXPECT_EQ(CreateRegionFromBitmap(nullptr, 0), nullptr);
}

}  // namespace
