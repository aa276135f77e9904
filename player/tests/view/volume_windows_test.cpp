// The volume window's steps and clicks, and the level window with its mute
// mark, against a host whose calls are recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deck_test_support.h"
#include "fake_host.h"
#include "osd_fixture.h"
#include "platform/clock.h"
#include "volume_windows.h"

namespace ui = plat::ui;

namespace {

// A manual clock means time moves only through AdvanceClock, so the volume window's 200 ms spacing
// of steps is exact.
class VolumeTest : public OsdFixture {
protected:
    void SetUp() override {
        OsdFixture::SetUp();
        plat::SetClockMode(plat::ClockMode::Manual);
        // The recording host is installed before any window is made, so every step's calls are
        // recorded from the first.
        fake_host::Install(callbacks_, false);
    }
};

// Each row gives the host's answer, the step's direction and the exact calls. Raising 97 gives
// 100, not 102. Lowering 3 gives 1, which is treated as silence, so the set comes before mute 1;
// otherwise mute 0 comes first. 120 is brought down to 100 and then lowered to 98, and -5 is
// brought up to 0 and then raised to 2. Both INT32 limits end at the range ends without wrapping.
TEST_F(VolumeTest, StepsMoveByTwoAndMuteAtZero) {
    struct Case {
        bool registered;
        int32_t volume;
        int direction;
        std::vector<std::string> calls;
    } const cases[] = {
        {true, 97, +1, {"mute 0", "set 3 100"}},
        {true, 96, +1, {"mute 0", "set 3 98"}},
        {true, 3, -1, {"set 3 0", "mute 1"}},  // 1 counts as silence
        {true, 4, -1, {"mute 0", "set 3 2"}},
        // An answer out of range is brought into it before the step.
        {true, 120, -1, {"mute 0", "set 3 98"}},
        {true, INT32_MAX, +1, {"mute 0", "set 3 100"}},
        {true, INT32_MIN, -1, {"set 3 0", "mute 1"}},
        {true, -5, +1, {"mute 0", "set 3 2"}},
        {false, 0, +1, {"mute 0", "set 3 100"}},  // without the host's query: from 100
        {false, 0, -1, {"mute 0", "set 3 98"}},
    };
    for (const Case& c : cases) {
        // The clock never moves in this loop, so a reused window would drop any later step in the
        // same direction.
        CVEMKVolumeWindow volume(callbacks_);  // a fresh window: its first step is always taken
        // A null getState is the host without a volume query; the rows show steps then count from
        // 100.
        callbacks_.getState = c.registered ? fake_host::GetState : nullptr;
        fake_host::volume = c.volume;
        fake_host::calls.clear();
        // The conditional picks which key handler runs; its value is unused.
        c.direction > 0 ? volume.KeyVolumeUp() : volume.KeyVolumeDown();
        EXPECT_EQ(fake_host::calls, c.calls) << c.volume << " " << c.direction;
    }
}

// At 0 ms up gives 52. At 150 ms up is dropped, but down is taken and gives 50. At 210 ms, 210 ms
// after the last up, up is taken again and gives 52.
TEST_F(VolumeTest, StepsCloserThan200MsAreDropped) {
    callbacks_.getState = fake_host::GetState;
    fake_host::volume = 50;
    CVEMKVolumeWindow volume(callbacks_);
    volume.KeyVolumeUp();
    plat::AdvanceClock(150);
    volume.KeyVolumeUp();    // too soon
    volume.KeyVolumeDown();  // the other direction keeps its own time
    plat::AdvanceClock(60);
    volume.KeyVolumeUp();
    EXPECT_EQ(fake_host::calls, (std::vector<std::string>{"mute 0", "set 3 52", "mute 0",
                                                          "set 3 50", "mute 0", "set 3 52"}));
}

// The fill's width follows the volume that was set, as its share of 200 pixels: 1 gives 2, 50
// gives 100 and 100 gives 200.
TEST_F(VolumeTest, AClickOnTheLevelSetsTheVolumeAtItsShare) {
    MakeOwner(1280, 720);
    CVEMKVolumeWindow volume(callbacks_);
    Make(volume);
    OSDImageItem* level = volume.FindItem(CVEMKVolumeWindow::kLevel);
    // The drawn width is set by hand, so the click's share is measured against 200 pixels.
    level->drawnWidth = 200;  // a 200-pixel bar at x 41
    struct Case {
        int x;
        std::string set;
        float fill;
    } const cases[] = {
        {41 + 4, "set 3 1", 2},        // 2 %: the least is 1
        {41 + 196, "set 3 100", 200},  // 98 %: full
        {41 + 100, "set 3 50", 100},
    };
    for (const Case& c : cases) {
        // The level is focused again in each case before the click.
        volume.FocusItem(CVEMKVolumeWindow::kLevel);
        fake_host::calls.clear();
        // SendMessage handles the click before it returns, so the host calls can be read at once;
        // y 25 is inside the bar.
        ui::SendMessage(volume.m_hWnd, ui::WM_LBUTTONUP, 0, ui::MakeLParam(c.x, 25));
        ASSERT_FALSE(fake_host::calls.empty());
        EXPECT_EQ(fake_host::calls.front(), c.set) << c.x;
        EXPECT_FLOAT_EQ(volume.FindItem(CVEMKVolumeWindow::kFill)->width, c.fill) << c.x;
    }
}

// The level window asks the host at creation and on every paint, and shows or hides the mute mark
// from the answer.
TEST_F(VolumeTest, TheLevelWindowAppliesTheHostsVolumeAndShowsTheMuteMark) {
    MakeOwner(1280, 720);
    callbacks_.getState = fake_host::GetState;
    fake_host::volume = 0;
    CVEMKVolumeGlobalWindow level(callbacks_);
    Make(level);
    // The host answers 0 at creation, so the mark is up before any paint.
    EXPECT_TRUE(level.muteMark().IsVisible());  // silent from the start
    fake_host::calls.clear();
    fake_host::volume = 40;
    level.Paint(255);
    // With 40 the paint unmutes and applies the volume, and the mark goes.
    EXPECT_EQ(fake_host::calls, (std::vector<std::string>{"mute 0", "volume 40"}));
    EXPECT_FALSE(level.muteMark().IsVisible());
    fake_host::volume = 0;
    // HideMuteIndicator returns 0 while the window exists. It keeps the mark hidden on later
    // paints, even at volume 0, until ClearMuteSuppression.
    EXPECT_EQ(level.HideMuteIndicator(), 0);  // suppressed: stays hidden
    level.Paint(255);
    EXPECT_FALSE(level.muteMark().IsVisible());
    level.ClearMuteSuppression();
    fake_host::calls.clear();
    level.Paint(255);
    // With the suppression cleared, a paint at 0 records only mute 1 and no volume call.
    EXPECT_EQ(fake_host::calls, (std::vector<std::string>{"mute 1"}));
    EXPECT_TRUE(level.muteMark().IsVisible());
    // The level window takes its mark with it.
    const ui::Hwnd mark = level.muteMark().m_hWnd;
    // Destroying the level window also destroys its mark, and HideMuteIndicator then answers -1.
    ui::DestroyWindow(level.m_hWnd);
    EXPECT_FALSE(ui::IsWindow(mark));
    EXPECT_EQ(level.HideMuteIndicator(), -1);
}

// Points are design positions over 1280 x 720, scaled by the view's width and moved by its origin.
// At 1920 wide the factor is 1.5: 34 becomes 51 plus 100, giving 151, and 546 becomes 819 plus 50,
// giving 869. The mute mark's 52, 222 becomes 178, 383 in the same way.
TEST_F(VolumeTest, TheSoundWindowsStandAtTheirDesignPointsOfTheView) {
    struct Case {
        int width, height, x, y;
        ui::Point volume;  // the level window stands there too
        ui::Point mute;
    } const cases[] = {
        {1280, 720, 0, 0, {34, 546}, {52, 222}},
        {1920, 1080, 100, 50, {151, 869}, {178, 383}},
    };
    for (const Case& c : cases) {
        MakeOwner(c.width, c.height, c.x, c.y);
        CVEMKVolumeWindow volume(callbacks_);
        CVEMKVolumeGlobalWindow level(callbacks_);
        Make(volume);
        Make(level);
        for (COSDWindow* window :
             {static_cast<COSDWindow*>(&volume), static_cast<COSDWindow*>(&level),
              static_cast<COSDWindow*>(&level.muteMark())}) {
            // Each window is placed before its rectangle is read.
            window->Place();
        }
        ui::Rect placed;
        ui::GetWindowRect(volume.m_hWnd, &placed);
        EXPECT_EQ((ui::Point{placed.left, placed.top}), c.volume) << c.width;
        ui::GetWindowRect(level.m_hWnd, &placed);
        EXPECT_EQ((ui::Point{placed.left, placed.top}), c.volume) << c.width;
        ui::GetWindowRect(level.muteMark().m_hWnd, &placed);
        EXPECT_EQ((ui::Point{placed.left, placed.top}), c.mute) << c.width;
        // The owner is destroyed so the next case's MakeOwner starts a new one at its own size.
        ui::DestroyWindow(owner_);
    }
}

}  // namespace
