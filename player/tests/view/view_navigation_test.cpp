// Arrows, Enter, the volume keys and the pointer's zones reaching the view's
// on-screen windows, and the order in which a close takes them down.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "deck_module.h"
#include "fake_host.h"
#include "mouse_window.h"
#include "platform/ui/input.h"
#include "view_fixture.h"

namespace ui = plat::ui;

namespace {

// Builds on ViewFixture's view, sends its host callbacks to the recording fake_host and sets the
// module's playStateSeen flag before each test. The two helpers consume what a step left behind,
// so each case reads only the calls and messages its own key produced.
class ViewNavigationTest : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        fake_host::Install(callbacks_);
        // The module is reached through Get() and the flag is set again in every SetUp, so each
        // test here starts from the same value whatever an earlier test left in it.
        CDeckModule::Get().playStateSeen = true;
    }

    // The host's volume settings, in order; a repaint of the volume window
    // hands the host the volume it just set again, which is left out.
    std::vector<std::string> VolumeSets() {
        std::vector<std::string> sets;
        for (const std::string& set : fake_host::calls) {
            // rfind with position 0 is a prefix test. Only a repeat of the entry just kept is
            // dropped, so 52, 52 becomes one entry but 52, 48, 52 keeps all three.
            if (set.rfind("set 3 ", 0) == 0 && (sets.empty() || sets.back() != set)) {
                sets.push_back(set);
            }
        }
        // Clearing here means each call reports only the settings made since the previous call or
        // clear.
        fake_host::calls.clear();
        return sets;
    }

    // View messages other than the bar's reads of position and duration.
    std::vector<ui::MessageId> Commands() {
        std::vector<ui::MessageId> commands;
        // DrainViewMessages is used once per call, so messages read here are not seen again by a
        // later Commands().
        for (const ui::MessageId id : DrainViewMessages()) {
            if (id != WM_PLAYER_UPDATE_POSITION && id != WM_PLAYER_UPDATE_DURATION) {
                commands.push_back(id);
            }
        }
        return commands;
    }
};

