// The notices' texts and the message window that shows them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/language_table.h"
#include "deck_test_support.h"
#include "message_window.h"
#include "platform/com/control_host.h"
#include "window_buttons.h"

namespace ui = plat::ui;

namespace {

// The state TopMostState reports; set before a notice to choose what the host answers.
int32_t g_topMost = 0;
// Stands in for the host's getState callback: it answers g_topMost for the top-most query and -1
// for any other kind.
int32_t TopMostState(int32_t what) {
    return what == kNoticeTopMost ? g_topMost : -1;
}

class NoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path path =
            std::filesystem::path(std::getenv("VXT_ROOT")) / "strings.xml";
        // Each test rewrites the table and reloads it. Id 51508 holds %s, %n and a bare % so the
        // full-screen case can show that only the first %s becomes the key name and the rest stays
        // literal.
        std::ofstream(path, std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings>\n"
               "<string id=\"51508\">Press %s (100% sure) %s %n</string>\n"
               "<string id=\"51670\">Not available here</string>\n"
               "<string id=\"70013\">Always on top</string>\n"
               "<string id=\"70014\">Not on top</string>\n</strings>\n";
        ASSERT_EQ(CLanguageTable::GetInstance().Load(path.string()), 0);
    }
};

TEST_F(NoticeTest, TextsComeFromTheLanguageTableAndTheHintIsNeverAFormat) {
    struct Case {
        int32_t kind;
        int32_t state;
        const char* text;
    } const cases[] = {
        {kNoticeNotAvailable, 0, "Not available here"},
        {kNoticeTopMost, 1, "Always on top"},
        {kNoticeTopMost, -1, "Always on top"},  // any non-zero state
        {kNoticeTopMost, 0, "Not on top"},
        {kNoticeFullScreen, 0, "Press Alt+ENTER (100% sure) %s %n"},
        {7, 0, ""},
    };
    // Kind 7 is unknown, so its expected text is empty.
    for (const Case& c : cases) {
        EXPECT_EQ(NoticeText(c.kind, c.state), c.text) << c.kind << " " << c.state;
    }
}

TEST_F(NoticeTest, ANoticeAsksTheHostsStateAndShowsTheStripForThreeSeconds) {
    plat::com::RegisterControlHostClass();
    COSDWindow::RegisterWindowClass();
    ui::CreateWindowOptions options;
    options.className = plat::com::kControlHostClassName;
    options.style = ui::WS_POPUP | ui::WS_VISIBLE;
    options.width = 1280;
    options.height = 720;
    const ui::Hwnd owner = ui::CreateWindowEx(options);
    ASSERT_TRUE(owner);
    {
        CVEMKTopMessageWindow strip;
        // The strip starts hidden, so any later visibility comes from ShowNotice.
        ASSERT_TRUE(strip.Create(owner, ui::Rect{0, 0, 1280, 720}, ui::WS_POPUP, 0, ui::SW_HIDE));
        PlayerCallBackTable callbacks;
        CVEMKGlobalWindow buttons(callbacks);
        buttons.ShowNotice(kNoticeTopMost, 1);  // not linked to a strip: nothing
        EXPECT_FALSE(strip.IsVisible());
        buttons.Link(&strip, ui::kNoWindow);
        buttons.ShowNotice(kNoticeTopMost, 1);  // no host query: the default
        EXPECT_EQ(strip.texts().front()->text, "Always on top");
        // Once getState is set, the host's answer replaces the state passed in: g_topMost 0 turns
        // the passed 1 into "Not on top".
        callbacks.getState = TopMostState;
        g_topMost = 0;
        buttons.ShowNotice(kNoticeTopMost, 1);
        EXPECT_EQ(strip.texts().front()->text, "Not on top");
        EXPECT_TRUE(strip.IsVisible());
        EXPECT_EQ(strip.autoHideSeconds(), 3);
    }
    // The owner goes only after the block has destroyed the strip and buttons it owns.
    ui::DestroyWindow(owner);
}

}  // namespace
