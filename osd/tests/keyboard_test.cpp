// Keys and the mouse on the top-most visible box, and the order of the
// click and result callbacks.
#include <gtest/gtest.h>

#include "dialog_fixture.h"

namespace {

namespace ui = plat::ui;
using namespace osd_test;
using Events = std::vector<CallbackEvent>;

// Adds nothing to DialogFixture; it only groups these tests under their own name.
class KeyboardTest : public DialogFixture {};

TEST_F(KeyboardTest, FocusWalksAndReturnActivatesCancel) {
    PanelkitHandle box = Make(OSD_BOX_CHECK);
    osd_.ShowWindow(box, 1);
    const ui::Hwnd hwnd = VisibleBox();
    ASSERT_TRUE(hwnd);
    // A newly shown box puts the focus on OK, drawn in the flat skin's focus colour at OK's scaled
    // centre.
    EXPECT_TRUE(FocusShownAt(hwnd, kOkCentre));

    // Right walks OK, then Cancel, then the check box.
    Press(ui::VK_RIGHT);
    EXPECT_TRUE(FocusShownAt(hwnd, kCancelCentre));
    EXPECT_FALSE(FocusShownAt(hwnd, kOkCentre));
    Press(ui::VK_RIGHT);
    EXPECT_TRUE(FocusShownAt(hwnd, kCheckCentre));
    Press(ui::VK_RIGHT);  // the last control: the focus does not wrap
    EXPECT_TRUE(FocusShownAt(hwnd, kCheckCentre));
    Press(ui::VK_LEFT);
    EXPECT_TRUE(FocusShownAt(hwnd, kCancelCentre));
    // Moving the focus runs no callback.
    EXPECT_TRUE(CallbackLog::Get().Take().empty());

    Press(ui::VK_RETURN);
    // Shown with notifyClicks 1, Return on Cancel logs the click first, then result 1, and hides
    // the box.
    EXPECT_EQ(CallbackLog::Get().Take(), (Events{Click(IDC_OSD_CANCEL), Result(box, 1)}));
    EXPECT_FALSE(ui::IsWindowVisible(hwnd));
}

TEST_F(KeyboardTest, LeftOnANewBoxKeepsOkAndPlainBoxesSkipTheHiddenCheckBox) {
    PanelkitHandle box = Make(OSD_BOX_MESSAGE);
    osd_.ShowWindow(box, 0);
    const ui::Hwnd hwnd = VisibleBox();
    ASSERT_TRUE(hwnd);
    // Left from OK, the first control, leaves the focus there.
    Press(ui::VK_LEFT);
    EXPECT_TRUE(FocusShownAt(hwnd, kOkCentre));
    Press(ui::VK_RIGHT);
    Press(ui::VK_RIGHT);
    // On a message box the check box is hidden, so two Rights stop at Cancel and the check box's
    // centre shows only the ground colour.
    EXPECT_TRUE(FocusShownAt(hwnd, kCancelCentre));
    EXPECT_EQ(PixelAt(hwnd, Scaled(kCheckCentre).x, Scaled(kCheckCentre).y) & 0xFFFFFF,
              osd_skin::kFlatGround & 0xFFFFFF);
    Press(ui::VK_RETURN);
    // Shown with notifyClicks 0: only the result callback runs.
    EXPECT_EQ(CallbackLog::Get().Take(), (Events{Result(box, 1)}));
}

TEST_F(KeyboardTest, WithTheFocusedButtonHiddenRightTakesTheFirstAndLeftTheLast) {
    PanelkitHandle first = Make(OSD_BOX_CHECK);
    osd_.SetOKVisible(first, 0);
    osd_.ShowWindow(first, 1);
    ui::Hwnd hwnd = VisibleBox();
    ASSERT_TRUE(hwnd);
    Press(ui::VK_RETURN);  // nothing is focused
    EXPECT_TRUE(CallbackLog::Get().Take().empty());
    // With nothing focused, Right takes the first visible control, which here is Cancel because OK
    // is hidden.
    Press(ui::VK_RIGHT);
    EXPECT_TRUE(FocusShownAt(hwnd, kCancelCentre));
    osd_.Hide(first);

    PanelkitHandle second = Make(OSD_BOX_CHECK);
    osd_.SetOKVisible(second, 0);
    osd_.SetOKVisible(second, 0);  // the remembered value: nothing to do
    osd_.ShowWindow(second, 1);
    hwnd = VisibleBox();
    ASSERT_TRUE(hwnd);
    // With nothing focused, Left takes the last visible control, the check box.
    Press(ui::VK_LEFT);
    EXPECT_TRUE(FocusShownAt(hwnd, kCheckCentre));
    Press(ui::VK_RETURN);
    // A check box press logs only a click and no result. Its id names the state before the press:
    // CHECK_OFF as the state goes from 0 to 1.
    EXPECT_EQ(CallbackLog::Get().Take(), (Events{Click(IDC_OSD_CHECK_OFF)}));
    EXPECT_EQ(osd_.GetCheckBox(second), 1);
}

TEST_F(KeyboardTest, ReturnActsOnTheBoxShownLast) {
    PanelkitHandle a = Make(OSD_BOX_MESSAGE);
    PanelkitHandle b = Make(OSD_BOX_MESSAGE);
    osd_.ShowWindow(a, 0);
    osd_.ShowWindow(b, 0);
    Press(ui::VK_RETURN);
    // Shown with notifyClicks 0, Return on the focused OK logs only result 0 from b.
    EXPECT_EQ(CallbackLog::Get().Take(), (Events{Result(b, 0)}));
    Press(ui::VK_RETURN);  // b hid itself: now a
    EXPECT_EQ(CallbackLog::Get().Take(), (Events{Result(a, 0)}));
    Press(ui::VK_RETURN);  // no box visible
    EXPECT_TRUE(CallbackLog::Get().Take().empty());

    osd_.ShowWindow(a, 0);
    osd_.ShowWindow(b, 0);
    osd_.ShowWindow(a, 0);  // a again: it has the highest stacking number
    Press(ui::VK_RETURN);
    EXPECT_EQ(CallbackLog::Get().Take(), (Events{Result(a, 0)}));
}

TEST_F(KeyboardTest, CheckBoxTogglesAndKeepsTheFocus) {
    PanelkitHandle box = Make(OSD_BOX_CHECK);
    osd_.ShowWindow(box, 1);
    const ui::Hwnd hwnd = VisibleBox();
    ASSERT_TRUE(hwnd);
    Press(ui::VK_RIGHT);
    Press(ui::VK_RIGHT);
    Press(ui::VK_RETURN);
    EXPECT_EQ(osd_.GetCheckBox(box), 1);
    // Toggling keeps the focus on the check box and leaves the box shown.
    EXPECT_TRUE(FocusShownAt(hwnd, kCheckCentre));
    Press(ui::VK_RETURN);
    EXPECT_EQ(osd_.GetCheckBox(box), 0);
    EXPECT_TRUE(FocusShownAt(hwnd, kCheckCentre));
    EXPECT_EQ(CallbackLog::Get().Take(),
              (Events{Click(IDC_OSD_CHECK_OFF), Click(IDC_OSD_CHECK_ON)}));
    EXPECT_TRUE(ui::IsWindowVisible(hwnd));

    osd_.SetCheckBox(box, 1);
    EXPECT_EQ(osd_.GetCheckBox(box), 1);
}

TEST_F(KeyboardTest, MouseClicksActivateTheControlUnderThePointer) {
    PanelkitHandle box = Make(OSD_BOX_MESSAGE);
    osd_.ShowWindow(box, 1);
    ui::Hwnd hwnd = VisibleBox();
    ASSERT_TRUE(hwnd);
    ClickAt(hwnd, kOkCentre);
    EXPECT_EQ(CallbackLog::Get().Take(), (Events{Click(IDC_OSD_OK), Result(box, 0)}));
    EXPECT_FALSE(ui::IsWindowVisible(hwnd));

    // The right edge of the scaled Cancel rectangle still hits it.
    osd_.ShowWindow(box, 1);
    // Design point (300, 254) lies on Cancel's right edge, x 170 plus width 130; at scale 1.5 the
    // click lands at (450, 381) within the box.
    ClickAt(hwnd, {170 + 130, 230 + 24});
    EXPECT_EQ(CallbackLog::Get().Take(), (Events{Click(IDC_OSD_CANCEL), Result(box, 1)}));

    // Moving off every control keeps the highlight where it was.
    osd_.ShowWindow(box, 1);
    // This click moves the highlight to Cancel and hides the box; its log is thrown away before
    // the box is shown again.
    ClickAt(hwnd, kCancelCentre);
    CallbackLog::Get().Take();
    osd_.ShowWindow(box, 1);
    ClickAt(hwnd, {300, 20});  // the title: no control, nothing happens
    EXPECT_TRUE(CallbackLog::Get().Take().empty());
    // The title click left the earlier highlight in place, so Return below still acts on Cancel.
    EXPECT_TRUE(FocusShownAt(hwnd, kCancelCentre));
    Press(ui::VK_RETURN);
    EXPECT_EQ(CallbackLog::Get().Take(), (Events{Click(IDC_OSD_CANCEL), Result(box, 1)}));
}

TEST_F(KeyboardTest, ResultCallbackRegisteredLateStillArrives) {
    PanelkitHandle box = Make(OSD_BOX_MESSAGE);
    // Clears the result callback that the fixture registered.
    osd_.RegisterResult(nullptr);
    osd_.ShowWindow(box, 0);
    Press(ui::VK_RETURN);  // no result callback: OK only hides
    EXPECT_TRUE(CallbackLog::Get().Take().empty());
    // Registering again after the box exists is enough: the next Return reaches the new callback.
    osd_.RegisterResult(&CallbackLog::OnResult);
    osd_.ShowWindow(box, 0);
    Press(ui::VK_RETURN);
    EXPECT_EQ(CallbackLog::Get().Take(), (Events{Result(box, 0)}));
}

}  // namespace
