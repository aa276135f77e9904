// The one difference between the two builds: the title line's place and
// colour. Both libraries are loaded into this one process.
#include <gtest/gtest.h>

#include "box_windows.h"
#include "osd_library.h"
#include "platform/ui/display.h"
#include "platform/ui/window.h"

namespace {

namespace ui = plat::ui;
using namespace osd_test;

// First row of the title "HHHH" in a shown message box of the build.
int TitleTop(const OsdApi& osd, const char* className, uint32_t colour) {
    PanelkitHandle box = osd.Create(OSD_BOX_MESSAGE, nullptr);
    EXPECT_NE(box, nullptr);
    osd.SetTitle(box, "HHHH");
    osd.ShowWindow(box, 0);
    const ui::Hwnd hwnd = VisibleBox(className);
    EXPECT_TRUE(hwnd);
    // The title lies above the message line (design y 100, 150 pixels here).
    return FirstRowWith(hwnd, colour, 150, 10);
}

TEST(BuildsTest, PanelwatchDrawsTheTitleLowerInDarkOlive) {
    ui::SetScreenSize({1920, 1080});
    osd_skin::SkinOptions skin;
    skin.look = osd_skin::SkinLook::Flat;
    const std::string folder = PaintTestSkin(skin);
    const OsdApi& kit = LoadOsd(Build::Panelkit);
    const OsdApi& watch = LoadOsd(Build::Panelwatch);
    ASSERT_EQ(kit.Init(nullptr, folder.c_str(), nullptr), 0);
    ASSERT_EQ(watch.Init2(nullptr, folder.c_str(), nullptr, nullptr), 0);

    const int kitTop = TitleTop(kit, "PanelkitBox", 0xE3E3E3);
    const int watchTop = TitleTop(watch, "PanelwatchBox", 0x333300);
    ASSERT_GT(kitTop, 0);
    ASSERT_GT(watchTop, 0);
    // 10 design pixels at scale 1.5.
    EXPECT_NEAR(watchTop - kitTop, 15, 1);
    // And each build draws no title in the other's colour.
    EXPECT_EQ(FirstRowWith(VisibleBox("PanelkitBox"), 0x333300, 150, 10), -1);
    EXPECT_EQ(FirstRowWith(VisibleBox("PanelwatchBox"), 0xE3E3E3, 150, 10), -1);
}

TEST(BuildsTest, PanelwatchHidesItsMainWindowAndTheBox) {
    ui::SetScreenSize({1920, 1080});
    const OsdApi& watch = LoadOsd(Build::Panelwatch);
    ASSERT_EQ(watch.Init2(nullptr, PaintTestSkin().c_str(), "Watch", nullptr), 0);
    PanelkitHandle box = watch.Create(OSD_BOX_MESSAGE, nullptr);
    watch.ShowWindow(box, 0);
    const ui::Hwnd main = watch.MainHwnd();
    ASSERT_TRUE(main);
    ASSERT_TRUE(VisibleBox("PanelwatchBox"));
    EXPECT_TRUE(ui::IsWindowVisible(main));
    EXPECT_EQ(watch.HideMainW(box), 0);
    EXPECT_FALSE(ui::IsWindowVisible(main));
    EXPECT_FALSE(VisibleBox("PanelwatchBox"));
    watch.ShowWindow(nullptr, 0);
    EXPECT_EQ(watch.HideMainW(nullptr), 0);  // a NULL box still hides the main window
    EXPECT_FALSE(ui::IsWindowVisible(main));
}

}  // namespace
