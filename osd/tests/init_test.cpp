// Setting the library up: once per process, default window names, the main
// window's place, and what creation refuses.
#include <gtest/gtest.h>

#include "osd_library.h"
#include "platform/ui/display.h"
#include "platform/ui/window.h"

namespace {

namespace ui = plat::ui;
using osd_test::Build;
using osd_test::LoadOsd;

TEST(InitTest, PanelkitStartsOnceWithItsDefaultWindow) {
    const auto& osd = LoadOsd(Build::Panelkit);
    ui::SetScreenSize({1920, 1080});
    ASSERT_EQ(osd.Init(nullptr, nullptr, nullptr), 0);
    // A second start fails even with a new name, and that name never becomes a window, as the
    // FindWindow check below shows.
    EXPECT_EQ(osd.Init(nullptr, nullptr, "Other"), -1);

    // With a null name the main window's class and title are both "AutoUpdate".
    const ui::Hwnd main = ui::FindWindow("AutoUpdate", "AutoUpdate");
    ASSERT_TRUE(main);
    EXPECT_FALSE(ui::FindWindow("Other", ""));
    ui::Rect rect;
    ASSERT_TRUE(ui::GetWindowRect(main, &rect));
    // 960 - 446.25 and 540 - 221.25, truncated; a pop-up of the default size.
    EXPECT_EQ(rect, (ui::Rect{513, 318, 513, 318}));
    // Each mask has several bits, so the style is masked and compared with the whole mask; a
    // nonzero test would pass with only one bit set.
    const auto style = static_cast<uint32_t>(ui::GetWindowLongPtr(main, ui::GWL_STYLE));
    EXPECT_EQ(style & (ui::WS_POPUPWINDOW | ui::WS_MINIMIZEBOX),
              ui::WS_POPUPWINDOW | ui::WS_MINIMIZEBOX);
    EXPECT_NE(ui::GetWindowLongPtr(main, ui::GWL_EXSTYLE) & ui::WS_EX_TOPMOST, 0);
}

TEST(InitTest, PanelwatchDefaultsToMornitorAndHandsOutItsMainWindow) {
    const auto& osd = LoadOsd(Build::Panelwatch);
    // Before Init2 there is no main window, so MainHwnd gives an empty handle.
    EXPECT_FALSE(osd.MainHwnd());
    ASSERT_EQ(osd.Init2(nullptr, nullptr, nullptr, nullptr), 0);
    // Init and Init2 share one once-only start: after Init2 succeeds, both refuse.
    EXPECT_EQ(osd.Init(nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(osd.Init2(nullptr, nullptr, nullptr, nullptr), -1);
    // The default class and title are spelled "Mornitor" exactly.
    const ui::Hwnd main = ui::FindWindow("Mornitor", "Mornitor");
    EXPECT_TRUE(main);
    EXPECT_EQ(osd.MainHwnd(), main);
}

TEST(InitTest, AFailedStartStaysFailedAndMakesNoBoxes) {
    const auto& osd = LoadOsd(Build::Panelkit);
    // An empty name cannot name a window class: no main window.
    EXPECT_EQ(osd.Init(nullptr, nullptr, ""), -1);
    // The failed start still uses up the single start, so a retry with the valid null name also
    // returns -1.
    EXPECT_EQ(osd.Init(nullptr, nullptr, nullptr), -1);
    // Nobody could answer a box without a window: creation says so.
    EXPECT_EQ(osd.Create(OSD_BOX_MESSAGE, nullptr), nullptr);
    EXPECT_EQ(osd.Create(OSD_BOX_PROGRESS, nullptr), nullptr);
}

TEST(InitTest, CreationRefusesUnknownTypesAndBoxesBeforeStart) {
    const auto& osd = LoadOsd(Build::Panelkit);
    EXPECT_EQ(osd.Create(OSD_BOX_MESSAGE, nullptr), nullptr);  // not started yet
    ASSERT_EQ(osd.Init(nullptr, osd_test::PaintTestSkin().c_str(), nullptr), 0);
    // 3 and -1 lie outside the accepted box types, so no handle comes back.
    EXPECT_EQ(osd.Create(3, nullptr), nullptr);
    EXPECT_EQ(osd.Create(-1, nullptr), nullptr);

    PanelkitHandle progress = osd.Create(OSD_BOX_PROGRESS, nullptr);
    PanelkitHandle message = osd.Create(OSD_BOX_CHECK, nullptr);
    ASSERT_NE(progress, nullptr);
    ASSERT_NE(message, nullptr);
    EXPECT_NE(progress, message);
    // A progress box has no check box and answers -1; an unchecked check box and a null handle
    // both answer 0.
    EXPECT_EQ(osd.GetCheckBox(progress), -1);
    EXPECT_EQ(osd.GetCheckBox(message), 0);
    EXPECT_EQ(osd.GetCheckBox(nullptr), 0);
    // Every handle export takes NULL quietly.
    EXPECT_EQ(osd.SetTitle(nullptr, "x"), 0);
    EXPECT_EQ(osd.SetProcess(nullptr, 5), 0);
    EXPECT_EQ(osd.Hide(nullptr), 0);
    EXPECT_EQ(osd.Close(nullptr), 0);
    EXPECT_EQ(osd.NsqDebug(), 0);
}

TEST(InitTest, ShowingNoBoxStillRestoresTheMainWindow) {
    const auto& osd = LoadOsd(Build::Panelkit);
    ASSERT_EQ(osd.Init(nullptr, nullptr, "ShowTest"), 0);
    const ui::Hwnd main = ui::FindWindow("ShowTest", "ShowTest");
    ASSERT_TRUE(main);
    // The main window starts hidden.
    EXPECT_FALSE(ui::IsWindowVisible(main));
    // ShowWindow with no box still shows the main window and brings it to the foreground.
    EXPECT_EQ(osd.ShowWindow(nullptr, 1), 0);
    EXPECT_TRUE(ui::IsWindowVisible(main));
    EXPECT_EQ(ui::GetForegroundWindow(), main);
}

}  // namespace
