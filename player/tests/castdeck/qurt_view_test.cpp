// The Castdeck view in process, over the fake Qurt control: what it sets
// after creation, play and its loading flag, the control's state events,
// and the keys that differ from the Tunedeck view.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "deck_test_support.h"
#include "mouse_window.h"
#include "platform/clock.h"
#include "platform/com/apartment.h"
#include "platform/com/control_host.h"
#include "platform/ui/input.h"
#include "platform/ui/window.h"
#include "player_messages.h"
#include "qurt_view.h"

namespace ui = plat::ui;
using Lines = std::vector<std::string>;

namespace {

constexpr const char* kParentClass = "QurtTestParent";

// Key presses the parent window received: (key, lParam); and releases.
std::vector<std::pair<ui::WParam, ui::LParam>> g_parentKeys;
std::vector<std::pair<ui::WParam, ui::LParam>> g_parentKeyUps;
int32_t g_hostVolume = 0;

ui::LResult ParentProc(ui::Hwnd hwnd, ui::MessageId message, ui::WParam wParam, ui::LParam lParam) {
    if (message == ui::WM_KEYDOWN || message == ui::WM_KEYUP) {
        (message == ui::WM_KEYDOWN ? g_parentKeys : g_parentKeyUps).emplace_back(wParam, lParam);
        return 0;
    }
    return ui::DefWindowProc(hwnd, message, wParam, lParam);
}

int32_t HostState(int32_t what) {
    return what == 3 ? g_hostVolume : 0;
}

bool Logged(const std::string& line) {
    const Lines log = QurtLog();
    return std::find(log.begin(), log.end(), line) != log.end();
}

class QurtViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetClockMode(plat::ClockMode::Manual);
        ASSERT_TRUE(plat::Succeeded(plat::com::CoInitialize()));
        plat::com::RegisterControlHostClass();
        CTunedeckView::RegisterWindowClasses();
        ui::WindowClassOptions cls;
        cls.name = kParentClass;
        cls.procedure = ParentProc;
        ui::RegisterClass(cls);
        ui::CreateWindowOptions options;
        options.className = kParentClass;
        options.style = ui::WS_OVERLAPPEDWINDOW | ui::WS_VISIBLE;
        options.width = 640;
        options.height = 360;
        parent_ = ui::CreateWindowEx(options);
        ASSERT_TRUE(parent_);
        ASSERT_TRUE(RegisterFakeQurt());
        g_parentKeys.clear();
        g_parentKeyUps.clear();
        g_hostVolume = 0;
    }

    void TearDown() override {
        view_.reset();
        ui::DestroyWindow(parent_);
        ui::UnregisterClass(kParentClass);
        plat::com::CoUninitialize();
    }

    void MakeView() {
        view_ = std::make_unique<CqurtPlayerView>(callbacks_);
        ASSERT_TRUE(
            view_->Create(parent_, ui::Rect{0, 0, 640, 360}, ui::WS_CHILD | ui::WS_VISIBLE, 0, 0));
        ASSERT_TRUE(view_->control() != nullptr);
    }

    // A key press as the player's loop takes it, for the view window.
    int32_t Press(ui::WParam key) {
        ui::Msg msg;
        msg.hwnd = view_->window();
        msg.message = ui::WM_KEYDOWN;
        msg.wParam = key;
        return view_->PreTranslateMessage(msg);
    }

    // A stand-in for an on-screen window the view consults.
    std::unique_ptr<CoveringOsdWindow> ShownWindow() {
        auto window = std::make_unique<CoveringOsdWindow>();
        ui::Rect screen;
        ui::GetWindowRect(view_->window(), &screen);
        window->Create(view_->window(), screen, ui::WS_POPUP, 0, ui::SW_HIDE);
        window->Show(0);
        return window;
    }

    PlayerCallBackTable callbacks_;
    ui::Hwnd parent_;
    std::unique_ptr<CqurtPlayerView> view_;
};

