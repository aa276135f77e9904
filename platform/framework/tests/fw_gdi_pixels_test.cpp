// Pixel tables of the handle layer's drawing: the XOR-AND-XOR masked copy,
// colour / monochrome conversions, alpha blending, GetDIBits at each depth,
// region data round trips and the DrawText placement rules.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/framework/framework.h"
#include "platform/ui/gdi/dib_bits.h"
#include "platform/ui/gdi/handles.h"

using namespace plat::fw;
namespace ui = plat::ui;

namespace {

// Serves both as the picture's transparent key and as the background colour that colour-to-mono
// copies turn white.
constexpr COLORREF kMagenta = ui::Rgb(255, 0, 255);

// A memory DC with its own 32-bit (or 1-bit) bitmap.
struct Surface {
    CDC dc;
    CBitmap bitmap;
    // Holds the DC's previous selection, which the destructor puts back before the members are
    // destroyed, so the bitmap is no longer selected when it goes.
    CBitmap* old = nullptr;
    // A colour surface takes a 32-bit bitmap from ui::Bitmap::Create. A mono surface asks
    // CreateBitmap for one plane of one bit per pixel, with no initial bits.
    Surface(int w, int h, bool mono = false) {
        dc.CreateCompatibleDC(nullptr);
        if (mono) {
            bitmap.CreateBitmap(w, h, 1, 1, nullptr);
        } else {
            bitmap.Attach(ui::AdoptBitmap(ui::Bitmap::Create(w, h)));
        }
        old = dc.SelectObject(&bitmap);
    }
    ~Surface() { dc.SelectObject(old); }
    // Reads through the DC, so the answer is a COLORREF and not the raw stored pixel.
    COLORREF At(int x, int y) { return dc.GetPixel(x, y); }
};

// The transparent copy of the skin's pictures: mask from the image's
// magenta, then XOR, AND, XOR onto the target.
TEST(GdiPixels, MaskedCopyKeepsTheTargetUnderMagenta) {
    const int w = 6;
    const int h = 4;
    Surface target(w, h);
    // A checkerboard of two colours, so any target pixel the copy changes by mistake shows up.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            target.dc.SetPixel(x, y, (x + y) % 2 ? ui::Rgb(10, 200, 30) : ui::Rgb(250, 240, 5));
        }
    }
    Surface image(w, h);
    // The image is all magenta except a 3 x 2 blue block at columns 2-4 and rows 1-2, the same box
    // the final loop treats as inside.
    image.dc.FillSolidRect(0, 0, w, h, kMagenta);
    image.dc.FillSolidRect(2, 1, 3, 2, ui::Rgb(0, 0, 255));
    std::vector<COLORREF> before;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            before.push_back(target.At(x, y));
        }
    }
    Surface mask(w, h, /*mono=*/true);
    // White background and black text on the target make mono-to-colour copies of the mask give
    // all-ones pixels for white bits and zero for black bits, which the SRCAND step relies on.
    const COLORREF oldBk = target.dc.SetBkColor(ui::Rgb(255, 255, 255));
    const COLORREF oldText = target.dc.SetTextColor(ui::Rgb(0, 0, 0));
    // Colour-to-mono copies turn pixels that equal the source DC's background colour white, so
    // magenta becomes 1 in the mask and the blue block becomes 0.
    image.dc.SetBkColor(kMagenta);
    mask.dc.BitBlt(0, 0, w, h, &image.dc, 0, 0, ui::SRCCOPY);
    EXPECT_EQ(mask.At(0, 0), ui::Rgb(255, 255, 255));  // white where magenta
    EXPECT_EQ(mask.At(2, 1), ui::Rgb(0, 0, 0));
    // Per pixel: t XOR i, then AND with the mask, then XOR i again. Where the mask is all ones
    // this gives (t^i)^i = t; where it is zero it gives 0^i = i, the image.
    target.dc.BitBlt(0, 0, w, h, &image.dc, 0, 0, ui::SRCINVERT);
    target.dc.BitBlt(0, 0, w, h, &mask.dc, 0, 0, ui::SRCAND);
    target.dc.BitBlt(0, 0, w, h, &image.dc, 0, 0, ui::SRCINVERT);
    // Restored so later calls on the target are not affected by the colours set for the copy.
    target.dc.SetBkColor(oldBk);
    target.dc.SetTextColor(oldText);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            EXPECT_EQ(target.At(x, y), inside ? ui::Rgb(0, 0, 255) : before[y * w + x])
                << x << "," << y;
        }
    }
}