TEST_F(ViewNavigationTest, ArrowsAndEnterGoToTheFirstShownWindow) {
    CVEMKContrlWindow& bar = view_->controlBar();
    CVEMKVolumeWindow& volume = view_->volume();
    // The enum's values 0 to 3 are what the failure label prints for the shown state.
    enum Shown { kNothing, kBar, kBarAndVolume, kVolume };
    struct Case {
        Shown shown;
        bool live;
        ui::VirtualKey key;
        std::vector<ui::MessageId> commands;
        std::vector<std::string> volumeSets;
        bool barShown;
        bool volumeShown;
        // The three flags are the visibility expected after the key for the control bar, the
        // volume window and the volume level window, in that order.
        bool levelShown;
    } const cases[] = {
        {kNothing, false, ui::VK_LEFT, {WM_PLAYER_SKIP_BACK}, {}, false, false, false},
        {kNothing, false, ui::VK_RIGHT, {WM_PLAYER_SKIP_FORWARD}, {}, false, false, false},
        {kNothing, true, ui::VK_LEFT, {}, {}, false, false, false},  // a notice instead
        {kNothing, false, ui::VK_UP, {}, {"set 3 52"}, false, false, true},
        {kNothing, true, ui::VK_DOWN, {}, {"set 3 48"}, false, false, true},
        {kNothing, false, ui::VK_RETURN, {}, {}, true, false, false},
        {kBar, false, ui::VK_UP, {}, {}, true, false, false},
        {kBar, false, ui::VK_DOWN, {}, {}, true, false, false},
        {kBar, false, ui::VK_RETURN, {WM_PLAYER_PAUSE}, {}, true, false, false},
        {kBarAndVolume, false, ui::VK_DOWN, {}, {}, true, false, false},
        {kBarAndVolume, false, ui::VK_LEFT, {}, {"set 3 48"}, true, true, false},
        {kVolume, false, ui::VK_RIGHT, {}, {"set 3 52"}, false, true, false},
        {kVolume, false, ui::VK_RETURN, {}, {}, true, true, false},
    };
    // Every case rebuilds its whole starting state, so the table's order does not matter.
    for (const Case& c : cases) {
        // The live case with the left arrow expects no command at all, unlike the same key when
        // not live.
        bar.live = c.live;
        // All three windows are hidden first, so what is visible afterwards comes only from this
        // case's Show calls and its key.
        for (COSDWindow* window :
             {static_cast<COSDWindow*>(&bar), static_cast<COSDWindow*>(&volume),
              static_cast<COSDWindow*>(&view_->volumeLevel())}) {
            window->Hide();
        }
        if (c.shown == kBar || c.shown == kBarAndVolume) {
            // The bar is shown with its focus, so Enter reaches its focused item: the kBar, Enter
            // row expects a pause command.
            bar.ShowWithFocus(0);
        }
        if (c.shown == kVolume || c.shown == kBarAndVolume) {
            volume.Show(0);
        }
        // The volume window drops a step within 200 ms of the last one in the same direction, and
        // the clock is manual, so without this advance a later case's step could be lost.
        plat::AdvanceClock(500);  // apart from the last volume step
        // Discards the messages produced by hiding and showing, so only the key's messages are
        // compared.
        Commands();
        // From 50 one step up gives 52 and one down gives 48, the values in the table.
        fake_host::volume = 50;
        fake_host::calls.clear();
        // Every key in the table is expected to be handled, with a return of 1, whatever is shown.
        EXPECT_EQ(Dispatch(ui::WM_KEYDOWN, c.key), 1);
        const std::string label = std::to_string(c.shown) + " " + std::to_string(c.key);
        EXPECT_EQ(Commands(), c.commands) << label;
        EXPECT_EQ(VolumeSets(), c.volumeSets) << label;
        // IsVisible answers an int, so the expected flag is turned into 1 or 0 before comparing.
        EXPECT_EQ(bar.IsVisible(), c.barShown ? 1 : 0) << label;
        EXPECT_EQ(volume.IsVisible(), c.volumeShown ? 1 : 0) << label;
        EXPECT_EQ(view_->volumeLevel().IsVisible(), c.levelShown ? 1 : 0) << label;
    }
}

// The numeric-pad and main-row plus and minus give the same step of 2 from 50; F2 gives a
// different host setting. The level window must be visible after each key.
TEST_F(ViewNavigationTest, VolumeKeysStepTheHostAndShowTheLevel) {
    struct Case {
        ui::VirtualKey key;
        std::vector<std::string> sets;
    } const cases[] = {
        {ui::VK_ADD, {"set 3 52"}},      {ui::VK_OEM_PLUS, {"set 3 52"}},
        {ui::VK_SUBTRACT, {"set 3 48"}}, {ui::VK_OEM_MINUS, {"set 3 48"}},
        {ui::VK_F2, {"set 4 0"}},
    };
    for (const Case& c : cases) {
        // Hidden first so the visibility check proves that this key showed it.
        view_->volumeLevel().Hide();
        // Keeps each key more than 200 ms after the previous case's step.
        plat::AdvanceClock(500);
        fake_host::volume = 50;
        fake_host::calls.clear();
        EXPECT_EQ(Dispatch(ui::WM_KEYDOWN, c.key), 1) << c.key;
        std::vector<std::string> sets;
        for (const std::string& set : fake_host::calls) {
            // Both kinds of setting are collected, because F2's answer is not a volume setting.
            if (set.rfind("set 3 ", 0) == 0 || set.rfind("set 4 ", 0) == 0) {
                sets.push_back(set);
            }
        }
        // The level's own paint hands the volume back: only the first counts.
        ASSERT_FALSE(sets.empty()) << c.key;
        // Each table row holds one expected setting, and only the first recorded one is compared
        // with it.
        EXPECT_EQ(sets.front(), c.sets.front()) << c.key;
        EXPECT_TRUE(view_->volumeLevel().IsVisible()) << c.key;
    }
}

