/*
 * Exercises the on-screen window through CoveringOsdWindow, whose rectangle is always the whole
 * view it is placed in. Covered are opacity, text cutting, font faces, keyboard focus and hover,
 * show and hide state, design size, missing images or drawing functions, and pixel placement at a
 * scale. The fixture first creates a black popup owner at the screen origin and then the window
 * over it, hidden. Pixels are read back from the window's own drawing target. The last test puts a
 * window over a fake player control and saves a screen picture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/language_table.h"
#include "deck_test_support.h"
#include "osd_window.h"
#include "platform/clock.h"
#include "platform/com/apartment.h"
#include "platform/com/control_host.h"
#include "platform/ui/automation.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window.h"
#include "player_view.h"

namespace ui = plat::ui;

namespace {

using SyntheticWindow = CoveringOsdWindow;

class OsdWindowTest : public ::testing::Test {
protected:
    // The window class is registered before every test, so each test can create windows without
    // setting it up itself.
    void SetUp() override { COSDWindow::RegisterWindowClass(); }

    // The owner is a visible black popup at 0,0 whose size sets the view the window is placed and
    // scaled in.
    void MakeOwner(int width, int height) {
        ui::WindowClassOptions cls;
        cls.name = "OsdOwner";
        cls.background = ui::Rgb(0, 0, 0);
        ui::RegisterClass(cls);
        ui::CreateWindowOptions options;
        options.className = cls.name;
        options.style = ui::WS_POPUP | ui::WS_VISIBLE;
        options.x = 0;
        options.y = 0;
        options.width = width;
        options.height = height;
        owner_ = ui::CreateWindowEx(options);
        ASSERT_TRUE(owner_);
    }

    // The window is created hidden over the owner's full rectangle. Most tests then call Place or
    // Paint themselves to lay it out.
    void MakeWindow(int width = 1280, int height = 720) {
        MakeOwner(width, height);
        ASSERT_TRUE(window_.Create(owner_, ui::Rect{0, 0, width, height}, ui::WS_POPUP,
                                   ui::WS_EX_NOPARENTNOTIFY, ui::SW_HIDE));
    }

    // The window's on-screen image.
    uint32_t SurfacePixel(int x, int y) { return ui::GetDC(window_.m_hWnd).target()->Pixel(x, y); }

    ui::Hwnd owner_;
    SyntheticWindow window_;
};

// Opacities above 100, and negative ones, are treated like 100. The expected alphas fit 254 ×
// opacity / 100 rounded down: 40 gives 101.6, kept as 101, and 50 gives 127.
TEST_F(OsdWindowTest, OpacityBecomesConstantAlphaJustBelowFull) {
    MakeWindow();
    struct Case {
        int32_t opacity;
        uint8_t alpha;
    } const cases[] = {{255, 254}, {-1, 254}, {101, 254}, {100, 254}, {40, 101}, {50, 127}, {0, 0}};
    for (const Case& c : cases) {
        window_.Paint(c.opacity);
        EXPECT_EQ(window_.constantAlpha(), c.alpha) << c.opacity;
    }
}

TEST_F(OsdWindowTest, LongTextsKeepWholeLeadingCharacters) {
    MakeWindow();
    OSDTextItem& item = window_.AddText(1, 0, 0);
    // The limit is set on the item itself. In the cases below, a text that fits is kept as it is.
    // A longer one is cut to a leading run of whole characters, never ending inside a multi-byte
    // sequence.
    item.maxLength = 10;
    struct Case {
        std::string text;
        std::string kept;
    } const cases[] = {
        {"0123456789AB", "012345"},         // 12 bytes: six characters
        {"0123456789", "0123456789"},       // fits
        {"中文字幕测试", "中文字幕测试"},   // 18 bytes: six whole characters
        {"ab中文字幕测试x", "ab中文字幕"},  // never half a character
        {"a\xE4\xB8", "a\xE4\xB8"},         // fits as it is
    };
    for (const Case& c : cases) {
        window_.SetItemText(&item, c.text);
        EXPECT_EQ(item.text, c.kept) << c.text;
    }
    // A smaller limit can leave nothing: "abcdef" under a limit of 4 becomes an empty text.
    item.maxLength = 4;
    window_.SetItemText(&item, "abcdef");
    EXPECT_EQ(item.text, "");
}

TEST_F(OsdWindowTest, TextItemsTakeTheLanguageTablesFaceAndUnknownFacesFallBack) {
    // Writes a one-entry language file and loads it into the shared language table before the
    // window exists. AddText then takes that entry as the item's face.
    const std::string strings = std::string(std::getenv("VXT_ROOT")) + "/strings.xml";
    std::ofstream(strings)
        << "<strings><string id=\"70047\">WenQuanYi Micro Hei</string></strings>";
    ASSERT_EQ(CLanguageTable::GetInstance().Load(strings), 0);
    MakeWindow();
    OSDTextItem& text = window_.AddText(3, 10, 10);
    EXPECT_EQ(text.fontFace, "WenQuanYi Micro Hei");
    window_.SetItemText(&text, "ABC");
    text.fontFace = "No Such Face";  // drawn with Arial instead of nothing
    window_.Place();
    // Counts pixels with nonzero alpha in a 50×30 area at the text's spot. More than 20 means the
    // fallback face drew the text.
    int drawn = 0;
    for (int y = 10; y < 40; ++y) {
        for (int x = 10; x < 60; ++x) {
            drawn += (SurfacePixel(x, y) >> 24) != 0 ? 1 : 0;
        }
    }
    EXPECT_GT(drawn, 20);
}

TEST_F(OsdWindowTest, FocusMovesFollowNeighboursAndListOrder) {
    MakeWindow();
    // Four 20×20 images sit in one row at x 100 to 400. With b hidden and d disabled, only a and c
    // can take focus at first.
    for (int32_t id : {1, 2, 3, 4}) {
        OSDImageItem& item = window_.AddImage(id, "", "", 100.0f * id, 10);
        item.normalImage = SolidImage(20, 20, 0xFF808080);
    }
    OSDImageItem* a = window_.FindItem(1);
    OSDImageItem* b = window_.FindItem(2);
    OSDImageItem* c = window_.FindItem(3);
    OSDImageItem* d = window_.FindItem(4);
    b->visible = 0;
    d->enabled = 0;

    EXPECT_EQ(window_.FocusLeft(), c);  // none focused: the last visible enabled
    // Focus is cleared so the next move starts from no focused item, as the line above did.
    window_.ClearFocus();
    EXPECT_EQ(window_.FocusRight(), a);  // none focused: the first
    EXPECT_EQ(window_.FocusRight(), c);  // skips the hidden and stops at the end
    EXPECT_EQ(window_.FocusRight(), nullptr);
    EXPECT_EQ(window_.FocusedItem(), c);
    // Moving left from c skips the hidden b and lands on a.
    EXPECT_EQ(window_.FocusLeft(), a);

    a->rightId = 2;  // an enabled hidden neighbour is shown and focused
    EXPECT_EQ(window_.FocusRight(), b);
    EXPECT_EQ(b->visible, 1);
    EXPECT_EQ(a->focused, 0);
    EXPECT_EQ(window_.FocusUp(), nullptr);  // no neighbour up
    b->downId = 4;                          // disabled: nothing changes
    EXPECT_EQ(window_.FocusDown(), nullptr);
    b->downId = 3;
    EXPECT_EQ(window_.FocusDown(), c);
    // Focusing the disabled item directly also fails. FocusFirst then returns to a, the first item
    // in list order.
    EXPECT_EQ(window_.FocusItem(4), nullptr);
    EXPECT_EQ(window_.FocusFirst(), a);
}

TEST_F(OsdWindowTest, HoverFindsItemsOfTheirImageSizeAndBothKindsLeaveOrKeepFocus) {
    MakeWindow(1920, 1080);  // scale 1.5
    window_.Place();
    // At scale 1.5 the item's design spot 100,100 maps to 150,150 and its 20-pixel size to 30. Its
    // hit box is therefore 150 to 180 on both axes.
    OSDImageItem& button = window_.AddImage(7, "", "", 100, 100);
    button.normalImage = SolidImage(20, 20, 0xFF808080);
    button.drawnWidth = 20;  // as loaded: the image's size before any draw
    button.drawnHeight = 20;
    window_.Place();

    EXPECT_TRUE(window_.Hover(ui::Point{165, 165}));  // inside 150..180
    EXPECT_EQ(window_.FocusedItem(), &button);
    EXPECT_FALSE(window_.Hover(ui::Point{180, 180}));        // still on it (edges count)
    EXPECT_FALSE(window_.Hover(ui::Point{400, 400}, true));  // the keeping kind
    EXPECT_EQ(window_.FocusedItem(), &button);
    // In these calls, Hover's result tells whether the focus changed. Moving off the item with the
    // generic kind drops the focus, and it returns true.
    EXPECT_TRUE(window_.Hover(ui::Point{400, 400}));  // the generic kind
    EXPECT_EQ(window_.FocusedItem(), nullptr);
    button.enabled = 0;
    // A disabled item is not found by hover, so pointing at it changes nothing.
    EXPECT_FALSE(window_.Hover(ui::Point{165, 165}));
}

TEST_F(OsdWindowTest, ShowHideKeepHiddenAndAutoHide) {
    MakeWindow();
    // Hiding a window that was never shown succeeds and records that it was already hidden.
    EXPECT_EQ(window_.Hide(), 0);
    EXPECT_EQ(window_.keepHidden(), 1);                     // it was hidden already
    ui::ShowWindow(window_.m_hWnd, ui::SW_SHOWNOACTIVATE);  // the system shows it
    // IsVisible follows the window's own shown state, so a show done outside Show still reads 0.
    EXPECT_EQ(window_.IsVisible(), 0);
    window_.SetAutoHide(3);
    EXPECT_EQ(window_.Show(0), 0);
    EXPECT_EQ(window_.IsVisible(), 1);
    EXPECT_EQ(window_.keepHidden(), 0);
    EXPECT_EQ(window_.autoHideSeconds(), 3);  // 0 seconds keeps it
    EXPECT_EQ(window_.Hide(), 0);
    EXPECT_EQ(window_.keepHidden(), 0);  // was visible

    // A disabled window refuses both Show and Place with -1 and stays hidden.
    window_.SetEnabled(0);
    EXPECT_EQ(window_.Show(2), -1);
    EXPECT_EQ(window_.Place(), -1);
    EXPECT_EQ(window_.IsVisible(), 0);

    // An object whose window was never created answers -1 to Show, Hide and SetAutoHide. Its
    // Create also fails without an owner.
    SyntheticWindow none;
    EXPECT_EQ(none.Show(1), -1);
    EXPECT_EQ(none.Hide(), -1);
    EXPECT_EQ(none.SetAutoHide(1), -1);
    EXPECT_FALSE(none.Create(ui::kNoWindow, ui::Rect{0, 0, 10, 10}, ui::WS_POPUP, 0, ui::SW_HIDE));
}

TEST_F(OsdWindowTest, DesignSizeZeroTakesTheRectangleAndTheWindowWaitsToBePlaced) {
    MakeOwner(1280, 720);
    // With no design size set, Create takes the 400×300 rectangle as the design size. The window
    // itself stays 0×0 until Place sizes it to the owner's full 1280×720.
    ASSERT_TRUE(window_.Create(owner_, ui::Rect{0, 0, 400, 300}, ui::WS_POPUP, 0, ui::SW_HIDE));
    EXPECT_EQ(window_.m_designWidth, 400);
    EXPECT_EQ(window_.m_designHeight, 300);
    ui::Rect rect;
    ASSERT_TRUE(ui::GetWindowRect(window_.m_hWnd, &rect));
    EXPECT_EQ(rect, (ui::Rect{0, 0, 0, 0}));
    EXPECT_EQ(ui::GetWindowText(window_.m_hWnd), "CVEMKOSDWindow");
    window_.Place();
    ASSERT_TRUE(ui::GetWindowRect(window_.m_hWnd, &rect));
    EXPECT_EQ(rect, (ui::Rect{0, 0, 1280, 720}));
}

TEST_F(OsdWindowTest, MissingImageDrawsNothingAndNoUpdateFunctionReachesNoScreen) {
    MakeWindow();
    // Images at paths that do not exist leave normalImage empty, but the item is still added.
    // Paint then succeeds and leaves the surface transparent.
    OSDImageItem& item =
        window_.AddImage(1, "nowhere\\missing.png", "nowhere\\missing_2.png", 0, 0);
    EXPECT_TRUE(item.normalImage.empty());
    EXPECT_EQ(window_.images().size(), 1u);
    window_.Place();
    EXPECT_EQ(window_.Paint(255), 1);
    EXPECT_EQ(SurfacePixel(5, 5), 0u);

    // Marking the layered-window update function absent makes Paint return 0 for a new window. The
    // flag is reset at the end so later tests draw normally.
    ui::SetSystemFunctionAbsent("UpdateLayeredWindow", true);
    SyntheticWindow blind;
    ASSERT_TRUE(blind.Create(owner_, ui::Rect{0, 0, 100, 100}, ui::WS_POPUP, 0, ui::SW_HIDE));
    EXPECT_EQ(blind.Paint(255), 0);
    ui::SetSystemFunctionAbsent("UpdateLayeredWindow", false);
}

TEST_F(OsdWindowTest, PixelsStayInTheirScaledPlaces) {
    MakeWindow(1920, 1080);  // scale 1.5
    OSDImageItem& item = window_.AddImage(1, "", "", 10, 10);
    item.normalImage = SolidImage(10, 10, 0xFFFF0000);
    // At scale 1.5 the text box at 100,200 sized 100×40 becomes 150..300 by 300..360. The loop
    // checks that the overlong text is clipped to that box.
    OSDTextItem& text = window_.AddText(2, 100, 200);
    text.width = 100;
    text.height = 40;
    text.colour = 0xFFFFFFFF;
    window_.SetItemText(&text, "中文字幕 a text far too long for its rectangle");
    window_.Place();

    for (int i = 15; i < 30; ++i) {
        EXPECT_EQ(SurfacePixel(i, i) >> 24, 0xFFu) << i;  // 10 px at 15 covers 15..29
        EXPECT_EQ(SurfacePixel(i, 15) >> 24, 0xFFu) << i;
    }
    EXPECT_EQ(SurfacePixel(14, 20), 0u);
    EXPECT_EQ(SurfacePixel(30, 20), 0u);
    EXPECT_EQ(SurfacePixel(20, 30), 0u);

    int inside = 0;
    for (int y = 290; y < 370; ++y) {
        for (int x = 140; x < 400; ++x) {
            const bool drawn = (SurfacePixel(x, y) >> 24) != 0;
            const bool within = x >= 150 && x < 300 && y >= 300 && y < 360;
            if (drawn) {
                EXPECT_TRUE(within) << x << "," << y;
                ++inside;
            }
        }
    }
    EXPECT_GT(inside, 50);  // the Chinese text is drawn
    // The drawing target also records the texts drawn into it, which shows the text went through
    // text drawing.
    const std::vector<std::string> texts = ui::GetDC(window_.m_hWnd).target()->DrawnTexts();
    ASSERT_FALSE(texts.empty());
}

TEST_F(OsdWindowTest, PictureOverTheFakeControl) {
    // The platform clock is held in manual mode so buffering only ends when the test advances it.
    // The pumps below still wait in real time.
    plat::SetClockMode(plat::ClockMode::Manual);
    ASSERT_TRUE(plat::Succeeded(plat::com::CoInitialize()));
    plat::com::RegisterControlHostClass();
    CTunedeckView::RegisterWindowClasses();
    ASSERT_TRUE(RegisterFakeVireon());
    MakeOwner(1280, 720);
    PlayerCallBackTable callbacks;
    {
        // The view and the bar live in this block, so both are destroyed before COM is
        // uninitialized at the end.
        CTunedeckView view(callbacks);
        ASSERT_TRUE(
            view.Create(owner_, ui::Rect{0, 0, 1280, 720}, ui::WS_CHILD | ui::WS_VISIBLE, 0, 0));
        view.PlayUrl("http://vod.example/v?dur=100");
        plat::AdvanceClock(600);  // past buffering: the test picture
        PumpUntil([] { return false; }, 300);

        SyntheticWindow bar;
        OSDImageItem& background = bar.AddImage(0, "", "", 0, 600);
        // The bar's background covers only y 600 to 720. The point read at the end, 20,100, lies
        // above it, where only the control's picture can show.
        background.normalImage = SolidImage(1280, 120, 0xB0101828);
        OSDImageItem& button = bar.AddImage(4097, "", "", 40, 630);
        button.normalImage = SolidImage(60, 60, 0xFFDEAB1D);
        OSDTextItem& title = bar.AddText(1, 130, 640);
        title.width = 600;
        title.height = 40;
        bar.SetItemText(&title, "频道 CCTV-5 · a synthetic on-screen window");
        ASSERT_TRUE(bar.Create(view.window(), ui::Rect{0, 0, 1280, 720}, ui::WS_POPUP,
                               ui::WS_EX_NOPARENTNOTIFY, ui::SW_HIDE));
        ASSERT_EQ(bar.Show(0), 0);
        PumpUntil([] { return false; }, 300);

        const std::string folder = std::string(std::getenv("VXT_ROOT")) + "/pictures";
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/osd-over-control.png";
        EXPECT_TRUE(ui::LocalAutomation()->SaveScreenPng(path));
        // The saved picture is copied out only when VXT_PICTURE_DIR is set, overwriting an earlier
        // copy.
        if (const char* keep = std::getenv("VXT_PICTURE_DIR")) {
            std::filesystem::copy_file(path, std::string(keep) + "/osd-over-control.png",
                                       std::filesystem::copy_options::overwrite_existing);
        }
        // The control's picture shows under the window, which shows its own.
        ui::Dc screen = ui::GetDC(ui::kNoWindow);
        EXPECT_NE(ui::GetPixel(screen, 20, 100) & 0xFFFFFF, 0u);
    }
    plat::com::CoUninitialize();
}

}  // namespace
