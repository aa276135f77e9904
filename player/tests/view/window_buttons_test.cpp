// The window-button bar (placement, clicks and the keys it sends the host)
// and the two question windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/language_table.h"
#include "deck_test_support.h"
#include "osd_fixture.h"
#include "question_windows.h"
#include "window_buttons.h"

namespace ui = plat::ui;

namespace {

// One key message as the host received it; the defaulted == lets whole vectors be compared.
struct KeyMessage {
    ui::MessageId message;
    ui::WParam key;
    ui::LParam data;
    bool operator==(const KeyMessage&) const = default;
};
// Globals, because a window procedure is a free function with no place for test state; SetUp
// clears them.
std::vector<KeyMessage> g_hostKeys;
// Records only key down and key up and leaves every message, recorded or not, to DefWindowProc.
ui::LResult RecordingHost(ui::Hwnd hwnd, ui::MessageId message, ui::WParam wParam,
                          ui::LParam lParam) {
    if (message == ui::WM_KEYDOWN || message == ui::WM_KEYUP) {
        g_hostKeys.push_back({message, wParam, lParam});
    }
    return ui::DefWindowProc(hwnd, message, wParam, lParam);
}

std::vector<std::string> g_setStates;
// The value is cut to an int, so a state set to 1.0 is recorded as 1.
void HostSet(int32_t what, float value) {
    g_setStates.push_back(std::to_string(what) + " " + std::to_string(static_cast<int>(value)));
}
int32_t g_topMost = 0;
// Only state 1 is answered from g_topMost; every other query answers 0.
int32_t HostState(int32_t what) {
    return what == 1 ? g_topMost : 0;
}

// The bar with its design size open to the test (a skin would set it).
class Buttons : public CVEMKGlobalWindow {
public:
    using COSDWindow::m_designHeight;
    using COSDWindow::m_designWidth;
    using CVEMKGlobalWindow::CVEMKGlobalWindow;
};

// Each test gets a fresh window of a class whose procedure records the keys it is sent; buttons
// linked to it send their keys there.
class WindowButtonsTest : public OsdFixture {
protected:
    void SetUp() override {
        OsdFixture::SetUp();
        ui::WindowClassOptions cls;
        cls.name = "DeckRecordingHost";
        cls.procedure = RecordingHost;
        ui::RegisterClass(cls);
        ui::CreateWindowOptions options;
        options.className = cls.name;
        host_ = ui::CreateWindowEx(options);
        g_hostKeys.clear();
        g_setStates.clear();
    }
    void TearDown() override {
        ui::DestroyWindow(host_);
        OsdFixture::TearDown();
    }

