// GDI drawing into a 32-bit DIB section leaves alpha 0 where it draws, as
// code reading the memory in the Windows form expects; alpha-aware calls
// write alpha, and the section shows as opaque colour wherever it is blitted.
#include "platform/ui/dib_section.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ui/gdi.h"

namespace {

using namespace plat::ui;

constexpr int kSide = 8;
// What the caller wrote through the pointer before drawing: half-transparent
// grey, so a touched pixel and an untouched one differ in every byte.
constexpr uint32_t kBefore = 0x80404040u;

struct Section {
    BitmapPtr bitmap;
    uint32_t* bits = nullptr;
    Dc dc;

    Section() {
        bitmap = CreateDibSection32(kSide, kSide, &bits);
        for (int i = 0; i < kSide * kSide; ++i) {
            bits[i] = kBefore;
        }
        DibPixelsWritten(*bitmap);
        dc = CreateCompatibleDC(nullptr);
        dc.SelectBitmap(bitmap);
    }
    uint32_t At(int x, int y) const { return bits[y * kSide + x]; }
};

TEST(DibSection, GdiDrawingLeavesAlphaZeroWhereItDraws) {
    struct Case {
        std::string name;
        std::function<void(Dc&)> draw;
        Point inside;     // a pixel the call draws fully
        uint32_t expect;  // its value after
    };
    const Case cases[] = {
        {"FillRect",
         [](Dc& dc) {
             FillRect(dc, {1, 1, 4, 4}, Brush{Rgb(255, 0, 0)});
         },
         {2, 2},
         0x00FF0000u},
        {"FillRect black",
         [](Dc& dc) {
             FillRect(dc, {1, 1, 4, 4}, Brush{0});
         },
         {3, 3},
         0},
        {"FrameRect",
         [](Dc& dc) {
             FrameRect(dc, {1, 1, 4, 4}, Brush{Rgb(0, 0, 255)});
         },
         {1, 2},
         0x000000FFu},
        {"Rectangle",
         [](Dc& dc) {
             dc.SelectPen(Pen{Rgb(0, 255, 0)});
             Rectangle(dc, {1, 1, 5, 5});
         },
         {1, 1},
         0x0000FF00u},
        {"LineTo",
         [](Dc& dc) {
             dc.SelectPen(Pen{Rgb(255, 255, 255)});
             MoveToEx(dc, {0, 2}, nullptr);
             LineTo(dc, {6, 2});
         },
         {3, 2},
         0x00FFFFFFu},
        {"SetPixel", [](Dc& dc) { SetPixel(dc, 2, 2, Rgb(1, 2, 3)); }, {2, 2}, 0x00010203u},
        {"BLACKNESS",
         [](Dc& dc) {
             BitBlt(dc, {1, 1, 4, 4}, dc, {0, 0}, BLACKNESS);
         },
         {2, 2},
         0},
        {"SRCINVERT",
         [](Dc& dc) {
             Dc white = CreateCompatibleDC(nullptr);
             BitmapPtr source = Bitmap::Create(kSide, kSide);
             source->Fill(0xFFFFFFFFu);
             white.SelectBitmap(source);
             BitBlt(dc, {1, 1, 4, 4}, white, {0, 0}, SRCINVERT);
         },
         {2, 2},
         0x00BFBFBFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Section section;
        c.draw(section.dc);
        EXPECT_EQ(section.At(c.inside.x, c.inside.y), c.expect);
        EXPECT_EQ(section.At(7, 7), kBefore);  // outside the drawing: as written
    }
}

TEST(DibSection, TextAndClippedDrawingTouchOnlyTheirPixels) {
    // Text: every pixel the glyphs touch (edges too) loses its alpha; the
    // rest keeps what the caller wrote. A clip and an origin place the layer.
    BitmapPtr bitmap;
    uint32_t* bits = nullptr;
    bitmap = CreateDibSection32(60, 20, &bits);
    Dc dc = CreateCompatibleDC(nullptr);
    dc.SelectBitmap(bitmap);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(Rgb(255, 255, 255));
    Rect rect{0, 0, 60, 20};
    DrawText(dc, "Wm", &rect, DT_SINGLELINE);
    int drawn = 0;
    for (int i = 0; i < 60 * 20; ++i) {
        EXPECT_EQ(bits[i] >> 24, 0u) << i;
        drawn += bits[i] != 0 ? 1 : 0;
    }
    EXPECT_GT(drawn, 10);

    Section section;
    section.dc.SetViewportOrg({2, 3});
    section.dc.IntersectClipRect({0, 0, 3, 2});  // device (2, 3) to (5, 5)
    FillRect(section.dc, {-2, -3, 6, 5}, Brush{Rgb(0, 0, 255)});
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const bool inside = x >= 2 && x < 5 && y >= 3 && y < 5;
            EXPECT_EQ(section.At(x, y), inside ? 0x000000FFu : kBefore) << x << "," << y;
        }
    }
}

TEST(DibSection, AlphaAwareCallsWriteAlphaAndBlitsShowColour) {
    Section section;
    FillRectAlpha(section.dc, {0, 0, 2, 2}, Color{0xFF00FF00u});
    EXPECT_EQ(section.At(1, 1), 0xFF00FF00u);
    // AlphaBlend of an opaque source writes alpha 255.
    Dc red = CreateCompatibleDC(nullptr);
    BitmapPtr source = Bitmap::Create(kSide, kSide);
    source->Fill(0xFFFF0000u);
    red.SelectBitmap(source);
    AlphaBlend(section.dc, {2, 0, 4, 2}, red, {0, 0, 2, 2},
               BlendFunction{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
    EXPECT_EQ(section.At(3, 1), 0xFFFF0000u);
    // A blit into the section copies the pixels as they are.
    BitBlt(section.dc, {4, 0, 6, 2}, red, {0, 0});
    EXPECT_EQ(section.At(5, 1), 0xFFFF0000u);

    // Out of the section, GDI-drawn pixels (alpha 0) are opaque colour.
    FillRect(section.dc, {0, 4, 8, 8}, Brush{Rgb(0, 0, 255)});
    Dc plain = CreateCompatibleDC(nullptr);
    BitmapPtr target = Bitmap::Create(kSide, kSide);
    plain.SelectBitmap(target);
    BitBlt(plain, {0, 0, kSide, kSide}, section.dc, {0, 0});
    EXPECT_EQ(target->Pixel(3, 5), 0xFF0000FFu);
    EXPECT_EQ(target->Pixel(1, 1), 0xFF00FF00u);
    // Section to section keeps the alpha byte.
    Section other;
    BitBlt(other.dc, {0, 0, kSide, kSide}, section.dc, {0, 0});
    EXPECT_EQ(other.At(3, 5), 0x000000FFu);
    EXPECT_EQ(other.At(7, 0), kBefore);
}

}  // namespace