TEST_F(QurtViewTest, CreationClearsOneFiveThreeAndConnectsTheSink) {
    ClearQurtLog();
    MakeView();
    EXPECT_EQ(QurtLog(), (Lines{"1 put BOOL:0", "5 put BOOL:0", "3 put BOOL:0"}));
    EXPECT_TRUE(view_->sinkConnected());
}

TEST_F(QurtViewTest, PlayStopsThenPlaysTheAddressAsWideTextAndShowsTheLoadingWindow) {
    MakeView();
    ClearQurtLog();
    // "中文" in the ANSI code page (GBK) arrives as UTF-16 text.
    view_->PlayUrl("qurt://\xD6\xD0\xCE\xC4/1?hold=0");
    EXPECT_EQ(QurtLog(), (Lines{"13 method", "12 method BSTR:qurt://中文/1?hold=0"}));
    EXPECT_EQ(view_->loading(), 1);
    EXPECT_TRUE(view_->osd().loading->IsVisible());

    // Stop is the control's stop alone: the address stays.
    ClearQurtLog();
    view_->StopPlay();
    EXPECT_EQ(QurtLog(), (Lines{"13 method"}));
}

TEST_F(QurtViewTest, TheLoadingFlagEndsAtNinetyNinePerCentOrWhenPlaying) {
    struct Case {
        const char* address;
        int32_t loading;
    } const cases[] = {
        {"qurt://a?load=0&hold=98", 1},
        {"qurt://a?load=0&hold=99", 0},
        {"qurt://a?load=0", 0},  // plays: state 5
    };
    MakeView();
    for (const Case& c : cases) {
        view_->PlayUrl(c.address);
        ClearQurtLog();
        // The worker's events arrive through this thread's messages; the
        // handler reads the progress after each.
        EXPECT_TRUE(PumpUntil([] { return Logged("7 get"); }, 5000)) << c.address;
        if (c.loading == 0) {
            EXPECT_TRUE(PumpUntil([&] { return view_->loading() == 0; }, 5000)) << c.address;
        } else {
            PumpUntil([] { return false; }, 100);
            EXPECT_EQ(view_->loading(), 1) << c.address;
        }
    }
}

TEST_F(QurtViewTest, PlayingBringsTheHostsVolumeToTheControl) {
    struct Case {
        bool registered;
        int32_t volume;
        Lines calls;
    } const cases[] = {
        {true, 0, {"15 method I4:1"}},
        {true, 40, {"15 method I4:0", "14 method I4:40"}},
        {false, 40, {}},
    };
    MakeView();
    for (const Case& c : cases) {
        callbacks_.getState = c.registered ? HostState : nullptr;
        g_hostVolume = c.volume;
        view_->SetLoading(1);
        ClearQurtLog();
        view_->OnControlState(5);
        EXPECT_EQ(QurtLog(), c.calls) << "volume " << c.volume;
        EXPECT_EQ(view_->loading(), 0);
    }
    // The same through the control's own event, with the host registered.
    callbacks_.getState = HostState;
    g_hostVolume = 40;
    view_->PlayUrl("qurt://b?load=0");
    EXPECT_TRUE(PumpUntil([] { return Logged("14 method I4:40"); }, 5000));
}

TEST_F(QurtViewTest, EndedClosesTheViewWithMinusOne) {
    MakeView();
    view_->PlayUrl("qurt://c?load=0&end=0");
    ClearQurtLog();
    // State 7 asks the player thread to close; the loop ends with -1 and
    // the close stops the control with its stop alone.
    EXPECT_EQ(view_->RunLoop(), -1);
    EXPECT_EQ(view_->closeResult(), -1);
    EXPECT_TRUE(Logged("13 method"));
    EXPECT_FALSE(Logged("1 put BSTR:"));
    EXPECT_FALSE(ui::IsWindow(view_->window()));
}

