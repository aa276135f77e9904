// The view's dispatcher in process: a view hosting the fake control in a
// parent window, messages handed to it as the player's loop would.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "deck_test_support.h"
#include "platform/clock.h"
#include "platform/com/apartment.h"
#include "platform/com/control_host.h"
#include "platform/os_version.h"
#include "platform/ui/input.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "player_messages.h"
#include "player_view.h"
#include "view_fixture.h"

namespace ui = plat::ui;

namespace {

using ViewDispatchTest = ViewFixture;

TEST_F(ViewDispatchTest, KeysAreConsumedOrPassedAndPostTheirViewMessages) {
    struct Case {
        ui::MessageId message;
        ui::WParam key;
        int32_t consumed;
        std::vector<ui::MessageId> posted;
    } const cases[] = {
        {ui::WM_KEYDOWN, ui::VK_SPACE, 1, {WM_PLAYER_PAUSE}},  // the bar starts playing
        {ui::WM_KEYDOWN, ui::VK_LEFT, 1, {WM_PLAYER_SKIP_BACK}},
        {ui::WM_KEYDOWN, ui::VK_RIGHT, 1, {WM_PLAYER_SKIP_FORWARD}},
        {ui::WM_KEYDOWN, ui::VK_UP, 1, {}},  // the volume's
        {ui::WM_KEYDOWN, 'Q', 1, {}},        // notice only
        {ui::WM_KEYDOWN, 'T', 1, {}},
        {ui::WM_KEYDOWN, ui::VK_F1, 1, {}},
        {ui::WM_KEYDOWN, ui::VK_F4, 1, {}},         // nothing shown to focus
        {ui::WM_SYSKEYDOWN, ui::VK_F4, 1, {}},      // Alt+F4 never reaches the host
        {ui::WM_SYSKEYDOWN, ui::VK_RETURN, 1, {}},  // without Alt held
        {ui::WM_LBUTTONDBLCLK, 0, 1, {}},
        {ui::WM_PAINT, 0, 0, {}},
        {WM_PLAYER_SKIP_FORWARD, 0, 0, {}},  // carried out, then dispatched
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Dispatch(c.message, c.key), c.consumed) << c.message << " " << c.key;
        EXPECT_EQ(DrainViewMessages(), c.posted) << c.message << " " << c.key;
    }
}

TEST_F(ViewDispatchTest, ViewMessagesDriveTheControl) {
    EXPECT_EQ(Dispatch(WM_PLAYER_SEEK, 50), 0);
    EXPECT_EQ(VireonLog(), (std::vector<std::string>{"13 method", "50 method I4:1800"}));
    ClearVireonLog();
    Dispatch(WM_PLAYER_PAUSE, 0);
    Dispatch(WM_PLAYER_PLAY, 0);  // both toggle
    EXPECT_EQ(VireonLog(), (std::vector<std::string>{"22 method", "22 method"}));
}

TEST_F(ViewDispatchTest, EscapeRightClickAndF7AskThePlayerThreadToClose) {
    struct Case {
        ui::MessageId message;
        ui::WParam key;
        int32_t consumed;
    } const cases[] = {
        {ui::WM_KEYDOWN, ui::VK_ESCAPE, 1},
        {ui::WM_KEYDOWN, ui::VK_F7, 1},
        {ui::WM_RBUTTONUP, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Dispatch(c.message, c.key), c.consumed) << c.message << " " << c.key;
        EXPECT_TRUE(CloseArrives()) << c.message << " " << c.key;
    }
    // A key the player does not know sends nothing.
    Dispatch(ui::WM_KEYDOWN, 'Q');
    EXPECT_FALSE(CloseArrives());
}

TEST_F(ViewDispatchTest, CloseStopsTheControlAndThreadAndEndsTheLoop) {
    ui::PostMessage(view_->window(), WM_PLAYER_CLOSE, 0, 0);
    EXPECT_EQ(view_->RunLoop(), 0);
    EXPECT_FALSE(ui::IsWindow(view_->window()));
    const std::vector<std::string> log = VireonLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "7 method");  // stopped first
    // The thread is gone: a close request now reaches nobody.
    EXPECT_EQ(view_->RequestExit(1), 1);
}

