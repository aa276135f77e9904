// What each on-screen window does with the left button and the show
// message: which windows go under a click, which stay up, which only show
// something and leave a double click to the system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_bar.h"
#include "loading_window.h"
#include "message_window.h"
#include "osd_fixture.h"
#include "question_windows.h"
#include "volume_windows.h"
#include "window_buttons.h"

namespace ui = plat::ui;

namespace {

using Posts = std::vector<std::pair<ui::MessageId, ui::WParam>>;

class ClickMapTest : public OsdFixture {
protected:
    void SetUp() override {
        OsdFixture::SetUp();
        MakeOwner(1280, 720);
        Make(bar_);
        Make(volume_);
        Make(level_);
        Make(message_);
        Make(loading_);
        Make(buttons_);
        Make(shutDown_);
        Make(confirm_);
        bar_.Link(&volume_, &message_, ui::Hwnd());
        Posted();
    }

    static ui::LResult Release(COSDWindow& window) {
        return ui::SendMessage(window.m_hWnd, ui::WM_LBUTTONUP, 0, ui::MakeLParam(1, 1));
    }

    CVEMKContrlWindow bar_{callbacks_};
    CVEMKVolumeWindow volume_{callbacks_};
    CVEMKVolumeGlobalWindow level_{callbacks_};
    CVEMKTopMessageWindow message_;
    CVEMKLoadingWindow loading_;
    CVEMKGlobalWindow buttons_{callbacks_};
    CVEMKShutDownWindow shutDown_{callbacks_};
    COSDConfirmWindow confirm_;
};

TEST_F(ClickMapTest, AClickOnABarButtonLeavesTheBarUpUnlessItStops) {
    struct Case {
        int32_t id;
        Posts posted;
        bool barUp;
        bool volumeUp;
    } const cases[] = {
        {CVEMKContrlWindow::kSkipBack, {{WM_PLAYER_SKIP_BACK, 0}}, true, false},
        {CVEMKContrlWindow::kSkipForward, {{WM_PLAYER_SKIP_FORWARD, 0}}, true, false},
        {CVEMKContrlWindow::kPause, {{WM_PLAYER_PAUSE, 0}}, true, false},
        {CVEMKContrlWindow::kPlay, {{WM_PLAYER_PLAY, 0}}, true, false},
        {CVEMKContrlWindow::kProgress, {}, true, false},  // nothing to seek in yet
        {CVEMKContrlWindow::kVolume, {}, true, true},
        {CVEMKContrlWindow::kStop, {{WM_PLAYER_CLOSE, 0}}, false, false},
    };
    for (const Case& c : cases) {
        volume_.Hide();
        bar_.Show(0);
        bar_.FocusItem(c.id);
        EXPECT_EQ(Release(bar_), 1) << c.id;
        EXPECT_EQ(Posted(), c.posted) << c.id;
        EXPECT_EQ(bar_.IsVisible() == 1, c.barUp) << c.id;
        EXPECT_EQ(volume_.IsVisible() == 1, c.volumeUp) << c.id;
    }
}

TEST_F(ClickMapTest, EachWindowAnswersTheButtonAsItsMapSays) {
    // A released button over the window (with its first item focused) and
    // a double click (0 when the system's default answers it).
    struct Case {
        const char* name;
        COSDWindow* window;
        bool upAfterRelease;
        ui::LResult release;
        ui::LResult doubleClick;
    } const cases[] = {
        {"bar", &bar_, true, 1, 1},
        {"volume", &volume_, true, 1, 1},
        {"level", &level_, false, 1, 1},
        {"mute", &level_.muteMark(), true, 1, 0},
        {"message", &message_, true, 1, 0},
        {"loading", &loading_, true, 0, 0},
        {"window buttons", &buttons_, false, 1, 1},
        {"shut down", &shutDown_, true, 1, 1},  // its first button keeps it up
        {"confirm", &confirm_, false, 1, 1},    // OK hides it
    };
    for (const Case& c : cases) {
        COSDWindow& window = *c.window;
        window.Show(0);
        window.FocusFirst();
        if (&window == &bar_) {
            bar_.FocusItem(CVEMKContrlWindow::kPlay);
        }
        EXPECT_EQ(Release(window), c.release) << c.name;
        EXPECT_EQ(window.IsVisible() == 1, c.upAfterRelease) << c.name;
        EXPECT_EQ(ui::SendMessage(window.m_hWnd, ui::WM_LBUTTONDBLCLK, 0, 0), c.doubleClick)
            << c.name;
        window.Hide();
        Posted();
    }
}

}  // namespace