    ui::Hwnd host_;
    // One top-message strip serves all cases; each case's buttons are linked to it and it is
    // hidden again before each click.
    CVEMKTopMessageWindow strip_;
};

// The design size of 300 x 60 is scaled by 1920 / 1280 = 1.5 to 450 x 90, and (1920 - 450) / 2 =
// 735 centres it. Both corners count as hits; one pixel left of the rectangle or below it does
// not.
TEST_F(WindowButtonsTest, PlacedCentredBelowTheTopAndHitInsideItsRectangle) {
    MakeOwner(1920, 1080, 0, 0);
    Buttons buttons(callbacks_);
    Make(buttons);
    buttons.m_designWidth = 300;
    buttons.m_designHeight = 60;
    buttons.SetEnabled(1);
    buttons.Place();
    ui::Rect placed;
    ui::GetWindowRect(buttons.m_hWnd, &placed);
    EXPECT_EQ(placed, (ui::Rect{735, 22, 1185, 112}));
    struct Case {
        ui::Point point;
        int32_t hit;
    } const cases[] = {{{735, 22}, 1}, {{1185, 112}, 1}, {{734, 50}, 0}, {{900, 113}, 0}};
    for (const Case& c : cases) {
        // kNoWindow is passed as the window argument, so only the point decides the hit.
        EXPECT_EQ(buttons.HitZone(c.point, ui::kNoWindow), c.hit) << c.point.x << "," << c.point.y;
    }
}

TEST_F(WindowButtonsTest, ClicksCloseOrSendTheHostItsKeysAndSwapThePartners) {
    MakeOwner(1280, 720);
    Make(strip_);
    callbacks_.setState = HostSet;
    // Each case lists the button, the key pair it sends, whether it posts a close and which
    // partner button must replace it.
    struct Case {
        int32_t id;
        std::vector<KeyMessage> keys;
        bool closes;
        int32_t shownPartner;
        const char* notice;
    } const cases[] = {
        {CVEMKGlobalWindow::kBack, {}, true, 0, ""},
        {CVEMKGlobalWindow::kHome,
         {{ui::WM_KEYDOWN, 0x48, 0x00230001}, {ui::WM_KEYUP, 0x48, 0x00230001}},
         true,
         0,
         ""},
        {CVEMKGlobalWindow::kWindowMode,
         {{ui::WM_KEYDOWN, 0xDC, 0x002B0001}, {ui::WM_KEYUP, 0xDC, 0x002B0001}},
         false,
         CVEMKGlobalWindow::kFullScreen,
         "full"},
        {CVEMKGlobalWindow::kTopMost,
         {{ui::WM_KEYDOWN, 0x55, 0x00160001}, {ui::WM_KEYUP, 0x55, 0x00160001}},
         false,
         CVEMKGlobalWindow::kEndTopMost,
         "top"},
    };
    for (const Case& c : cases) {
        // Fresh buttons per case, so one case's swap of partners does not carry into the next.
        CVEMKGlobalWindow buttons(callbacks_);
        Make(buttons);
        buttons.Link(&strip_, host_);
        strip_.Hide();
        g_hostKeys.clear();
        // The first Posted() call empties earlier posts; the second, after the click, counts only
        // this click's.
        Posted();
        buttons.FocusItem(c.id);
        buttons.Click();
        EXPECT_EQ(g_hostKeys, c.keys) << c.id;
        // A closing button posts exactly one message; the others post none.
        EXPECT_EQ(Posted().size(), c.closes ? 1u : 0u) << c.id;
        if (c.shownPartner != 0) {
            // Swapped whatever the host does; the next paint asks it again.
            EXPECT_EQ(buttons.FindItem(c.id)->visible, 0) << c.id;
            EXPECT_EQ(buttons.FindItem(c.shownPartner)->visible, 1) << c.id;
            EXPECT_TRUE(strip_.IsVisible()) << c.id;
        }
    }
    // These buttons are never linked, so they have no host window to send keys to.
    CVEMKGlobalWindow buttons(callbacks_);
    Make(buttons);
    buttons.FocusItem(CVEMKGlobalWindow::kTopMost);
    g_hostKeys.clear();
    buttons.Click();  // without a host window nothing is sent
    EXPECT_TRUE(g_hostKeys.empty());
    // The button is hidden by hand to show that a paint sets both partners again from the host's
    // answer.
    buttons.FindItem(CVEMKGlobalWindow::kTopMost)->visible = 0;
    callbacks_.getState = HostState;
    g_topMost = 0;
    buttons.Paint(255);
    EXPECT_EQ(buttons.FindItem(CVEMKGlobalWindow::kTopMost)->visible, 1);
    EXPECT_EQ(buttons.FindItem(CVEMKGlobalWindow::kEndTopMost)->visible, 0);
    // With the host answering 0 for state 1, the toggle records the single setting 1 0.
    buttons.ToggleTopMost();
    EXPECT_EQ(g_setStates, (std::vector<std::string>{"1 0"}));
}

// The shut-down question is built with the host's callbacks, and its first button sets one host
// state. The confirm question is built without callbacks, and either of its buttons only hides it.
TEST_F(WindowButtonsTest, QuestionsAnswerTheirButtons) {
    MakeOwner(1280, 720);
    callbacks_.setState = HostSet;
    CVEMKShutDownWindow shutDown(callbacks_);
    Make(shutDown);
    ASSERT_NE(shutDown.FocusedItem(), nullptr);
    EXPECT_EQ(shutDown.FocusedItem()->id, CQuestionWindow::kFirstButton);  // focused from the start
    shutDown.Show(0);
    shutDown.Click();
    // The first button sets exactly one host state, with value 1.
    EXPECT_EQ(g_setStates, (std::vector<std::string>{"65280 1"}));
    EXPECT_TRUE(shutDown.IsVisible());  // the host shuts down; the question stays
    shutDown.FocusItem(CQuestionWindow::kSecondButton);
    shutDown.Click();
    // The second button only hides the question.
    EXPECT_FALSE(shutDown.IsVisible());

    COSDConfirmWindow confirm;
    Make(confirm);
    ASSERT_EQ(confirm.texts().size(), 2u);
    EXPECT_EQ(confirm.texts()[0]->colour, 0xFF2B353Bu);
    // Both buttons are tried in turn, showing the window again before each click.
    for (const int32_t id : {CQuestionWindow::kFirstButton, CQuestionWindow::kSecondButton}) {
        confirm.Show(0);
        confirm.FocusItem(id);
        confirm.Click();
        EXPECT_FALSE(confirm.IsVisible()) << id;
    }
    // Over nothing the pointer leaves the focus where it is.
    confirm.FocusItem(CQuestionWindow::kSecondButton);
    // 2000, 2000 lies outside the window, so no item is under the pointer.
    ui::SendMessage(confirm.m_hWnd, ui::WM_MOUSEMOVE, 0, ui::MakeLParam(2000, 2000));
    ASSERT_NE(confirm.FocusedItem(), nullptr);
    EXPECT_EQ(confirm.FocusedItem()->id, CQuestionWindow::kSecondButton);
}

}  // namespace
