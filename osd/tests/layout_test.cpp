// Boxes are scaled from the 1280 x 720 design space to the screen size they
// were made on, and sit at the main window's corner.
#include <gtest/gtest.h>

#include "box_windows.h"
#include "osd_library.h"
#include "platform/ui/display.h"
#include "platform/ui/window.h"

namespace {

namespace ui = plat::ui;
using osd_test::Build;

TEST(LayoutTest, BoxSizeFollowsTheScreenItWasMadeOn) {
    const auto& osd = osd_test::LoadOsd(Build::Panelkit);
    ui::SetScreenSize({1920, 1080});
    ASSERT_EQ(osd.Init(nullptr, osd_test::PaintTestSkin().c_str(), nullptr), 0);

    struct Case {
        ui::Size screen;
        int width;  // of a 600 x 300 ground
        int height;
    };
    const Case cases[] = {
        {{1920, 1080}, 900, 450},  // scale 1.5
        {{1280, 1024}, 600, 300},  // scale 1.0
        {{1024, 768}, 480, 240},   // scale 0.8
    };
    std::vector<PanelkitHandle> boxes;
    for (const Case& c : cases) {
        ui::SetScreenSize(c.screen);
        boxes.push_back(osd.Create(OSD_BOX_MESSAGE, nullptr));
        ASSERT_NE(boxes.back(), nullptr);
    }
    // Shown later on another screen size, each keeps the scale of its birth.
    ui::SetScreenSize({1920, 1080});
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        osd.ShowWindow(boxes[i], 0);
        const ui::Hwnd hwnd = osd_test::VisibleBox();
        ASSERT_TRUE(hwnd);
        ui::Rect rect;
        ASSERT_TRUE(ui::GetWindowRect(hwnd, &rect));
        EXPECT_EQ(rect, (ui::Rect{513, 318, 513 + cases[i].width, 318 + cases[i].height}));
        osd.Hide(boxes[i]);
    }
}

TEST(LayoutTest, AMissingGroundLeavesAnEmptyBox) {
    const auto& osd = osd_test::LoadOsd(Build::Panelkit);
    osd_skin::SkinOptions skin;
    skin.look = osd_skin::SkinLook::Flat;
    skin.omit = "ground.png";
    ASSERT_EQ(osd.Init(nullptr, osd_test::PaintTestSkin(skin).c_str(), nullptr), 0);
    PanelkitHandle box = osd.Create(OSD_BOX_MESSAGE, nullptr);
    ASSERT_NE(box, nullptr);
    osd.ShowWindow(box, 0);
    const auto windows = osd_test::BoxWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].rect.Width(), 0);
    EXPECT_EQ(windows[0].rect.Height(), 0);
}

}  // namespace