TEST_F(ViewDispatchTest, PointerMovesOnlyCountWhenThePointChanges) {
    // A key hides the pointer; the first move leaves it hidden, later
    // moves to another point show it.
    Dispatch(ui::WM_KEYDOWN, 'Q');
    ui::Msg move;
    move.hwnd = view_->window();
    move.message = ui::WM_MOUSEMOVE;
    move.pt = {10, 10};
    EXPECT_EQ(view_->PreTranslateMessage(move), 0);
    EXPECT_EQ(ui::ShowCursor(false), -2);  // still hidden after the first
    ui::ShowCursor(true);
    view_->PreTranslateMessage(move);  // same point: nothing
    EXPECT_EQ(ui::ShowCursor(false), -2);
    ui::ShowCursor(true);
    move.pt = {11, 10};
    view_->PreTranslateMessage(move);
    EXPECT_EQ(ui::ShowCursor(false), -1);  // shown again (count 0)
    ui::ShowCursor(true);
}

TEST_F(ViewDispatchTest, BlackScreenProbeSamplesTheTwoRows) {
    // The fake control paints colour bars while it plays.
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(view_->IsBlackScreen(), 0);
    view_->StopPlay();
    ui::InvalidateRect(view_->window(), nullptr, true);
    ui::UpdateWindow(view_->window());
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(view_->IsBlackScreen(), 1);
    ui::ShowWindow(view_->window(), ui::SW_HIDE);
    EXPECT_EQ(view_->IsBlackScreen(), 0);  // nothing shown: never black
}

TEST(ViewSystemTest, OldSystemsAreVersionFiveOrLower) {
    PlayerCallBackTable callbacks;
    for (const auto& [major, old] : {std::pair{5u, true}, {6u, false}, {4u, true}, {10u, false}}) {
        plat::SetOsVersionOverride(plat::OsVersion{major, 0, 0});
        EXPECT_EQ(CTunedeckView(callbacks).oldSystem(), old) << major;
    }
    plat::SetOsVersionOverride(std::nullopt);
    EXPECT_FALSE(CTunedeckView(callbacks).oldSystem());  // default: a newer system
}

}  // namespace

namespace {

TEST_F(ViewDispatchTest, TheProbeTimerShowsTheLoadingWindowOverBlackUnlessLoadingHoldsIt) {
    const COSDWindow* loading = view_->osd().loading;
    ASSERT_TRUE(loading != nullptr && ui::IsWindow(loading->m_hWnd));
    EXPECT_FALSE(loading->IsVisible());  // made hidden
    // The questions are never offered in this build: the test enables them.
    view_->shutDown().SetEnabled(1);
    view_->confirm().SetEnabled(1);
    struct Case {
        bool playing;
        int32_t loadingFlag;
        COSDWindow* question;
        bool shown;
    } const cases[] = {
        {false, 0, &view_->shutDown(), false},  // never over a question
        {false, 0, &view_->confirm(), false},
        {false, 0, nullptr, true},  // black: shown
        {true, 0, nullptr, false},  // a picture: hidden again
        {false, 1, nullptr, true},
        {true, 1, nullptr, true},  // still loading: kept
        {true, 0, nullptr, false},
    };
    for (const Case& c : cases) {
        view_->shutDown().Hide();
        view_->confirm().Hide();
        if (c.question != nullptr) {
            c.question->Show(0);
        }
        if (c.playing) {
            view_->PlayUrl("http://vod.example/v?dur=3600");
            plat::AdvanceClock(2000);
        } else {
            view_->StopPlay();
        }
        view_->SetLoading(c.loadingFlag);
        ui::InvalidateRect(view_->window(), nullptr, true);
        ui::UpdateWindow(view_->window());
        PumpUntil([] { return false; }, 150);
        view_->OnTimer(CTunedeckView::kProbeTimer);
        EXPECT_EQ(view_->blackScreen(), c.playing ? 0 : 1);
        EXPECT_EQ(loading->IsVisible() != 0, c.shown) << c.playing << " " << c.loadingFlag;
    }
}

}  // namespace
