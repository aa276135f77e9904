// The progress bar, hiding across the main window's minimise and restore,
// the minimise button and long texts.
#include <gtest/gtest.h>

#include <string>

#include "dialog_fixture.h"

namespace {

namespace ui = plat::ui;
using namespace osd_test;

class ProgressTest : public DialogFixture {
protected:
    void ConfigureSkin(osd_skin::SkinOptions& skin) override { skin.fillWidth = 400; }
};

TEST_F(ProgressTest, PercentIsClampedAndFillsItsShareOfTheImage) {
    PanelkitHandle box = Make(OSD_BOX_PROGRESS);
    osd_.ShowWindow(box, 0);
    const ui::Hwnd hwnd = VisibleBox();
    ASSERT_TRUE(hwnd);
    const int barRow = static_cast<int>((150 + 12) * kScale);
    struct Case {
        int percent;
        int fillPixels;  // design width x 1.5
    };
    const Case cases[] = {{50, 300}, {150, 600}, {-5, 0}, {100, 600}, {1, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        osd_.SetProcess(box, c.percent);
        EXPECT_NEAR(CountRowPixels(hwnd, barRow, osd_skin::kFlatFill), c.fillPixels, 1);
    }
    // Message boxes ignore the percent.
    PanelkitHandle message = Make(OSD_BOX_MESSAGE);
    EXPECT_EQ(osd_.SetProcess(message, 50), 0);
}

class HidingTest : public DialogFixture {};

TEST_F(HidingTest, HiddenWhileMinimisedStaysHiddenAfterRestore) {
    PanelkitHandle kept = Make(OSD_BOX_MESSAGE);
    PanelkitHandle hidden = Make(OSD_BOX_MESSAGE);
    osd_.ShowWindow(hidden, 0);
    osd_.ShowWindow(kept, 0);
    const auto windows = BoxWindows();
    ASSERT_EQ(windows.size(), 2u);

    osd_.Minimize();
    loop_->Sync();
    EXPECT_TRUE(ui::IsIconic(main_));
    for (const auto& window : windows) {
        EXPECT_FALSE(ui::IsWindowVisible(window.hwnd));
    }
    // The program hides one box while everything is minimised.
    osd_.Hide(hidden);
    osd_.ShowWindow(nullptr, 0);  // restores the main window
    loop_->Sync();
    EXPECT_FALSE(ui::IsIconic(main_));
    int visible = 0;
    for (const auto& window : BoxWindows()) {
        visible += window.visible ? 1 : 0;
    }
    EXPECT_EQ(visible, 1);
    // Return reaches the box that came back, not the hidden one.
    Press(ui::VK_RETURN);
    EXPECT_EQ(CallbackLog::Get().Take(), (std::vector<CallbackEvent>{Result(kept, 0)}));
    // Showing it clears the keep-hidden state.
    osd_.ShowWindow(hidden, 0);
    EXPECT_TRUE(VisibleBox());
}

TEST_F(HidingTest, HidingANeverShownBoxKeepsItDownThroughRestore) {
    PanelkitHandle box = Make(OSD_BOX_MESSAGE);
    osd_.Hide(box);
    osd_.ShowWindow(nullptr, 0);
    osd_.Minimize();
    loop_->Sync();
    osd_.ShowWindow(nullptr, 0);
    loop_->Sync();
    EXPECT_FALSE(VisibleBox());
}

TEST_F(HidingTest, MinimiseButtonMinimisesEverythingAndRestoreBringsItBack) {
    PanelkitHandle box = Make(OSD_BOX_PROGRESS);
    osd_.ShowWindow(box, 1);
    const ui::Hwnd hwnd = VisibleBox();
    ASSERT_TRUE(hwnd);
    ClickAt(hwnd, kMinimizeCentre);
    // The request takes posted hops (box to loop, filter to main window);
    // let the loop run until the last one has arrived.
    for (int i = 0; i < 50 && !ui::IsIconic(main_); ++i) {
        loop_->Sync();
    }
    EXPECT_EQ(CallbackLog::Get().Take(), (std::vector<CallbackEvent>{Click(IDC_OSD_MINIMIZE)}));
    EXPECT_TRUE(ui::IsIconic(main_));
    EXPECT_FALSE(ui::IsWindowVisible(hwnd));
    osd_.ShowWindow(nullptr, 0);
    loop_->Sync();
    EXPECT_TRUE(ui::IsWindowVisible(hwnd));
}

TEST_F(HidingTest, ProgressFocusLeavesWithThePointer) {
    PanelkitHandle box = Make(OSD_BOX_PROGRESS);
    osd_.ShowWindow(box, 1);
    const ui::Hwnd hwnd = VisibleBox();
    ASSERT_TRUE(hwnd);
    EXPECT_TRUE(FocusShownAt(hwnd, kMinimizeCentre));
    ClickAt(hwnd, {300, 20});  // off every control
    EXPECT_FALSE(FocusShownAt(hwnd, kMinimizeCentre));
    Press(ui::VK_RETURN);  // nothing focused: nothing to activate
    EXPECT_TRUE(CallbackLog::Get().Take().empty());
    Press(ui::VK_RIGHT);  // the first focusable control takes the focus again
    EXPECT_TRUE(FocusShownAt(hwnd, kMinimizeCentre));
}

class PromptTest : public DialogFixture {};

TEST_F(PromptTest, AShownMessageBoxIsAPromptAutomationCanAnswer) {
    PanelkitHandle box = Make(OSD_BOX_MESSAGE);
    PanelkitHandle progress = Make(OSD_BOX_PROGRESS);
    osd_.SetTitle(box, "Update");
    osd_.SetMessage(box, "Install now?");
    osd_.ShowWindow(progress, 0);
    auto automation = ui::LocalAutomation();
    EXPECT_TRUE(automation->ListPrompts().empty());  // a progress box asks nothing

    osd_.ShowWindow(box, 0);
    auto prompts = automation->ListPrompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].caption, "Update");
    EXPECT_EQ(prompts[0].text, "Install now?");
    ASSERT_EQ(prompts[0].buttons.size(), 2u);
    EXPECT_EQ(prompts[0].defaultButton, IDC_OSD_OK);
    osd_.SetMessage(box, "Really install now?");
    EXPECT_EQ(automation->ListPrompts().at(0).text, "Really install now?");

