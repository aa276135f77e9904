// The upload error tip: its size and shape from the text and the skin's
// pointer bitmap, what leaves it as it was, and its auto-hide.
#include "mls/widgets/ugc_error_tip.h"

#include "kit_fixture.h"
#include "mls/settings/skin_resource.h"
#include "platform/ui/window_region.h"

namespace {

using namespace plat::fw;
namespace ui = plat::ui;

class ErrorTipTest : public kit_test::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        UseVirtualClock();
        ASSERT_TRUE(tip_.Create(RECT{0, 0, 0, 0}, &stage_));
        tip_.SetTipFont(theSkinResource.GetFont(u"FONTTAHOMA_8"));
    }
    void TearDown() override {
        tip_.DestroyWindow();
        KitTest::TearDown();
    }
    CWndUGCErrorInfoTip tip_;
};

TEST_F(ErrorTipTest, SizedByTheTextAndShapedByThePointer) {
    tip_.ShowTip(300, 200, u"上传失败：文件格式不支持");
    ASSERT_TRUE(tip_.IsWindowVisible());
    CRect window;
    tip_.GetWindowRect(&window);
    const CSize text = tip_.GetTextSize();
    EXPECT_GT(text.cx, 8);
    EXPECT_EQ(window, CRect(300, 200, 300 + text.cx + 9, 222));

    ui::Region shape;
    ASSERT_NE(ui::GetWindowRgn(tip_.m_hWnd, &shape), ui::RGN_ERROR);
    // Above the body only the pointer (from x 37) belongs to the tip.
    EXPECT_FALSE(shape.Contains(ui::Point{2, 1}));
    EXPECT_TRUE(shape.Contains(ui::Point{2, 4}));
    EXPECT_TRUE(shape.Contains(ui::Point{window.Width() - 1, 21}));
    bool pointer = false;
    for (int x = 37; x < 37 + 12; ++x) {
        pointer = pointer || shape.Contains(ui::Point{x, 1});
    }
    EXPECT_TRUE(pointer);

    // An empty text changes nothing.
    tip_.ShowTip(10, 10, u"");
    CRect same;
    tip_.GetWindowRect(&same);
    EXPECT_EQ(same, window);
    EXPECT_EQ(std::u16string(tip_.GetTipText().GetString()), u"上传失败：文件格式不支持");
}

TEST_F(ErrorTipTest, NotShownWithoutThePointerBitmap) {
    theSkinResource.Release();
    tip_.ShowTip(300, 200, u"上传失败");
    EXPECT_FALSE(tip_.IsWindowVisible());
}

TEST_F(ErrorTipTest, HidesOnceThePointerHasBeenOverItAndLeft) {
    tip_.ShowTip(300, 200, u"上传失败：网络错误");
    ASSERT_TRUE(tip_.IsWindowVisible());
    Mouse(ui::MouseAction::Move, 305, 215);
    Advance(300);
    EXPECT_TRUE(tip_.IsWindowVisible());
    Mouse(ui::MouseAction::Move, 600, 500);
    Advance(150);
    EXPECT_FALSE(tip_.IsWindowVisible());
    // Shown again and hidden by its owner.
    tip_.ShowTip(300, 200, u"上传失败：网络错误");
    tip_.HideTip();
    EXPECT_FALSE(tip_.IsWindowVisible());
}

}  // namespace
