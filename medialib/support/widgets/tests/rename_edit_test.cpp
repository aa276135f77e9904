// The rename edit reports how editing ended: Enter and the loss of focus
// commit, Escape cancels, each with the owner's cookie.
#include "mls/treelist/rename_edit.h"

#include "kit_fixture.h"

namespace {

using namespace plat::fw;
namespace ui = plat::ui;
using kit_test::Posted;

// Each test gets an edit limited to 16 characters with cookie 2, plus a second edit that can take
// the focus.
class RenameEditTest : public kit_test::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        ASSERT_TRUE(
            edit_.Create(ui::WS_CHILD | ui::WS_VISIBLE | ui::ES_AUTOHSCROLL | ui::ES_WANTRETURN,
                         RECT{10, 10, 200, 30}, &stage_, 104));
        edit_.SetLimitText(16);
        // The cookie comes back in every posted message, which is why kCommit and kCancel carry 2.
        edit_.m_nCookie = 2;
        ASSERT_TRUE(
            other_.Create(ui::WS_CHILD | ui::WS_VISIBLE, RECT{10, 100, 200, 120}, &stage_, 105));
        Pump();
    }
    void StartEditing() {
        edit_.SetWindowText(u"old name");
        edit_.ShowWindow(static_cast<int>(ui::SW_SHOW));
        edit_.SetFocus();
        Pump();
        // Messages from setting the text and taking focus are cleared, so only the test's own key
        // or click counts.
        stage_.posted.clear();
    }
    void Hide() {
        edit_.ShowWindow(static_cast<int>(ui::SW_HIDE));
        Pump();
    }
    CReNameEdit edit_;
    CEdit other_;
};

const Posted kCommit{WM_RENAME_END, 2, 0};
const Posted kCancel{WM_RENAME_CANCEL, 2, 0};

TEST_F(RenameEditTest, EnterCommitsAndHidingCommitsAgain) {
    StartEditing();
    Key(ui::VK_RETURN);
    EXPECT_EQ(stage_.posted, std::vector<Posted>{kCommit});
    // The key is consumed: the text has no line break.
    EXPECT_EQ(std::u16string(edit_.GetWindowText().GetString()), u"old name");
    Hide();
    // Hiding after Enter posts a second commit; the earlier Enter does not suppress it.
    EXPECT_EQ(stage_.posted, (std::vector<Posted>{kCommit, kCommit}));
}

TEST_F(RenameEditTest, EscapeCancelsThenHidingCommits) {
    StartEditing();
    Key(ui::VK_ESCAPE);
    EXPECT_EQ(stage_.posted, std::vector<Posted>{kCancel});
    Hide();
    // Cancelling does not stop the commit that hiding posts.
    EXPECT_EQ(stage_.posted, (std::vector<Posted>{kCancel, kCommit}));
}

TEST_F(RenameEditTest, ClickElsewhereCommitsWithTheCookie) {
    edit_.m_nCookie = 1;
    StartEditing();
    // An ordinary key posts nothing.
    Key(static_cast<ui::VirtualKey>('X'));
    EXPECT_TRUE(stage_.posted.empty());
    RECT other;
    other_.GetWindowRect(&other);
    Mouse(ui::MouseAction::Click, other.left + 5, other.top + 5);
    // Clicking the other edit takes focus away, which commits with cookie 1, the cookie set before
    // editing started.
    EXPECT_EQ(stage_.posted, std::vector<Posted>{(Posted{WM_RENAME_END, 1, 0})});
    EXPECT_EQ(CWnd::GetFocus()->m_hWnd, other_.m_hWnd);
}

}  // namespace
