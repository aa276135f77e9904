// Item buttons (press, hover, release), the opened queue row, menus and
// the error tip's placement.
#include "branch_fixture.h"

namespace {

class RowActions : public BranchTest {
protected:
    void SetUp() override {
        BranchTest::SetUp();
        LogIn();
        commandCode = 8;  // keep the listed states
        List({Entry(u"C:\\v\\a.avi", 0x1), Entry(u"C:\\v\\b.avi", 0x1),
              Entry(u"C:\\v\\f.avi", 0x20000)});
        host_.Expand(branch_->MyUploadsItem(), true, false);
        host_.Expand(branch_->UploadingItem(), true, false);
        a_ = Row(u"C:\\v\\a.avi");
        b_ = Row(u"C:\\v\\b.avi");
        f_ = Row(u"C:\\v\\f.avi");
    }
    // The middle of button `index` of a row.
    plat::fw::POINT On(HTREELISTITEM row, size_t index) {
        const RECT& r = (*host_.GetItemButtons(row))[index]->rcButton;
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    std::pair<int, int> Flags(HTREELISTITEM row, size_t index) {
        const tagItemButton* b = (*host_.GetItemButtons(row))[index];
        return {b->bHot, b->bPressed};
    }
    HTREELISTITEM a_ = nullptr, b_ = nullptr, f_ = nullptr;
};

TEST_F(RowActions, AClickOpensOneQueueRowAtATime) {
    branch_->OnRowClick(a_);
    EXPECT_EQ(host_.Height(a_), 40);
    EXPECT_EQ(ButtonTexts(a_), (std::vector<std::string>{"暂停", "删除"}));
    branch_->OnRowClick(a_);  // again: nothing changes
    EXPECT_EQ(host_.Height(a_), 40);
    EXPECT_EQ(branch_->OpenedUploadRow(), a_);
    branch_->OnRowClick(b_);
    EXPECT_EQ(host_.Height(a_), 20);
    EXPECT_EQ(host_.GetItemButtons(a_), nullptr);
    EXPECT_EQ(host_.Height(b_), 40);
    EXPECT_EQ(branch_->OpenedUploadRow(), b_);
}

TEST_F(RowActions, PressAndReleaseRunACommandOnlyOnTheSameButton) {
    branch_->OnRowClick(a_);
    host_.PlaceButtons(a_);
    const plat::fw::POINT pause = On(a_, 0);
    const plat::fw::POINT outside{pause.x, pause.y + 30};
    const struct {
        const char* name;
        plat::fw::POINT release;
        HTREELISTITEM releaseRow;
        size_t commands;
    } cases[] = {
        {"release outside", outside, nullptr, 0},
        {"release on another row", pause, nullptr, 0},
        {"release on the button", pause, nullptr, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = Commands().size();
        branch_->PressItemButtons(a_, pause);
        EXPECT_EQ(Flags(a_, 0), (std::pair<int, int>{0, 1}));
        HTREELISTITEM row = std::string(c.name) == "release on another row" ? b_ : a_;
        const BOOL clicked = branch_->ClickItemButton(row, c.release);
        EXPECT_EQ(clicked != FALSE, c.commands == 1);
        EXPECT_EQ(Flags(a_, 0).second, 0);
        EXPECT_EQ(Commands().size() - before, c.commands);
    }
    EXPECT_EQ(Commands().back(), "C:\\v\\a.avi:2");  // pause travels as 2
}

TEST_F(RowActions, HoverMakesButtonsHotAndSetsTheHand) {
    branch_->OnRowClick(a_);
    host_.PlaceButtons(a_);
    branch_->HoverItemButtons(a_, On(a_, 1));
    EXPECT_EQ(Flags(a_, 0).first, 0);
    EXPECT_EQ(Flags(a_, 1).first, 1);
    EXPECT_EQ(host_.handCursors, 1);
    branch_->HoverItemButtons(b_, {0, 0});  // on to another row: a's reset
    EXPECT_EQ(Flags(a_, 1).first, 0);
}

TEST_F(RowActions, MenusFollowTheRowAndItsState) {
    std::vector<int32_t> ids;
    for (const auto& e : branch_->BuildUploadMenu(f_)) {
        ids.push_back(e.command);
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{1206, 1203, 1210}));
    host_.Expand(branch_->MyUploadsItem(), false, false);
    EXPECT_EQ(branch_->BuildUploadMenu(branch_->MyUploadsItem())[0].command, 1207);
    EXPECT_TRUE(branch_->BuildUploadMenu(branch_->UploadVideoItem()).empty());
    // "上传视频(&U)" from a collapsed 我的上传 first opens it.
    branch_->OnUploadMenuCommand(kCmdUploadVideo, branch_->MyUploadsItem());
    EXPECT_TRUE(host_.IsExpanded(branch_->MyUploadsItem()));
    branch_->OnUploadMenuCommand(kCmdUploadCollapse, branch_->UploadingItem());
    EXPECT_FALSE(host_.IsExpanded(branch_->UploadingItem()));
    branch_->OnUploadMenuCommand(kCmdUploadRefresh, branch_->UploadingItem());  // no action
    branch_->OnUploadMenuCommand(9999, a_);
}

TEST_F(RowActions, TheErrorTipSitsUnderThePointerUnlessOverAButton) {
    plat::fw::RECT row;
    ASSERT_TRUE(host_.GetItemRect(f_, &row));
    plat::ui::Point bottom{row.left, row.bottom};
    plat::ui::ClientToScreen(host_.GetTreeWindow(), &bottom);
    const plat::fw::POINT cursor{bottom.x + 100, bottom.y - 10};
    branch_->ShowHoverTip(f_, cursor);
    ASSERT_EQ(host_.errorTips.size(), 1u);
    EXPECT_EQ(host_.errorTips[0].x, cursor.x - 40);
    EXPECT_EQ(host_.errorTips[0].y, bottom.y - 4);  // a 20-pixel row: its bottom
    EXPECT_EQ(host_.errorTips[0].text, u"检测失败，文件审核未通过");

    // An opened failed row: the tip at the row's middle; over a button
    // (grown by one pixel) none.
    branch_->OnRowClick(f_);
    host_.PlaceButtons(f_);
    ASSERT_TRUE(host_.GetItemRect(f_, &row));
    plat::ui::Point top{row.left, row.top};
    plat::ui::ClientToScreen(host_.GetTreeWindow(), &top);
    const int middle = top.y + 20;
    const RECT& button = (*host_.GetItemButtons(f_))[0]->rcButton;
    plat::ui::Point buttonLeft{button.left, button.top};
    plat::ui::ClientToScreen(host_.GetTreeWindow(), &buttonLeft);
    // The buttons span rows 22-36 of the 40-pixel row: the middle (20) is
    // one pixel above the grown rectangle (21): a tip.
    branch_->ShowHoverTip(f_, {buttonLeft.x + 2, middle});
    EXPECT_EQ(host_.errorTips.size(), 2u);
    EXPECT_EQ(host_.errorTips[1].y, middle - 4);
    // Move the buttons up one pixel: the grown rectangle reaches the middle.
    for (tagItemButton* b : *host_.GetItemButtons(f_)) {
        b->rcButton.top -= 1;
    }
    branch_->ShowHoverTip(f_, {buttonLeft.x + 2, middle});
    EXPECT_EQ(host_.errorTips.size(), 2u);
    // Other queue rows get the list tip at (x + 12, bottom - 4).
    branch_->ShowHoverTip(a_, cursor);
    ASSERT_EQ(host_.listTips.size(), 1u);
    EXPECT_EQ(host_.listTips[0].x, cursor.x + 12);
    EXPECT_EQ(host_.listTips[0].type, 22);
}

}  // namespace
