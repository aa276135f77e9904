// The flat header over the tree list: the search button and its click,
// column limits and fixed columns, item records kept beside the items, the
// pressed look while a button is down, swallowed double clicks and the
// hot item around the button.
#include "mls/treelist/flat_header_ctrl.h"

#include <memory>

#include "fake_media_list.h"
#include "kit_fixture.h"
#include "mls/settings/skin.h"
#include "mls/skin/skin_image.h"

namespace {

using namespace plat::fw;
namespace ui = plat::ui;
using kit_test::ServiceCall;

// Records the header's notifications to the list.
class CNotifiedList : public kit_test::CFakeMediaList {
public:
    std::vector<UINT> notifications;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        notifications.push_back(reinterpret_cast<const NMHDR*>(lParam)->code);
        return CFakeMediaList::OnNotify(wParam, lParam, result);
    }
};

class FlatHeaderTest : public kit_test::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        ASSERT_TRUE(
            list_.Create(u"list", ui::WS_CHILD | ui::WS_VISIBLE, RECT{0, 0, 400, 240}, &stage_, 1));
        header_.SetSkin(&theSkin);
        ASSERT_TRUE(header_.SubclassWindow(list_.GetHeaderCtrl()->m_hWnd));
        ASSERT_EQ(list_.InsertColumn(0, u"媒体", ui::HDF_LEFT, 250), 0);
        ASSERT_EQ(list_.InsertColumn(1, u"状态", ui::HDF_RIGHT, 48), 1);
        list_.Refresh();
        Pump();
    }
    void TearDown() override {
        ui::ClipCursor(nullptr);
        KitTest::TearDown();
    }
    CRect ItemRectOnScreen(int index) {
        CRect r;
        header_.GetItemRect(index, &r);
        header_.ClientToScreen(&r);
        return r;
    }
    int Width(int index) {
        CRect r;
        header_.GetItemRect(index, &r);
        return r.Width();
    }
    CNotifiedList list_;
    CFlatHeaderCtrl header_;
};

TEST_F(FlatHeaderTest, SearchButtonShowsWithAKeywordAndFiresOnClickOnce) {
    CPolyButton& button = header_.GetSearchButton();
    EXPECT_EQ(button.GetDlgCtrlID(), 180);
    EXPECT_FALSE(button.IsWindowVisible());
    list_.keyword = u"周杰伦";
    EXPECT_FALSE(button.IsWindowVisible());  // until the next layout
    list_.Refresh();
    ASSERT_TRUE(button.IsWindowVisible());
    CRect onScreen;
    button.GetWindowRect(&onScreen);
    const CRect first = ItemRectOnScreen(0);
    const CSize image = button.GetNormalImage()->GetSize(static_cast<CDC*>(nullptr));
    EXPECT_EQ(onScreen.right, first.right);
    EXPECT_EQ(onScreen.Size(), image);
    EXPECT_EQ(onScreen.top - first.top, (first.Height() - image.cy) / 2);

    Mouse(ui::MouseAction::Click, onScreen.CenterPoint().x, onScreen.CenterPoint().y);
    EXPECT_EQ(list_.calls, std::vector<ServiceCall>{ServiceCall{"OnClick:0,0,0"}});

    list_.keyword.clear();
    list_.Refresh();
    EXPECT_FALSE(button.IsWindowVisible());
}

TEST_F(FlatHeaderTest, RecordsFollowInsertsAndDeletes) {
    // Creatable by its run-time class name, as a header.
    std::unique_ptr<CObject> made(CRuntimeClass::CreateObject("CFlatHeaderCtrl"));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CHeaderCtrl)));

    EXPECT_EQ(header_.GetItemExCount(), 2);
    CFlatHeaderCtrl::tagHdItemEx record;
    ASSERT_TRUE(header_.GetItemEx(1, &record));
    EXPECT_EQ(record.uFlags, 0u);
    EXPECT_EQ(record.nMinWidth, 0);
    EXPECT_EQ(record.nMaxWidth, -1);
    EXPECT_FALSE(header_.GetItemEx(2, &record));

    ASSERT_TRUE(header_.SetItemEx(1, {0, 40, 60}));
    // Past the end: appended.
    EXPECT_EQ(list_.InsertColumn(9, u"尾", ui::HDF_LEFT, 30), 2);
    ASSERT_EQ(header_.GetItemExCount(), 3);
    ASSERT_TRUE(header_.GetItemEx(1, &record));
    EXPECT_EQ(record.nMaxWidth, 60);
    // A failed insert leaves the records as they were.
    EXPECT_LT(header_.SendMessage(ui::HDM_INSERTITEMW, 0, 0), 0);
    EXPECT_EQ(header_.GetItemExCount(), 3);
    // A delete takes the item's own record; a bad index takes none.
    EXPECT_TRUE(header_.DeleteItem(0));
    EXPECT_FALSE(header_.DeleteItem(7));
    ASSERT_EQ(header_.GetItemExCount(), 2);
    ASSERT_TRUE(header_.GetItemEx(0, &record));
    EXPECT_EQ(record.nMaxWidth, 60);
}

