// A Panelkit message box on an X server: drawn there as the window system
// composes it, and answered by keys and clicks the server delivers.
#include <gtest/gtest.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <chrono>
#include <thread>
#include <vector>

#include "dialog_fixture.h"
#include "helpers/xvfb_server.h"

namespace {

namespace ui = plat::ui;
using namespace osd_test;
using Events = std::vector<CallbackEvent>;

class X11DialogTest : public DialogFixture {
protected:
    // The display is chosen at its first use, in the fixture's set-up.
    X11DialogTest() : server_(1920, 1080) { server_.UseForThisProcess(); }

    void SetUp() override {
        ASSERT_FALSE(server_.display().empty()) << "Xvfb did not start";
        client_ = std::make_unique<ui_test::XClient>(server_.display());
        DialogFixture::SetUp();
    }

    void TearDown() override {
        DialogFixture::TearDown();
        ui::InstallDisplayBackend(nullptr);  // before the server goes
    }

    // The callbacks' events once some arrived (real time).
    static Events WaitForEvents() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        Events events;
        while (std::chrono::steady_clock::now() < end) {
            Events more = CallbackLog::Get().Take();
            events.insert(events.end(), more.begin(), more.end());
            if (!events.empty() && events.back().kind == CallbackEvent::Kind::Result) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return events;
    }

    // The box reports its answer, then hides itself: true once it is hidden
    // (real time).
    static bool WaitHidden(ui::Hwnd box) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (ui::IsWindowVisible(box) && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return !ui::IsWindowVisible(box);
    }

    // Until the server shows at `at` what the window system composes there,
    // and that is `colour` (real time).
    bool WaitShown(ui::Point at, uint32_t colour) {
        const auto shown = [&] {
            const uint32_t want = ui::ComposeScreen()->Pixel(at.x, at.y) & 0xFFFFFF;
            return SameRgb(client_->RootPixel(at.x, at.y), want, 2) && SameRgb(want, colour);
        };
        for (int i = 0; i < 200 && !shown(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return shown();
    }

    // Until the server gives the keyboard to a window of this process, the
    // box (the main window stays hidden), as a user types once it has it.
    bool WaitKeyboard() {
        const std::vector<uint32_t> self{static_cast<uint32_t>(getpid())};
        for (int i = 0; i < 200; ++i) {
            if (client_->Property32(client_->Focus(), "_NET_WM_PID") == self) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    ui::Point OnScreen(ui::Hwnd box, ui::Point design) {
        ui::Rect rect;
        EXPECT_TRUE(ui::GetWindowRect(box, &rect));
        const ui::Point at = Scaled(design);
        return ui::Point{rect.left + at.x, rect.top + at.y};
    }

    ui_test::XvfbServer server_;
    std::unique_ptr<ui_test::XClient> client_;
};

TEST_F(X11DialogTest, AMessageBoxOnTheServerIsAnsweredByKeysAndClicks) {
    EXPECT_EQ(ui::GetScreenSize(), (ui::Size{1920, 1080}));
    PanelkitHandle box = Make(OSD_BOX_MESSAGE);
    osd_.ShowWindow(box, 1);
    const ui::Hwnd hwnd = VisibleBox();
    ASSERT_TRUE(hwnd);

    // The server shows the box as the window system composes the screen.
    EXPECT_TRUE(WaitShown(OnScreen(hwnd, kOkCentre), osd_skin::kFlatButtonFocus));

    // Return from the keyboard answers OK, which has the focus.
    ASSERT_TRUE(WaitKeyboard());
    client_->Tap(XKB_KEY_Return);
    EXPECT_EQ(WaitForEvents(), (Events{Click(IDC_OSD_OK), Result(box, 0)}));
    EXPECT_TRUE(WaitHidden(hwnd));

    // A click on Cancel answers Cancel.
    osd_.ShowWindow(box, 1);
    const ui::Point cancel = OnScreen(hwnd, kCancelCentre);
    ASSERT_TRUE(WaitShown(cancel, osd_skin::kFlatButton));
    client_->MoveTo(cancel.x, cancel.y);
    client_->Click(1);
    EXPECT_EQ(WaitForEvents(), (Events{Click(IDC_OSD_CANCEL), Result(box, 1)}));
}

}  // namespace
