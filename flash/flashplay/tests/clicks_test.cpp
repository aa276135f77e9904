// Clicks on Flash windows: the pop-up's close corner, notifications and
// click addresses, clicks and right clicks at the control, the movie's
// FSCommand, and a child's corner by pre-translation or window procedure.
#include <filesystem>
#include <fstream>

#include "glintcast_fixture.h"
#include "glintcast_ids.h"
#include "platform/paths.h"
#include "platform/profile_write.h"

namespace glintcast_test {
namespace {

using namespace plat;
using glintcast::TheApp;
namespace fs = std::filesystem;

// The preferred browser, stored as "ph" of [config] in "qorstane.ini"; SetUp puts a copy of the
// probe program at this path, so each start leaves a ".txt" file that OpenedCount counts.
constexpr char kBrowser[] = "C:\\Browsers\\fastbrowse.exe";
constexpr char kAddress[] = "http://ads.example/click";

class ClicksTest : public GlintcastTest {
protected:
    void SetUp() override {
        GlintcastTest::SetUp();
        // A preferred browser that records its start.
        const fs::path browser = *ToNativePath(kBrowser);
        fs::create_directories(browser.parent_path());
        // overwrite_existing lets every case's SetUp copy the probe again over the previous case's
        // file.
        fs::copy_file(fs::read_symlink("/proc/self/exe").parent_path() / "vxt_process_probe",
                      browser, fs::copy_options::overwrite_existing);
        char folder[260] = {};
        glintcast::GetUserDataFolder(folder, sizeof(folder));
        fs::create_directories(*ToNativePath(folder));
        // Written to the user data folder's "qorstane.ini", which OpenWithPreferredBrowser reads.
        WritePrivateProfileStringA("config", "ph", kBrowser,
                                   (std::string(folder) + "\\qorstane.ini").c_str());
        opened_ = fs::path(std::getenv("VXT_ROOT")) / "opened";
        // Emptied so that only this case's starts are counted.
        fs::remove_all(opened_);
        fs::create_directories(opened_);
        // Each probe start writes one file named by this pattern under opened_.
        setenv("VXT_PROBE_OUT", (opened_ / "%p.txt").c_str(), 1);
        setenv("VXT_PROBE_SLEEP_MS", "0", 1);
    }