TEST(GdiPixels, MonochromeConversions) {
    // Colour to mono: the source's background colour becomes white.
    Surface colour(3, 1);
    colour.dc.SetPixel(0, 0, kMagenta);
    colour.dc.SetPixel(1, 0, ui::Rgb(255, 255, 255));
    // Differs from the background colour by one in red. The black result below shows that the
    // match is exact, not nearest.
    colour.dc.SetPixel(2, 0, ui::Rgb(254, 0, 255));
    colour.dc.SetBkColor(kMagenta);
    Surface mono(3, 1, true);
    mono.dc.BitBlt(0, 0, 3, 1, &colour.dc, 0, 0, ui::SRCCOPY);
    EXPECT_EQ(mono.At(0, 0), ui::Rgb(255, 255, 255));
    EXPECT_EQ(mono.At(1, 0), ui::Rgb(0, 0, 0));  // white is not the background
    EXPECT_EQ(mono.At(2, 0), ui::Rgb(0, 0, 0));
    // Mono to colour: black takes the text colour, white the background.
    Surface out(3, 1);
    // Mono-to-colour copies take their colours from the destination DC's text and background
    // colours.
    out.dc.SetTextColor(ui::Rgb(200, 0, 0));
    out.dc.SetBkColor(ui::Rgb(0, 90, 0));
    out.dc.BitBlt(0, 0, 3, 1, &mono.dc, 0, 0, ui::SRCCOPY);
    // Pixel 0 was white in the mono surface, so it takes the green background. Pixel 1 was black,
    // so it takes the red text colour.
    EXPECT_EQ(out.At(0, 0), ui::Rgb(0, 90, 0));
    EXPECT_EQ(out.At(1, 0), ui::Rgb(200, 0, 0));
    // A 1-bit bitmap from bits: rows padded to 16 bits, 1 = white.
    const uint8_t bits[4] = {0xA0, 0x00, 0x40, 0x00};
    CBitmap pattern;
    ASSERT_TRUE(pattern.CreateBitmap(3, 2, 1, 1, bits));
    BITMAP bm;
    ASSERT_TRUE(pattern.GetBitmap(&bm));
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // Three one-bit pixels fit in one byte, yet the reported row takes two bytes.
    EXPECT_EQ(bm.bmWidthBytes, 2);
    EXPECT_EQ(ui::BitmapOf(pattern)->Pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(ui::BitmapOf(pattern)->Pixel(1, 0), 0xFF000000u);
    EXPECT_EQ(ui::BitmapOf(pattern)->Pixel(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(ui::CreateBitmap(2, 2, 1, 8, nullptr), nullptr);  // no palettes
}

TEST(GdiPixels, AlphaBlendPremultipliedAndConstant) {
    struct Case {
        uint32_t source;  // premultiplied
        uint8_t constant;
        uint8_t format;
        uint32_t expected;  // over opaque blue
    };
    // Premultiplied blend over opaque blue: the result is src + dst * (255 - a) / 255. For the
    // first case a = 0x80 keeps red 0x80, and blue becomes 255 * 127 / 255 = 0x7F. A constant
    // alpha of 128 with no per-pixel alpha gives the same numbers.
    const Case cases[] = {
        {0x80800000u, 255, ui::AC_SRC_ALPHA, 0xFF80007Fu},  // half red
        {0x00000000u, 255, ui::AC_SRC_ALPHA, 0xFF0000FFu},  // transparent: untouched
        {0xFFFF0000u, 128, 0, 0xFF80007Fu},                 // constant half
        {0xFF00FF00u, 255, ui::AC_SRC_ALPHA, 0xFF00FF00u},
    };
    for (const Case& c : cases) {
        // A fresh pair of surfaces for each case, so no result carries over.
        Surface dst(1, 1);
        dst.dc.FillSolidRect(0, 0, 1, 1, ui::Rgb(0, 0, 255));
        Surface src(1, 1);
        ui::BitmapOf(src.bitmap)->SetPixel(0, 0, c.source);
        ui::BlendFunction blend;
        blend.constantAlpha = c.constant;
        blend.alphaFormat = c.format;
        ASSERT_TRUE(dst.dc.AlphaBlend(0, 0, 1, 1, &src.dc, 0, 0, 1, 1, blend));
        const uint32_t got = ui::BitmapOf(dst.bitmap)->Pixel(0, 0);
        // Each of the four bytes is compared on its own with a tolerance of one, which absorbs
        // rounding in the divide by 255.
        for (int shift : {0, 8, 16, 24}) {
            EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF),
                        static_cast<int>((c.expected >> shift) & 0xFF), 1)
                << std::hex << c.source << " shift " << shift;
        }
    }
}

// A 3 x 2 image: red, green, blue over white, black, magenta.
TEST(GdiPixels, GetDibitsAtEachDepth) {
    Surface s(3, 2);
    const COLORREF colours[2][3] = {{ui::Rgb(255, 0, 0), ui::Rgb(0, 255, 0), ui::Rgb(0, 0, 255)},
                                    {ui::Rgb(255, 255, 255), ui::Rgb(0, 0, 0), kMagenta}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            s.dc.SetPixel(x, y, colours[y][x]);
        }
    }
    // A DC handle passed to each GetDIBits call and deleted at the end of the test.
    HDC ic = ui::CreateCompatibleDcHandle(nullptr);
    struct Case {
        uint16_t bits;
        uint32_t compression;
        // Bytes per row, rounded up to a multiple of four. Three pixels take 9 bytes at 24 bits,
        // padded to 12; 6 bytes at 16 bits, padded to 8; 3 bytes at 8 bits, padded to 4; and one
        // byte at 1 bit, padded to 4.
        uint32_t stride;
        std::vector<uint8_t> bottomRow;  // the image's second row comes first
    };
    // Bytes are in blue-green-red(-alpha) order. The 32-bit row is white, black and magenta, each
    // with alpha 255, and the 24-bit row ends in three zero pad bytes. The 16-bit words are
    // little-endian: magenta is 0xF81F in 5-6-5 and 0x7C1F in 5-5-5.
    const Case cases[] = {
        {32, ui::BI_RGB, 12, {255, 255, 255, 255, 0, 0, 0, 255, 255, 0, 255, 255}},
        {24, ui::BI_RGB, 12, {255, 255, 255, 0, 0, 0, 255, 0, 255, 0, 0, 0}},
        {16, ui::BI_BITFIELDS, 8, {0xFF, 0xFF, 0, 0, 0x1F, 0xF8, 0, 0}},  // 5-6-5
        {16, ui::BI_RGB, 8, {0xFF, 0x7F, 0, 0, 0x1F, 0x7C, 0, 0}},        // 5-5-5
        {8, ui::BI_RGB, 4, {15, 0, 13, 0}},
        {1, ui::BI_RGB, 4, {0xA0, 0, 0, 0}},  // magenta is nearer white
    };
    for (const Case& c : cases) {
        // Room for the header plus 256 four-byte colour entries, which covers an 8-bit palette or
        // the BI_BITFIELDS masks.
        std::vector<uint8_t> info(sizeof(ui::BITMAPINFOHEADER) + 256 * 4);
        auto* bi = reinterpret_cast<ui::BITMAPINFO*>(info.data());
        // Zeroed for each case, so output fields written by the previous call do not leak into the
        // next request.
        bi->bmiHeader = ui::BITMAPINFOHEADER{};
        bi->bmiHeader.biWidth = 3;
        bi->bmiHeader.biHeight = 2;
        bi->bmiHeader.biBitCount = c.bits;
        bi->bmiHeader.biCompression = c.compression;
        // Filled with 0xEE, so the expected zero pad bytes prove the call writes the padding
        // instead of leaving it.
        std::vector<uint8_t> rows(2 * c.stride, 0xEE);
        ASSERT_EQ(ui::GetDIBits(ic, s.bitmap, 0, 2, rows.data(), bi, ui::DIB_RGB_COLORS), 2)
            << c.bits;
        // GetDIBits fills in stride times rows, for example 2 x 12 = 24 at 32 bits.
        EXPECT_EQ(bi->bmiHeader.biSizeImage, 2 * c.stride);
        EXPECT_EQ(std::vector<uint8_t>(rows.begin(), rows.begin() + c.stride), c.bottomRow)
            << c.bits << " compression " << c.compression;
        // For BI_BITFIELDS the colour table returns the masks. 0xF800 and 0x07E0 are the 5-6-5 red
        // and green fields.
        if (c.compression == ui::BI_BITFIELDS) {
            uint32_t masks[3];
            std::memcpy(masks, bi->bmiColors, sizeof masks);
            EXPECT_EQ(masks[0], 0xF800u);
            EXPECT_EQ(masks[1], 0x07E0u);
        }
    }
    // Header query: the bitmap's own format; top-down with a negative height.
    ui::BITMAPINFO query{};
    query.bmiHeader.biSize = sizeof(ui::BITMAPINFOHEADER);
    // With zero lines and no buffer, the call only fills the header with the bitmap's own format
    // and returns 1.
    ASSERT_EQ(ui::GetDIBits(ic, s.bitmap, 0, 0, nullptr, &query, ui::DIB_RGB_COLORS), 1);
    EXPECT_EQ(query.bmiHeader.biWidth, 3);
    EXPECT_EQ(query.bmiHeader.biBitCount, 32);
    // 3 pixels x 4 bytes x 2 rows.
    EXPECT_EQ(query.bmiHeader.biSizeImage, 24u);
    // A negative height asks for top-down rows, so the image's first row comes first.
    query.bmiHeader.biHeight = -2;
    std::vector<uint8_t> top(24);
    ASSERT_EQ(ui::GetDIBits(ic, s.bitmap, 0, 2, top.data(), &query, ui::DIB_RGB_COLORS), 2);
    // Byte 2 of a blue-green-red-alpha pixel is red, the image's top-left colour.
    EXPECT_EQ(top[2], 255);  // red first
    // GetDIBits does not accept 12 bits per pixel, so it returns 0 lines.
    query.bmiHeader.biBitCount = 12;
    EXPECT_EQ(ui::GetDIBits(ic, s.bitmap, 0, 2, top.data(), &query, ui::DIB_RGB_COLORS), 0);
    ui::DeleteDC(ic);
}

