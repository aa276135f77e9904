// The control bar in process: its times, progress fill and seek, the end of
// a title, its modes, the guide texts and its zones.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/language_table.h"
#include "control_bar.h"
#include "deck_module.h"
#include "deck_test_support.h"
#include "osd_fixture.h"
#include "platform/ui/input.h"
#include "volume_windows.h"

namespace ui = plat::ui;

namespace {

using Posts = std::vector<std::pair<ui::MessageId, ui::WParam>>;

// Builds one control bar over an owner of a size each case chooses, because the owner's size
// decides where the bar places and scales its items.
class ControlBarTest : public OsdFixture {
protected:
    // The seek case scales design pixels by 1.5 at 1920 by 1080, so the default 1280 by 720 leaves
    // them unscaled.
    void MakeBar(int width = 1280, int height = 720, int x = 0, int y = 0) {
        MakeOwner(width, height, x, y);
        Make(bar_);
        // A 1000-pixel progress bar and its fill, as a skin would give them.
        for (const int32_t id : {CVEMKContrlWindow::kProgress, CVEMKContrlWindow::kFill}) {
            OSDImageItem* item = bar_.FindItem(id);
            item->normalImage = SolidImage(1000, 8, 0xFF808080);
            item->drawnWidth = 1000;
            item->drawnHeight = 8;
        }
        // Place runs after the images are set so the progress bar and fill are laid out from their
        // 1000-pixel width; the drain after it drops whatever creating and placing posted, so each
        // case sees only its own messages.
        bar_.Place();
        Posted();
    }

    // Dereferences the lookup with no check, so use it only with ids the bar has, such as the
    // progress bar and fill.
    OSDImageItem& Item(int32_t id) { return *bar_.FindItem(id); }
    // Returns "(none)" for an id with no text item, so a missing item can be told apart from one
    // whose text is empty.
    std::string Text(int32_t id) {
        for (auto& item : bar_.texts()) {
            if (item->id == id) {
                return item->text;
            }
        }
        return "(none)";
    }

