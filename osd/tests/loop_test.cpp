// The dialog loop: what ends it, and boxes driven from other threads while
// it runs.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "callback_log.h"
#include "dialog_fixture.h"
#include "platform/ui/message.h"

namespace {

namespace ui = plat::ui;
using namespace osd_test;

class LoopTest : public DialogFixture {};

TEST_F(LoopTest, ClosingABoxEndsTheRunningLoop) {
    PanelkitHandle box = Make(OSD_BOX_MESSAGE);
    osd_.ShowWindow(box, 0);
    // No loop return is counted before the close.
    ASSERT_EQ(loop_->LoopReturns(), 0);
    // The close runs on the loop thread; the test then expects exactly one return of the loop.
    loop_->Run([&] { osd_.Close(box); });
    EXPECT_TRUE(loop_->WaitForLoopReturns(1));
    EXPECT_TRUE(BoxWindows().empty());
    // The box is gone, so TearDown must not close it a second time.
    boxes_.clear();
}

// The default main window does not quit on WM_DESTROY, so after a stop request the loop is
// expected to still be running when the 200 ms wait ends.
TEST_F(LoopTest, StopRequestLeavesTheDefaultMainWindowsLoopRunning) {
    osd_.MessageLoopStop();
    loop_->Sync();
    loop_->Sync();  // the stop request and the WM_DESTROY it posts are handled
    EXPECT_FALSE(loop_->WaitForLoopReturns(1, std::chrono::milliseconds(200)));
    EXPECT_TRUE(ui::IsWindow(main_));
}

TEST_F(LoopTest, ClosedHandlesAreIgnored) {
    PanelkitHandle box = Make(OSD_BOX_CHECK);
    loop_->Run([&] { osd_.Close(box); });
    boxes_.clear();
    // Every call on a closed handle returns 0 and changes nothing, and GetCheckBox reads 0.
    EXPECT_EQ(osd_.SetMessage(box, "late"), 0);
    EXPECT_EQ(osd_.SetCheckBox(box, 1), 0);
    EXPECT_EQ(osd_.GetCheckBox(box), 0);
    EXPECT_EQ(osd_.ShowWindow(box, 1), 0);
    EXPECT_EQ(osd_.Hide(box), 0);
    EXPECT_EQ(osd_.Close(box), 0);
    EXPECT_TRUE(BoxWindows().empty());
    // A new box never answers to the old handle.
    PanelkitHandle next = Make(OSD_BOX_CHECK);
    EXPECT_NE(next, box);
}

TEST_F(LoopTest, BoxesTakeSettersFromOtherThreadsWhileTheLoopPaints) {
    PanelkitHandle message = Make(OSD_BOX_CHECK);
    PanelkitHandle progress = Make(OSD_BOX_PROGRESS);
    osd_.ShowWindow(message, 0);
    osd_.ShowWindow(progress, 0);

    std::atomic<bool> stop{false};
    std::thread texts([&] {
        for (int i = 0; !stop.load(); ++i) {
            osd_.SetTitle(message, ("step " + std::to_string(i)).c_str());
            // Values run from 0 to 119 and repeat.
            osd_.SetProcess(progress, i % 120);
            osd_.SetCheckBox(message, i & 1);
            // (i >> 1) & 1 changes every two passes, so Cancel's visibility and the check state
            // change at different rates.
            osd_.SetCancelVisible(message, (i >> 1) & 1);
        }
    });
    std::thread showing([&] {
        for (int i = 0; !stop.load(); ++i) {
            osd_.ShowWindow((i & 1) != 0 ? message : progress, 0);
            osd_.Hide((i & 1) != 0 ? progress : message);
        }
    });
    for (int i = 0; i < 50; ++i) {
        // Key presses alternate Right and Left, each handled on the loop thread before the next
        // one is sent.
        Press((i & 1) != 0 ? ui::VK_LEFT : ui::VK_RIGHT);
    }
    // Closing while the other threads keep calling: they must not touch it.
    loop_->Run([&] { osd_.Close(progress); });
    for (int i = 0; i < 20; ++i) {
        // Extra passes of the loop let the work the setter threads posted run before they stop.
        loop_->Sync();
    }
    stop.store(true);
    texts.join();
    showing.join();
    // progress is already closed, so only message is left for TearDown.
    boxes_ = {message};
    const int checked = osd_.GetCheckBox(message);
    // The threads toggled the state concurrently, so either value is accepted, but nothing else.
    EXPECT_TRUE(checked == 0 || checked == 1);
}

// A main procedure that posts a quit on WM_DESTROY, which is what lets a stop request end the
// loop.
ui::LResult QuittingMainProc(ui::Hwnd hwnd, ui::MessageId message, ui::WParam wParam,
                             ui::LParam lParam) {
    if (message == ui::WM_DESTROY) {
        ui::PostQuitMessage(0);
        return 0;
    }
    return ui::DefWindowProc(hwnd, message, wParam, lParam);
}

TEST(WatchStopTest, StopRequestEndsTheLoopWhenTheMainProcedureQuits) {
    const OsdApi& osd = LoadOsd(Build::Panelwatch);
    LoopThread loop(osd);
    // Init2 runs on the loop thread and takes QuittingMainProc as the main window's procedure.
    loop.Run([&] { EXPECT_EQ(osd.Init2(nullptr, nullptr, nullptr, &QuittingMainProc), 0); });
    // Called from the test thread, not from the loop thread.
    osd.MessageLoopStop();
    EXPECT_TRUE(loop.WaitForLoopReturns(1));
}

}  // namespace
