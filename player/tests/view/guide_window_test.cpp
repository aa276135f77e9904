/*
 * Checks the guide window in process over a real owner window: where it places itself inside the
 * owner, the colour it erases to, and its text and auto-hide timer. The window has to be created
 * before it can show, and Init stores text beforehand for a later Show with no text.
 */
#include "guide_window.h"

#include <gtest/gtest.h>

#include "deck_test_support.h"
#include "platform/clock.h"
#include "platform/com/control_host.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window.h"

namespace ui = plat::ui;

namespace {

class GuideWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::com::RegisterControlHostClass();
        CVEMKEPGWindow::RegisterWindowClass();
    }

    // Keeps the owner in owner_ so that TearDown can destroy whichever owner the last case made.
    ui::Hwnd MakeOwner(const ui::Rect& rect) {
        ui::CreateWindowOptions options;
        options.className = plat::com::kControlHostClassName;
        options.style = ui::WS_POPUP | ui::WS_VISIBLE;
        options.x = rect.left;
        options.y = rect.top;
        options.width = rect.Width();
        options.height = rect.Height();
        owner_ = ui::CreateWindowEx(options);
        return owner_;
    }

    void TearDown() override {
        // The guide goes before its owner window does.
        guide_.reset();
        if (ui::IsWindow(owner_)) {
            ui::DestroyWindow(owner_);
        }
    }

    std::unique_ptr<CVEMKEPGWindow> guide_ = std::make_unique<CVEMKEPGWindow>();
    ui::Hwnd owner_;
};

// The expected rectangles match integer steps on the owner: left and right move a tenth of the
// width inwards, the top sits a fifth of the height above the bottom and the bottom a twentieth
// above it. For 100,50,1020,613 this gives 92 across, 613 minus 112 is 501 and 613 minus 28 is
// 585.
TEST_F(GuideWindowTest, SitsInTheLowerFifthOfTheOwnerAndErasesDarkGrey) {
    struct Case {
        ui::Rect owner;
        ui::Rect placed;
    } const cases[] = {
        {{0, 0, 1280, 720}, {128, 576, 1152, 684}},
        {{100, 50, 1020, 613}, {192, 501, 928, 585}},  // odd sizes: integer steps
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(MakeOwner(c.owner));
        guide_ = std::make_unique<CVEMKEPGWindow>();
        ASSERT_TRUE(guide_->Create(owner_, ui::Rect{0, 0, 10, 10}, ui::SW_HIDE));
        EXPECT_EQ(ui::GetWindowText(guide_->m_hWnd), "VEMK OSD Window");
        EXPECT_EQ(guide_->Show("Evening news 20:00 %s %d", 5), 0);
        ui::Rect placed;
        ui::GetWindowRect(guide_->m_hWnd, &placed);
        EXPECT_EQ(placed, c.placed);
        EXPECT_TRUE(ui::IsWindowVisible(guide_->m_hWnd));
        // Pumps messages for 100 ms so that the paint queued by showing actually runs before the
        // pixels are read.
        PumpUntil([] { return false; }, 100);  // the paint after showing
        ui::Dc dc = ui::GetDC(guide_->m_hWnd);
        // One pixel near the top-left and one near the bottom-right corner, so the whole area is
        // erased and not only the text.
        EXPECT_EQ(ui::GetPixel(dc, 5, 5), 0x141414u);
        EXPECT_EQ(ui::GetPixel(dc, placed.Width() - 2, placed.Height() - 2), 0x141414u);
        ui::ReleaseDC(guide_->m_hWnd, dc);
        guide_.reset();
        ui::DestroyWindow(owner_);
    }
}

TEST_F(GuideWindowTest, KeepsItsTextAsGivenAndHidesOnItsTimer) {
    ASSERT_TRUE(MakeOwner({0, 0, 640, 360}));
    EXPECT_EQ(guide_->Show(nullptr, 0), -1);      // no window yet
    EXPECT_EQ(guide_->Init("100% sport", 3), 0);  // stored even without a window
    ASSERT_TRUE(guide_->Create(owner_, ui::Rect{0, 0, 10, 10}, ui::SW_HIDE));
    EXPECT_EQ(guide_->Show(nullptr, -1), 0);  // keeps the stored text
    EXPECT_EQ(guide_->text(), "100% sport");
    // The timer runs on real time, so the check pumps messages until the window is hidden; Hide
    // afterwards still returns 0 on a window that is already hidden.
    EXPECT_EQ(guide_->SetAutoHide(1), 0);
    EXPECT_TRUE(PumpUntil([&] { return !ui::IsWindowVisible(guide_->m_hWnd); }, 5000));
    EXPECT_EQ(guide_->Hide(), 0);
}

}  // namespace
