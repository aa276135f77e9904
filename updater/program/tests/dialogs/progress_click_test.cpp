// The progress dialog's click callback: only the Cancel control sends the
// cancel event to the manager's queue.
#include <gtest/gtest.h>

#include "common/event_queue.h"
#include "osd/panelkit.h"
#include "update_osd_window.h"
#include "updater/update_events.h"

namespace {

// Short wait used only to show that the queue holds nothing after the one expected message.
constexpr uint32_t kNoMessageWaitMs = 50;
constexpr uint32_t kMessageWaitMs = 5000;

// Each test gets the named queue the click callback posts to, created fresh and removed
// afterwards.
class ProgressClickTest : public ::testing::Test {
protected:
    void SetUp() override {
        queue_.SetName("autoupdate_queue");
        ASSERT_EQ(queue_.Create(), 0);
    }
    void TearDown() override { queue_.Remove(); }

    CEventQueue& queue_ = CEventQueue::GetInstance();
};

// The four other controls are clicked first, so a message posted by any of them would arrive ahead
// of the cancel event and fail the field checks, or be caught by the final empty-queue check.
TEST_F(ProgressClickTest, CancelSendsTheCancelEventAndOtherControlsNothing) {
    for (const int controlId :
         {IDC_OSD_OK, IDC_OSD_CHECK_OFF, IDC_OSD_PROGRESS, IDC_OSD_MINIMIZE}) {
        COSDProgressWindow::OnClick(controlId);
    }
    COSDProgressWindow::OnClick(IDC_OSD_CANCEL);

    QueueMsg received;
    ASSERT_EQ(queue_.Receive(&received, kMessageWaitMs), 0);
    EXPECT_EQ(received.reserved, 0);
    EXPECT_EQ(received.event, MSG_EVE_UI_PROGRESS_CANCEL);
    EXPECT_EQ(received.value, IDC_OSD_CANCEL);
    EXPECT_EQ(received.kind, 0);
    EXPECT_EQ(received.extra, 0);
    EXPECT_EQ(queue_.Receive(&received, kNoMessageWaitMs), CEventQueue::kNothingArrived);
}

}  // namespace
