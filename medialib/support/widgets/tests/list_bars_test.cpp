// The info bar's texts and stop button, and the tool bar's menus: the
// playlist made ready before a menu opens, each menu through automation,
// and the command (0 when dismissed) handed to the list.
#include <functional>
#include <string>
#include <thread>

#include "fake_media_list.h"
#include "kit_fixture.h"
#include "mls/treelist/tree_list_info.h"
#include "mls/treelist/tree_list_panel.h"
#include "platform/ui/modal_hook.h"

namespace {

using namespace plat::fw;
namespace ui = plat::ui;
using kit_test::ServiceCall;

// Counts only calls recorded under exactly this name, so a test can pin how often layout or
// stopping a search was asked for, whatever else was recorded.
size_t Count(const std::vector<ServiceCall>& calls, const std::string& name) {
    size_t n = 0;
    for (const ServiceCall& c : calls) {
        n += c.name == name ? 1 : 0;
    }
    return n;
}

class InfoBarTest : public kit_test::KitTest {
protected:
    // The bar gets its list before it is created, and theInfoBar is pointed at it so
    // PostInfoBarText has a target.
    void SetUp() override {
        KitTest::SetUp();
        bar_.SetList(&list_);
        ASSERT_TRUE(bar_.CreateEx(0, nullptr, u"List InfoBar", ui::WS_CHILD | ui::WS_VISIBLE,
                                  RECT{0, 260, 400, 280}, &stage_, 0));
        theInfoBar = &bar_;
        Pump();
    }
    void TearDown() override {
        bar_.DestroyWindow();
        KitTest::TearDown();
    }
    void Post(const char16_t* text) {
        // Asserts the post was accepted, then pumps so the queued text is applied before the test
        // checks it.
        ASSERT_TRUE(PostInfoBarText(text));
        Pump();
    }
    kit_test::CFakeMediaList list_;
    CTreeListInfo bar_;
};

// Layout is asked for only when the shown state flips: the first non-empty text shows the bar (one
// call), a repeated or changed text keeps the count at 1, and an empty text hides it (two calls).
TEST_F(InfoBarTest, ShownStateChangesLayOutOnce) {
    Post(u"正在搜索 C:\\");
    EXPECT_TRUE(bar_.IsInfoShown());
    EXPECT_TRUE(bar_.IsWindowVisible());
    EXPECT_EQ(Count(list_.calls, "RecalcLayout"), 1u);
    Post(u"正在搜索 C:\\");  // the same text again: only the text repaints
    Post(u"正在搜索 D:\\");
    EXPECT_EQ(Count(list_.calls, "RecalcLayout"), 1u);
    EXPECT_EQ(std::u16string(bar_.GetText()), u"正在搜索 D:\\");
    Post(u"");
    EXPECT_FALSE(bar_.IsInfoShown());
    EXPECT_FALSE(bar_.IsWindowVisible());
    EXPECT_EQ(Count(list_.calls, "RecalcLayout"), 2u);
}

// The bar keeps at most 99 UTF-16 units: 150 characters leave the first 99. With 98 characters and
// then a pair taking units 99 and 100, cutting at 99 would split the pair, so only 98 are kept.
TEST_F(InfoBarTest, KeepsNinetyNineCharactersAndTheButtonStopsTheSearch) {
    const std::u16string longText(150, u'字');
    Post(longText.c_str());
    EXPECT_EQ(std::u16string(bar_.GetText()), longText.substr(0, 99));
    // A surrogate pair across the 99th unit is left out whole.
    const std::u16string paired = std::u16string(98, u'字') + u"\U00020BB7" + u"尾";
    Post(paired.c_str());
    EXPECT_EQ(std::u16string(bar_.GetText()), paired.substr(0, 98));

    // The button ends 4 pixels in from the client's right edge; its centre is turned into screen
    // coordinates because Mouse takes screen positions.
    const CRect button = bar_.GetButtonRect();
    CRect client;
    bar_.GetClientRect(&client);
    ASSERT_FALSE(button.IsRectEmpty());
    EXPECT_EQ(button.right, client.right - 4);
    CPoint middle = button.CenterPoint();
    bar_.ClientToScreen(&middle);
    Mouse(ui::MouseAction::Click, middle.x, middle.y);
    EXPECT_EQ(Count(list_.calls, "StopLocalSearch"), 1u);
}

// Two texts are still queued when the window is destroyed; destruction clears theInfoBar, after
// which posting fails. The last Pump runs with no bar left to receive anything.
TEST_F(InfoBarTest, TextsStillQueuedAreFreedWithTheWindowAndLaterPostsFail) {
    ASSERT_TRUE(PostInfoBarText(u"one"));
    ASSERT_TRUE(PostInfoBarText(u"two"));
    bar_.DestroyWindow();  // the leak check (asan) sees the two texts freed
    EXPECT_EQ(theInfoBar, nullptr);
    EXPECT_FALSE(PostInfoBarText(u"three"));
    Pump();
}

TEST_F(InfoBarTest, TextsFromAnotherThreadArriveInOrder) {
    // All 101 texts are posted from another thread and joined before any pumping, so this thread
    // applies them in one pump: the last text wins and the single show costs one layout.
    std::thread scanner([] {
        for (int i = 0; i <= 100; ++i) {
            PostInfoBarText(CString(u"正在搜索 ") + CString(std::to_string(i).c_str()));
        }
    });
    scanner.join();
    Pump();
    EXPECT_EQ(std::u16string(bar_.GetText()), u"正在搜索 100");
    EXPECT_EQ(Count(list_.calls, "RecalcLayout"), 1u);
}

// Runs `act` once when the next menu opens, with its window.
class MenuScript {
public:
    // The hook fires as a menu starts its modal loop, counting the opening and handing the menu
    // window to act so the test can read and answer the menu while it is open. It captures this,
    // so the script must outlive the menu; the destructor clears the hook so later menus run
    // untouched.
    explicit MenuScript(std::function<void(HWND)> act) {
        ui::SetModalHook([this, act](const ui::ModalStart& start) {
            ++opened;
            act(start.window);
        });
    }
    ~MenuScript() { ui::SetModalHook({}); }
    int opened = 0;
};

class ToolBarTest : public kit_test::KitTest {
protected:
    // Builds a playlists node holding two playlists with one entry each, all collapsed; the panel
    // gets the list before it is created.
    void SetUp() override {
        KitTest::SetUp();
        ASSERT_TRUE(
            list_.Create(u"list", ui::WS_CHILD | ui::WS_VISIBLE, RECT{0, 0, 400, 240}, &stage_, 1));
        list_.playlists = list_.Add(u"播放列表", kNodePlaylists, nullptr);
        first_ = list_.Add(u"List 1", kNodePlaylist, list_.playlists);
        second_ = list_.Add(u"List 2", kNodePlaylist, list_.playlists);
        entry_ = list_.Add(u"e.mp3", kNodePlaylistEntry, first_);
        list_.Add(u"f.mp3", kNodePlaylistEntry, second_);
        list_.Refresh();
        panel_.SetList(&list_);
        ASSERT_TRUE(panel_.CreateEx(0, nullptr, u"List ToolBar", ui::WS_CHILD | ui::WS_VISIBLE,
                                    RECT{0, 280, 400, 300}, &stage_, 0));
        Pump();
    }
    // Clicks at the centre of the button's screen rectangle.
    void ClickButton(unsigned int index) {
        CRect r;
        panel_.GetButton(index).GetWindowRect(&r);
        Mouse(ui::MouseAction::Click, r.CenterPoint().x, r.CenterPoint().y);
    }
    // Gathers the button labels of the prompt for this menu window only.
    std::vector<std::string> Labels(HWND menu) {
        std::vector<std::string> labels;
        for (const ui::PromptInfo& prompt : automation_->ListPrompts()) {
            if (prompt.window == menu) {
                for (const ui::PromptButton& b : prompt.buttons) {
                    if (b.id != 0) {  // not the menu's "dismiss"
                        labels.push_back(b.label);
                    }
                }
            }
        }
        return labels;
    }
    kit_test::CFakeMediaList list_;
    CTreeListPanel panel_;
    tagTreeListItem* first_ = nullptr;
    tagTreeListItem* second_ = nullptr;
    tagTreeListItem* entry_ = nullptr;
};

// Buttons sit 6 pixels apart at one height; index 4 has no window, and ShowButtons(FALSE) returns
// false while leaving button 0 visible.
TEST_F(ToolBarTest, ButtonsSitSixPixelsApartAndTheFifthHasNoWindow) {
    CRect a, b;
    panel_.GetButton(0).GetWindowRect(&a);
    panel_.GetButton(1).GetWindowRect(&b);
    EXPECT_GT(a.Width(), 0);
    EXPECT_EQ(b.left, a.right + 6);
    EXPECT_EQ(a.Height(), b.Height());
    EXPECT_EQ(panel_.GetButton(4).m_hWnd, HWND{});
    EXPECT_FALSE(panel_.ShowButtons(FALSE));
    EXPECT_TRUE(panel_.GetButton(0).IsWindowVisible());
}

// Before button 2's menu opens, the collapsed playlists node and the first playlist are expanded
// and that playlist is selected; the chosen command still goes to the active playlist, second_,
// not to the selection.
TEST_F(ToolBarTest, ACollapsedPlaylistsNodeIsOpenedAndAPlaylistSelectedFirst) {
    list_.activePlaylist = second_;
    bool readyBeforeMenu = false;
    MenuScript script([&](HWND menu) {
        readyBeforeMenu = list_.IsItemExpanded(list_.playlists) && list_.IsItemExpanded(first_) &&
                          list_.GetSelectedItem() == first_;
        automation_->AnswerPrompt(menu, 0x30001);
    });
    ASSERT_FALSE(list_.IsItemExpanded(list_.playlists));
    ClickButton(2);
    EXPECT_EQ(script.opened, 1);
    EXPECT_TRUE(readyBeforeMenu);
    EXPECT_EQ(list_.calls,
              std::vector<ServiceCall>{(ServiceCall{"OnPlaylistCommand", 0x30001, second_})});

    // Open already: the selection is left alone. An expanded playlist is
    // the one selected when the node was collapsed.
    list_.Collapse(list_.playlists, TRUE);
    // Second round: with second_ expanded and first_ collapsed, second_ must be the selection when
    // the menu opens.
    list_.Expand(second_, TRUE);
    list_.Collapse(first_, TRUE);
    MenuScript again([&](HWND menu) {
        readyBeforeMenu = list_.GetSelectedItem() == second_;
        automation_->AnswerPrompt(menu, 0);
    });
    ClickButton(2);
    EXPECT_TRUE(readyBeforeMenu);
}

// Each case opens one button's menu, records its labels and answers it. The list then gets exactly
// one OnPlaylistCommand with the answered command, aimed at the selected entry for button 1 and at
// the active playlist otherwise; an answer of 0 still produces a call carrying 0.
TEST_F(ToolBarTest, EachMenuThroughAutomationAndADismissedMenuPassesZero) {
    list_.Expand(list_.playlists, TRUE);
    list_.activePlaylist = first_;
    list_.selectedEntry = entry_;
    const struct {
        unsigned int index;
        std::vector<std::string> labels;
        int answer;
        tagTreeListItem* target;
    } cases[] = {
        {0, {"添加文件", "添加文件夹"}, 0x30005, first_},
        {1, {"从列表中删除"}, 0x30006, entry_},
        {2, {"添加播放列表", "删除播放列表", "清空播放列表", "重命名"}, 0x30002, first_},
        {3, {"单曲播放", "单曲循环", "顺序播放", "随机播放", "循环播放"}, 0x3002B, first_},
        {3, {"单曲播放", "单曲循环", "顺序播放", "随机播放", "循环播放"}, 0, first_},
    };
    for (const auto& c : cases) {
        list_.calls.clear();
        std::vector<std::string> labels;
        // Captures c and labels by reference; the script lives only for one pass, and its
        // destructor clears the hook before the next one.
        MenuScript script([&](HWND menu) {
            labels = Labels(menu);
            automation_->AnswerPrompt(menu, c.answer);
        });
        ClickButton(c.index);
        EXPECT_EQ(labels, c.labels) << c.index;
        EXPECT_EQ(list_.calls,
                  std::vector<ServiceCall>{(
                      ServiceCall{"OnPlaylistCommand", static_cast<uint32_t>(c.answer), c.target})})
            << c.index;
    }
    // The remove button without a selected entry passes nothing.
    list_.selectedEntry = nullptr;
    // With no selected entry, answering button 1's menu with remove must record no call at all.
    list_.calls.clear();
    MenuScript script([&](HWND menu) { automation_->AnswerPrompt(menu, 0x30006); });
    ClickButton(1);
    EXPECT_TRUE(list_.calls.empty());
}

}  // namespace
