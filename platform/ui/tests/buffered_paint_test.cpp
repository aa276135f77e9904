// Buffered painting: drawing at the target's coordinates reaches the target
// only when the paint ends with an update, under the target's clip; the
// alpha byte of a part of the buffer; refused handles and arguments.
#include "platform/ui/gdi/buffered_paint.h"

#include <gtest/gtest.h>

#include "platform/ui/dib_section.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi/handles.h"

namespace {

using namespace plat::ui;

// GetPixel results are compared with these constants.
constexpr ColorRef kWhite = Rgb(255, 255, 255);
constexpr ColorRef kRed = Rgb(255, 0, 0);

// A memory DC over a white 40 x 30 bitmap (or a zeroed DIB section).
struct Target {
    explicit Target(bool dib = false) {
        hdc = CreateCompatibleDcHandle(nullptr);
        // Only a DIB section fills bits, which points at its 40 x 30 pixels so a test can read
        // them directly.
        bitmap = dib ? CreateDibSection32(40, 30, &bits) : Bitmap::Create(40, 30);
        dc().SelectBitmap(bitmap);
        // The DIB section is left zeroed so that alpha bytes can be checked exactly.
        if (!dib) {
            FillRect(dc(), Rect{0, 0, 40, 30}, Brush{kWhite});
        }
    }
    ~Target() { DeleteDC(hdc); }
    // Looks the handle up again on every call and dereferences the result, so hdc must still be a
    // live DC.
    Dc& dc() { return *DcFromHandle(hdc); }