TEST_F(FlatHeaderTest, LimitsConfineTheDividerDragAndAFixedColumnDoesNotSize) {
    ASSERT_TRUE(header_.SetItemEx(0, {0, 50, 200}));
    const CRect first = ItemRectOnScreen(0);
    const int y = first.CenterPoint().y;
    Mouse(ui::MouseAction::Move, first.right, y);
    Mouse(ui::MouseAction::Down, first.right, y);
    ui::Rect confine;
    ui::GetClipCursor(&confine);
    EXPECT_EQ(confine.left, first.left + 50);
    EXPECT_EQ(confine.right, first.left + 200);
    Mouse(ui::MouseAction::Move, first.right + 150, y);
    Mouse(ui::MouseAction::Move, first.right + 300, y);
    EXPECT_LE(Width(0), 200);
    EXPECT_GE(Width(0), 150);
    Mouse(ui::MouseAction::Up, first.right + 300, y);
    ui::GetClipCursor(&confine);
    EXPECT_EQ(confine, (ui::Rect{0, 0, 1024, 768}));

    // Escape ends the drag: the pointer is free again all the same.
    const CRect now = ItemRectOnScreen(0);
    Mouse(ui::MouseAction::Move, now.right, y);
    Mouse(ui::MouseAction::Down, now.right, y);
    Mouse(ui::MouseAction::Move, now.right - 20, y);
    Key(ui::VK_ESCAPE);
    Mouse(ui::MouseAction::Up, now.right - 20, y);
    ui::GetClipCursor(&confine);
    EXPECT_EQ(confine, (ui::Rect{0, 0, 1024, 768}));
    EXPECT_FALSE(header_.IsCursorConfined());

    // Fixed: the arrow over the divider and no sizing.
    ASSERT_TRUE(header_.SetItemEx(1, {CFlatHeaderCtrl::kFixedWidth, 0, -1}));
    const int before = Width(1);
    const CRect second = ItemRectOnScreen(1);
    Mouse(ui::MouseAction::Move, second.right, y);
    EXPECT_EQ(automation_->CursorShape(), ui::LoadCursor(ui::IDC_ARROW));
    Mouse(ui::MouseAction::Down, second.right, y);
    Mouse(ui::MouseAction::Move, second.right - 30, y);
    Mouse(ui::MouseAction::Up, second.right - 30, y);
    EXPECT_EQ(Width(1), before);
}

TEST_F(FlatHeaderTest, PressedLookUntilAReleaseWithoutKeysAndDoubleClicksSwallowed) {
    const CRect first = ItemRectOnScreen(0);
    const CPoint middle(first.left + 30, first.CenterPoint().y);
    Mouse(ui::MouseAction::Move, middle.x, middle.y);
    Mouse(ui::MouseAction::Down, middle.x, middle.y);
    EXPECT_TRUE(header_.IsPressedLook());
    automation_->SendKey(ui::VK_SHIFT, true);
    Mouse(ui::MouseAction::Up, middle.x, middle.y);
    EXPECT_TRUE(header_.IsPressedLook());  // the release carried Shift
    automation_->SendKey(ui::VK_SHIFT, false);
    Mouse(ui::MouseAction::Down, middle.x, middle.y);
    Mouse(ui::MouseAction::Up, middle.x, middle.y);
    EXPECT_FALSE(header_.IsPressedLook());

    list_.notifications.clear();
    Mouse(ui::MouseAction::DoubleClick, middle.x, middle.y);
    for (const UINT code : list_.notifications) {
        EXPECT_NE(code, ui::HDN_ITEMDBLCLICKW);
    }
}

TEST_F(FlatHeaderTest, HotItemAroundTheSearchButton) {
    list_.keyword = u"歌";
    list_.Refresh();
    CRect button;
    header_.GetSearchButton().GetWindowRect(&button);
    const CRect first = ItemRectOnScreen(0);
    const CRect second = ItemRectOnScreen(1);
    Mouse(ui::MouseAction::Move, second.CenterPoint().x, second.CenterPoint().y);
    EXPECT_EQ(header_.GetHotItem(), 1);
    Mouse(ui::MouseAction::Move, first.left + 20, first.CenterPoint().y);
    EXPECT_EQ(header_.GetHotItem(), 0);
    // Onto the button (a child window): the header hears the pointer leave
    // and gives up its hot item.
    Mouse(ui::MouseAction::Move, button.CenterPoint().x, button.CenterPoint().y);
    EXPECT_EQ(header_.GetHotItem(), -1);
    // Off the header below the last item: cleared as well.
    Mouse(ui::MouseAction::Move, second.CenterPoint().x, second.CenterPoint().y);
    EXPECT_EQ(header_.GetHotItem(), 1);
    Mouse(ui::MouseAction::Move, second.CenterPoint().x, second.bottom + 40);
    EXPECT_EQ(header_.GetHotItem(), -1);
}

}  // namespace