    // Opened addresses, waiting a little for a start in flight.
    size_t OpenedCount(bool expectOne) {
        // When a start is expected, polls up to 500 rounds of 20 ms, about 10 s, and returns at
        // the first file; otherwise it polls 15 rounds, about 300 ms, so a late stray start still
        // gets the chance to show up.
        for (int i = 0; i < (expectOne ? 500 : 15); ++i) {
            size_t n = 0;
            for (const auto& entry : fs::directory_iterator(opened_)) {
                n += entry.path().extension() == ".txt";
            }
            if (n > 0 || i + 1 == (expectOne ? 500 : 15)) {
                return n;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    }

    // A left click at a screen point of a Flash window, as the loop gets it.
    void Click(ui::Hwnd hwnd, ui::Point screen) {
        ui::ScreenToClient(hwnd, &screen);
        // MakeLParam packs x into the low 16 bits and y into the high 16; the uint16_t casts keep
        // a negative coordinate as its two's-complement bits.
        const auto at =
            ui::MakeLParam(static_cast<uint16_t>(screen.x), static_cast<uint16_t>(screen.y));
        // Posted, not sent, so Pump routes the clicks through DllPreTranslateMessage, as the
        // host's loop does.
        ui::PostMessage(hwnd, ui::WM_LBUTTONDOWN, 0, at);
        ui::PostMessage(hwnd, ui::WM_LBUTTONUP, 0, at);
        Pump();
    }

    ui::Hwnd ShowPopup(const char* clickAddress) {
        // The pop-up notifies notify_ and opens clickAddress when it is clicked; kNoWindow is
        // returned when no pop-up came up.
        TheApp().InitFlashDLL(nullptr);
        EXPECT_TRUE(TheApp().PlayFile("ad.swf", notify_, clickAddress, 0, false));
        Pump();
        return TheApp().popup() != nullptr ? TheApp().popup()->hwnd() : ui::kNoWindow;
    }

    fs::path opened_;
};

TEST_F(ClicksTest, CloseCornerOfThePopup) {
    // The pop-up's rectangle is (1620, 815) - (1920, 1040).
    constexpr int right = 1920;
    constexpr int top = 815;
    struct Case {
        ui::Point point;
        bool closes;
    };
    // The closing corner is the open box right-90 < x < right, top < y < top+60: right-89 (1831)
    // closes, right-90 (1830) does not, and top+60 (875) does not.
    const Case cases[] = {
        {{right - 50, top + 30}, true},
        {{right - 89, top + 1}, true},
        {{right - 1, top + 59}, true},
        {{right - 95, top + 30}, false},
        {{right - 50, top + 65}, false},
        {{right - 90, top + 30}, false},  // on the corner's left line
        {{right - 50, top}, false},       // on the top line
        {{right - 50, top + 60}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        // Every case is reset (files, posted messages, control log) so it is judged on its own
        // click alone.
        fs::remove_all(opened_);
        fs::create_directories(opened_);
        PostedLog::Messages().clear();
        const ui::Hwnd popup = ShowPopup(kAddress);
        ASSERT_TRUE(popup);
        standin_.clearLog();
        Click(popup, c.point);
        Pump();
        EXPECT_EQ(TheApp().popup() == nullptr, c.closes);
        EXPECT_EQ(PostedLog::Messages(),
                  c.closes ? std::vector<ui::MessageId>{}
                           : std::vector<ui::MessageId>{glintcast::WM_FLASH_CLICKED});
        // A closing click starts no browser, so only a short wait is used; any other click must
        // start exactly one browser.
        EXPECT_EQ(OpenedCount(!c.closes), c.closes ? 0u : 1u);
        // With a click address the control never sees the click.
        EXPECT_EQ(standin_.Lines("message"), std::vector<std::string>{});
        // Stopped so that the next case's ShowPopup starts a fresh pop-up.
        TheApp().StopPlay();
    }
}

TEST_F(ClicksTest, TransparentPartsLetTheMouseThrough) {
    const ui::Hwnd popup = ShowPopup(kAddress);
    ASSERT_TRUE(popup);
    auto hit = [&](int x, int y) {
        // WM_NCHITTEST takes screen coordinates, measured from the pop-up's origin (1620, 815).
        return ui::SendMessage(popup, ui::WM_NCHITTEST, 0,
                               ui::MakeLParam(static_cast<uint16_t>(x), static_cast<uint16_t>(y)));
    };
    EXPECT_EQ(hit(1620 + 3, 815 + 3), ui::HTTRANSPARENT);  // the movie's clear margin
    EXPECT_EQ(hit(1620 + 150, 815 + 100), ui::HTCLIENT);
}

TEST_F(ClicksTest, WithoutAnAddressClicksReachTheMovieAndRightClicksNever) {
    const ui::Hwnd popup = ShowPopup(nullptr);
    ASSERT_TRUE(popup);
    standin_.clearLog();
    Click(popup, {1920 - 50, 815 + 30});  // the corner closes nothing without an address
    ui::PostMessage(popup, ui::WM_RBUTTONDOWN, 0, ui::MakeLParam(100, 100));
    ui::PostMessage(popup, ui::WM_RBUTTONUP, 0, ui::MakeLParam(100, 100));
    Pump();
    // The control gets client coordinates: 1870 - 1620 = 250 and 845 - 815 = 30. 0x201 and 0x202
    // are the left button's down and up; the right button's messages never reach it.
    EXPECT_EQ(standin_.Lines("message"),
              (std::vector<std::string>{"message 0x201 250,30", "message 0x202 250,30"}));
    EXPECT_NE(TheApp().popup(), nullptr);
    EXPECT_EQ(PostedLog::Messages(), std::vector<ui::MessageId>{});
    EXPECT_EQ(OpenedCount(false), 0u);
}

TEST_F(ClicksTest, MovieCommandsNotifyAndClose) {
    const uint32_t self = ui::GetCurrentThreadId();
    TheApp().InitFlashDLL(nullptr);
    ASSERT_TRUE(TheApp().PlayFile("ad.swf", notify_, nullptr, self, true));
    // Command names are matched without regard to case: "Clicked" and "clicked" both notify, and
    // "QUIT" and "quit" are both recognized.
    EXPECT_TRUE(standin_.fireFSCommand("Clicked", "x"));
    EXPECT_TRUE(standin_.fireFSCommand("other", ""));
    Pump();
    EXPECT_EQ(PostedLog::Messages(), std::vector<ui::MessageId>{glintcast::WM_FLASH_CLICKED});
    EXPECT_TRUE(standin_.fireFSCommand("QUIT", ""));
    Pump();
    EXPECT_EQ(TheApp().popup(), nullptr);
    // A child has no close window: "quit" does nothing there.
    const ui::Hwnd parent = MakeWindow("GlintTestParent", {0, 0, 400, 300});
    const int32_t number =
        TheApp().DllWndMsg("c.swf", notify_, 0x8055, nullptr, 0, 0, 300, 200, parent);
    ASSERT_NE(number, 0);
    PostedLog::Messages().clear();
    EXPECT_TRUE(standin_.fireFSCommand("quit", ""));
    EXPECT_TRUE(standin_.fireFSCommand("clicked", ""));
    Pump();
    EXPECT_TRUE(ui::IsWindow(TheApp().child(number)->hwnd()));
    EXPECT_EQ(PostedLog::Messages(), std::vector<ui::MessageId>{0x8055});
    ui::DestroyWindow(parent);
}

// A child window has no close window: its corner click is swallowed when the
// loop pre-translates, and an ordinary click for its window procedure.
TEST_F(ClicksTest, ChildCornerByPretranslationAndByWindowProcedure) {
    const ui::Hwnd parent = MakeWindow("GlintTestParent", {0, 0, 400, 300});
    const int32_t number =
        TheApp().DllWndMsg("c.swf", notify_, 0x8056, kAddress, 10, 10, 300, 200, parent);
    ASSERT_NE(number, 0);
    const ui::Hwnd child = TheApp().child(number)->hwnd();
    // The child is 300 x 200, so client point (280, 20) falls inside the closing corner's box.
    const ui::LParam corner = ui::MakeLParam(300 - 20, 20);
    ui::PostMessage(child, ui::WM_LBUTTONDOWN, 0, corner);
    Pump();
    // Pre-translation swallowed the corner click: no notification was posted and no browser was
    // started.
    EXPECT_EQ(PostedLog::Messages(), std::vector<ui::MessageId>{});
    EXPECT_EQ(OpenedCount(false), 0u);
    // Sent straight to the window procedure, the same point counts as an ordinary click: it posts
    // 0x8056 and opens kAddress once.
    ui::SendMessage(child, ui::WM_LBUTTONDOWN, 0, corner);
    Pump();
    EXPECT_EQ(PostedLog::Messages(), std::vector<ui::MessageId>{0x8056});
    EXPECT_EQ(OpenedCount(true), 1u);
    ui::DestroyWindow(parent);
}

}  // namespace
}  // namespace glintcast_test
