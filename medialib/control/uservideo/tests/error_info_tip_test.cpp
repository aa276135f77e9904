// The upload error tip: its size from the measured text, its shape from
// the pointer picture, the three-second timer on the virtual clock, the
// click in the owner, and the missing-picture case.
#include <gtest/gtest.h>

#include <map>

#include "mlc/uservideo/ugc_error_info_tip.h"
#include "platform/clock.h"
#include "platform/ui/automation.h"
#include "platform/ui/display.h"
#include "platform/ui/input.h"
#include "platform/ui/message.h"
#include "platform/ui/window_region.h"
#include "tip_images.h"

using namespace plat::fw;
namespace ui = plat::ui;

namespace {

class ErrorTip : public ::testing::Test {
protected:
    // With the clock manual, the tip's timer fires only when Advance moves virtual time. The owner
    // is a popup covering screen x 100 to 400 and y 100 to 300.
    void SetUp() override {
        plat::SetClockMode(plat::ClockMode::Manual);
        ui::SetScreenSize(ui::Size{800, 600});
        ASSERT_TRUE(owner_.CreateEx(0, nullptr, u"Owner", ui::WS_POPUP | ui::WS_VISIBLE, 100, 100,
                                    300, 200, HWND{}, 0));
        images_.Install();
    }
    void TearDown() override {
        CUGCErrorInfoTipWnd::ResetImageSource();
        owner_.DestroyWindow();
        plat::SetClockMode(plat::ClockMode::Real);
    }
    // Drains queued messages, delivering any timer message that has become due.
    static void Pump() {
        ui::Msg msg;
        while (ui::PeekMessage(&msg, ui::kNoWindow, 0, 0, ui::PM_REMOVE)) {
            ui::TranslateMessage(msg);
            ui::DispatchMessage(msg);
        }
    }
    // Example: Advance(2000) moves virtual time 2 s, then delivers whatever fell due.
    static void Advance(uint64_t ms) {
        plat::AdvanceClock(ms);
        Pump();
    }
    // Measures one line with a display context's default font. The tests expect the tip's text box
    // to be this width plus 12.
    static int TextWidth(const char16_t* text) {
        CDC screen;
        screen.CreateIC(u"DISPLAY", nullptr, nullptr, nullptr);
        CRect r(0, 0, 0, 0);
        screen.DrawText(text, -1, &r, ui::DT_CALCRECT | ui::DT_SINGLELINE);
        return r.Width();
    }

    CWnd owner_;
    TipImages images_;
};

TEST_F(ErrorTip, SizeFollowsTheTextAndTheShapeThePicture) {
    CUGCErrorInfoTipWnd tip;
    const char16_t* text = u"输入值必须大于等于10";
    tip.ShowTip(150, 160, text, &owner_, 7);
    ASSERT_TRUE(tip.GetSafeHwnd());
    EXPECT_TRUE(tip.IsWindowVisible());
    EXPECT_EQ(ui::GetWindow(tip.GetSafeHwnd(), ui::GW_OWNER), owner_.GetSafeHwnd());
    EXPECT_EQ(tip.GetTag(), 7);
    CRect window;
    tip.GetWindowRect(&window);
    const int box = TextWidth(text) + 12;
    // The window is 30 pixels tall and box + 21 wide. Example: if the text measures 100 pixels,
    // box is 112 and the window spans x 150 to 283.
    EXPECT_EQ(window, CRect(150, 160, 150 + box + 21, 190));
    // The pointer picture's transparent corner is outside, the body inside.
    ui::Region shape;
    ASSERT_NE(ui::GetWindowRgn(tip.GetSafeHwnd(), &shape), ui::RGN_ERROR);
    ui::HRGN handle = ui::AdoptRegion(shape);
    EXPECT_FALSE(ui::PtInRegion(handle, 0, 29));           // key pixels of image 286
    EXPECT_TRUE(ui::PtInRegion(handle, 2, 2));             // the pointer
    EXPECT_TRUE(ui::PtInRegion(handle, 18 + box / 2, 5));  // the body rectangle
    EXPECT_TRUE(ui::PtInRegion(handle, box + 20, 29));     // the right edge
    EXPECT_FALSE(ui::PtInRegion(handle, 18 + box / 2, 4));
    ui::DeleteObject(handle);
    // Lets the tip paint before it is saved as a picture.
    Pump();
    EXPECT_TRUE(
        ui::SaveWindowPng(tip.GetSafeHwnd(), std::string(std::getenv("VXT_ROOT")) + "/tip.png"));
}

// Each ShowTip restarts a 3 s hide timer. The tip is still visible 4 s after the first show, which
// shows the first timer was replaced. It is hidden 3.1 s after the second.
TEST_F(ErrorTip, HidesThreeSecondsAfterTheLastShow) {
    CUGCErrorInfoTipWnd tip;
    tip.ShowTip(10, 10, u"first", &owner_, 1);
    Advance(2000);
    EXPECT_TRUE(tip.IsWindowVisible());
    tip.ShowTip(10, 10, u"second", &owner_, 2);  // restarts the timer
    Advance(2000);
    EXPECT_TRUE(tip.IsWindowVisible());  // 4 s after the first show
    Advance(1100);
    EXPECT_FALSE(tip.IsWindowVisible());  // 3.1 s after the second
}

// Empty text creates no window on a fresh tip. On a shown tip it moves nothing, changes neither
// visibility nor tag, and restarts nothing. HideIfClickInOwner hides only when the cursor lies in
// the owner's screen rectangle, so (10,10) keeps the tip and (110,105) hides it.
TEST_F(ErrorTip, EmptyTextChangesNothingAndAClickInTheOwnerHides) {
    CUGCErrorInfoTipWnd tip;
    tip.ShowTip(10, 10, u"", &owner_, 1);
    EXPECT_FALSE(tip.GetSafeHwnd());
    tip.ShowTip(10, 10, u"x", &owner_, 1);
    tip.ShowTip(400, 400, u"", &owner_, 2);
    EXPECT_TRUE(tip.IsWindowVisible());
    EXPECT_EQ(tip.GetTag(), 1);
    ui::SetCursorPos(10, 10);  // outside the owner
    tip.HideIfClickInOwner();
    EXPECT_TRUE(tip.IsWindowVisible());
    ui::SetCursorPos(110, 105);  // the owner's top edge
    tip.HideIfClickInOwner();
    EXPECT_FALSE(tip.IsWindowVisible());
}

// Without the pointer picture the tip still shows, but no window shape is set and the hide timer
// never fires, even after 10 s of virtual time.
TEST_F(ErrorTip, WithoutThePointerPictureNoShapeAndNoTimer) {
    images_.Remove(kTipImagePointer);
    CUGCErrorInfoTipWnd tip;
    tip.ShowTip(10, 10, u"x", &owner_, 1);
    EXPECT_TRUE(tip.IsWindowVisible());
    ui::Region shape;
    EXPECT_EQ(ui::GetWindowRgn(tip.GetSafeHwnd(), &shape), ui::RGN_ERROR);
    Advance(10000);
    EXPECT_TRUE(tip.IsWindowVisible());
}

}  // namespace
