// The standard controls: header items, hit codes and divider drags; button
// states, double clicks and radio groups; edit limits, digits and focus
// notifications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/framework.h"
#include "platform/ui/automation.h"
#include "platform/ui/display.h"

using namespace plat::fw;
namespace ui = plat::ui;

namespace {

// One notification as the parent saw it: WM_COMMAND entries keep the notification code and control
// id, WM_NOTIFY entries add the header item index, and WM_DRAWITEM entries keep the item id and
// draw state. Any field a message does not carry is left as -1 or 0.
struct Heard {
    UINT message;
    UINT code;
    int id;
    int item;
    UINT state;
};

// A parent that records its controls' notifications. A header width change
// can be answered with a clamp, as a parent that limits columns does.
class CRecorder : public CWnd {
public:
    // Entries in arrival order. Tests clear it between phases so that Count sees only the latest
    // exchange.
    std::vector<Heard> heard;
    // A value of -1 turns clamping off. Any value of 0 or more is pushed back as the item's width
    // on every HDN_ITEMCHANGEDW.
    int clampWidth = -1;

    // The notification code comes in the high word of wParam and the control id in the low word.
    // Returning TRUE marks the command handled.
    BOOL OnCommand(WPARAM w, LPARAM) override {
        heard.push_back({ui::WM_COMMAND, ui::HiWord(w), ui::LoWord(w), -1, 0});
        return TRUE;
    }
    // Every WM_NOTIFY is read as an NMHEADER, so the sender is taken to be a header control.
    BOOL OnNotify(WPARAM, LPARAM l, LRESULT* result) override {
        const auto* n = reinterpret_cast<const NMHEADER*>(l);
        heard.push_back({ui::WM_NOTIFY, n->hdr.code, static_cast<int>(n->hdr.idFrom), n->iItem, 0});
        if (n->hdr.code == ui::HDN_ITEMCHANGEDW && clampWidth >= 0) {
            // Setting the width again from inside the notification.
            HDITEM item;
            item.mask = ui::HDI_WIDTH;
            item.cxy = clampWidth;
            // This re-enters the header while it is still reporting the first change. The drag
            // test checks that this yields a single HDN_ITEMCHANGEDW and that the clamped width is
            // the one that stays.
            ui::SendMessage(n->hdr.hwndFrom, ui::HDM_SETITEMW, static_cast<WPARAM>(n->iItem),
                            reinterpret_cast<LPARAM>(&item));
        }
        *result = 0;
        return TRUE;
    }
    // Records WM_DRAWITEM only when it reaches this map. The owner-drawn button test expects no
    // such entry, because the message is reflected to the button instead.
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
        heard.push_back({ui::WM_DRAWITEM, 0, id, static_cast<int>(item->itemID), item->itemState});
    }
    // Counts entries matching both the message and the code. WM_DRAWITEM entries always have code
    // 0.
    size_t Count(UINT message, UINT code) const {
        size_t n = 0;
        for (const Heard& h : heard) {
            n += h.message == message && h.code == code ? 1 : 0;
        }
        return n;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRecorder, CWnd)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

class ControlsTest : public ::testing::Test {
protected:
    // A fixed 800x600 screen keeps the screen points given to Mouse stable. The popup at the
    // origin lets tests use the same numbers for child rectangles and mouse points. Taking the
    // foreground and pumping lets activation finish before any input arrives.
    void SetUp() override {
        ui::SetScreenSize(ui::Size{800, 600});
        automation_ = ui::LocalAutomation();
        ASSERT_TRUE(parent_.CreateEx(0, nullptr, u"Controls", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0,
                                     500, 300, HWND{}, 0));
        ui::SetForegroundWindow(parent_.m_hWnd);
        Pump();
    }
    void TearDown() override { parent_.DestroyWindow(); }
    // Drains the queue without blocking, so the handlers for earlier synthetic input have run
    // before the next assertion.
    static void Pump() {
        MSG msg;
        while (ui::PeekMessage(&msg, HWND{}, 0, 0, ui::PM_REMOVE)) {
            ui::TranslateMessage(msg);
            ui::DispatchMessage(msg);
        }
    }
    void Mouse(ui::MouseAction action, int x, int y) {
        ui::MouseInput input;
        input.action = action;
        input.screen = ui::Point{x, y};
        automation_->SendMouse(input);
    }
    // Each character is sent as the virtual key of the same value, which holds for digits and
    // capital letters. The pump runs once, after all the keys.
    void Type(const std::string& keys) {
        for (const char c : keys) {
            automation_->PressKey(static_cast<ui::VirtualKey>(c));
        }
        Pump();
    }
    std::unique_ptr<ui::Automation> automation_;
    CRecorder parent_;
};

TEST_F(ControlsTest, HeaderKeepsItemsAndAnswersHitCodes) {
    CHeaderCtrl header;
    ASSERT_TRUE(header.Create(ui::WS_CHILD | ui::WS_VISIBLE | ui::HDS_BUTTONS, RECT{0, 0, 400, 24},
                              &parent_, 7));
    // The zero-width middle item is hidden and only shows up in the divider hit codes.
    const int widths[] = {100, 0, 80};
    for (int i = 0; i < 3; ++i) {
        std::u16string text = u"Col" + std::u16string(1, static_cast<char16_t>(u'A' + i));
        HDITEM item;
        item.mask = ui::HDI_WIDTH | ui::HDI_TEXT | ui::HDI_FORMAT;
        item.cxy = widths[i];
        item.pszText = text.data();
        item.fmt = ui::HDF_STRING | ui::HDF_LEFT;
        // Inserting far past the end appends.
        EXPECT_EQ(header.InsertItem(i == 2 ? 99 : i, &item), i);
    }
    EXPECT_EQ(header.GetItemCount(), 3);

    char16_t buffer[8] = {};
    HDITEM read;
    read.mask = ui::HDI_WIDTH | ui::HDI_TEXT;
    read.pszText = buffer;
    read.cchTextMax = 3;  // bounded by the caller's buffer
    ASSERT_TRUE(header.GetItem(2, &read));
    EXPECT_EQ(read.cxy, 80);
    // cchTextMax of 3 leaves room for two characters and the terminator, so "ColC" reads back as
    // "Co".
    EXPECT_EQ(std::u16string(buffer), u"Co");
    // Index 3 is one past the last item.
    EXPECT_FALSE(header.GetItem(3, &read));

    struct Case {
        int x, y;
        UINT flags;
        int item;
    };
    // Items span 0-100, 100-100 (hidden) and 100-180. At x=97 the point is inside item 0's divider
    // zone. At x=102 it is past that edge and opens the hidden item. At x=300 it is past all items
    // but still inside the 400-wide window. At x=450 it is past the window.
    const Case cases[] = {
        {50, 10, ui::HHT_ONHEADER, 0},    // inside the first item
        {97, 10, ui::HHT_ONDIVIDER, 0},   // just left of its right edge
        {102, 10, ui::HHT_ONDIVOPEN, 1},  // right of it: opens the hidden item
        {140, 10, ui::HHT_ONHEADER, 2},   //
        {300, 10, ui::HHT_NOWHERE, -1},   // right of all items
        {50, -3, ui::HHT_ABOVE, -1},      //
        {450, 10, ui::HHT_TORIGHT, -1},   //
    };
    for (const Case& c : cases) {
        HDHITTESTINFO info;
        info.pt = ui::Point{c.x, c.y};
        EXPECT_EQ(header.HitTest(&info), c.item) << c.x << "," << c.y;
        EXPECT_EQ(info.flags, c.flags) << c.x << "," << c.y;
    }

    // The layout takes the strip off the top of the rectangle.
    RECT area{0, 0, 400, 300};
    ui::WindowPos pos;
    HDLAYOUT layout{&area, &pos};
    // Layout lowers area.top by the strip height and fills pos with the header's place, so the two
    // heights must match.
    ASSERT_TRUE(header.Layout(&layout));
    EXPECT_GT(pos.cy, 10);
    EXPECT_EQ(area.top, pos.cy);
    header.DestroyWindow();
}

TEST_F(ControlsTest, DividerDragResizesAndANestedSetEnds) {
    CHeaderCtrl header;
    ASSERT_TRUE(header.Create(ui::WS_CHILD | ui::WS_VISIBLE | ui::HDS_FULLDRAG, RECT{0, 0, 400, 24},
                              &parent_, 7));
    HDITEM item;
    item.mask = ui::HDI_WIDTH;
    item.cxy = 100;
    header.InsertItem(0, &item);
    header.InsertItem(1, &item);

    // The press at 99 lands on item 0's divider. Dragging to 160 adds 61, so the width becomes 100
    // + 61 = 161.
    Mouse(ui::MouseAction::Down, 99, 10);
    Mouse(ui::MouseAction::Move, 130, 12);
    Mouse(ui::MouseAction::Move, 160, 12);
    Mouse(ui::MouseAction::Up, 160, 12);
    Pump();
    HDITEM read;
    read.mask = ui::HDI_WIDTH;
    header.GetItem(0, &read);
    EXPECT_EQ(read.cxy, 161);
    EXPECT_EQ(parent_.Count(ui::WM_NOTIFY, ui::HDN_BEGINTRACKW), 1u);
    EXPECT_EQ(parent_.Count(ui::WM_NOTIFY, ui::HDN_ENDTRACKW), 1u);
    // With HDS_FULLDRAG each of the two moves reports a change, and each changing notice is paired
    // with a changed notice.
    EXPECT_GE(parent_.Count(ui::WM_NOTIFY, ui::HDN_ITEMCHANGINGW), 2u);
    EXPECT_EQ(parent_.Count(ui::WM_NOTIFY, ui::HDN_ITEMCHANGINGW),
              parent_.Count(ui::WM_NOTIFY, ui::HDN_ITEMCHANGEDW));

    // A parent that sets the width again while it is told of a change: the
    // exchange ends, and its width stands.
    parent_.heard.clear();
    parent_.clampWidth = 50;
    item.cxy = 300;
    // The parent asks for 300, and its nested set during the notification turns that into 50. No
    // second HDN_ITEMCHANGEDW is sent, which is what keeps the clamp from recursing.
    EXPECT_TRUE(header.SetItem(1, &item));
    header.GetItem(1, &read);
    EXPECT_EQ(read.cxy, 50);
    EXPECT_EQ(parent_.Count(ui::WM_NOTIFY, ui::HDN_ITEMCHANGEDW), 1u);
    header.DestroyWindow();
}

// An owner-drawn button draws itself: the parent reflects WM_DRAWITEM to it.
class CDrawnButton : public CButton {
public:
    // 0xFFFF means DrawItem has not run yet.
    UINT lastState = 0xFFFF;
    int draws = 0;
    void DrawItem(LPDRAWITEMSTRUCT item) override {
        lastState = item->itemState;
        ++draws;
    }
};

TEST_F(ControlsTest, OwnerDrawnButtonStatesAndDoubleClick) {
    CDrawnButton button;
    ASSERT_TRUE(button.Create(u"", ui::WS_CHILD | ui::WS_VISIBLE | ui::BS_OWNERDRAW,
                              RECT{10, 10, 110, 40}, &parent_, 21));
    // Forces the pending paint to happen now, so the draw count and state are current when read.
    ui::UpdateWindow(button.m_hWnd);
    EXPECT_GE(button.draws, 1);
    auto lastState = [&] { return button.lastState; };
    // The point 50,20 is inside the button's 10,10-110,40 rectangle. Pressing selects the button
    // and gives it focus.
    Mouse(ui::MouseAction::Down, 50, 20);
    Pump();
    ui::UpdateWindow(button.m_hWnd);
    EXPECT_EQ(lastState(), ui::ODS_SELECTED | ui::ODS_FOCUS);
    Mouse(ui::MouseAction::Up, 50, 20);
    Pump();
    ui::UpdateWindow(button.m_hWnd);
    EXPECT_EQ(lastState(), ui::ODS_FOCUS);
    button.EnableWindow(FALSE);
    ui::UpdateWindow(button.m_hWnd);
    // The state is tested bit-wise because the focus bit can stay set beside ODS_DISABLED.
    EXPECT_NE(lastState() & ui::ODS_DISABLED, 0u);
    // Re-enabled so that the double click below is accepted.
    button.EnableWindow(TRUE);
    // The parent's map never saw the drawing.
    for (const Heard& h : parent_.heard) {
        EXPECT_NE(h.message, static_cast<UINT>(ui::WM_DRAWITEM));
    }

    // A double click: one click, then the double click instead of a second.
    parent_.heard.clear();
    Mouse(ui::MouseAction::DoubleClick, 60, 25);
    Pump();
    EXPECT_EQ(parent_.Count(ui::WM_COMMAND, ui::BN_CLICKED), 1u);
    EXPECT_EQ(parent_.Count(ui::WM_COMMAND, ui::BN_DOUBLECLICKED), 1u);
    button.DestroyWindow();
}

TEST_F(ControlsTest, RadioButtonsCheckWithinTheirGroup) {
    CButton radios[5];
    const DWORD style = ui::WS_CHILD | ui::WS_VISIBLE | ui::BS_AUTORADIOBUTTON;
    for (int i = 0; i < 5; ++i) {
        // WS_GROUP on buttons 0 and 3 makes two groups, {0,1,2} and {3,4}.
        const DWORD group = (i == 0 || i == 3) ? ui::WS_GROUP : 0;
        ASSERT_TRUE(radios[i].Create(u"r", style | group, RECT{10, 10 + 25 * i, 200, 30 + 25 * i},
                                     &parent_, static_cast<UINT>(30 + i)));
    }
    auto click = [&](int i) {
        // The point y=20+25i lies inside radio i's rectangle, which runs from 10+25i to 30+25i.
        Mouse(ui::MouseAction::Click, 15, 20 + 25 * i);
        Pump();
    };
    click(0);
    click(3);
    click(1);
    // Clicking 0 and then 3 checks one button per group. Clicking 1 then clears 0 but leaves 3
    // checked.
    const int expected[] = {0, 1, 0, 1, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(radios[i].GetCheck(), expected[i]) << i;
    }
    for (CButton& r : radios) {
        r.DestroyWindow();
    }
}

TEST_F(ControlsTest, EditLimitDigitsAndFocusNotifications) {
    CEdit edit;
    ASSERT_TRUE(edit.Create(
        ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_BORDER | ui::ES_AUTOHSCROLL | ui::ES_NUMBER,
        RECT{10, 10, 200, 34}, &parent_, 41));
    CButton other;
    ASSERT_TRUE(
        other.Create(u"Other", ui::WS_CHILD | ui::WS_VISIBLE, RECT{10, 60, 110, 90}, &parent_, 42));
    // The limit of 4 together with ES_NUMBER shapes the Type trace below.
    edit.SetLimitText(4);
    edit.SetFocus();
    Pump();
    EXPECT_EQ(parent_.Count(ui::WM_COMMAND, ui::EN_SETFOCUS), 1u);

    Type("1A2B345");  // letters refused, the limit cuts the rest
    EXPECT_EQ(edit.GetWindowText(), CString(u"1234"));
    EXPECT_GE(parent_.Count(ui::WM_COMMAND, ui::EN_MAXTEXT), 1u);
    // Trace: 1, 2, 3 and 4 are taken, A and B are refused as non-digits, and 5 is cut by the
    // limit, which raises EN_MAXTEXT. That gives exactly four EN_CHANGE notices.
    EXPECT_EQ(parent_.Count(ui::WM_COMMAND, ui::EN_CHANGE), 4u);

    // Read-only: typing changes nothing.
    edit.SetReadOnly(TRUE);
    Type("9");
    EXPECT_EQ(edit.GetWindowText(), CString(u"1234"));
    edit.SetReadOnly(FALSE);

    // A click elsewhere takes the focus away.
    Mouse(ui::MouseAction::Click, 50, 75);
    Pump();
    EXPECT_EQ(parent_.Count(ui::WM_COMMAND, ui::EN_KILLFOCUS), 1u);

    // Hiding the focused edit takes it away too.
    edit.SetFocus();
    Pump();
    edit.ShowWindow(static_cast<int>(ui::SW_HIDE));
    Pump();
    // The count includes the earlier click's notice, since heard was not cleared.
    EXPECT_EQ(parent_.Count(ui::WM_COMMAND, ui::EN_KILLFOCUS), 2u);
    other.DestroyWindow();
    edit.DestroyWindow();
}

TEST_F(ControlsTest, EditSelectionAndKeys) {
    CEdit edit;
    ASSERT_TRUE(edit.Create(ui::WS_CHILD | ui::WS_VISIBLE | ui::ES_AUTOHSCROLL,
                            RECT{10, 10, 200, 34}, &parent_, 43));
    edit.SetWindowText(u"hello world");
    edit.SetFocus();
    // Selects "hello" so the replacement changes only the first word.
    edit.SetSel(0, 5);
    edit.ReplaceSel(u"HELLO");
    EXPECT_EQ(edit.GetWindowText(), CString(u"HELLO world"));
    // End then Backspace removes the final 'd'. Home then Delete removes 'H', which leaves the
    // caret, and so an empty selection, at 0.
    automation_->PressKey(ui::VK_END);
    automation_->PressKey(ui::VK_BACK);
    automation_->PressKey(ui::VK_HOME);
    automation_->PressKey(ui::VK_DELETE);
    Pump();
    EXPECT_EQ(edit.GetWindowText(), CString(u"ELLO worl"));
    int start = -1;
    int end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    edit.DestroyWindow();
}

TEST_F(ControlsTest, MultiLineReadOnlyEditWrapsAndScrolls) {
    CEdit edit;
    ASSERT_TRUE(edit.Create(ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_VSCROLL | ui::ES_MULTILINE | ui::ES_READONLY,
                            RECT{10, 10, 130, 60}, &parent_, 44));
    // The 120-pixel width forces word wrapping, and \r\n forces one more break.
    edit.SetWindowText(u"one two three four five six seven eight nine ten eleven twelve\r\nlast line");
    const int lines = edit.GetLineCount();
    EXPECT_GT(lines, 3);  // wrapped at word boundaries to the width
    SCROLLINFO info;
    info.mask = ui::SIF_ALL;
    ASSERT_TRUE(edit.GetScrollInfo(ui::SB_VERT, &info));
    // The scroll range counts lines from 0.
    EXPECT_EQ(info.max, lines - 1);
    EXPECT_LT(static_cast<int>(info.page), lines);  // the bar shows
    edit.SendMessage(ui::WM_VSCROLL, ui::SB_LINEDOWN, 0);
    EXPECT_EQ(edit.GetScrollPos(ui::SB_VERT), 1);
    // Read-only: typing and pasting change nothing; copying still works.
    edit.SetFocus();
    // Selects "one". Copy still works on a read-only edit, while the typed X and the paste are
    // refused.
    edit.SetSel(0, 3);
    edit.Copy();
    Type("X");
    edit.Paste();
    EXPECT_EQ(ui::GetClipboardText(HWND{}), std::u16string(u"one"));
    EXPECT_EQ(edit.GetWindowText().Left(3), CString(u"one"));
    edit.DestroyWindow();
}

}  // namespace