TEST_F(QurtViewTest, EndedWhileAQuestionIsShownStaysOpenButStillAnswersMinusOne) {
    MakeView();
    std::unique_ptr<CoveringOsdWindow> confirm = ShownWindow();
    view_->osd().confirm = confirm.get();
    view_->OnControlState(7);
    // No close request: the view stays.
    EXPECT_FALSE(PumpUntil([&] { return !ui::IsWindow(view_->window()); }, 300));
    ui::PostMessage(view_->window(), WM_PLAYER_CLOSE, 0, 0);
    EXPECT_EQ(view_->RunLoop(), -1);
}

TEST_F(QurtViewTest, ACloseTakesTheWindowsDownInItsOwnOrder) {
    MakeView();
    std::map<uint32_t, std::string> names = {
        {view_->osd().confirm->m_hWnd.value, "confirm"},
        {view_->osd().loading->m_hWnd.value, "loading"},
        {view_->osd().shutDown->m_hWnd.value, "shut-down"},
        {CVEMKMouseWindow::Get().m_hWnd.value, "pointer"},
        {view_->osd().volumeLevel->m_hWnd.value, "volume-level"},
        {view_->osd().volume->m_hWnd.value, "volume"},
        {view_->osd().message->m_hWnd.value, "message"},
        {view_->osd().windowButton->m_hWnd.value, "window-button"},
        {view_->osd().controlBar->m_hWnd.value, "control bar"},
        {view_->window().value, "view"},
    };
    ui::PostMessage(view_->window(), WM_PLAYER_CLOSE, 0, 0);
    std::vector<std::string> closes;
    ui::Msg msg;
    while (ui::GetMessage(&msg)) {
        view_->PreTranslateMessage(msg);
        if (msg.message == ui::WM_CLOSE) {
            closes.push_back(names.count(msg.hwnd.value) ? names[msg.hwnd.value] : "other");
        }
        ui::DispatchMessage(msg);
    }
    // The loading window, named twice, is gone by its second turn; there
    // is no channel guide.
    EXPECT_EQ(closes, (Lines{"confirm", "loading", "shut-down", "pointer", "volume-level", "volume",
                             "message", "window-button", "control bar", "view"}));
}

TEST_F(QurtViewTest, KeysThatDifferFromTheOtherBuild) {
    MakeView();
    struct Case {
        ui::WParam key;
        int32_t consumed;
        bool reachesHost;
        bool notice;
    } const cases[] = {
        {ui::VK_SPACE, 0, true, true},  // like C/P/R/T, then on to the host
        {ui::VK_F5, 1, false, false},   // nothing at all
        {ui::VK_F6, 1, false, false},   {ui::VK_F4, 1, false, false},  // no bar shown
        {'Q', 1, false, true},          // the shared rule: not offered
        {ui::VK_LEFT, 1, false, true},  // nothing to skip
        {ui::VK_RIGHT, 1, false, true},
    };
    for (const Case& c : cases) {
        g_parentKeys.clear();
        view_->osd().message->Hide();
        ClearQurtLog();
        EXPECT_EQ(Press(c.key), c.consumed) << "key " << c.key;
        EXPECT_EQ(!g_parentKeys.empty(), c.reachesHost) << "key " << c.key;
        EXPECT_EQ(view_->osd().message->IsVisible() != 0, c.notice) << "key " << c.key;
        EXPECT_TRUE(QurtLog().empty()) << "key " << c.key;
    }
    // No skip is ever posted to the view.
    ui::Msg pending;
    EXPECT_FALSE(ui::PeekMessage(&pending, view_->window(), WM_PLAYER_SKIP_BACK,
                                 WM_PLAYER_SKIP_FORWARD, ui::PM_NOREMOVE));
}

TEST_F(QurtViewTest, ViewMessagesOtherThanCloseReachNothing) {
    MakeView();
    view_->PlayUrl("qurt://d?hold=0");
    ClearQurtLog();
    for (ui::MessageId message = WM_PLAYER_PLAY; message <= WM_PLAYER_SEEK; ++message) {
        ui::Msg msg;
        msg.hwnd = view_->window();
        msg.message = message;
        msg.wParam = 50;
        EXPECT_EQ(view_->PreTranslateMessage(msg), 0) << message;
    }
    EXPECT_TRUE(QurtLog().empty());
}

