/*
 * Drives CTunedeckView's commands against the control that RegisterFakeVireon registers, by
 * reading its log of member calls, one line per put or method call with its member number. SetUp
 * brings up COM, the control host class and the view classes under a visible 640 x 360 parent
 * window. TearDown releases them in the reverse order. MakeView has to run after SetUp and before
 * any command; it makes the view, checks its control and clears the log, so each test sees only
 * its own calls. The platform clock is manual, so the view's one-second spacing of seeks moves
 * only with AdvanceClock. VXT_VIREON_FAIL names the members the control is to fail.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "deck_module.h"
#include "deck_test_support.h"
#include "platform/clock.h"
#include "platform/com/apartment.h"
#include "platform/com/control_host.h"
#include "platform/ui/window.h"
#include "player_view.h"

namespace ui = plat::ui;
using Lines = std::vector<std::string>;

namespace {

// The calls one play makes, in order: a method, five BOOL puts, the address put, then a second
// method.
const Lines kPlayCalls(const std::string& address) {
    return {"7 method",      "20 put BOOL:0",  "2 put BOOL:0",          "25 put BOOL:0",
            "32 put BOOL:0", "44 put BOOL:-1", "1 put BSTR:" + address, "6 method"};
}

class ViewCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The bar's first play-state change is the process's: as in a fresh one.
        CDeckModule::Get().playStateSeen = false;
        plat::SetClockMode(plat::ClockMode::Manual);
        // CoInitialize must succeed here, because TearDown always calls CoUninitialize.
        ASSERT_TRUE(plat::Succeeded(plat::com::CoInitialize()));
        plat::com::RegisterControlHostClass();
        CTunedeckView::RegisterWindowClasses();
        ui::CreateWindowOptions options;
        options.className = plat::com::kControlHostClassName;  // any window serves
        options.style = ui::WS_OVERLAPPEDWINDOW | ui::WS_VISIBLE;
        options.x = 0;
        options.y = 0;
        options.width = 640;
        options.height = 360;
        parent_ = ui::CreateWindowEx(options);
        ASSERT_TRUE(parent_);
    }

    void TearDown() override {
        // The view goes first, before its parent window is destroyed and before COM is released.
        view_.reset();
        ui::DestroyWindow(parent_);
        plat::com::CoUninitialize();
        plat::SetClockMode(plat::ClockMode::Real);  // the next case's manual clock starts afresh
        // Removes the failure list that FailingMembersAreIgnored sets, so it cannot reach a later
        // test.
        unsetenv("VXT_VIREON_FAIL");
    }

    void MakeView() {
        // The fake control is registered before the view is made, because Create fails without it,
        // as WithoutItsControlNoViewWindowIsMade shows.
        ASSERT_TRUE(RegisterFakeVireon());
        view_ = std::make_unique<CTunedeckView>(callbacks_);
        ASSERT_TRUE(
            view_->Create(parent_, ui::Rect{0, 0, 640, 360}, ui::WS_CHILD | ui::WS_VISIBLE, 0, 0));
        ASSERT_NE(view_->control(), nullptr);
        // Clears what creation logged.
        ClearVireonLog();
    }

    // Plays, pauses (so the position holds still) and moves to `position`.
    void PlayPausedAt(const std::string& address, int32_t position) {
        view_->PlayUrl(address.c_str());
        view_->TogglePause();
        // Seeks are taken only more than 1000 ticks apart, so 1001 lets the next seek through. The
        // second advance does the same for whatever the test does next.
        plat::AdvanceClock(1001);  // past any earlier seek
        view_->SeekTo(position);
        plat::AdvanceClock(1001);
        ClearVireonLog();
    }

    PlayerCallBackTable callbacks_;
    ui::Hwnd parent_;
    std::unique_ptr<CTunedeckView> view_;
};

// An address is live when it holds the lower-case text zorbiant: anywhere; an upper-case first
// letter does not count. The empty address still makes the full play sequence, with an empty
// string put.
TEST_F(ViewCommandsTest, PlayStopsSetsTheFivePropertiesThenPlaysAndMarksLiveAddresses) {
    MakeView();
    struct Case {
        std::string address;
        bool live;
    } const cases[] = {
        {"http://vod.example/v?dur=100", false},
        {"zorbiant://channel/7", true},
        {"http://relay.example/zorbiant:7", true},  // anywhere in the text
        {"Zorbiant://channel/7", false},            // case counts
        {"", false},
    };
    for (const Case& c : cases) {
        ClearVireonLog();
        view_->PlayUrl(c.address.c_str());
        EXPECT_EQ(VireonLog(), kPlayCalls(c.address)) << c.address;
        EXPECT_EQ(view_->IsLive(), c.live) << c.address;
    }

    ClearVireonLog();
    // Stopping logs the first method and an empty address put; the next play then logs its whole
    // sequence again.
    view_->StopPlay();
    view_->PlayUrl("http://vod.example/v?dur=100");
    Lines expected = {"7 method", "1 put BSTR:"};
    const Lines play = kPlayCalls("http://vod.example/v?dur=100");
    expected.insert(expected.end(), play.begin(), play.end());
    EXPECT_EQ(VireonLog(), expected);
    // The address's dur=100 comes back as the duration.
    EXPECT_EQ(view_->GetDuration(), 100);
}

// A skip moves by 2 % of the duration, at least 10, and stays within 0 and the duration. At 95 of
// 100, 2 % is 2, so 10 is used and 105 stops at 100. At 0 of 3600, 72. At 5 of 100, 10 back stops
// at 0. At 1800 of 3600, 72 back gives 1728. With duration 0 there is no seek.
TEST_F(ViewCommandsTest, SkipsTwoPerCentAtLeastTenWithinTheTitle) {
    MakeView();
    struct Case {
        const char* address;
        int32_t position;
        bool forwards;
        const char* seek;  // null: no seek reaches the control
    } const cases[] = {
        {"v?dur=100", 95, true, "50 method I4:100"},
        {"v?dur=3600", 0, true, "50 method I4:72"},
        {"v?dur=100", 5, false, "50 method I4:0"},
        {"v?dur=3600", 1800, false, "50 method I4:1728"},
        {"v?nothing", 0, true, nullptr},  // duration 0
    };
    for (const Case& c : cases) {
        PlayPausedAt(c.address, c.position);
        view_->Skip(c.forwards);
        const Lines log = VireonLog();
        if (c.seek == nullptr) {
            for (const std::string& line : log) {
                // No member 50 call may appear at all when the duration is 0.
                EXPECT_NE(line.rfind("50 ", 0), 0u) << line;
            }
        } else {
            ASSERT_FALSE(log.empty());
            // The seek is the last call a skip makes.
            EXPECT_EQ(log.back(), c.seek) << c.address << " at " << c.position;
        }
    }
}

// Only two seeks reach the control. The first skip, from 100, goes to 172, that is 100 plus 2 % of
// 3600. The second skip and the seek at exactly 1000 ticks log their other calls but no seek. The
// percentage seek one tick later goes to 1800, that is 50 % of 3600.
TEST_F(ViewCommandsTest, SeeksCloserThanOneSecondAreDroppedOnThePlatformClock) {
    MakeView();
    PlayPausedAt("v?dur=3600", 100);
    view_->Skip(true);
    view_->Skip(true);  // within the second: dropped
    plat::AdvanceClock(1000);
    view_->SeekTo(500);  // exactly 1000 ticks later: still dropped
    plat::AdvanceClock(1);
    view_->SeekToPercent(50);
    EXPECT_EQ(VireonLog(),
              (Lines{"13 method", "13 method", "10 method", "50 method I4:172", "13 method",
                     "13 method", "10 method", "13 method", "50 method I4:1800"}));
}

TEST_F(ViewCommandsTest, LiveAddressesRefusePauseSeekAndSkip) {
    MakeView();
    view_->PlayUrl("zorbiant://channel/7?dur=3600");
    ClearVireonLog();
    view_->TogglePause();
    view_->SeekTo(10);
    view_->Skip(true);
    for (const std::string& line : VireonLog()) {
        // On a live address no member 22 or member 50 call reaches the control from pause, seek or
        // skip.
        EXPECT_TRUE(line.rfind("22 ", 0) != 0 && line.rfind("50 ", 0) != 0) << line;
    }

    // The control answers non-zero when it pauses; the bar then offers play.
    CDeckModule::Get().playStateSeen = false;
    view_->PlayUrl("v?dur=3600");
    EXPECT_TRUE(view_->PlayState());
    view_->TogglePause();
    EXPECT_FALSE(view_->PlayState());
    view_->TogglePause();
    EXPECT_TRUE(view_->PlayState());
}

TEST_F(ViewCommandsTest, VolumeAndMuteAreCutTo16Bits) {
    MakeView();
    // Only the low 16 bits are sent: 0x10028 gives 40, -1 stays -1 as a 16-bit value, and for mute
    // 0x10000 gives 0 while 5 stays 5.
    view_->SetVolume(0x10028);
    view_->SetVolume(-1);
    view_->SetMute(0x10000);
    view_->SetMute(5);
    EXPECT_EQ(VireonLog(),
              (Lines{"23 put I2:40", "23 put I2:-1", "28 put BOOL:0", "28 put BOOL:5"}));
}

TEST_F(ViewCommandsTest, WithoutItsControlNoViewWindowIsMade) {
    // RegisterFakeVireon is not called, so the view has no control to host.
    view_ = std::make_unique<CTunedeckView>(callbacks_);
    EXPECT_FALSE(
        view_->Create(parent_, ui::Rect{0, 0, 640, 360}, ui::WS_CHILD | ui::WS_VISIBLE, 0, 0));
    EXPECT_FALSE(view_->window());
    // A failed Create leaves no child window under the parent.
    EXPECT_EQ(ui::GetWindow(parent_, ui::GW_CHILD), ui::kNoWindow) << "the window was not left";
}

TEST_F(ViewCommandsTest, FailingMembersAreIgnored) {
    // The fake control fails members 6, 13 and 22, and the third argument replaces any earlier
    // value.
    setenv("VXT_VIREON_FAIL", "6,13,22", 1);
    MakeView();
    view_->PlayUrl("v?dur=100");
    // Even with its final method failing, the play makes every call in the usual order.
    EXPECT_EQ(VireonLog(), kPlayCalls("v?dur=100"));  // the failed play ends nothing
    EXPECT_EQ(view_->GetDuration(), 0);
    view_->TogglePause();
    // The failing member leaves the play state false after the toggle.
    EXPECT_FALSE(view_->PlayState());
    view_->SetVolume(30);
    // A later volume setting still reaches the control.
    EXPECT_EQ(VireonLog().back(), "23 put I2:30");
}

}  // namespace
