// The application object: the hidden control window, the pop-up's life and
// the thread told when it closes, numbered child windows.
#include <string>

#include "glintcast_fixture.h"
#include "glintcast_ids.h"
#include "platform/debug_output.h"

namespace glintcast_test {
namespace {

using namespace plat;
using glintcast::TheApp;

// Adds three helpers to the fixture: capture of debugger output, a check for a posted quit, and a
// fresh parent window for child windows.
class WindowsTest : public GlintcastTest {
protected:
    // Debugger output during `call`.
    template <typename Call>
    std::string DebugOutputOf(Call call) {
        // The sink lambda holds a reference to this local, so it must be reset before returning;
        // otherwise later output would be written to a destroyed string.
        std::string text;
        SetDebugOutputSink([&](std::string_view t) { text += t; });
        call();
        SetDebugOutputSink(nullptr);
        return text;
    }
    bool QuitPosted() {
        ui::Msg msg;
        // Both filter bounds are WM_QUIT, so only quit messages are looked at and other queued
        // messages stay put; PM_REMOVE takes the quit off the queue, so a later call reports only
        // a newly posted one.
        return ui::PeekMessage(&msg, ui::kNoWindow, ui::WM_QUIT, ui::WM_QUIT, ui::PM_REMOVE);
    }
    // Each call makes a new window, and the test that asked for it destroys it.
    ui::Hwnd ParentWindow() { return MakeWindow("GlintTestParent", {0, 0, 800, 600}); }
};

TEST_F(WindowsTest, HiddenWindowSitsWhereThePopupGoes) {
    struct Case {
        bool taskbar;
        ui::Rect rect;
    };
    // Both expected rectangles are 300 by 225; with the taskbar present the rectangle sits 40
    // higher (bottom 1040 instead of 1080).
    for (const Case& c :
         {Case{true, {1620, 815, 1920, 1040}}, Case{false, {1620, 855, 1920, 1080}}}) {
        // The taskbar case must come first, because the taskbar is destroyed here for the rest of
        // the test.
        if (!c.taskbar) {
            ui::DestroyWindow(taskbar_);
        }
        ASSERT_TRUE(TheApp().InitFlashDLL(nullptr));
        const ui::Hwnd hidden = TheApp().hiddenWindow();
        ASSERT_TRUE(ui::IsWindow(hidden));
        EXPECT_EQ(ui::GetClassName(hidden), "60EBAB3E-35C4-49ff-A1AA-0CA16FD0EF5F");
        EXPECT_EQ(ui::GetWindowText(hidden), "Flash");
        EXPECT_FALSE(ui::IsWindowVisible(hidden));
        EXPECT_FALSE(ui::IsWindowEnabled(hidden));
        ui::Rect rect;
        ui::GetWindowRect(hidden, &rect);
        EXPECT_EQ(rect, c.rect);
        EXPECT_TRUE(TheApp().InitFlashDLL(nullptr));  // once
        EXPECT_EQ(TheApp().hiddenWindow(), hidden);
        ASSERT_TRUE(TheApp().PlayFile("a.swf", notify_, nullptr, 0, false));
        ui::GetWindowRect(TheApp().popup()->hwnd(), &rect);
        EXPECT_EQ(rect, c.rect);
        EXPECT_EQ(ui::GetParent(TheApp().popup()->hwnd()), hidden);
        // Exit destroys the hidden window, so the next pass's InitFlashDLL has to build a new one.
        TheApp().Exit();
        EXPECT_FALSE(ui::IsWindow(hidden));
    }
    // Exit, then a new hidden window.
    TheApp().InitFlashDLL(nullptr);
    EXPECT_TRUE(ui::IsWindow(TheApp().hiddenWindow()));
}

TEST_F(WindowsTest, OnePopupAtATimeAndTheThreadToTell) {
    TheApp().InitFlashDLL(nullptr);
    const uint32_t self = ui::GetCurrentThreadId();
    ASSERT_TRUE(TheApp().PlayFile("a.swf", notify_, nullptr, self, true));
    EXPECT_EQ(TheApp().registeredThread(), self);
    // A second pop-up is refused, and the registration is cleared.
    EXPECT_FALSE(TheApp().PlayFile("b.swf", notify_, nullptr, 0, false));
    EXPECT_EQ(TheApp().registeredThread(), 0u);
    // The refused play cleared the registration, so stopping this pop-up posts no quit to this
    // thread.
    EXPECT_TRUE(TheApp().StopPlay());
    EXPECT_FALSE(QuitPosted());
    // 0 and -1 register nothing; another id registers even when the play fails.
    for (const uint32_t id : {0u, 0xFFFFFFFFu}) {
        EXPECT_TRUE(TheApp().PlayFile("a.swf", notify_, nullptr, id, true));
        EXPECT_EQ(TheApp().registeredThread(), 0u);
        TheApp().StopPlay();
    }
    standin_.setFailCreate(1);
    // With creation failing, PlayFile returns false and leaves no pop-up, but it has already
    // registered the thread.
    EXPECT_FALSE(TheApp().PlayFile("a.swf", notify_, nullptr, self, true));
    EXPECT_EQ(TheApp().popup(), nullptr);
    EXPECT_EQ(TheApp().registeredThread(), self);
    standin_.setFailCreate(0);
    // The pop-up closed by its close message tells the thread with WM_QUIT.
    ASSERT_TRUE(TheApp().PlayFile("a.swf", notify_, nullptr, self, true));
    // No message loop runs in the test, so the close message is pumped by hand: posted to the
    // hidden window, peeked, then dispatched. This closes the pop-up and posts WM_QUIT to the
    // registered thread, which is the test's own.
    ui::PostMessage(TheApp().hiddenWindow(), glintcast::WM_FLASH_CLOSE, 0, 0);
    ui::Msg msg;
    ASSERT_TRUE(ui::PeekMessage(&msg, TheApp().hiddenWindow(), 0, 0, ui::PM_REMOVE));
    ui::DispatchMessage(msg);
    EXPECT_EQ(TheApp().popup(), nullptr);
    EXPECT_TRUE(QuitPosted());
    EXPECT_EQ(TheApp().registeredThread(), self);  // stays until the next play
}

TEST_F(WindowsTest, OverlongTextsAreRefusedBeforeAnythingElse) {
    TheApp().InitFlashDLL(nullptr);
    const std::string limit(1000, 'u');
    const std::string over(1001, 'u');
    // With both texts over the limit, only the URL message appears, so the URL is checked before
    // the file.
    EXPECT_EQ(DebugOutputOf([&] {
                  EXPECT_FALSE(TheApp().PlayFile(over.c_str(), notify_, over.c_str(), 0, false));
              }),
              Utf8ToAnsi("\r\n szUrl 太长了！**\r\n"));
    // The URL at exactly 1000 bytes passes, so the file's length is what is refused. The expected
    // texts are compared byte for byte, including the trailing blank that only the lpstrFile and
    // lpSwfFile messages have.
    EXPECT_EQ(DebugOutputOf([&] {
                  EXPECT_FALSE(TheApp().PlayFile(over.c_str(), notify_, limit.c_str(), 0, false));
              }),
              Utf8ToAnsi("\r\n lpstrFile 太长了！** \r\n"));
    EXPECT_EQ(TheApp().popup(), nullptr);
    // 1000 bytes is the largest length accepted for both texts.
    EXPECT_TRUE(TheApp().PlayFile(limit.c_str(), notify_, limit.c_str(), 0, false));
    const ui::Hwnd parent = ParentWindow();
    EXPECT_EQ(DebugOutputOf([&] {
                  // An overlong file name makes DllWndMsg return 0 instead of a child number.
                  EXPECT_EQ(TheApp().DllWndMsg(over.c_str(), notify_, 0x8001, nullptr, 0, 0, 10, 10,
                                               parent),
                            0);
              }),
              Utf8ToAnsi("\r\n lpSwfFile 太长了！** \r\n"));
    // The texts are the ANSI code page's: GBK bytes.
    EXPECT_EQ(Utf8ToAnsi("太长了"), "\xCC\xAB\xB3\xA4\xC1\xCB");
    ui::DestroyWindow(parent);
}

TEST_F(WindowsTest, ChildWindowsAreNumberedMovedHiddenAndDestroyed) {
    const ui::Hwnd parent = ParentWindow();
    auto make = [&] {
        return TheApp().DllWndMsg("c.swf", notify_, 0x8001, nullptr, 10, 10, 200, 100, parent);
    };
    // Child numbers start at 1.
    EXPECT_EQ(make(), 1);
    standin_.setFailCreate(1);
    EXPECT_EQ(make(), 0);  // uses up no number, leaves no window
    standin_.setFailCreate(0);
    int windows = 0;
    // Counts the parent's children to show that the failed creation left no window behind.
    ui::EnumChildWindows(parent, [&](ui::Hwnd) { return ++windows, true; });
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(make(), 2);
    EXPECT_EQ(make(), 3);

    const ui::Hwnd two = TheApp().child(2)->hwnd();
    EXPECT_TRUE(ui::IsWindowVisible(two));
    // A zero width still shows and moves; only 0 x 0 hides.
    ui::Rect rect;
    // Worked example: x 30, y 40, width 0, height 100 gives the rectangle {30, 40, 30 + 0, 40 +
    // 100}.
    EXPECT_TRUE(TheApp().DllMoveWindow(2, 30, 40, 0, 100, true));
    EXPECT_TRUE(ui::IsWindowVisible(two));
    ui::GetWindowRect(two, &rect);
    EXPECT_EQ(rect, (ui::Rect{30, 40, 30, 140}));
    // Only a size of 0 x 0 hides the window, and the child's hidden() flag follows it.
    EXPECT_TRUE(TheApp().DllMoveWindow(2, 0, 0, 0, 0, true));
    EXPECT_FALSE(ui::IsWindowVisible(two));
    EXPECT_TRUE(TheApp().child(2)->hidden());
    // Resizing resizes the control to the whole client area.
    standin_.clearLog();
    // A real size shows the window again, and the control is given the new client size, 320x240.
    EXPECT_TRUE(TheApp().DllMoveWindow(2, 5, 5, 320, 240, true));
    EXPECT_TRUE(ui::IsWindowVisible(two));
    EXPECT_FALSE(TheApp().child(2)->hidden());
    EXPECT_EQ(standin_.Lines("SetObjectRects"), std::vector<std::string>{"SetObjectRects 320x240"});
    // Number 9 was never handed out, so the move is refused.
    EXPECT_FALSE(TheApp().DllMoveWindow(9, 0, 0, 10, 10, true));

    standin_.clearLog();
    // DllOnCmdMsg destroys child 2; its player is stopped during window destruction.
    EXPECT_TRUE(TheApp().DllOnCmdMsg(2));
    EXPECT_FALSE(ui::IsWindow(two));
    EXPECT_EQ(standin_.Lines("Stop"), std::vector<std::string>{"Stop"});  // stopped at WM_DESTROY
    // Once destroyed, number 2 is unknown to both calls.
    EXPECT_FALSE(TheApp().DllOnCmdMsg(2));
    EXPECT_FALSE(TheApp().DllMoveWindow(2, 0, 0, 10, 10, true));
    EXPECT_EQ(make(), 4);  // numbers are never given out again
    ui::DestroyWindow(parent);
}

}  // namespace
}  // namespace glintcast_test