TEST_F(QurtViewTest, RightClickIsAlwaysThePlayers) {
    CqurtPlayerView windowless(callbacks_);
    ui::Msg click;
    click.message = ui::WM_RBUTTONUP;
    EXPECT_EQ(windowless.PreTranslateMessage(click), 1);

    MakeView();
    std::unique_ptr<CoveringOsdWindow> confirm = ShownWindow();
    view_->osd().confirm = confirm.get();
    click.hwnd = view_->window();
    EXPECT_EQ(view_->PreTranslateMessage(click), 1);
    EXPECT_FALSE(confirm->IsVisible());  // hidden, and no close asked
    EXPECT_FALSE(PumpUntil([&] { return !ui::IsWindow(view_->window()); }, 300));
}

TEST_F(QurtViewTest, VolumeKeysGoToTheHostAtMostOncePerIntervalEachWay) {
    MakeView();
    COSDWindow* level = &view_->volumeLevel();
    using Sent = std::vector<std::pair<ui::WParam, ui::LParam>>;
    const std::pair<ui::WParam, ui::LParam> plus{ui::VK_OEM_PLUS, 0x000D0001};
    const std::pair<ui::WParam, ui::LParam> minus{ui::VK_OEM_MINUS, 0x000C0001};

    int shown = 0;
    for (const ui::WParam key : {ui::VK_OEM_PLUS, ui::VK_ADD, ui::VK_OEM_PLUS}) {
        level->Hide();
        EXPECT_EQ(Press(key), 1);
        shown += level->IsVisible() ? 1 : 0;
    }
    EXPECT_EQ(g_parentKeys, (Sent{plus}));
    EXPECT_EQ(shown, 3) << "the level window shows at every press";

    Press(ui::VK_SUBTRACT);  // its own time: the first minus goes at once
    EXPECT_EQ(g_parentKeys, (Sent{plus, minus}));

    plat::AdvanceClock(500);  // not more than 500 ticks yet
    Press(ui::VK_OEM_PLUS);
    EXPECT_EQ(g_parentKeys.size(), 2u);
    plat::AdvanceClock(1);
    Press(ui::VK_OEM_PLUS);
    Press(ui::VK_OEM_MINUS);
    EXPECT_EQ(g_parentKeys, (Sent{plus, minus, plus, minus}));
}

}  // namespace

