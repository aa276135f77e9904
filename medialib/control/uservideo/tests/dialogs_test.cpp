// The speed dialog and the two property dialogs, run modally from their
// templates and worked through the modal-start hook.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "mlc/uservideo/dlg_property_upload.h"
#include "mlc/uservideo/dlg_upload_speed_adjust.h"
#include "platform/codepage.h"
#include "platform/start_recording.h"
#include "platform/ui/controls.h"
#include "platform/ui/display.h"
#include "platform/ui/message.h"
#include "platform/ui/modal_hook.h"
#include "tip_images.h"

using namespace plat::fw;
namespace ui = plat::ui;

namespace {

// While alive, calls hook with the window of each modal dialog the framework starts, so a test can
// inspect and drive a dialog from inside DoModal. It must be built before DoModal runs. Other
// modal kinds, such as message boxes, never reach the hook.
class ModalScript {
public:
    explicit ModalScript(std::function<void(ui::Hwnd)> hook) {
        // hook is captured by value, so the installed lambda keeps its own copy after the
        // constructor returns.
        ui::SetModalHook([hook](const ui::ModalStart& start) {
            if (start.kind == ui::ModalKind::Dialog) {
                hook(start.window);
            }
        });
    }
    // Installing an empty hook stops this script from driving dialogs opened by later tests.
    ~ModalScript() { ui::SetModalHook({}); }
};

std::string Text(ui::Hwnd dialog, int id) {
    return ui::GetDlgItemText(dialog, id);
}

// Compares with BST_CHECKED, so an indeterminate box reads as unchecked.
bool Checked(ui::Hwnd dialog, int id) {
    return ui::SendMessage(ui::GetDlgItem(dialog, id), ui::BM_GETCHECK, 0, 0) == ui::BST_CHECKED;
}

void Click(ui::Hwnd dialog, int id) {
    // SendMessage is synchronous: the dialog's click handler, including any OK validation, has run
    // by the time Click returns.
    ui::SendMessage(ui::GetDlgItem(dialog, id), ui::BM_CLICK, 0, 0);
}

// Converts both corners of the control's screen rectangle into the dialog's client coordinates,
// which is what the layout expectations use. Example: a control at screen x 120 in a dialog whose
// client area starts at screen x 100 gives left 20.
ui::Rect ClientRectOf(ui::Hwnd dialog, int id) {
    ui::Rect r;
    ui::GetWindowRect(ui::GetDlgItem(dialog, id), &r);
    ui::Point a{r.left, r.top};
    ui::Point b{r.right, r.bottom};
    ui::ScreenToClient(dialog, &a);
    ui::ScreenToClient(dialog, &b);
    return {a.x, a.y, b.x, b.y};
}

// Paints a window and its children now, as the loop would when idle.
void PaintAll(ui::Hwnd window) {
    // RDW_UPDATENOW paints before returning; the loop then drains whatever that painting posted.
    ui::RedrawWindow(window, nullptr,
                     ui::RDW_INVALIDATE | ui::RDW_ERASE | ui::RDW_UPDATENOW | ui::RDW_ALLCHILDREN);
    ui::Msg msg;
    // kNoWindow takes messages for every window of the thread, including the separate error tip.
    while (ui::PeekMessage(&msg, ui::kNoWindow, 0, 0, ui::PM_REMOVE)) {
        ui::TranslateMessage(msg);
        ui::DispatchMessage(msg);
    }
}

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed 800x600 screen keeps centred dialog positions and the saved screenshot the same
        // on every run.
        ui::SetScreenSize(ui::Size{800, 600});
        images_.Install();
    }
    // The tip's image source is reset so later tests do not keep using this fixture's images.
    void TearDown() override { CUGCErrorInfoTipWnd::ResetImageSource(); }
    TipImages images_;
};

