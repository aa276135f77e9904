// The image button: which image each state draws, image loading, hover
// tracking, and no double-click notification for the parent.
#include "mls/widgets/poly_button.h"

#include "kit_fixture.h"
#include "mls/skin/skin_image.h"

namespace {

using namespace plat::fw;
namespace ui = plat::ui;

constexpr COLORREF kPaper = ui::Rgb(1, 2, 3);

class PolyButtonTest : public kit_test::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        UseVirtualClock();
        ASSERT_TRUE(button_.Create(u"", ui::WS_CHILD | ui::WS_VISIBLE | ui::BS_OWNERDRAW,
                                   RECT{20, 20, 60, 40}, &stage_, 151));
        button_.SetStretch(TRUE);
    }
    // Draws the button in `state` on paper; whether anything was drawn.
    bool DrawsIn(UINT state) {
        CClientDC screen(&stage_);
        CDC memory;
        memory.CreateCompatibleDC(&screen);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&screen, 40, 20);
        CBitmap* old = memory.SelectObject(&bitmap);
        memory.FillSolidRect(0, 0, 40, 20, kPaper);
        DRAWITEMSTRUCT draw{};
        draw.CtlType = ui::ODT_BUTTON;
        draw.itemState = state;
        draw.hDC = memory.m_hDC;
        draw.rcItem = RECT{0, 0, 40, 20};
        button_.DrawItem(&draw);
        bool drawn = false;
        for (int x = 0; x < 40 && !drawn; x += 3) {
            for (int y = 0; y < 20 && !drawn; y += 3) {
                drawn = memory.GetPixel(x, y) != kPaper;
            }
        }
        memory.SelectObject(old);
        return drawn;
    }
    CPolyButton button_;
};

TEST_F(PolyButtonTest, OnlyANormalImageDrawsNothingInOtherStates) {
    ASSERT_TRUE(button_.LoadImages(233, 0, 0, 0, 0));
    ASSERT_NE(button_.GetNormalImage(), nullptr);
    EXPECT_TRUE(DrawsIn(0));
    EXPECT_FALSE(DrawsIn(ui::ODS_SELECTED));
    EXPECT_FALSE(DrawsIn(ui::ODS_DISABLED));
    // Hovered: the pointer over the button.
    CRect r;
    button_.GetWindowRect(&r);
    Mouse(ui::MouseAction::Move, r.left + 5, r.top + 5);
    ASSERT_TRUE(button_.IsHovering());
    EXPECT_FALSE(DrawsIn(0));
}

TEST_F(PolyButtonTest, AZeroIdKeepsTheImageAndAFailedLoadEmptiesTheSlot) {
    ASSERT_TRUE(button_.LoadImages(233, 251, 243, 233, 0));
    CSkinImage* hover = button_.GetHoverImage();
    ASSERT_NE(hover, nullptr);
    const CSize first = button_.GetNormalImage()->GetSize(static_cast<CDC*>(nullptr));
    EXPECT_TRUE(button_.LoadImages(259, 0, 0, 0, 0));
    EXPECT_EQ(button_.GetHoverImage(), hover);
    EXPECT_NE(button_.GetPressedImage(), nullptr);
    EXPECT_NE(CSize(button_.GetNormalImage()->GetSize(static_cast<CDC*>(nullptr))), first);
    // An id with no resource: the slot is emptied, the result still TRUE.
    EXPECT_TRUE(button_.LoadImages(0, 0, 9999, 0, 0));
    EXPECT_EQ(button_.GetHoverImage(), nullptr);
    EXPECT_NE(button_.GetNormalImage(), nullptr);
}

TEST_F(PolyButtonTest, HoverEndsOnceThePointerLeavesAndNoDoubleClickReachesTheParent) {
    ASSERT_TRUE(button_.LoadImages(233, 251, 243, 233, 0));
    CRect r;
    button_.GetWindowRect(&r);
    Mouse(ui::MouseAction::Move, r.left + 5, r.top + 5);
    EXPECT_TRUE(button_.IsHovering());
    EXPECT_TRUE(DrawsIn(0));  // the hover image
    Mouse(ui::MouseAction::Move, r.right + 50, r.top + 5);
    Advance(60);
    EXPECT_FALSE(button_.IsHovering());

    Mouse(ui::MouseAction::DoubleClick, r.left + 5, r.top + 5);
    ASSERT_FALSE(stage_.commands.empty());
    for (const WPARAM command : stage_.commands) {
        EXPECT_EQ(ui::LoWord(command), 151u);
        EXPECT_NE(ui::HiWord(command), ui::BN_DOUBLECLICKED);
    }
}

}  // namespace