namespace {

// The on-screen windows of this build.
using OnlineTvWindowsTest = QurtViewTest;

TEST_F(OnlineTvWindowsTest, VolumeStepsAreKeysToTheHostWithOneTimePerDirection) {
    enum Kind { Click, UpKey };
    struct Step {
        uint64_t after;  // ms since the step before
        Kind kind;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        size_t keys;
    } const cases[] = {
        {"two clicks 300 ms apart", {{0, Click}, {300, Click}}, 1},
        {"two clicks 600 ms apart", {{0, Click}, {600, Click}}, 2},
        {"a key 300 ms after a click", {{0, Click}, {300, UpKey}}, 1},
        {"a click 500 ms after a key", {{0, UpKey}, {500, Click}}, 2},
    };
    const std::pair<ui::WParam, ui::LParam> plus{ui::VK_OEM_PLUS, 0x000D0001};
    for (const Case& c : cases) {
        MakeView();  // each case with the times of a new view
        g_parentKeys.clear();
        g_parentKeyUps.clear();
        for (const Step& step : c.steps) {
            plat::AdvanceClock(step.after);
            if (step.kind == Click) {
                ASSERT_TRUE(view_->volume().FocusItem(CVEMKVolumeWindow::kPlus)) << c.name;
                view_->volume().Click();
            } else {
                Press(ui::VK_UP);  // no window shown: Up steps the volume
            }
        }
        EXPECT_EQ(g_parentKeys, (std::vector<std::pair<ui::WParam, ui::LParam>>(c.keys, plus)))
            << c.name;
        EXPECT_EQ(g_parentKeyUps, g_parentKeys) << c.name << ": each press is released";
    }
}

TEST_F(OnlineTvWindowsTest, ReducedBarFocusesVolumeAndItsTopBandDoesNothing) {
    MakeView();
    CVEMKContrlWindow& bar = view_->controlBar();
    // Only the online-TV items; the ratio button and label never show.
    for (const int32_t id : {4097, 4103, 4098, 4099, 4101, 4102}) {
        EXPECT_NE(bar.FindItem(id), nullptr) << id;
    }
    for (const int32_t id : {4104, 4105, 4112, 4113, 4352, 4353, 4610}) {
        EXPECT_EQ(bar.FindItem(id), nullptr) << id;
    }
    std::vector<int32_t> texts;
    for (const auto& text : bar.texts()) {
        texts.push_back(text->id);
    }
    EXPECT_EQ(texts, (std::vector<int32_t>{8193, 8194, 8197, 8198}));

    bar.ShowWithFocus(0);
    ASSERT_NE(bar.FocusedItem(), nullptr);
    EXPECT_EQ(bar.FocusedItem()->id, 4099);
    EXPECT_FALSE(bar.FindItem(4101)->visible);
    EXPECT_FALSE(bar.FindItem(4102)->visible);  // hidden again at every paint

    // Enter with the top band focused: nothing, and the bar stays.
    ASSERT_TRUE(bar.FocusItem(4103));
    Press(ui::VK_RETURN);
    EXPECT_TRUE(bar.IsVisible());
    // The bar never asks the view for times and never ends the title.
    plat::AdvanceClock(3000);
    PumpUntil([] { return false; }, 100);
    ui::Msg pending;
    EXPECT_FALSE(ui::PeekMessage(&pending, view_->window(), WM_PLAYER_CLOSE, WM_PLAYER_SEEK,
                                 ui::PM_NOREMOVE));

    // F4 over the bar without a focused item focuses the volume button.
    bar.ClearFocus();
    EXPECT_EQ(Press(ui::VK_F4), 0);  // and on to the host
    ASSERT_NE(bar.FocusedItem(), nullptr);
    EXPECT_EQ(bar.FocusedItem()->id, 4099);
}

TEST_F(OnlineTvWindowsTest, ConfirmTextsAndLevelSizeAndShutDownSwitch) {
    MakeView();
    struct Text {
        int32_t id;
        float size;
        uint32_t colour;
    } const expected[] = {{4100, 20, 0xFFFFFFFF}, {4101, 20, 0xFFFFFFFF}};
    for (const Text& e : expected) {
        const OSDTextItem* found = nullptr;
        for (const auto& text : view_->confirm().texts()) {
            if (text->id == e.id) {
                found = text.get();
            }
        }
        ASSERT_NE(found, nullptr) << e.id;
        EXPECT_EQ(found->size, e.size) << e.id;
        EXPECT_EQ(found->colour, e.colour) << e.id;
    }
    // The level window: its muted background plus 15 by 20.
    const ui::Image ground = COSDWindow::LoadImage("volume_global\\ground2.png");
    view_->volumeLevel().Show(0);
    ui::Rect placed;
    ASSERT_TRUE(ui::GetWindowRect(view_->volumeLevel().m_hWnd, &placed));
    const float sx = 640.0f / 1280.0f;
    EXPECT_NEAR(placed.Width(), (ground.Width() + 15) * sx, 1.0f);
    EXPECT_NEAR(placed.Height(), (ground.Height() + 20) * (360.0f / 720.0f), 1.0f);
    // The shut-down question follows the on-screen switch (1 by default).
    EXPECT_EQ(view_->shutDown().enabled(), 1);
}

}  // namespace