    CVEMKContrlWindow bar_{callbacks_};
};

// Hours are not held to two digits: 360000 seconds is 100 hours and prints as 100:00:00, while
// 3725 splits into 1 hour, 2 minutes and 5 seconds.
TEST(ControlBarTimes, HoursMinutesAndSeconds) {
    EXPECT_EQ(CVEMKContrlWindow::TimeText(3725), "01:02:05");
    EXPECT_EQ(CVEMKContrlWindow::TimeText(360000), "100:00:00");
    EXPECT_EQ(CVEMKContrlWindow::TimeText(0), "00:00:00");
}

// With a known duration the check closes once at most two seconds remain: 100 minus 98 is 2 and
// closes, 100 minus 97 is 3 and does not, a position at the end closes, and a zero duration never
// closes.
TEST_F(ControlBarTest, TheEndCheckClosesTwoSecondsBeforeTheEnd) {
    MakeBar();
    struct Case {
        int32_t duration;
        int32_t position;
        bool closes;
    } const cases[] = {{100, 98, true}, {100, 97, false}, {100, 100, true}, {0, 0, false}};
    for (const Case& c : cases) {
        bar_.duration = c.duration;
        bar_.position = c.position;
        bar_.OnTimer(CVEMKContrlWindow::kEndCheckTimer);
        // Every tick first asks the view for position and then duration, so those two reads come
        // ahead of any close.
        Posts expected = {{WM_PLAYER_UPDATE_POSITION, 0}, {WM_PLAYER_UPDATE_DURATION, 0}};
        if (c.closes) {
            expected.emplace_back(WM_PLAYER_CLOSE, 0);
        }
        EXPECT_EQ(Posted(true), expected) << c.duration << " " << c.position;
    }
}

// The expected widths are shares of 998 pixels: 50 of 200 gives 0.255 of it and position 0 gives
// 0.005, so the fill runs 0.005 ahead of the plain share.
TEST_F(ControlBarTest, TheFillFollowsThePositionAndNeverRunsPastTheBar) {
    MakeBar();
    bar_.Show(0);
    // Drops the reads caused by showing the bar before the timer cases start.
    Posted();
    struct Case {
        int32_t duration;
        int32_t position;
        float width;
    } const cases[] = {
        {200, 50, 0.255f * 998},
        {200, 300, 0.255f * 998},  // past the end: kept
        {0, 10, 0.255f * 998},     // no duration yet: kept
        {100, 0, 0.005f * 998},
    };
    // The cases run in order, and a kept width is the one the case before left: a position past
    // the end or a zero duration leaves the fill at 0.255 of 998.
    for (const Case& c : cases) {
        bar_.duration = c.duration;
        bar_.position = c.position;
        bar_.OnTimer(CVEMKContrlWindow::kFillTimer);
        EXPECT_NEAR(Item(CVEMKContrlWindow::kFill).width, c.width, 0.01) << c.position;
    }
}

// From (100, 50) at 1920 by 1080 the bar spans 307 to 1807, which is 1500 pixels. A click at 1057
// is 750 pixels in, half the bar, so 50 percent, and 322 is 15 pixels in, so 1 percent; 10 and
// 1900 lie outside the bar and give 0 and 100.
TEST_F(ControlBarTest, AClickOnTheProgressBarSeeksToItsShare) {
    MakeBar(1920, 1080, 100, 50);
    // The bar is drawn from 100 + 138 * 1.5 over 1000 * 1.5 pixels.
    EXPECT_FLOAT_EQ(bar_.progressLeft(), 307);
    EXPECT_FLOAT_EQ(bar_.progressRight(), 1807);
    bar_.duration = 600;
    struct Case {
        int x;
        ui::WParam percent;
    } const cases[] = {{307, 0}, {1807, 100}, {1057, 50}, {10, 0}, {1900, 100}, {322, 1}};
    for (const Case& c : cases) {
        bar_.FocusItem(CVEMKContrlWindow::kProgress);
        // The click reads the cursor itself, so the cursor is moved before each click rather than
        // a point being passed.
        ui::SetCursorPos(c.x, 1000);
        bar_.Click();
        EXPECT_EQ(Posted(), (Posts{{WM_PLAYER_SEEK, c.percent}})) << c.x;
    }
    bar_.duration = 0;  // nothing to seek in
    bar_.FocusItem(CVEMKContrlWindow::kProgress);
    bar_.Click();
    EXPECT_TRUE(Posted().empty());
}

// The bar is shown again before each button because the stop case at the end hides it.
TEST_F(ControlBarTest, ButtonsPostTheirViewMessages) {
    MakeBar();
    struct Case {
        int32_t id;
        Posts posted;
    } const cases[] = {
        {CVEMKContrlWindow::kSkipBack, {{WM_PLAYER_SKIP_BACK, 0}}},
        {CVEMKContrlWindow::kSkipForward, {{WM_PLAYER_SKIP_FORWARD, 0}}},
        {CVEMKContrlWindow::kPause, {{WM_PLAYER_PAUSE, 0}}},
        {CVEMKContrlWindow::kPlay, {{WM_PLAYER_PLAY, 0}}},
        {CVEMKContrlWindow::kStop, {{WM_PLAYER_CLOSE, 0}}},
    };
    for (const Case& c : cases) {
        bar_.Show(0);
        bar_.FocusItem(c.id);
        bar_.Click();
        EXPECT_EQ(Posted(), c.posted) << c.id;
    }
    EXPECT_FALSE(bar_.IsVisible());  // the stop button hides the bar
}

TEST_F(ControlBarTest, TheFirstPlayStateAlwaysFlipsLaterOnesOnlyWhenEqual) {
    MakeBar();
    // Cleared so the next play state counts as the first. The first one always flips the bar;
    // after that a call flips it only when its value equals the bar's current state.
    CDeckModule::Get().playStateSeen = false;
    EXPECT_TRUE(bar_.playing());
    bar_.SetPlayState(false);  // first: flips although it differs
    EXPECT_FALSE(bar_.playing());
    bar_.SetPlayState(true);  // differs: kept
    EXPECT_FALSE(bar_.playing());
    bar_.SetPlayState(false);  // equal: flips
    EXPECT_TRUE(bar_.playing());
    struct Case {
        bool live;
        bool playing;
        int32_t focus;
    } const cases[] = {
        {false, true, CVEMKContrlWindow::kPause},
        {false, false, CVEMKContrlWindow::kPlay},
        {true, false, CVEMKContrlWindow::kVolume},
    };
    for (const Case& c : cases) {
        bar_.live = c.live;
        // Passing the bar's own state is an equal call, which flips it to the state the case
        // needs.
        if (bar_.playing() != c.playing) {
            bar_.SetPlayState(bar_.playing());
        }
        // The default focus follows the mode: pause while an on-demand title plays, play while it
        // is paused, and the volume button in live mode.
        bar_.FocusDefault();
        ASSERT_NE(bar_.FocusedItem(), nullptr);
        EXPECT_EQ(bar_.FocusedItem()->id, c.focus);
    }
}

// Counts the careless guide's calls, so the test can show that a paint in live mode asks the host.
int32_t g_epgCalls = 0;
// A careless host: scribbles over the name it is given, fills the current
// programme to the last byte without a terminator.
int32_t CarelessGuide(char* channel, char* current, char* next, int32_t size) {
    ++g_epgCalls;
    // Overwrites the start of the channel buffer, which shows whether the bar passes its own name
    // or a copy, and fills the whole current buffer so it has no terminator.
    std::memset(channel, 'X', 8);
    std::memset(current, 'A', static_cast<size_t>(size));
    std::strcpy(next, "News");
    return 0;
}
// A host that refuses: it returns -1 and writes nothing.
int32_t RefusingGuide(char*, char*, char*, int32_t) {
    return -1;
}

// A live paint takes the channel, current and next programme from the host, hides the on-demand
// parts and the first top band, and disables the progress bar.
TEST_F(ControlBarTest, LiveModeShowsTheGuideAndKeepsTheSecondTopBand) {
    MakeBar();
    bar_.guide().channelName = "Channel 5";
    bar_.live = true;
    callbacks_.getEpg = CarelessGuide;
    bar_.Paint(255);
    EXPECT_GT(g_epgCalls, 0);
    EXPECT_EQ(bar_.guide().channelName, "Channel 5");  // the host wrote into a copy
    // The current programme comes back as 1023 characters, so the bar cuts the unterminated buffer
    // instead of reading past it.
    EXPECT_EQ(bar_.guide().currentProgramme, std::string(1023, 'A'));
    EXPECT_EQ(bar_.guide().nextProgramme, "News");
    EXPECT_EQ(Text(CVEMKContrlWindow::kLiveChannelText), "Channel 5");
    EXPECT_EQ(Text(CVEMKContrlWindow::kNextText),
              CLanguageTable::GetInstance().GetString(51701) + "News");
    EXPECT_EQ(Text(CVEMKContrlWindow::kPositionText), "");
    // The first top band goes with the on-demand parts; the second stays.
    std::vector<int32_t> bands;
    for (auto& item : bar_.images()) {
        if (item->id == CVEMKContrlWindow::kTopBand) {
            bands.push_back(item->visible);
        }
    }
    EXPECT_EQ(bands, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(Item(CVEMKContrlWindow::kProgress).enabled, 0);
    EXPECT_EQ(Item(CVEMKContrlWindow::kLiveStop).visible, 1);

    callbacks_.getEpg = RefusingGuide;  // a refusal keeps the last answer
    bar_.Paint(255);
    EXPECT_EQ(bar_.guide().nextProgramme, "News");

    bar_.live = false;
    bar_.duration = 3725;
    // Drops the reads that are already queued, so the final check sees exactly the one pair this
    // paint posts.
    Posted(true);
    bar_.Paint(255);
    EXPECT_EQ(Text(CVEMKContrlWindow::kDurationText), "01:02:05");
    EXPECT_EQ(Text(CVEMKContrlWindow::kNextText), "");
    EXPECT_EQ(Item(CVEMKContrlWindow::kLiveStop).visible, 0);
    EXPECT_EQ(Item(CVEMKContrlWindow::kProgress).enabled, 1);
    // Every paint asks the view for position, then duration.
    EXPECT_EQ(Posted(true),
              (Posts{{WM_PLAYER_UPDATE_POSITION, 0}, {WM_PLAYER_UPDATE_DURATION, 0}}));
}

// At 1280 by 720 the zones are the top and bottom 108 rows, edges included: rows 0 to 108 and 612
// to 720 hit while 109 and 611 miss, and columns 0 to 1280 count while -1 and 1281 do not.
TEST_F(ControlBarTest, TheZonesAreTheTopAndBottomBandsOfTheView) {
    MakeBar();
    struct Case {
        int x;
        int y;
        int32_t hit;
    } const cases[] = {
        {640, 0, 1},   {640, 108, 1}, {640, 109, 0}, {640, 360, 0}, {640, 611, 0}, {640, 612, 1},
        {640, 720, 1}, {0, 10, 1},    {1280, 10, 1}, {1281, 10, 0}, {640, 721, 0}, {-1, 700, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bar_.HitZone(ui::Point{c.x, c.y}, ui::kNoWindow), c.hit) << c.x << "," << c.y;
    }
    EXPECT_EQ(bar_.HitZone(ui::Point{640, 360}, bar_.m_hWnd), 1);  // a message for the bar
}

// The auto-hide timer leaves the bar up while the volume window shows and hides the bar once that
// window is gone.
TEST_F(ControlBarTest, TheBarStaysWhileTheVolumeWindowIsUp) {
    MakeBar();
    CVEMKVolumeWindow volume(callbacks_);
    Make(volume);
    bar_.Link(&volume, nullptr, ui::kNoWindow);
    bar_.Show(0);
    volume.Show(0);
    bar_.OnTimer(COSDWindow::kAutoHideTimer);
    EXPECT_TRUE(bar_.IsVisible());
    volume.Hide();
    bar_.OnTimer(COSDWindow::kAutoHideTimer);
    EXPECT_FALSE(bar_.IsVisible());
    // The volume button opens the volume window and gives up the focus.
    bar_.Show(0);
    bar_.FocusItem(CVEMKContrlWindow::kVolume);
    bar_.Click();
    EXPECT_TRUE(volume.IsVisible());
    EXPECT_EQ(bar_.FocusedItem(), nullptr);
    EXPECT_EQ(bar_.FocusVolumeButton()->id, CVEMKContrlWindow::kVolume);
}

}  // namespace
