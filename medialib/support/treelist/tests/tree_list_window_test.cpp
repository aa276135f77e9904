// The tree list as a window: its class and header, the column rule, the
// rows painted (one extra partly shown), the mouse, the keys, the hot item
// and the header's notifications.
#include <gtest/gtest.h>

#include <thread>

#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/input.h"
#include "platform/ui/metrics.h"
#include "tree_list_fixture.h"

namespace {

using mls_test::Pump;
using mls_test::TreeListWindowTest;
namespace ui = plat::ui;

class TreeListWindow : public TreeListWindowTest {
protected:
    int ColumnWidth(int index) {
        ui::HdItemW item;
        item.mask = ui::HDI_WIDTH;
        list_.GetHeaderCtrl()->SendMessage(ui::HDM_GETITEMW, static_cast<WPARAM>(index),
                                           reinterpret_cast<LPARAM>(&item));
        return item.cxy;
    }
};

TEST_F(TreeListWindow, ClassAndHeaderAreThoseTheControlExpects) {
    EXPECT_EQ(ui::GetClassName(list_.m_hWnd), "__TREE_LIST_CTRL__");
    CWnd* header = list_.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(ui::GetClassName(header->m_hWnd), "SysHeader32");
    EXPECT_NE(header->GetStyle() & ui::HDS_BUTTONS, 0u);
    EXPECT_EQ(list_.InsertColumn(2, u"x", 0, 10), 2);
    // A second list reuses the registered class.
    CTreeListCtrl second;
    EXPECT_TRUE(second.Create(u"", ui::WS_CHILD, RECT{0, 0, 50, 50}, &parent_, 0));
    second.DestroyWindow();
    CTreeListCtrl windowless;
    EXPECT_EQ(windowless.InsertColumn(0, u"x", 0, 10), -1);
}

TEST_F(TreeListWindow, ColumnsFillTheWidthWithAtLeast205ForTheFirst) {
    const int bar = ui::GetSystemMetrics(ui::SM_CXVSCROLL);
    struct Case {
        int width;
        bool scrollBar;
        int first;
        int second;
    };
    const Case cases[] = {
        {254, false, 205, 48}, {250, false, 205, 44}, {206, false, 205, 0},
        {150, false, 205, 0},  {300, false, 251, 48}, {300, true, 251 - bar, 48},
    };
    for (const Case& c : cases) {
        list_.DeleteAllItems();
        if (c.scrollBar) {
            Children(60);
        }
        list_.MoveWindow(0, 0, c.width, kHeight);
        Pump();
        EXPECT_EQ(ColumnWidth(0), c.first) << c.width << (c.scrollBar ? " with bar" : "");
        EXPECT_EQ(ColumnWidth(1), c.second) << c.width << (c.scrollBar ? " with bar" : "");
    }
}

TEST_F(TreeListWindow, PaintsTheRowsInViewAndOneMorePartlyShown) {
    const RECT list = list_.ListRect();
    const int space = list.bottom - list.top;
    // Ten rows that fit exactly: no extra row.
    auto items = Children(10, space / 10);
    list_.SetItemHeight(items[9], space - 9 * (space / 10), TRUE);
    Paint();
    EXPECT_EQ(list_.painted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_GE(list_.backgrounds, 1);
    // Two more: the first of them shows partly, the second not at all.
    auto* root = list_.GetRootItem();
    list_.InsertItem(u"x", nullptr, root, nullptr, TRUE, FALSE);
    list_.InsertItem(u"y", nullptr, root, nullptr, TRUE, TRUE);
    Paint();
    EXPECT_EQ(list_.painted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    ASSERT_EQ(list_.paintedRects.size(), 11u);
    EXPECT_EQ(list_.paintedRects[0].top, list.top);
    EXPECT_EQ(items[3]->rcPaint.top, list.top + 3 * (space / 10));
    // Scrolled by two rows, painting starts there.
    list_.SendMessage(ui::WM_VSCROLL, ui::SB_LINEDOWN, 0);
    list_.SendMessage(ui::WM_VSCROLL, ui::SB_LINEDOWN, 0);
    Paint();
    ASSERT_FALSE(list_.painted.empty());
    EXPECT_EQ(list_.painted.front(), 2);
    EXPECT_EQ(items[2]->rcPaint.top, list.top);
}

TEST_F(TreeListWindow, ARowOfMillionsOfCharactersReachesItsDrawerCut) {
    const auto items = Children(2);
    const std::u16string huge(4000000, u'w');
    list_.SetItemText(items[0], u"short", FALSE);
    list_.SetItemText(items[1], huge.c_str(), TRUE);
    Paint();
    ASSERT_EQ(list_.paintedTexts.size(), 2u);
    EXPECT_EQ(list_.paintedTexts[0], u"short");
    // Still far wider than any window, and a prefix of the row's text.
    const CString& cut = list_.paintedTexts[1];
    EXPECT_GT(cut.GetLength(), ui::kMaxBitmapSide);
    EXPECT_LT(cut.GetLength(), 3 * ui::kMaxBitmapSide);
    EXPECT_EQ(huge.compare(0, cut.GetLength(), cut.GetString()), 0);
}

TEST_F(TreeListWindow, ClicksSelectToggleAndClear) {
    auto items = Children(4);
    for (auto* item : items) {
        list_.InsertItem(u"child", nullptr, item, nullptr, TRUE, FALSE);
    }
    list_.Refresh();
    Paint();
    const CPoint below(10, list_.ListRect().bottom - 2);

    list_.SendMessage(ui::WM_LBUTTONDOWN, 0, At(RowPoint(items[0])));
    EXPECT_EQ(list_.GetSelectedItem(), items[0]);
    list_.SendMessage(ui::WM_LBUTTONDOWN, ui::MK_CONTROL, At(RowPoint(items[2])));
    EXPECT_EQ(list_.GetSelectedItemAt(1), items[2]);
    list_.SendMessage(ui::WM_LBUTTONDOWN, ui::MK_CONTROL, At(RowPoint(items[0])));
    EXPECT_EQ(list_.GetSelectedItem(), items[2]);  // toggled off
    // A control-click below the rows clears as a plain click does.
    list_.SendMessage(ui::WM_LBUTTONDOWN, ui::MK_CONTROL, At(below));
    EXPECT_EQ(list_.GetSelectedItem(), nullptr);

    // The button's release toggles the item, not with Ctrl held.
    list_.SendMessage(ui::WM_LBUTTONUP, 0, At(RowPoint(items[1])));
    EXPECT_TRUE(list_.IsItemExpanded(items[1]));
    list_.SendMessage(ui::WM_LBUTTONUP, ui::MK_CONTROL, At(RowPoint(items[1])));
    EXPECT_TRUE(list_.IsItemExpanded(items[1]));
    list_.SendMessage(ui::WM_LBUTTONUP, 0, At(RowPoint(items[1])));
    EXPECT_FALSE(list_.IsItemExpanded(items[1]));

    // A right click keeps a selection of two or more and makes the item hot.
    list_.SelectItem(items[0], TRUE);
    list_.SelectItem(items[3], FALSE);
    Paint();
    list_.SendMessage(ui::WM_RBUTTONDOWN, 0, At(RowPoint(items[1])));
    EXPECT_EQ(list_.GetHotItem(), items[1]);
    EXPECT_EQ(list_.GetSelectedItemAt(1), items[3]);
    list_.SelectItem(items[0], TRUE);
    list_.SendMessage(ui::WM_RBUTTONDOWN, 0, At(RowPoint(items[2])));
    EXPECT_EQ(list_.GetSelectedItem(), items[2]);
    EXPECT_EQ(list_.GetSelectedItemAt(1), nullptr);
}

TEST_F(TreeListWindow, KeysActOnTheFirstSelectedItem) {
    auto items = Children(3);
    list_.InsertItem(u"child", nullptr, items[1], nullptr, TRUE, TRUE);
    struct Case {
        tagTreeListItem* selected;
        bool expanded;
        UINT key;
        tagTreeListItem* selectedAfter;
        bool expandedAfter;
    };
    const Case cases[] = {
        {items[1], false, ui::VK_RIGHT, items[1], true},
        {items[1], true, ui::VK_RIGHT, items[1], true},
        {items[1], true, ui::VK_LEFT, items[1], false},
        {items[1], false, ui::VK_LEFT, items[1], false},
        {items[0], false, ui::VK_UP, items[0], false},  // first row: nothing
        {items[0], false, ui::VK_DOWN, items[1], false},
        {items[2], false, ui::VK_DOWN, items[2], false},  // last row: nothing
        {items[2], false, ui::VK_UP, items[1], false},
        {items[1], false, ui::VK_NEXT, items[1], false},
    };
    for (const Case& c : cases) {
        list_.Collapse(items[1], TRUE);
        if (c.expanded) {
            list_.Expand(items[1], TRUE);
        }
        list_.SelectItem(c.selected, TRUE);
        list_.SendMessage(ui::WM_KEYDOWN, c.key, 0);
        EXPECT_EQ(list_.GetSelectedItem(), c.selectedAfter) << "key " << c.key;
        EXPECT_EQ(list_.IsItemExpanded(items[1]) != FALSE, c.expandedAfter) << "key " << c.key;
    }
    list_.SelectItem(nullptr, TRUE);
    list_.SendMessage(ui::WM_KEYDOWN, ui::VK_DOWN, 0);  // no selection: default
    EXPECT_EQ(list_.GetSelectedItem(), nullptr);
}

TEST_F(TreeListWindow, TheHotItemFollowsTheMouseAndEachLeaveIsReportedOnce) {
    auto items = Children(3);
    Paint();
    list_.SendMessage(ui::WM_MOUSEMOVE, 0, At(RowPoint(items[0])));
    EXPECT_EQ(list_.GetHotItem(), items[0]);
    list_.SendMessage(ui::WM_MOUSEMOVE, 0, At(RowPoint(items[2])));
    EXPECT_EQ(list_.GetHotItem(), items[2]);
    // Deleting the hot item from another thread clears it; the next move
    // does not touch the freed row.
    std::thread([&] { list_.DeleteItem(items[2], FALSE); }).join();
    EXPECT_EQ(list_.GetHotItem(), nullptr);
    list_.SendMessage(ui::WM_MOUSEMOVE, 0, At(RowPoint(items[1])));
    EXPECT_EQ(list_.GetHotItem(), items[1]);

    ui::SetCursorPos(700, 500);
    list_.hotChanges = 0;
    list_.SendMessage(ui::WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(list_.hotChanges, 1);
    EXPECT_EQ(list_.GetHotItem(), nullptr);
    list_.SendMessage(ui::WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(list_.hotChanges, 2);
}

TEST_F(TreeListWindow, AHeaderChangeRefreshesAndTheNestedRefreshEnds) {
    auto items = Children(2);
    auto* root = list_.GetRootItem();
    list_.InsertItem(u"late", nullptr, root, nullptr, TRUE, FALSE);
    EXPECT_EQ(list_.Rows().size(), 2u);
    // A column width changed through the header (as a divider drag does)
    // notifies the list, which lays its rows out again.
    ui::HdItemW item;
    item.mask = ui::HDI_WIDTH;
    item.cxy = 120;
    list_.GetHeaderCtrl()->SendMessage(ui::HDM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    Pump();
    EXPECT_EQ(list_.Rows().size(), 3u);
    // A size change relays the columns, whose notifications re-enter the
    // refresh; it ends, with the rule applied.
    list_.columnLayouts = 0;
    list_.MoveWindow(0, 0, 280, kHeight);
    Pump();
    EXPECT_GE(list_.columnLayouts, 1);
    EXPECT_EQ(ColumnWidth(0), 280 - 49);
}

TEST_F(TreeListWindow, ABatchOfQueuedMessagesRefreshesOnceAfterItsLast) {
    constexpr UINT kBatchMessage = ui::WM_APP + 0x51;
    auto items = Children(2);
    list_.InsertItem(u"late", nullptr, list_.GetRootItem(), nullptr, TRUE, FALSE);
    list_.PostMessage(kBatchMessage);
    list_.RefreshUnlessQueued(kBatchMessage);
    EXPECT_EQ(list_.Rows().size(), 2u) << "another message of the batch waits";
    Pump();
    list_.RefreshUnlessQueued(kBatchMessage);
    EXPECT_EQ(list_.Rows().size(), 3u);
}

TEST_F(TreeListWindow, ARefreshFromAnotherThreadLeavesTheLayoutToTheWindow) {
    auto items = Children(2);
    auto* root = list_.GetRootItem();
    std::thread([&] {
        list_.InsertItem(u"from a worker", nullptr, root, nullptr, TRUE, TRUE);
    }).join();
    EXPECT_EQ(list_.Rows().size(), 3u);  // rows at once
    list_.painted.clear();
    Pump();  // the window's thread lays out and repaints
    EXPECT_EQ(list_.painted, (std::vector<int>{0, 1, 2}));
}

}  // namespace