// Mode 2 is shown only by a hidden radio. Expected layout: frame 332x175; first radio at client
// (20,20); second radio at y 43; edit at (119,69) with the range label 5 pixels to its right; OK
// at x 150 and 20 pixels above the client bottom; Cancel 10 pixels right of OK.
TEST_F(Dialogs, SpeedDialogOpensOnTheSettingAndLaysItselfOut) {
    CDlgUploadSpeedAdjust dialog;
    dialog.SetSpeedSetting(2, 0);
    ModalScript script([&](ui::Hwnd window) {
        // Mode 2 checks the hidden radio only.
        EXPECT_FALSE(Checked(window, kIdRadioUploadFirst));
        EXPECT_FALSE(Checked(window, kIdRadioCustom));
        EXPECT_TRUE(Checked(window, kIdRadioSmart));
        EXPECT_FALSE(ui::IsWindowVisible(ui::GetDlgItem(window, kIdRadioSmart)));
        EXPECT_EQ(Text(window, kIdLabelSpeedRange), "KB/s 10-2048");
        ui::Rect frame;
        ui::GetWindowRect(window, &frame);
        EXPECT_EQ(frame.Width(), 332);
        EXPECT_EQ(frame.Height(), 175);
        ui::Rect client;
        ui::GetClientRect(window, &client);
        EXPECT_EQ(ClientRectOf(window, kIdRadioUploadFirst).left, 20);
        EXPECT_EQ(ClientRectOf(window, kIdRadioUploadFirst).top, 20);
        EXPECT_EQ(ClientRectOf(window, kIdRadioCustom).top, 43);
        const ui::Rect edit = ClientRectOf(window, kIdEditMaxSpeed);
        EXPECT_EQ(edit.left, 119);
        EXPECT_EQ(edit.top, 69);
        EXPECT_EQ(ClientRectOf(window, kIdLabelSpeedRange).left, edit.right + 5);
        const ui::Rect ok = ClientRectOf(window, ui::IDOK);
        EXPECT_EQ(ok.left, 150);
        EXPECT_EQ(ok.bottom, client.bottom - 20);
        EXPECT_EQ(ClientRectOf(window, ui::IDCANCEL).left, ok.right + 10);
        // Controls tell the dialog of their clicks.
        EXPECT_EQ(ui::GetWindowLongPtr(ui::GetDlgItem(window, kIdEditMaxSpeed), ui::GWL_EXSTYLE) &
                      ui::WS_EX_NOPARENTNOTIFY,
                  0);
        // Clicking OK from inside the hook ends the modal loop, so DoModal returns IDOK once the
        // hook is done.
        Click(window, ui::IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), ui::IDOK);
    tagUploadSpeedSetting chosen;
    dialog.GetSpeedSetting(&chosen);
    // No radio was clicked, so the mode read back is still the 2 that was set.
    EXPECT_EQ(chosen.mode, 2);
}

// From mode 1 the edit is read-only until the custom radio is clicked. Each refused input must
// keep the dialog open and show its own tip text. Blank and all-space input share one message,
// values under 10 another, values over 2048 a third.
TEST_F(Dialogs, SpeedDialogValidatesTheCustomLimit) {
    CDlgUploadSpeedAdjust dialog;
    dialog.SetSpeedSetting(1, 0);
    std::string picture = std::string(std::getenv("VXT_ROOT")) + "/speed-dialog.png";
    // MLC_USERVIDEO_PICTURES, when set, moves the screenshot out of VXT_ROOT.
    if (const char* folder = std::getenv("MLC_USERVIDEO_PICTURES")) {
        picture = std::string(folder) + "/speed-dialog.png";
    }
    ModalScript script([&](ui::Hwnd window) {
        const ui::Hwnd edit = ui::GetDlgItem(window, kIdEditMaxSpeed);
        EXPECT_NE(ui::GetWindowLongPtr(edit, ui::GWL_STYLE) & ui::ES_READONLY, 0);
        Click(window, kIdRadioCustom);
        EXPECT_EQ(ui::GetWindowLongPtr(edit, ui::GWL_STYLE) & ui::ES_READONLY, 0);
        // A limit of four characters lets "2049" be typed, so it is turned down by the range
        // check, not by the length limit.
        EXPECT_EQ(ui::SendMessage(edit, ui::EM_GETLIMITTEXT, 0, 0), 4);
        const struct {
            const char16_t* input;
            const char* tip;
        } refused[] = {
            {u"", "请输入最大上传速度"},         {u"   ", "请输入最大上传速度"},
            {u"9", "输入值必须大于等于10"},      {u"0", "输入值必须大于等于10"},
            {u"2049", "输入值必须小于等于2048"},
        };
        for (const auto& c : refused) {
            SCOPED_TRACE(c.tip);
            ui::SetWindowText(edit, plat::Utf16ToUtf8(c.input));
            Click(window, ui::IDOK);
            // ASSERT rather than EXPECT: if OK closed the dialog, the remaining checks on its
            // window would be meaningless.
            ASSERT_TRUE(ui::IsWindow(window));
            EXPECT_TRUE(dialog.ErrorTip().IsWindowVisible());
            EXPECT_EQ(plat::Utf16ToUtf8(static_cast<const char16_t*>(dialog.ErrorTip().GetText())),
                      c.tip);
            // The tip hangs under the edit box's bottom-left corner.
            ui::Rect editRect;
            ui::GetWindowRect(edit, &editRect);
            CRect tipRect;
            dialog.ErrorTip().GetWindowRect(&tipRect);
            // Left edge equals the edit's left, top equals the edit's bottom, both in screen
            // coordinates.
            EXPECT_EQ(tipRect.left, editRect.left);
            EXPECT_EQ(tipRect.top, editRect.bottom);
        }
        // Both windows are painted before saving, so the screenshot shows the tip for the last
        // refused input, "2049".
        PaintAll(window);
        PaintAll(dialog.ErrorTip().GetSafeHwnd());
        EXPECT_TRUE(ui::SaveScreenPng(picture));
        // A click inside the dialog hides the tip.
        ui::SetCursorPos(ClientRectOf(window, ui::IDOK).left, 0);
        // The cursor is put at client (5,5), the same point the WM_LBUTTONDOWN below carries,
        // because hiding goes by where the cursor is.
        ui::Point inside{5, 5};
        ui::ClientToScreen(window, &inside);
        ui::SetCursorPos(inside.x, inside.y);
        ui::SendMessage(window, ui::WM_LBUTTONDOWN, 0, ui::MakeLParam(5, 5));
        EXPECT_FALSE(dialog.ErrorTip().IsWindowVisible());
        ui::SetWindowText(edit, "2048");
        Click(window, ui::IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), ui::IDOK);
    tagUploadSpeedSetting chosen;
    dialog.GetSpeedSetting(&chosen);
    // Clicking the custom radio turned mode 1 into mode 3, and the accepted 2048 becomes the
    // speed.
    EXPECT_EQ(chosen.mode, 3);
    EXPECT_EQ(chosen.speed, 2048);
}

// Starting from mode 3 with 700, the edit shows "700". Both the lower bound "10" and " 512 " with
// spaces around it are accepted. A default dialog that is cancelled returns IDCANCEL.
TEST_F(Dialogs, SpeedDialogAcceptsTheBoundsAndCancelKeepsNothing) {
    for (const char* input : {"10", " 512 "}) {
        CDlgUploadSpeedAdjust dialog;
        dialog.SetSpeedSetting(3, 700);
        ModalScript script([&](ui::Hwnd window) {
            EXPECT_EQ(Text(window, kIdEditMaxSpeed), "700");
            ui::SetWindowText(ui::GetDlgItem(window, kIdEditMaxSpeed), input);
            Click(window, ui::IDOK);
        });
        ASSERT_EQ(dialog.DoModal(), ui::IDOK);
        tagUploadSpeedSetting chosen;
        dialog.GetSpeedSetting(&chosen);
        EXPECT_EQ(chosen.mode, 3);
        // atoi skips the leading spaces and stops at the trailing one, so " 512 " is expected to
        // be stored as 512.
        EXPECT_EQ(chosen.speed, std::atoi(input));
    }
    CDlgUploadSpeedAdjust dialog;
    ModalScript script([&](ui::Hwnd window) { Click(window, ui::IDCANCEL); });
    EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
}

TEST_F(Dialogs, UploadedVideoPropertiesShowSizeAndTime) {
    CDlgPropertyUploadedItem dialog;
    dialog.Item().title = u"t";
    // 3*1048576 + 524288 = 3670016 bytes, 3.5 MiB, shown with one decimal as "3.5M".
    dialog.Item().fileSize = 3 * 1048576 + 524288;
    dialog.Item().extraText2 = u"about";
    std::string size;
    std::string time;
    std::string description;
    ModalScript script([&](ui::Hwnd window) {
        size = Text(window, kIdPropFileSize);
        time = Text(window, kIdPropUploadTime);
        description = Text(window, kIdPropDescription);
        Click(window, ui::IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), ui::IDOK);
    EXPECT_EQ(size, "文件大小：3.5M");
    // The upload time was never set, so the label shows its prefix with nothing after it.
    EXPECT_EQ(time, "上传时间：");
    EXPECT_EQ(description, "about");
    // FormatUploadTime drops the seconds and pads month, day, hour and minute to two digits.
    EXPECT_EQ(plat::Utf16ToUtf8(FormatUploadTime(CTime(2026, 3, 4, 5, 6, 7).GetTime())),
              "上传时间：2026-03-04 05:06");
}

// Progress is uploaded over size as a percent with two decimals, and the sent amount is in MiB
// with one decimal. Example: 1048576 of 4194304 gives 25.00% and 1.0M. A size of 0 gives 0.00%
// rather than failing.
TEST_F(Dialogs, QueuePropertiesShowProgress) {
    const struct {
        int64_t size;
        int64_t uploaded;
        const char* progress;
        const char* sent;
    } cases[] = {
        {0, 0, "上传进度：0.00%", "已经上传：0.0M"},
        {4 * 1048576, 1048576, "上传进度：25.00%", "已经上传：1.0M"},
    };
    for (const auto& c : cases) {
        CDlgPropertyUploadingItem dialog;
        dialog.Item().fileSize = c.size;
        dialog.Item().uploaded = c.uploaded;
        std::string progress;
        std::string sent;
        ModalScript script([&](ui::Hwnd window) {
            progress = Text(window, kIdPropProgress);
            sent = Text(window, kIdPropUploadedBytes);
            Click(window, ui::IDOK);
        });
        ASSERT_EQ(dialog.DoModal(), ui::IDOK);
        EXPECT_EQ(progress, c.progress);
        EXPECT_EQ(sent, c.sent);
    }
}

// Short tag text, even with spaces and empty pieces between semicolons, and empty tags leave the
// tags area one label tall and the dialog its first size. Twenty-five tags make it wrap: the area
// grows below the label, the description moves to 7 below the area, OK to 121 below it, the client
// bottom to 20 below OK, and the window ends taller than at OnInitDialog.
TEST_F(Dialogs, LongTagsMoveTheLowerControlsAndGrowTheDialog) {
    const struct {
        const char16_t* tags;
        bool grows;
    } cases[] = {
        {u"  news ; ;sport;", false},
        {u"", false},
        {u"新闻;体育;娱乐;旅行;美食;音乐;电影;游戏;科技;汽车;财经;教育;健康;时尚;动漫;纪录片;"
         u"风景;城市;自然;历史;文化;艺术;摄影;设计;建筑",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(plat::Utf16ToUtf8(c.tags));
        // Remembers the dialog's size before its first paint.
        class CProbe : public CDlgPropertyUploadedItem {
        public:
            // Records the window rectangle right after the base OnInitDialog, before the first
            // paint lays the tags out.
            BOOL OnInitDialog() override {
                const BOOL result = CDlgPropertyUploadedItem::OnInitDialog();
                ui::GetWindowRect(m_hWnd, &initial);
                return result;
            }
            ui::Rect initial{};
        } dialog;
        dialog.Item().extraText1 = c.tags;
        ui::Rect before{};
        ui::Rect after{};
        ui::Rect label{};
        ui::Rect description{};
        ui::Rect ok{};
        ui::Rect client{};
        CRect area;
        ModalScript script([&](ui::Hwnd window) {
            before = dialog.initial;
            label = ClientRectOf(window, kIdPropTags);
            ui::UpdateWindow(window);  // the first paint lays the dialog out
            ui::GetWindowRect(window, &after);
            // Read after the paint, because the area only takes its wrapped height during that
            // layout.
            area = dialog.GetTagsArea();
            description = ClientRectOf(window, kIdPropDescription);
            ok = ClientRectOf(window, ui::IDOK);
            ui::GetClientRect(window, &client);
            Click(window, ui::IDOK);
        });
        ASSERT_EQ(dialog.DoModal(), ui::IDOK);
        EXPECT_EQ(area.top, label.top);
        if (c.grows) {
            EXPECT_GT(area.bottom, label.bottom);
            EXPECT_EQ(description.top, area.bottom + 7);
            EXPECT_EQ(ok.top, area.bottom + 121);
            EXPECT_EQ(client.bottom, ok.bottom + 20);
            EXPECT_GT(after.Height(), before.Height());
        } else {
            EXPECT_EQ(area.bottom, label.bottom);
            EXPECT_EQ(after.Height(), before.Height());
        }
    }
}

// Clicking Locate opens the file manager with "/select, <path>" as parameters, with the path
// unquoted even though it holds a space. An empty path records nothing. In both cases the dialog
// stays open, so the record holds exactly one line.
TEST_F(Dialogs, LocateFileSelectsItInTheFileManager) {
    const std::string record = std::string(std::getenv("VXT_ROOT")) + "/starts.txt";
    setenv("VXT_RECORD_STARTS", record.c_str(), 1);
    for (const char16_t* path : {u"C:\\videos\\a b.avi", u""}) {
        CDlgPropertyUploadingItem dialog;
        dialog.Item().filePath = path;
        ModalScript script([&](ui::Hwnd window) {
            Click(window, kIdPropLocateFile);
            EXPECT_TRUE(ui::IsWindow(window));  // the dialog stays open
            Click(window, ui::IDOK);
        });
        // The return value is not checked; the test judges the result by the recorded starts
        // alone.
        dialog.DoModal();
    }
    unsetenv("VXT_RECORD_STARTS");
    EXPECT_EQ(plat::ReadRecordedStarts(record),
              std::vector<std::string>{"open\texplorer.exe\t/select, C:\\videos\\a b.avi"});
}

}  // namespace