    EXPECT_TRUE(automation->AnswerPrompt(prompts[0].window, IDC_OSD_CANCEL));
    loop_->Sync();
    EXPECT_EQ(CallbackLog::Get().Take(), (std::vector<CallbackEvent>{Result(box, 1)}));
    EXPECT_FALSE(ui::IsWindowVisible(prompts[0].window));
    EXPECT_TRUE(automation->ListPrompts().empty());
}

class TextTest : public DialogFixture {};

TEST_F(TextTest, LongTextsAreCutWithoutSplittingCharacters) {
    PanelkitHandle box = Make(OSD_BOX_MESSAGE);
    std::string han;
    for (int i = 0; i < 1500; ++i) {
        han += "\xE6\xB1\x89";
    }
    osd_.SetTitle(box, "Title");
    osd_.SetMessage(box, han.c_str());
    osd_.ShowWindow(box, 0);
    const ui::Hwnd hwnd = VisibleBox();
    ASSERT_TRUE(hwnd);
    const auto texts = WindowInfoOf(hwnd).texts;
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Title");
    EXPECT_EQ(texts[1], han.substr(0, 1020 * 3));

    // Numbers in place of a text name string resources, which the library lacks.
    osd_.SetTitle(box, reinterpret_cast<const char*>(uintptr_t{101}));
    osd_.SetMessage(box, nullptr);
    const auto cleared = WindowInfoOf(hwnd).texts;
    for (const std::string& text : cleared) {
        EXPECT_EQ(text, "");
    }
}

}  // namespace
