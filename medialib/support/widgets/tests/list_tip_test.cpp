// The hover tip on the virtual clock: when it shows, its size from its
// lines, where it opens, and how it hides.
#include "mls/widgets/list_tip.h"

#include "fake_media_list.h"
#include "kit_fixture.h"
#include "mlr/store_records.h"
#include "mlr/upload_records.h"
#include "mls/settings/skin.h"
#include "platform/ui/metrics.h"

namespace {

using namespace plat::fw;
namespace ui = plat::ui;

// Each test gets a fake media list holding one local-media row, with a 250 by 600 tip attached to
// it, and runs on the virtual clock.
class ListTipTest : public kit_test::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        // After this, timer ticks happen only when a test calls Advance(). The show and hide
        // timings checked below are therefore exact.
        UseVirtualClock();
        ASSERT_TRUE(list_.Create(u"list", ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_VSCROLL,
                                 RECT{0, 0, 400, 300}, &stage_, 1));
        list_.InsertColumn(0, u"媒体", ui::HDF_LEFT, 300);
        media_.name = u"Holiday.avi";
        media_.fileSize = 1536;
        media_.duration = u"1:02:05";
        // The row keeps a pointer to media_, so the tip reads the record live. Clearing
        // media_.name later changes what Measure() returns without touching the row.
        row_ = list_.Add(u"Holiday.avi", kNodeLocalMedia, nullptr, &media_);
        list_.Refresh();
        // The 250 pixel width given here is the width the tests expect for any tip whose measured
        // lines are narrower.
        ASSERT_TRUE(tip_.Create(RECT{0, 0, 250, 600}, &list_));
        tip_.SetSkin(&theSkin);
        Pump();
    }
    void TearDown() override {
        // The tip goes before KitTest::TearDown(), while the list it was created on still exists.
        tip_.DestroyWindow();
        KitTest::TearDown();
    }
    // A screen point on the list's first row.
    CPoint OnRow() {
        // The header rectangle is in screen coordinates. Going 8 pixels below its bottom and 40
        // right of its left edge lands on the first row.
        CRect header;
        list_.GetHeaderCtrl()->GetWindowRect(&header);
        return CPoint(header.left + 40, header.bottom + 8);
    }
    // The pointer moves first, then the item is named and the show timer starts. Showing then
    // depends only on how far the test advances the clock.
    void Hover(CPoint at, tagTreeListItem* item) {
        Mouse(ui::MouseAction::Move, at.x, at.y);
        tip_.SetTipItem({kNodeLocalMedia, item});
        tip_.StartShowTimer();
    }
    CRect Measure() {
        CClientDC dc(&tip_);
        CRect out;
        // Passing TRUE last makes this call only measure. The placement tests pass FALSE and check
        // the rectangle against the cursor instead.
        EXPECT_TRUE(tip_.LayoutTip(out, &dc, FALSE, TRUE));
        return out;
    }
    kit_test::CFakeMediaList list_;
    CListTip tip_;
    tagLocalMedia media_;
    tagTreeListItem* row_ = nullptr;
};

// After 700 ms the count is 7, so one tick is 100 ms. The eighth tick, at 800 ms, shows the tip
// and resets the count to 0.
TEST_F(ListTipTest, ShowsAtTheEighthTickOfAnUndisturbedHover) {
    Hover(OnRow(), row_);
    Advance(700);
    EXPECT_FALSE(tip_.IsWindowVisible());
    EXPECT_EQ(tip_.GetTickCount(), 7u);
    Advance(100);
    EXPECT_TRUE(tip_.IsWindowVisible());
    EXPECT_EQ(tip_.GetTickCount(), 0u);
    // Beside the cursor: 12 pixels right, 4 below.
    CRect window;
    tip_.GetWindowRect(&window);
    EXPECT_EQ(window.TopLeft(), CPoint(OnRow().x + 12, OnRow().y + 4));
    EXPECT_EQ(window.Width(), 250);
}

TEST_F(ListTipTest, NotShownWithAButtonHeldOverTheHeaderOrTheScrollBarOrWithoutData) {
    CRect list;
    list_.GetWindowRect(&list);
    CRect header;
    list_.GetHeaderCtrl()->GetWindowRect(&header);
    const struct {
        const char* name;
        CPoint at;
        bool hold;
    } cases[] = {
        {"button held", OnRow(), true},
        {"header strip", CPoint(header.left + 40, header.top + 2), false},
        {"scroll bar", CPoint(list.right - 3, OnRow().y), false},
    };
    for (const auto& c : cases) {
        if (c.hold) {
            // A right button is pressed before hovering, and released after the check, so the next
            // case starts with no button held.
            Mouse(ui::MouseAction::Down, c.at.x, c.at.y, ui::MouseButton::Right);
        }
        Hover(c.at, row_);
        // 900 ms is past the 800 ms show point, so a hidden tip here is caused by the case itself.
        Advance(900);
        EXPECT_FALSE(tip_.IsWindowVisible()) << c.name;
        if (c.hold) {
            Mouse(ui::MouseAction::Up, c.at.x, c.at.y, ui::MouseButton::Right);
        }
    }
    // The item's data went before the timer fired: nothing to show.
    tagTreeListItem* gone = list_.Add(u"gone", kNodeLocalMedia, nullptr, &media_);
    Hover(OnRow(), gone);
    // The item is deleted after the timer has started but before its eighth tick.
    list_.DeleteItem(gone, TRUE);
    Advance(900);
    EXPECT_FALSE(tip_.IsWindowVisible());
}

