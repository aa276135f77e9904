// The double buffer: the drawing reaches the target in one copy of the
// clipping box and nowhere else; an empty box copies nothing; a printing
// target is drawn into straight.
#include <gtest/gtest.h>

#include "mls/treelist/mem_dc.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi/handles.h"

namespace {

namespace ui = plat::ui;

// kPaper fills every pixel before a test draws, so a pixel still equal to it shows that the
// buffer's copy did not reach that spot.
constexpr COLORREF kPaper = ui::Rgb(255, 255, 255);
// kInk differs from both kPaper and the blue background colour the tests set, so one pixel read
// tells which of the three reached it.
constexpr COLORREF kInk = ui::Rgb(200, 0, 0);

// Each test draws on a memory DC that holds a fresh 100×80 bitmap filled with kPaper. TearDown
// puts the DC's previous bitmap back, so canvas_ is no longer selected when the members are
// destroyed.
class MemDCTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A null argument makes the DC compatible with the screen.
        target_.CreateCompatibleDC(nullptr);
        canvas_.Attach(ui::AdoptBitmap(ui::Bitmap::Create(100, 80)));
        old_ = target_.SelectObject(&canvas_);
        target_.FillSolidRect(0, 0, 100, 80, kPaper);
    }
    void TearDown() override { target_.SelectObject(old_); }

    CDC target_;
    CBitmap canvas_;
    CBitmap* old_ = nullptr;
};

TEST_F(MemDCTest, APartialUpdateCopiesOnlyTheClipBox) {
    // The clip box is 40×20 with its top-left corner at (20,10).
    target_.IntersectClipRect(20, 10, 60, 30);
    target_.SetBkColor(ui::Rgb(0, 0, 255));
    {
        CMemDC buffer(&target_);
        EXPECT_TRUE(buffer.IsBuffered());
        EXPECT_EQ(buffer.GetRect(), CRect(20, 10, 60, 30));
        // Drawing over the whole area lands only inside the box.
        buffer.FillSolidRect(0, 0, 100, 80, kInk);
        // The buffered drawing reaches the target only when buffer is destroyed at the end of this
        // block.
        EXPECT_EQ(target_.GetPixel(30, 20), kPaper);  // nothing before the copy
    }
    // GetPixel does not report pixels outside the clip region, so the clip is removed before the
    // edges are read.
    target_.SelectClipRgn(nullptr);
    // Left and top edges are inside the box, and right and bottom are outside: 59 and 29 are ink,
    // while 19, 60 and 30 are paper.
    EXPECT_EQ(target_.GetPixel(20, 10), kInk);
    EXPECT_EQ(target_.GetPixel(59, 29), kInk);
    EXPECT_EQ(target_.GetPixel(19, 10), kPaper);
    EXPECT_EQ(target_.GetPixel(60, 29), kPaper);
    EXPECT_EQ(target_.GetPixel(59, 30), kPaper);
}

TEST_F(MemDCTest, AnUntouchedBufferCopiesTheBackgroundColour) {
    target_.IntersectClipRect(0, 0, 10, 10);
    target_.SetBkColor(ui::Rgb(0, 0, 255));
    { CMemDC buffer(&target_); }
    target_.SelectClipRgn(nullptr);
    // Nothing was drawn, so the blue here shows that the buffer starts filled with the target's
    // background colour.
    EXPECT_EQ(target_.GetPixel(5, 5), ui::Rgb(0, 0, 255));
    // (10,10) lies just past the 10×10 box.
    EXPECT_EQ(target_.GetPixel(10, 10), kPaper);
}

TEST_F(MemDCTest, AnEmptyClipCopiesNothing) {
    // Left equals right, so the clip box is empty.
    target_.IntersectClipRect(40, 40, 40, 40);
    {
        CMemDC buffer(&target_);
        EXPECT_FALSE(buffer.IsBuffered());
        EXPECT_TRUE(buffer.GetRect().IsRectEmpty());
        buffer.FillSolidRect(0, 0, 100, 80, kInk);
    }
    target_.SelectClipRgn(nullptr);
    // The loops sample every seventh pixel: 15 columns (0 to 98) times 12 rows (0 to 77). ASSERT
    // stops at the first pixel that changed and prints its coordinates.
    for (int y = 0; y < 80; y += 7) {
        for (int x = 0; x < 100; x += 7) {
            ASSERT_EQ(target_.GetPixel(x, y), kPaper) << x << "," << y;
        }
    }
}

TEST_F(MemDCTest, APrintingTargetIsDrawnStraight) {
    // The target is marked as printing both in the wrapper's flag and in the platform DC itself.
    target_.m_bPrinting = TRUE;
    ui::SetPrinting(*target_.dc(), true);
    {
        CMemDC buffer(&target_);
        EXPECT_FALSE(buffer.IsBuffered());
        // Unbuffered, the buffer draws through the target's own handle.
        EXPECT_EQ(buffer.GetSafeHdc(), target_.GetSafeHdc());
        buffer.FillSolidRect(5, 5, 10, 10, kInk);
        EXPECT_EQ(target_.GetPixel(6, 6), kInk);  // at once
    }
    // The target's handle survives the buffer.
    EXPECT_EQ(target_.GetPixel(6, 6), kInk);
    // Both marks are cleared before TearDown, in the reverse order of setting.
    ui::SetPrinting(*target_.dc(), false);
    target_.m_bPrinting = FALSE;
}

}  // namespace
