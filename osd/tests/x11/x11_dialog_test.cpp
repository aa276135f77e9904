// A Panelkit message box on an X server: drawn there as the window system
// composes it, and answered by keys and clicks the server delivers.
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <chrono>
#include <thread>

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
    const ui::Point ok = OnScreen(hwnd, kOkCentre);
    const auto shown = [&] {
        const uint32_t want = ui::ComposeScreen()->Pixel(ok.x, ok.y) & 0xFFFFFF;
        return SameRgb(client_->RootPixel(ok.x, ok.y), want, 2) &&
               SameRgb(want, osd_skin::kFlatButtonFocus);
    };
    for (int i = 0; i < 200 && !shown(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(shown());

    // Return from the keyboard answers OK, which has the focus.
    client_->Tap(XKB_KEY_Return);
    EXPECT_EQ(WaitForEvents(), (Events{Click(IDC_OSD_OK), Result(box, 0)}));
    EXPECT_FALSE(ui::IsWindowVisible(hwnd));

    // A click on Cancel answers Cancel.
    osd_.ShowWindow(box, 1);
    const ui::Point cancel = OnScreen(hwnd, kCancelCentre);
    client_->MoveTo(cancel.x, cancel.y);
    client_->Click(1);
    EXPECT_EQ(WaitForEvents(), (Events{Click(IDC_OSD_CANCEL), Result(box, 1)}));
}

}  // namespace
