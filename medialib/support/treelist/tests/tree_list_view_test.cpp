// The tree list's view state in a window: rows, hidden subtrees, the
// selection, which rows count as fully visible, hit tests, single-branch
// expansion and the vertical scroll bar.
#include <gtest/gtest.h>

#include "platform/ui/metrics.h"
#include "platform/ui/scroll_bar.h"
#include "tree_list_fixture.h"

namespace {

using mls_test::Pump;
using mls_test::TreeListWindowTest;
namespace ui = plat::ui;

class TreeListView : public TreeListWindowTest {};

TEST_F(TreeListView, HiddenRootAndHiddenSubtreesGiveNoRows) {
    auto* root = list_.InsertItem(u"root", nullptr, nullptr, nullptr, TRUE, FALSE);
    auto* a = list_.InsertItem(u"a", nullptr, root, nullptr, TRUE, FALSE);
    auto* a1 = list_.InsertItem(u"a1", nullptr, a, nullptr, TRUE, FALSE);
    auto* b = list_.InsertItem(u"b", nullptr, root, nullptr, TRUE, FALSE);
    auto* b1 = list_.InsertItem(u"b1", nullptr, b, nullptr, TRUE, FALSE);
    auto* c = list_.InsertItem(u"c", nullptr, root, nullptr, TRUE, FALSE);
    list_.SetShowRoot(FALSE);
    list_.SetSingleExpand(FALSE);
    list_.Expand(root, FALSE);
    list_.Expand(b, FALSE);
    list_.SetItemVisible(b, FALSE, FALSE);
    list_.Refresh();

    // a (collapsed, so a1 has no row), c; b is hidden with its child.
    ASSERT_EQ(list_.Rows(), (std::vector<tagTreeListItem*>{a, c}));
    const int header = list_.HeaderBottom();
    EXPECT_GT(header, 0);
    EXPECT_EQ(a->rcRow.top, header);
    EXPECT_EQ(c->rcRow.top, header + 20);
    EXPECT_EQ(list_.GetLastVisibleChild(root), c);
    for (auto* none : {a1, b, b1}) {
        RECT r{9, 9, 9, 9};
        EXPECT_FALSE(list_.GetItemRect(none, &r));
        EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
        EXPECT_FALSE(list_.IsItemInView(none));
        list_.EnsureVisible(none);  // nothing to do
    }
    RECT r{};
    EXPECT_TRUE(list_.GetItemRect(c, &r));
    EXPECT_EQ(r.top, list_.ListRect().top + 20);
    EXPECT_EQ(r.bottom, r.top + 20);
}

TEST_F(TreeListView, SelectionTogglesWithoutClearingAndClearsWhenAsked) {
    auto items = Children(3);
    list_.SelectItem(items[0], FALSE);
    list_.SelectItem(items[1], FALSE);
    EXPECT_EQ(list_.GetSelectedItemAt(0), items[0]);
    EXPECT_EQ(list_.GetSelectedItemAt(1), items[1]);
    EXPECT_EQ(list_.GetSelectedItemAt(2), nullptr);
    EXPECT_EQ(list_.GetSelectedItemAt(-1), nullptr);
    list_.SelectItem(items[0], FALSE);  // a second time: unselected
    EXPECT_FALSE(list_.IsItemSelected(items[0]));
    EXPECT_EQ(list_.GetSelectedItem(), items[1]);
    list_.SelectItem(items[2], TRUE);  // always exactly that one
    list_.SelectItem(items[2], TRUE);
    EXPECT_EQ(list_.GetSelectedItem(), items[2]);
    EXPECT_EQ(list_.GetSelectedItemAt(1), nullptr);
    EXPECT_FALSE(list_.IsItemSelected(items[1]));
    list_.SelectItem(nullptr, FALSE);
    EXPECT_EQ(list_.GetSelectedItem(), nullptr);
    EXPECT_FALSE(list_.IsItemSelected(items[2]));
}

TEST_F(TreeListView, AnExactFitRowIsFullyVisibleAndOnePixelMoreIsNot) {
    const RECT list = list_.ListRect();
    const int space = list.bottom - list.top;
    auto items = Children(2, space / 2);
    list_.SetItemHeight(items[1], space - space / 2, TRUE);
    int first = -1;
    int last = -1;
    EXPECT_EQ(list_.GetViewRange(&first, &last), 2);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(list_.GetBottomItem(), items[1]);
    list_.SetItemHeight(items[1], space - space / 2 + 1, TRUE);
    EXPECT_EQ(list_.GetViewRange(&first, &last), 1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
}

TEST_F(TreeListView, BoundaryPointsBelongToTheRowTheBisectionMeetsFirst) {
    auto items = Children(5);
    const int top = list_.HeaderBottom();
    tagTreeListItem* hit = nullptr;
    struct Case {
        int y;
        int row;
    };
    // Rows are [top + 20i, top + 20(i+1)], both ends inside.
    const Case
        cases[] =
            {
                {top, 0},        {top + 19, 0}, {top + 20, 0},
                {top + 21, 1},   {top + 40, 2},  // the middle row is tried first
                {top + 60, 2},   {top + 80, 3}, {top + 100, 4},
                {top + 101, -1}, {top - 1, -1}, {-5, -1},
            };
    for (const Case& c : cases) {
        EXPECT_EQ(list_.RowFromY(c.y, &hit), c.row) << "y " << c.y;
        EXPECT_EQ(hit, c.row >= 0 ? items[c.row] : nullptr) << "y " << c.y;
    }
    // HitTest counts from the header's bottom in client coordinates.
    EXPECT_EQ(list_.HitTest(CPoint(5, top + 25)), items[1]);
    EXPECT_EQ(list_.HitTest(CPoint(5, top + 500)), nullptr);
}

TEST_F(TreeListView, SingleBranchExpansionCollapsesSiblingsAndUnselectsTheirChildren) {
    auto* root = list_.InsertItem(u"root", nullptr, nullptr, nullptr, TRUE, FALSE);
    auto* a = list_.InsertItem(u"a", nullptr, root, nullptr, TRUE, FALSE);
    auto* a1 = list_.InsertItem(u"a1", nullptr, a, nullptr, TRUE, FALSE);
    auto* a11 = list_.InsertItem(u"a11", nullptr, a1, nullptr, TRUE, FALSE);
    auto* b = list_.InsertItem(u"b", nullptr, root, nullptr, TRUE, FALSE);
    auto* b1 = list_.InsertItem(u"b1", nullptr, b, nullptr, TRUE, FALSE);
    auto* leaf = list_.InsertItem(u"leaf", nullptr, root, nullptr, TRUE, FALSE);
    EXPECT_FALSE(list_.Expand(leaf, TRUE));  // no children
    EXPECT_FALSE(list_.IsItemExpanded(leaf));

    EXPECT_TRUE(list_.Expand(a, TRUE));
    EXPECT_TRUE(list_.Expand(a1, TRUE));
    list_.SelectItem(a1, FALSE);
    list_.SelectItem(a11, FALSE);
    EXPECT_TRUE(list_.Expand(b, TRUE));
    EXPECT_FALSE(list_.IsItemExpanded(a));
    EXPECT_TRUE(list_.IsItemExpanded(b));
    EXPECT_FALSE(list_.IsItemSelected(a1));  // a direct child of the collapsed a
    EXPECT_TRUE(list_.IsItemSelected(a11));  // deeper ones keep theirs
    // Expanding b again unselects its children and leaves it expanded.
    list_.SelectItem(b1, FALSE);
    EXPECT_TRUE(list_.Expand(b, TRUE));
    EXPECT_TRUE(list_.IsItemExpanded(b));
    EXPECT_FALSE(list_.IsItemSelected(b1));
}

TEST_F(TreeListView, TheScrollBarFollowsTheContentAndStaysWhileScrolled) {
    const RECT list = list_.ListRect();
    const int space = list.bottom - list.top;
    const int hbar = ui::GetSystemMetrics(ui::SM_CYHSCROLL);
    // At the first row: a bar exactly when the content passes the bottom.
    auto items = Children(1, space);
    ui::ScrollInfo info;
    ui::GetScrollInfo(list_.m_hWnd, ui::SB_VERT, &info);
    EXPECT_EQ(info.max, 0);
    list_.SetItemHeight(items[0], space / 2, FALSE);
    auto* root = list_.GetRootItem();
    for (int i = 0; i < 3; ++i) {
        auto* more = list_.InsertItem(u"more", nullptr, root, nullptr, TRUE, FALSE);
        list_.SetItemHeight(more, space / 2, FALSE);
    }
    list_.Refresh();
    ui::GetScrollInfo(list_.m_hWnd, ui::SB_VERT, &info);
    EXPECT_EQ(info.max, 3);
    EXPECT_GT(info.page, 0u);

    // Scrolled, the bar stays while the content passes the bottom less
    // the horizontal bar's height...
    list_.SendMessage(ui::WM_VSCROLL, ui::SB_BOTTOM, 0);
    Pump();
    EXPECT_GT(list_.GetTopIndex(), 0);
    // Content between the list's bottom less that height and the bottom.
    ASSERT_GT(hbar, 4);
    const int rest = (space - space / 2 - hbar / 2) / 3;
    for (auto* row = list_.GetNextSiblingItem(items[0]); row != nullptr;
         row = list_.GetNextSiblingItem(row)) {
        list_.SetItemHeight(row, rest, FALSE);
    }
    list_.Refresh();
    ui::GetScrollInfo(list_.m_hWnd, ui::SB_VERT, &info);
    EXPECT_GT(info.max, 0);
    // ...and goes, with the list back at its first row, once it does not.
    for (auto* row = list_.GetNextSiblingItem(items[0]); row != nullptr;
         row = list_.GetNextSiblingItem(row)) {
        list_.SetItemHeight(row, 2, FALSE);
    }
    list_.Refresh();
    ui::GetScrollInfo(list_.m_hWnd, ui::SB_VERT, &info);
    EXPECT_EQ(info.max, 0);
    EXPECT_EQ(list_.GetTopIndex(), 0);
}

TEST_F(TreeListView, ScrollCodesMoveByRowsAndPages) {
    auto items = Children(40);
    const int page = list_.GetRowsInView();
    ASSERT_GT(page, 2);
    struct Case {
        int code;
        int from;
        int expected;
    };
    const int maxTop = 40 - page;  // the system keeps the page in range
    const Case cases[] = {
        {static_cast<int>(ui::SB_LINEDOWN), 0, 1},
        {static_cast<int>(ui::SB_LINEUP), 0, 0},
        {static_cast<int>(ui::SB_LINEUP), 5, 4},
        {static_cast<int>(ui::SB_PAGEDOWN), 0, page},
        {static_cast<int>(ui::SB_PAGEUP), 3, 0},
        {static_cast<int>(ui::SB_BOTTOM), 0, maxTop},
        {static_cast<int>(ui::SB_TOP), 9, 0},
        {static_cast<int>(ui::SB_LINEDOWN), maxTop, maxTop},
        {static_cast<int>(ui::SB_ENDSCROLL), 7, 7},
    };
    for (const Case& c : cases) {
        ui::SetScrollPos(list_.m_hWnd, ui::SB_VERT, c.from, false);
        list_.SendMessage(ui::WM_VSCROLL, static_cast<WPARAM>(c.code), 0);
        EXPECT_EQ(list_.GetTopIndex(), c.expected) << "code " << c.code << " from " << c.from;
    }
    // The top row follows the position; hit tests count from it.
    ui::SetScrollPos(list_.m_hWnd, ui::SB_VERT, 10, false);
    EXPECT_EQ(list_.GetTopItem(), items[10]);
    EXPECT_EQ(list_.HitTest(CPoint(5, list_.HeaderBottom() + 5)), items[10]);
    // Selecting a row below the view scrolls it to the bottom.
    list_.SelectItem(items[35], TRUE);
    EXPECT_EQ(list_.GetTopIndex(), 35 + 1 - page);
    EXPECT_TRUE(list_.IsItemInView(items[35]));
    list_.SelectItem(items[2], TRUE);
    EXPECT_EQ(list_.GetTopIndex(), 2);
}

TEST_F(TreeListView, TheWheelSendsLinesOrOnePage) {
    Children(40);
    uint32_t saved = 3;
    ui::SystemParametersInfo(ui::SPI_GETWHEELSCROLLLINES, 0, &saved);
    ui::SystemParametersInfo(ui::SPI_SETWHEELSCROLLLINES, 3, nullptr);
    list_.scrollCodes.clear();
    list_.OnMouseWheel(0, -240, CPoint());
    EXPECT_EQ(list_.scrollCodes, std::vector<int>(6, static_cast<int>(ui::SB_LINEDOWN)));
    list_.scrollCodes.clear();
    list_.OnMouseWheel(0, 100, CPoint());  // 100 × 3 / 120 = 2
    EXPECT_EQ(list_.scrollCodes, std::vector<int>(2, static_cast<int>(ui::SB_LINEUP)));
    ui::SystemParametersInfo(ui::SPI_SETWHEELSCROLLLINES, ui::WHEEL_PAGESCROLL, nullptr);
    list_.scrollCodes.clear();
    list_.OnMouseWheel(0, -120, CPoint());
    EXPECT_EQ(list_.scrollCodes, std::vector<int>{static_cast<int>(ui::SB_PAGEDOWN)});
    ui::SystemParametersInfo(ui::SPI_SETWHEELSCROLLLINES, saved, nullptr);
}

}  // namespace