    HDC hdc = nullptr;
    BitmapPtr bitmap;
    uint32_t* bits = nullptr;
};

TEST(BufferedPaint, DrawingReachesTheTargetOnlyWhenThePaintEndsWithAnUpdate) {
    Target target;
    const Rect area{10, 5, 30, 25};
    HDC buffer = nullptr;
    HPAINTBUFFER paint = BeginBufferedPaint(target.hdc, &area, BPBF_TOPDOWNDIB, nullptr, &buffer);
    ASSERT_NE(paint, nullptr);
    ASSERT_NE(buffer, nullptr);
    FillRect(*DcFromHandle(buffer), Rect{10, 5, 20, 15}, Brush{kRed});  // target coordinates
    // Before the paint ends, a point inside the red fill is still white on the target.
    EXPECT_EQ(GetPixel(target.dc(), 12, 7), kWhite);
    EXPECT_EQ(EndBufferedPaint(paint, TRUE), plat::S_OK);
    // The fill covers 10..19 by 5..14 because right and bottom are exclusive, so (10, 5) and (19,
    // 14) are its corners.
    EXPECT_EQ(GetPixel(target.dc(), 10, 5), kRed);
    EXPECT_EQ(GetPixel(target.dc(), 19, 14), kRed);
    EXPECT_EQ(GetPixel(target.dc(), 9, 5), kWhite);  // outside the rectangle
    EXPECT_EQ(DcFromHandle(buffer), nullptr);        // the buffer's DC went with it

    // No update: nothing reaches the target. The target's clip holds.
    FillRect(target.dc(), Rect{0, 0, 40, 30}, Brush{kWhite});
    // Reuses the buffer variable, which the new paint sets to a fresh DC.
    paint = BeginBufferedPaint(target.hdc, &area, BPBF_DIB, nullptr, &buffer);
    FillRect(*DcFromHandle(buffer), area, Brush{Rgb(0, 0, 255)});
    EXPECT_EQ(EndBufferedPaint(paint, FALSE), plat::S_OK);
    EXPECT_EQ(GetPixel(target.dc(), 25, 20), kWhite);
    // The clip now allows only x from 20 to 29, so half of the area can be updated.
    target.dc().IntersectClipRect(Rect{20, 5, 30, 25});
    paint = BeginBufferedPaint(target.hdc, &area, BPBF_COMPATIBLEBITMAP, nullptr, &buffer);
    FillRect(*DcFromHandle(buffer), area, Brush{Rgb(0, 0, 255)});
    EXPECT_EQ(EndBufferedPaint(paint, TRUE), plat::S_OK);
    // (15, 20) lies inside the area but outside the clip, so it stays white.
    EXPECT_EQ(GetPixel(target.dc(), 15, 20), kWhite);
    EXPECT_EQ(GetPixel(target.dc(), 25, 20), Rgb(0, 0, 255));

    EXPECT_EQ(EndBufferedPaint(paint, TRUE), plat::E_INVALIDARG);  // ended already
}

TEST(BufferedPaint, SetAlphaWritesTheAlphaByteOfAPartOfTheBuffer) {
    Target target(/*dib=*/true);
    const Rect area{0, 0, 40, 30};
    HDC buffer = nullptr;
    HPAINTBUFFER paint = BeginBufferedPaint(target.hdc, &area, BPBF_TOPDOWNDIB, nullptr, &buffer);
    ASSERT_NE(paint, nullptr);
    FillRect(*DcFromHandle(buffer), area, Brush{kRed});  // GDI leaves alpha 0
    const Rect part{0, 0, 20, 30};
    // part covers columns 0 to 19 of every row.
    EXPECT_EQ(BufferedPaintSetAlpha(paint, &part, 128), plat::S_OK);
    EXPECT_EQ(EndBufferedPaint(paint, TRUE), plat::S_OK);
    // Index 5 * 40 + 3 is row 5, column 3, inside part: red with alpha 0x80. Column 30 lies
    // outside part and keeps alpha 0.
    EXPECT_EQ(target.bits[5 * 40 + 3], 0x80FF0000u);
    EXPECT_EQ(target.bits[5 * 40 + 30], 0x00FF0000u);

    paint = BeginBufferedPaint(target.hdc, &area, BPBF_TOPDOWNDIB, nullptr, &buffer);
    EXPECT_EQ(BufferedPaintSetAlpha(paint, nullptr, 255), plat::S_OK);  // the whole buffer
    EXPECT_EQ(EndBufferedPaint(paint, TRUE), plat::S_OK);
    // Nothing is drawn in this paint, so the update brings colour 0 with alpha 255. Index 29 * 40
    // + 39 = 1199 is the bottom-right pixel.
    EXPECT_EQ(target.bits[29 * 40 + 39], 0xFF000000u);
    EXPECT_EQ(BufferedPaintSetAlpha(paint, nullptr, 255), plat::E_INVALIDARG);
}

TEST(BufferedPaint, BadArgumentsGiveNoPaint) {
    Target target;
    const Rect area{0, 0, 10, 10};
    const Rect empty{5, 5, 5, 9};
    const Rect huge{0, 0, kMaxBitmapSide + 1, 1};
    int params = 0;
    // Each case has exactly one bad argument: a null target, a null rectangle, a zero-width
    // rectangle, a side one above kMaxBitmapSide, format 3, or non-null params.
    struct Case {
        HDC target;
        const Rect* rect;
        int format;
        const void* params;
    } cases[] = {
        {nullptr, &area, BPBF_DIB, nullptr},     {target.hdc, nullptr, BPBF_DIB, nullptr},
        {target.hdc, &empty, BPBF_DIB, nullptr}, {target.hdc, &huge, BPBF_DIB, nullptr},
        {target.hdc, &area, 3, nullptr},         {target.hdc, &area, BPBF_DIB, &params},
    };
    for (const Case& c : cases) {
        // Set to a non-null value so the check below proves that a refused paint writes nullptr
        // back.
        HDC buffer = reinterpret_cast<HDC>(1);
        EXPECT_EQ(BeginBufferedPaint(c.target, c.rect, c.format, c.params, &buffer), nullptr);
        EXPECT_EQ(buffer, nullptr);
    }
    EXPECT_EQ(EndBufferedPaint(nullptr, TRUE), plat::E_INVALIDARG);
}

}  // namespace