TEST(GdiPixels, RegionDataRoundTripAndBadRecords) {
    CRgn a;
    CRgn b;
    a.CreateRectRgn(0, 0, 10, 2);
    b.CreateRectRgn(4, 2, 6, 5);
    // The two rectangles touch but cannot merge into one, so the union is a complex region.
    EXPECT_EQ(a.CombineRgn(&a, &b, ui::RGN_OR), ui::COMPLEXREGION);
    // A size of 0 and no buffer returns the byte count the data needs.
    const uint32_t need = ui::GetRegionData(a, 0, nullptr);
    std::vector<uint8_t> data(need);
    auto* rd = reinterpret_cast<ui::RGNDATA*>(data.data());
    ASSERT_EQ(ui::GetRegionData(a, need, rd), need);
    // One rectangle per band, 0,0,10,2 and 4,2,6,5, whose bound is 0,0,10,5.
    EXPECT_EQ(rd->rdh.nCount, 2u);
    EXPECT_EQ(rd->rdh.rcBound, (ui::Rect{0, 0, 10, 5}));
    HRGN back = ui::ExtCreateRegion(nullptr, need, rd);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(ui::RegionOf(back)->Rects(), ui::RegionOf(a)->Rects());
    // After a move by 1,1 the bands are 1,1,11,3 and 5,3,7,6. Point (5,5) falls in the second, and
    // (0,0) falls in neither.
    EXPECT_EQ(ui::OffsetRgn(back, 1, 1), ui::COMPLEXREGION);
    EXPECT_TRUE(ui::PtInRegion(back, 5, 5));
    EXPECT_FALSE(ui::PtInRegion(back, 0, 0));
    ui::DeleteObject(back);
    // Short byte count, wrong header size or type.
    EXPECT_EQ(ui::ExtCreateRegion(nullptr, need - 1, rd), nullptr);
    // 2 is not RDH_RECTANGLES, so the record is refused.
    rd->rdh.iType = 2;
    EXPECT_EQ(ui::ExtCreateRegion(nullptr, need, rd), nullptr);
    rd->rdh.iType = ui::RDH_RECTANGLES;
    // The count claims far more rectangles than the byte count holds, so the record must be
    // refused instead of read.
    rd->rdh.nCount = 0x10000000;
    EXPECT_EQ(ui::ExtCreateRegion(nullptr, need, rd), nullptr);
}