TEST_F(ViewNavigationTest, ThePointerInTheBottomBandShowsTheBarWithItsFocus) {
    ui::SetForegroundWindow(parent_);
    ui::Rect view;
    ui::GetWindowRect(view_->window(), &view);
    CVEMKContrlWindow& bar = view_->controlBar();
    // Placing the bar first gives it a position before the pointer moves are judged.
    bar.Place();
    ui::Msg move;
    move.hwnd = view_->window();
    move.message = ui::WM_MOUSEMOVE;
    move.pt = {view.left + 100, (view.top + view.bottom) / 2};  // the middle: nothing
    // The move is handed straight to PreTranslateMessage, so no message queue is involved.
    view_->PreTranslateMessage(move);
    EXPECT_FALSE(bar.IsVisible());
    // Five pixels above the view's bottom edge lies in the band that brings the bar up.
    move.pt.y = view.bottom - 5;
    view_->PreTranslateMessage(move);
    EXPECT_TRUE(bar.IsVisible());
    ASSERT_NE(bar.FocusedItem(), nullptr);
    // Shown this way, the bar's focus is on its pause item.
    EXPECT_EQ(bar.FocusedItem()->id, CVEMKContrlWindow::kPause);
    // Escape then hides only the bar; the next one asks to close.
    EXPECT_EQ(Dispatch(ui::WM_KEYDOWN, ui::VK_ESCAPE), 1);
    EXPECT_FALSE(bar.IsVisible());
    EXPECT_FALSE(CloseArrives());
    Dispatch(ui::WM_KEYDOWN, ui::VK_ESCAPE);
    EXPECT_TRUE(CloseArrives());
}

TEST_F(ViewNavigationTest, ACloseTakesTheWindowsDownInItsOrder) {
    // The guide is created so that it is among the windows the close has to take down.
    view_->CreateGuide();
    // Keys are raw handle values; a close for any handle not listed is recorded as other and makes
    // the comparison fail.
    std::map<uint32_t, std::string> names = {
        {view_->confirm().m_hWnd.value, "confirm"},
        {view_->shutDown().m_hWnd.value, "shut-down"},
        {CVEMKMouseWindow::Get().m_hWnd.value, "pointer"},
        {view_->volumeLevel().m_hWnd.value, "volume-level"},
        {view_->volume().m_hWnd.value, "volume"},
        {view_->osd().message->m_hWnd.value, "message"},
        {view_->windowButtons().m_hWnd.value, "window-button"},
        {view_->controlBar().m_hWnd.value, "control bar"},
        {view_->osd().loading->m_hWnd.value, "loading"},
        {view_->guide().m_hWnd.value, "guide"},
        {view_->window().value, "view"},
    };
    // The close request must be handled, with a return of 1.
    EXPECT_EQ(Dispatch(WM_PLAYER_CLOSE, 0), 1);
    std::vector<std::string> closes;
    ui::Msg msg;
    // Each message is dispatched before the next is read, so a window's close handling can post
    // further closes; the loop ends on WM_QUIT or an empty queue.
    while (ui::PeekMessage(&msg)) {
        if (msg.message == ui::WM_QUIT) {
            break;
        }
        if (msg.message == ui::WM_CLOSE) {
            // The count check comes first, so operator[] never adds an entry to the map.
            closes.push_back(names.count(msg.hwnd.value) ? names[msg.hwnd.value] : "other");
        }
        ui::DispatchMessage(msg);
    }
    EXPECT_EQ(closes, (std::vector<std::string>{"confirm", "shut-down", "pointer", "volume-level",
                                                "volume", "message", "window-button", "control bar",
                                                "loading", "guide", "view"}));
    // The mute mark is not in the list of closes; it only has to be gone once the level window is.
    EXPECT_FALSE(ui::IsWindow(view_->volumeLevel().muteMark().m_hWnd));
}

}  // namespace