TEST_F(ListTipTest, SizeFollowsTheLines) {
    tip_.SetTipItem({kNodeLocalMedia, row_});
    const CRect three = Measure();  // name, size, duration
    EXPECT_EQ(three.Width(), 250);
    media_.name.clear();
    const CRect two = Measure();
    // Clearing the name drops one line, so this difference is the height of one line.
    const int step = three.Height() - two.Height();
    EXPECT_GT(step, 12);
    // Worked check: three lines give 16 + 3 × step. Each line adds step pixels on top of a fixed
    // 16.
    EXPECT_EQ(three.Height(), 16 + 3 * step);

    // A measured title wider than 250 pixels gives its width + 30.
    tagUploadingItem upload;
    upload.title = std::u16string(60, u'宽');
    upload.state = kUploadRunning;
    tagTreeListItem* uploadRow = list_.Add(u"up", kNodeUploadingFile, nullptr, &upload);
    tip_.SetTipItem({kNodeUploadingFile, uploadRow});
    CRect title(0, 0, 0, 0);
    {
        CClientDC dc(&tip_);
        CFont* old = dc.SelectObject(&theSkin.m_fontNormal);
        // The title is measured as one line in the skin's normal font. This gives the width the
        // tip is expected to add 30 to.
        dc.DrawText(upload.title.c_str(), -1, &title, ui::DT_CALCRECT | ui::DT_SINGLELINE);
        dc.SelectObject(old);
    }
    ASSERT_GT(title.Width(), 250);
    EXPECT_EQ(Measure().Width(), title.Width() + 30);
    // A running upload has five lines: title, size, amount uploaded, speed and progress.
    EXPECT_EQ(Measure().Height(), 16 + 5 * step);
}

TEST_F(ListTipTest, OpensInsideTheWorkArea) {
    ui::MonitorInfo info;
    ui::GetMonitorInfo(ui::MonitorFromPoint({0, 0}, ui::MONITOR_DEFAULTTOPRIMARY), &info);
    tip_.SetTipItem({kNodeLocalMedia, row_});
    const CRect size = Measure();
    // The cursor is placed 10 pixels from the right of the work area and 5 from its bottom. The
    // tip then opens to the cursor's left, at x − width − 12, with its bottom held at work.bottom
    // − 4.
    const CPoint corner(info.work.right - 10, info.work.bottom - 5);
    ui::SetCursorPos(corner.x, corner.y);
    CClientDC dc(&tip_);
    CRect placed;
    ASSERT_TRUE(tip_.LayoutTip(placed, &dc, FALSE, FALSE));
    EXPECT_EQ(placed.left, corner.x - size.Width() - 12);
    EXPECT_EQ(placed.bottom, info.work.bottom - 4);
    EXPECT_EQ(placed.Size(), size.Size());
}

TEST_F(ListTipTest, ATitleWiderThanTheScreenKeepsTheTipOnIt) {
    ui::MonitorInfo info;
    ui::GetMonitorInfo(ui::MonitorFromPoint({0, 0}, ui::MONITOR_DEFAULTTOPRIMARY), &info);
    const int workWidth = info.work.right - info.work.left;
    tagUploadingItem upload;
    // A million wide characters, so the measured width is limited to the work area's width.
    upload.title = std::u16string(1000000, u'宽');
    upload.state = kUploadRunning;
    tagTreeListItem* uploadRow = list_.Add(u"up", kNodeUploadingFile, nullptr, &upload);
    tip_.SetTipItem({kNodeUploadingFile, uploadRow});
    EXPECT_EQ(Measure().Width(), workWidth);
    // Placed by that width, wherever the cursor is.
    for (const int x :
         {info.work.left + 5, (info.work.left + info.work.right) / 2, info.work.right - 5}) {
        ui::SetCursorPos(x, info.work.top + 20);
        CClientDC dc(&tip_);
        CRect placed;
        ASSERT_TRUE(tip_.LayoutTip(placed, &dc, FALSE, FALSE));
        EXPECT_GE(placed.left, info.work.left) << x;
        EXPECT_LE(placed.right, info.work.right) << x;
    }
}

TEST_F(ListTipTest, HidesOnceThePointerLeavesIt) {
    Hover(OnRow(), row_);
    Advance(800);
    ASSERT_TRUE(tip_.IsWindowVisible());
    CRect window;
    tip_.GetWindowRect(&window);
    // The pointer resting on the tip keeps it shown through 300 ms.
    Mouse(ui::MouseAction::Move, window.left + 5, window.top + 5);
    Advance(300);
    EXPECT_TRUE(tip_.IsWindowVisible());
    Mouse(ui::MouseAction::Move, 5, 5);
    Advance(150);
    // Away from the tip, 150 ms is enough to hide it and clear its item.
    EXPECT_FALSE(tip_.IsWindowVisible());
    EXPECT_EQ(tip_.GetTipItem().item, nullptr);
}

}  // namespace