// Rows that hold ink of the text colour.
std::vector<int> InkRows(Surface& s, int w, int h) {
    // Adds a row once, at its first non-white pixel, so the result is ascending with no
    // duplicates. It assumes a white background.
    std::vector<int> rows;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (s.At(x, y) != ui::Rgb(255, 255, 255)) {
                rows.push_back(y);
                break;
            }
        }
    }
    return rows;
}

TEST(GdiPixels, DrawTextCentresSingleLinesOnlyAndShortensPaths) {
    const int w = 200;
    const int h = 60;
    // Runs once without DT_SINGLELINE and once with it, each time on a fresh white surface.
    for (UINT extra : {0u, static_cast<UINT>(ui::DT_SINGLELINE)}) {
        Surface s(w, h);
        s.dc.FillSolidRect(0, 0, w, h, ui::Rgb(255, 255, 255));
        // Transparent, so the text's own background does not mark rows as ink.
        s.dc.SetBkMode(ui::TRANSPARENT);
        CRect r(0, 0, w, h);
        s.dc.DrawText(u"Text", -1, &r, ui::DT_VCENTER | extra);
        const std::vector<int> rows = InkRows(s, w, h);
        ASSERT_FALSE(rows.empty());
        if (extra == 0) {
            EXPECT_LT(rows.front(), 8);  // DT_VCENTER alone: the top
        } else {
            // With a 60-pixel-high rectangle, centred single-line ink stays between rows 15 and
            // 45.
            EXPECT_GT(rows.front(), 15);
            EXPECT_LT(rows.back(), 45);
        }
    }
    Surface s(w, 20);
    CRect r(0, 0, 130, 20);
    // The bitmap records each string DrawText actually drew. Clearing it first leaves only the
    // next call's output to check.
    ui::BitmapOf(s.bitmap)->ClearDrawnTexts();
    // 130 pixels is too narrow for the whole path. The middle folders give way to "..." while the
    // drive prefix and the file name stay.
    s.dc.DrawText(u"C:\\Media\\Recorded TV\\Season 4\\clip.mpg", -1, &r,
                  ui::DT_SINGLELINE | ui::DT_PATH_ELLIPSIS);
    const std::vector<std::string> texts = ui::BitmapOf(s.bitmap)->DrawnTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("C:\\", 0), 0u) << texts[0];
    EXPECT_NE(texts[0].find("...\\clip.mpg"), std::string::npos) << texts[0];
    // The shortened text, measured in the same DC, must fit the 130-pixel rectangle.
    EXPECT_LE(s.dc.GetTextExtent(plat::Utf8ToUtf16(texts[0]).c_str(), -1).cx, 130);
    // A path that fits stays whole.
    CRect wide(0, 0, 400, 20);
    s.dc.DrawText(u"C:\\a\\b.mpg", -1, &wide, ui::DT_SINGLELINE | ui::DT_PATH_ELLIPSIS);
    EXPECT_EQ(ui::BitmapOf(s.bitmap)->DrawnTexts().back(), "C:\\a\\b.mpg");
}

}  // namespace
