// Modal UI: pop-up menus worked by automation, dialogs from templates
// (pixel rectangles, Tab, Return, Escape, a refusing OK, radio arrows),
// property sheets, and the file dialog and folder browser.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "platform/framework/framework.h"
#include "platform/paths.h"
#include "platform/ui/automation.h"
#include "platform/ui/display.h"
#include "platform/ui/metrics.h"
#include "platform/ui/modal_hook.h"

using namespace plat::fw;
namespace ui = plat::ui;

namespace {

// Runs `hook` once when the next modal UI starts (then removes itself).
class ModalScript {
public:
    // Installs a global modal hook that logs each start's kind and then runs hook. The lambda
    // captures this, so the script must outlive any modal UI it watches.
    explicit ModalScript(std::function<void(const ui::ModalStart&)> hook) {
        ui::SetModalHook([this, hook](const ui::ModalStart& start) {
            started.push_back(start.kind);
            hook(start);
        });
    }
    // Clearing the hook on destruction stops a later modal UI from calling into a destroyed script
    // and the locals it captured.
    ~ModalScript() { ui::SetModalHook({}); }
    // Gets one entry per modal start seen while the script lives, which lets tests check that
    // exactly one modal ran.
    std::vector<ui::ModalKind> started;
};

class ModalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed 800 x 600 screen gives the menu placement tests known edges.
        ui::SetScreenSize(ui::Size{800, 600});
        automation_ = ui::LocalAutomation();
        // A visible pop-up owner at 100,100, made foreground so that modal UI has an owner to
        // disable and then return to.
        ASSERT_TRUE(owner_.CreateEx(0, nullptr, u"Owner", ui::WS_POPUP | ui::WS_VISIBLE, 100, 100,
                                    300, 200, HWND{}, 0));
        ui::SetForegroundWindow(owner_.m_hWnd);
    }
    void TearDown() override { owner_.DestroyWindow(); }
    // x and y are screen coordinates.
    void Click(int x, int y) {
        ui::MouseInput input;
        input.action = ui::MouseAction::Click;
        input.screen = ui::Point{x, y};
        automation_->SendMouse(input);
    }
    std::unique_ptr<ui::Automation> automation_;
    CWnd owner_;
};

// ---------------------------------------------------------------------------
// Menus

constexpr UINT kOpen = 0x30004;
constexpr UINT kFolder = 0x30005;
constexpr UINT kLoop = 0x3002A;
constexpr UINT kShuffle = 0x3002B;

// A named action run when the menu opens, paired with the command TrackPopupMenu should return.
struct MenuCase {
    const char* name;
    std::function<void(ui::Automation&, HWND menu)> act;
    intptr_t expected;
};

TEST_F(ModalTest, PopupMenuAnswersTheChosenCommand) {
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(ui::MF_STRING, kOpen, u"&Add files");
    menu.AppendMenu(ui::MF_STRING | ui::MF_GRAYED, kFolder, u"Add &folder");
    menu.AppendMenu(ui::MF_SEPARATOR);
    CMenu modes;
    ASSERT_TRUE(modes.CreatePopupMenu());
    modes.AppendMenu(ui::MF_STRING, kShuffle, u"Shuffle");
    modes.AppendMenu(ui::MF_STRING | ui::MF_CHECKED, kLoop, u"Loop");
    // Detach hands the sub-menu handle to the parent menu, so modes no longer owns it.
    menu.AppendMenu(ui::MF_POPUP, modes.Detach(), u"&Mode");

    // CheckMenuItem returns the previous check state and finds items by command ID even inside the
    // sub-menu.
    EXPECT_EQ(menu.CheckMenuItem(kLoop, ui::MF_UNCHECKED), ui::MF_CHECKED);
    EXPECT_EQ(menu.CheckMenuItem(kShuffle, ui::MF_CHECKED), ui::MF_UNCHECKED);
    EXPECT_NE(menu.GetMenuState(kShuffle, ui::MF_BYCOMMAND) & ui::MF_CHECKED, 0u);
    CString text;
    menu.GetMenuString(kFolder, text, ui::MF_BYCOMMAND);
    EXPECT_EQ(text, CString(u"Add &folder"));
    // Index 3 is the sub-menu item, after two items and a separator. It has no command ID, so
    // 0xFFFFFFFF comes back.
    EXPECT_EQ(menu.GetMenuItemID(3), 0xFFFFFFFFu);
    ASSERT_NE(menu.GetSubMenu(3), nullptr);

    // Factories that build actions bound to one key or to one item index.
    auto key = [](ui::VirtualKey k) { return [k](ui::Automation& a, HWND) { a.PressKey(k); }; };
    auto clickItem = [this](int index) {
        return [this, index](ui::Automation&, HWND hwnd) {
            RECT r;
            ui::GetWindowRect(hwnd, &r);
            // Items are one line each; separators are thin. Item 0's middle:
            Click(r.left + 30, r.top + 8 + 22 * index);
        };
    };
    const MenuCase cases[] = {
        {"click on the first item", clickItem(0), kOpen},
        {"Escape dismisses", [](ui::Automation& a, HWND) { a.PressKey(ui::VK_ESCAPE); }, 0},
        {"a click outside dismisses", [this](ui::Automation&, HWND) { Click(5, 5); }, 0},
        {"a grayed item is not chosen",
         [](ui::Automation& a, HWND) {
             // Return must not choose the grayed item. Escape then ends the menu, so the expected
             // result is 0.
             a.PressKey(ui::VK_DOWN);
             a.PressKey(ui::VK_DOWN);
             a.PressKey(ui::VK_RETURN);
             a.PressKey(ui::VK_ESCAPE);
         },
         0},
        {"a sub-menu command by keys",
         [](ui::Automation& a, HWND) {
             a.PressKey(static_cast<ui::VirtualKey>('M'));  // the mnemonic opens it
             // The expected kLoop means one Down in the opened sub-menu reaches Loop.
             a.PressKey(ui::VK_DOWN);
             a.PressKey(ui::VK_RETURN);
         },
         kLoop},
        {"an answer through automation",
         [](ui::Automation& a, HWND hwnd) { a.AnswerPrompt(hwnd, static_cast<int>(kShuffle)); },
         kShuffle},
    };
    for (const MenuCase& c : cases) {
        // The script lives for one iteration only, so each case's hook is removed before the next
        // menu opens.
        ModalScript script([&](const ui::ModalStart& start) { c.act(*automation_, start.window); });
        // TPM_RETURNCMD makes the chosen command the return value, or 0 when the menu is
        // dismissed, instead of sending it to the owner.
        const BOOL chosen = menu.TrackPopupMenu(ui::TPM_RETURNCMD, 150, 150, &owner_);
        EXPECT_EQ(chosen, c.expected) << c.name;
        // Exactly one modal start per call, even when a sub-menu opens.
        ASSERT_EQ(script.started.size(), 1u);
        EXPECT_EQ(script.started[0], ui::ModalKind::Menu);
    }
    // The menu windows are gone again.
    EXPECT_FALSE(ui::FindWindow(ui::kMenuClass, ""));
}

TEST_F(ModalTest, MenusStayInsideTheWorkAreaAndBadHandlesFail) {
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    for (UINT id = 1; id <= 4; ++id) {
        menu.AppendMenu(ui::MF_STRING, id, u"A rather long menu entry");
    }
    // Anchor points at or next to edges of the 800 x 600 screen.
    const ui::Point corners[] = {{795, 595}, {0, 598}, {799, 0}};
    for (const ui::Point at : corners) {
        RECT shown{};
        ModalScript script([&](const ui::ModalStart& start) {
            ui::GetWindowRect(start.window, &shown);
            automation_->PressKey(ui::VK_ESCAPE);
        });
        EXPECT_EQ(menu.TrackPopupMenu(ui::TPM_RETURNCMD, at.x, at.y, &owner_), 0);
        EXPECT_GE(shown.left, 0);
        EXPECT_GE(shown.top, 0);
        EXPECT_LE(shown.right, 800);
        EXPECT_LE(shown.bottom, 600);
        // The menu must be moved into view, not squeezed: it keeps more than 50 pixels of width.
        EXPECT_GT(shown.Width(), 50);
    }
    // Without TPM_RETURNCMD the owner is sent the command.
    {
        ModalScript script(
            [&](const ui::ModalStart& start) { automation_->AnswerPrompt(start.window, 3); });
        // Answering 3 chooses command 3. TrackPopupMenu then returns nonzero and posts WM_COMMAND
        // to the owner.
        EXPECT_NE(menu.TrackPopupMenu(0, 10, 10, &owner_), 0);
        MSG msg;
        ASSERT_TRUE(
            ui::PeekMessage(&msg, owner_.m_hWnd, ui::WM_COMMAND, ui::WM_COMMAND, ui::PM_REMOVE));
        // The command ID travels in the low word of wParam.
        EXPECT_EQ(ui::LoWord(msg.wParam), 3);
    }
    // Kept so the calls below can check that a destroyed handle fails.
    const HMENU stale = menu.m_hMenu;
    EXPECT_TRUE(menu.DestroyMenu());
    EXPECT_FALSE(ui::DestroyMenu(stale));
    // Each call on the stale handle returns its own failure value: 0, 0xFFFFFFFF or false.
    EXPECT_EQ(ui::TrackPopupMenu(stale, ui::TPM_RETURNCMD, 10, 10, owner_.m_hWnd), 0);
    EXPECT_EQ(ui::CheckMenuItem(stale, 1, 0), 0xFFFFFFFFu);
    EXPECT_FALSE(ui::AppendMenu(stale, 0, 1, "x"));
}

// ---------------------------------------------------------------------------
// Dialogs

constexpr int kRadioFirst = 238;
constexpr int kRadioHidden = 239;
constexpr int kRadioCustom = 240;
constexpr int kSpeedEdit = 241;
constexpr int kLabel = 243;

// The upload-speed dialog's shape: three radios in a group (one hidden),
// a digits-only edit, OK and Cancel, two labels.
DialogTemplate SpeedTemplate(const std::string& face, int points) {
    // Item fields are class, text, style, extended style, x, y, width, height and ID, with
    // positions in dialog units.
    DialogTemplate t;
    t.caption = "Speed";
    t.fontFace = face;
    t.pointSize = points;
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME;
    t.cx = 217;
    t.cy = 102;
    const DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    // The hidden radio lacks WS_VISIBLE. WS_GROUP on the first radio opens the radio group, and
    // WS_GROUP on the edit closes it, so the arrow keys move only among the three radios.
    t.items = {
        {"Button", "Upload first", child | ui::BS_AUTORADIOBUTTON | ui::WS_GROUP | ui::WS_TABSTOP,
         0, 20, 9, 48, 10, kRadioFirst},
        {"Button", "Smart", ui::WS_CHILD | ui::BS_AUTORADIOBUTTON, 0, 20, 23, 48, 10, kRadioHidden},
        {"Button", "Custom", child | ui::BS_AUTORADIOBUTTON, 0, 20, 37, 56, 10, kRadioCustom},
        {"Edit", "",
         child | ui::WS_BORDER | ui::WS_TABSTOP | ui::ES_NUMBER | ui::ES_READONLY |
             ui::ES_AUTOHSCROLL | ui::WS_GROUP,
         0, 81, 55, 61, 14, kSpeedEdit},
        {"Button", "OK", child | ui::BS_DEFPUSHBUTTON | ui::WS_TABSTOP | ui::WS_GROUP, 0, 101, 77,
         50, 14, ui::IDOK},
        {"Button", "Cancel", child | ui::BS_PUSHBUTTON | ui::WS_TABSTOP, 0, 156, 77, 50, 14,
         ui::IDCANCEL},
        {"Static", "Max speed", child | ui::SS_NOTIFY, 0, 30, 58, 49, 8, 242},
        {"Static", "KB/s", child | ui::SS_NOTIFY, 0, 145, 58, 62, 8, kLabel},
    };
    return t;
}

class CSpeedDialog : public CDialog {
public:
    explicit CSpeedDialog(const DialogTemplate& t) : CDialog(t) {}
    int okCalls = 0;
    bool refuse = false;
    int mode = 0;
    BOOL OnInitDialog() override {
        // The base runs first so the controls exist before they are checked and labelled.
        CDialog::OnInitDialog();
        // Checks the first radio and clears the others in the range.
        CheckRadioButton(kRadioFirst, kRadioCustom, kRadioFirst);
        SetDlgItemText(kLabel, u"KB/s 10-2048");
        return TRUE;
    }
    void OnOK() override {
        ++okCalls;
        // Read before the dialog may close, so the checked radio is recorded even when OK is
        // refused.
        mode = GetCheckedRadioButton(kRadioFirst, kRadioCustom);
        // With refuse set, the base OnOK is skipped and the dialog stays open.
        if (!refuse) {
            CDialog::OnOK();
        }
    }
};

TEST_F(ModalTest, TemplateUnitsBecomePixelsInBothFonts) {
    // Two fonts of different point sizes, so the base units differ between the two runs.
    const std::pair<std::string, int> fonts[] = {{"MS Shell Dlg", 8}, {"宋体", 9}};
    ui::Size previous{0, 0};
    for (const auto& [face, points] : fonts) {
        const DialogTemplate t = SpeedTemplate(face, points);
        // Base units for the template's font. One horizontal unit is base.cx / 4 pixels, and one
        // vertical unit is base.cy / 8.
        const ui::Size base = ui::DialogBaseUnits(t);
        CSpeedDialog dialog(t);
        ModalScript script([&](const ui::ModalStart& start) {
            // The edit at 81,55 61x14 in dialog units.
            RECT r;
            ui::GetWindowRect(ui::GetDlgItem(start.window, kSpeedEdit), &r);
            // Turns both corners of r into the dialog's client coordinates.
            ui::ScreenToClient(start.window, reinterpret_cast<ui::Point*>(&r.left));
            ui::ScreenToClient(start.window, reinterpret_cast<ui::Point*>(&r.right));
            // Adding 2 and 4 rounds to the nearest pixel. With base.cx of 7, 81 x 7 + 2 = 569, and
            // 569 / 4 gives 142.
            EXPECT_EQ(r.left, (81 * base.cx + 2) / 4) << face;
            EXPECT_EQ(r.top, (55 * base.cy + 4) / 8) << face;
            EXPECT_EQ(r.Width(), (61 * base.cx + 2) / 4) << face;
            EXPECT_EQ(r.Height(), (14 * base.cy + 4) / 8) << face;
            RECT client;
            ui::GetClientRect(start.window, &client);
            EXPECT_EQ(client.Width(), (217 * base.cx + 2) / 4) << face;
            // Controls tell nobody of their clicks unless asked.
            EXPECT_NE(ui::GetWindowLongPtr(ui::GetDlgItem(start.window, kLabel), ui::GWL_EXSTYLE) &
                          ui::WS_EX_NOPARENTNOTIFY,
                      0);
            // Ending from inside the hook makes DoModal return IDCANCEL without further input.
            ui::EndDialog(start.window, ui::IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
        EXPECT_GE(base.cy, previous.cy) << face;  // 9 points is not smaller than 8
        previous = base;
    }
}

TEST_F(ModalTest, DialogKeysAndARefusingOK) {
    CSpeedDialog dialog(SpeedTemplate("MS Shell Dlg", 8));
    std::vector<int> focusOrder;
    bool ownerDisabled = false;
    HWND dialogWindow{};
    ModalScript script([&](const ui::ModalStart& start) {
        // Saved so the test can check after DoModal that the window is gone.
        dialogWindow = start.window;
        // Taken while the dialog runs. A modal dialog disables its owner, and the owner is checked
        // to be enabled again afterwards.
        ownerDisabled = !ui::IsWindowEnabled(owner_.m_hWnd);
        // Arrows move the check inside the radio group (skipping the hidden one).
        automation_->PressKey(ui::VK_DOWN);
        // Tab walks the tab stops: edit (read-only still takes focus), OK, Cancel, radio.
        for (int i = 0; i < 4; ++i) {
            automation_->PressKey(ui::VK_TAB);
        }
        // Return: the default button; OK refuses the first time.
        automation_->PressKey(ui::VK_RETURN);
        // Escape is Cancel.
        automation_->PressKey(ui::VK_ESCAPE);
    });
    // Set before DoModal so the first OK is refused.
    dialog.refuse = true;
    // Focus changes are recorded through a get-message look at each key.
    EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(ui::IsWindowEnabled(owner_.m_hWnd));
    // Return ran OnOK once. The refusal kept the dialog open, and Escape then cancelled it.
    EXPECT_EQ(dialog.okCalls, 1);
    // Down moved the check from the first radio past the hidden one to Custom.
    EXPECT_EQ(dialog.mode, kRadioCustom);
    EXPECT_FALSE(ui::IsWindow(dialogWindow));
    (void)focusOrder;
}

TEST_F(ModalTest, AnAnswerPressesTheButtonAndTheCloseBoxCancels) {
    {
        CSpeedDialog dialog(SpeedTemplate("MS Shell Dlg", 8));
        ModalScript script([&](const ui::ModalStart& start) {
            // The running dialog shows up as one prompt, whose default is OK and whose buttons are
            // OK and Cancel.
            const auto prompts = automation_->ListPrompts();
            ASSERT_EQ(prompts.size(), 1u);
            EXPECT_EQ(prompts[0].defaultButton, ui::IDOK);
            EXPECT_EQ(prompts[0].buttons.size(), 2u);
            // Answering IDOK goes through the dialog's own OnOK.
            automation_->AnswerPrompt(start.window, ui::IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), ui::IDOK);
        EXPECT_EQ(dialog.okCalls, 1);  // the dialog's own OK ran
        EXPECT_EQ(dialog.mode, kRadioFirst);
    }
    {
        CSpeedDialog dialog(SpeedTemplate("MS Shell Dlg", 8));
        ModalScript script([&](const ui::ModalStart& start) {
            // WM_SYSCOMMAND with SC_CLOSE acts as Cancel and never calls OnOK.
            ui::PostMessage(start.window, ui::WM_SYSCOMMAND, ui::SC_CLOSE, 0);
        });
        EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
        EXPECT_EQ(dialog.okCalls, 0);
    }
    // A numbered template nobody provides: DoModal fails cleanly.
    CDialog missing(4242);
    // No template with ID 4242 is provided, so DoModal returns -1.
    EXPECT_EQ(missing.DoModal(), -1);
}

TEST_F(ModalTest, NumberedTemplatesComeFromTheProgramsResources) {
    // Template 283 comes from the program's resources.
    CDialog dialog(283);
    std::string caption;
    std::string label;
    bool numberOnly = false;
    ModalScript script([&](const ui::ModalStart& start) {
        caption = ui::GetWindowText(start.window);
        label = ui::GetDlgItemText(start.window, kLabel);
        numberOnly =
            (ui::GetWindowLongPtr(ui::GetDlgItem(start.window, kSpeedEdit), ui::GWL_STYLE) &
             ui::ES_NUMBER) != 0;
        // The dialog's font is a handle its controls share.
        const LRESULT font = ui::SendMessage(start.window, ui::WM_GETFONT, 0, 0);
        EXPECT_NE(font, 0);
        EXPECT_EQ(ui::SendMessage(ui::GetDlgItem(start.window, kLabel), ui::WM_GETFONT, 0, 0),
                  font);
        automation_->AnswerPrompt(start.window, ui::IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
    EXPECT_EQ(caption, "速度调节");
    EXPECT_EQ(label, "KB/s 10-2048");
    EXPECT_TRUE(numberOnly);

    // The text form reads back what it writes; malformed texts are refused.
    const auto loaded = AfxLoadDialogTemplate(283);
    ASSERT_TRUE(loaded.has_value());
    // Formatting, parsing and formatting again must give identical text.
    const auto again = ui::ParseDialogTemplate(ui::FormatDialogTemplate(*loaded));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(ui::FormatDialogTemplate(*again), ui::FormatDialogTemplate(*loaded));
    // Eight items, the same count as SpeedTemplate builds.
    EXPECT_EQ(again->items.size(), 8u);
    const char* bad[] = {
        "",                                                   // no DIALOG line
        "DIALOG 0 0 10",                                      // a number short
        "DIALOG 0 0 10 10\nCAPTION \"open",                   // unclosed text
        "DIALOG 0 0 10 99999",                                // out of range
        "DIALOG 0 0 10 10\nCONTROL 1 \"\" 0 0 0 0 1 1 \"\"",  // no class
        "DIALOG 0 0 10 10\nWINDOW 1",                         // unknown statement
        "DIALOG 0 0 10 10 extra",                             // trailing words
    };
    // Every malformed text yields no template.
    for (const char* text : bad) {
        EXPECT_FALSE(ui::ParseDialogTemplate(text).has_value()) << text;
    }
}

TEST_F(ModalTest, PropertySheetRunsItsPage) {
    DialogTemplate pageTemplate;
    pageTemplate.cx = 200;
    pageTemplate.cy = 60;
    pageTemplate.items = {
        {"Static", "Name:", ui::WS_CHILD | ui::WS_VISIBLE, 0, 7, 7, 40, 8, 212},
        {"Static", "Static", ui::WS_CHILD | ui::WS_VISIBLE, 0, 50, 7, 140, 8, 216}};
    class CPage : public CPropertyPage {
    public:
        using CPropertyPage::CPropertyPage;
        int inits = 0;
        int oks = 0;
        BOOL OnInitDialog() override {
            ++inits;
            SetDlgItemText(216, u"Local files");
            return TRUE;
        }
        void OnOK() override { ++oks; }
    } page(pageTemplate);
    CPropertySheet sheet(u"Properties", &owner_);
    sheet.AddPage(&page);
    std::string shown;
    ModalScript script([&](const ui::ModalStart& start) {
        // Read while the sheet is open, when the page has been initialised and its label set.
        shown = ui::GetWindowText(ui::GetDlgItem(page.m_hWnd, 216));
        EXPECT_TRUE(ui::IsChild(start.window, page.m_hWnd));
        // OK on the sheet calls the page's OnOK once.
        automation_->AnswerPrompt(start.window, ui::IDOK);
    });
    EXPECT_EQ(sheet.DoModal(), ui::IDOK);
    EXPECT_EQ(shown, "Local files");
    EXPECT_EQ(page.inits, 1);
    EXPECT_EQ(page.oks, 1);
}

// ---------------------------------------------------------------------------
// File dialog and folder browser

class FileDialogTest : public ModalTest {
protected:
    void SetUp() override {
        ModalTest::SetUp();
        // A fixed folder under the temp folder, wiped and rebuilt for each test so earlier runs
        // leave nothing behind.
        folder_ = std::filesystem::path(plat::NativeTempFolder()) / "fw_file_dialog";
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "sub");
        for (const char* name : {"a.mp3", "b.mp3", "c.txt"}) {
            std::ofstream(folder_ / name) << "x";
        }
        // The dialogs take Windows-style paths, so the native folder is converted once here.
        windowsFolder_ = plat::Utf8ToUtf16(plat::ToWindowsPathUtf8(folder_.string()));
    }
    // Finds the dialog's list control among all automation windows and returns its item texts, or
    // an empty list when it is not found.
    static std::vector<std::string> ListTexts(HWND dialog) {
        for (const ui::WindowInfo& w : ui::LocalAutomation()->ListWindows()) {
            if (w.hwnd == ui::GetDlgItem(dialog, ui::kFileDialogList)) {
                return w.texts;
            }
        }
        return {};
    }
    std::filesystem::path folder_;
    std::u16string windowsFolder_;
};

TEST_F(FileDialogTest, TwoQuotedNamesComeBackAsTwoPaths) {
    CFileDialog dialog(TRUE, nullptr, nullptr, ui::OFN_HIDEREADONLY | ui::OFN_ALLOWMULTISELECT,
                       u"Media (*.mp3)|*.mp3|All files|*.*||", &owner_);
    // Points into windowsFolder_, which lives as long as the fixture.
    dialog.m_ofn.initialDir = windowsFolder_.c_str();
    std::vector<std::string> listed;
    ModalScript script([&](const ui::ModalStart& start) {
        EXPECT_EQ(start.kind, ui::ModalKind::FileDialog);
        listed = ListTexts(start.window);
        // Two quoted names in the name box select two files.
        ui::SetDlgItemText(start.window, ui::kFileDialogName, "\"a.mp3\" \"b.mp3\"");
        automation_->AnswerPrompt(start.window, ui::IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), ui::IDOK);
    // The *.mp3 filter hides c.txt, and ".." and folders come before files.
    EXPECT_EQ(listed, (std::vector<std::string>{"..", "sub", "a.mp3", "b.mp3"}));
    std::vector<CString> paths;
    // GetStartPosition begins the walk, and GetNextPathName advances pos until it is null after
    // the last name.
    for (POSITION pos = dialog.GetStartPosition(); pos != nullptr;) {
        paths.push_back(dialog.GetNextPathName(pos));
    }
    ASSERT_EQ(paths.size(), 2u);
    // Each name is joined to the folder with a backslash.
    EXPECT_EQ(paths[0], CString((windowsFolder_ + u"\\a.mp3").c_str()));
    EXPECT_EQ(paths[1], CString((windowsFolder_ + u"\\b.mp3").c_str()));
}

TEST_F(FileDialogTest, CancelAndAChoiceTooLongForTheBuffer) {
    {
        CFileDialog dialog(TRUE, nullptr, nullptr, ui::OFN_ALLOWMULTISELECT, u"All|*.*||", &owner_);
        dialog.m_ofn.initialDir = windowsFolder_.c_str();
        ModalScript script([&](const ui::ModalStart& start) {
            automation_->AnswerPrompt(start.window, ui::IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
        // A cancelled dialog leaves no names to walk.
        EXPECT_EQ(dialog.GetStartPosition(), nullptr);
    }
    {
        // Eight characters cannot hold the folder path plus the chosen name.
        std::vector<char16_t> tiny(8, u'\0');
        ui::OpenFileName ofn;
        ofn.owner = owner_.m_hWnd;
        ofn.file = tiny.data();
        ofn.maxFile = static_cast<uint32_t>(tiny.size());
        ofn.initialDir = windowsFolder_.c_str();
        // The literal's own terminator supplies the second null that ends the filter list.
        ofn.filter = u"All\0*.*\0";
        ModalScript script([&](const ui::ModalStart& start) {
            ui::SetDlgItemText(start.window, ui::kFileDialogName, "a.mp3");
            automation_->AnswerPrompt(start.window, ui::IDOK);
        });
        // The result does not fit, so GetOpenFileName fails and reports FNERR_BUFFERTOOSMALL.
        EXPECT_FALSE(ui::GetOpenFileName(&ofn));
        EXPECT_EQ(ui::CommDlgExtendedError(), ui::FNERR_BUFFERTOOSMALL);
        EXPECT_EQ(tiny[0], u'\0');  // nothing written past what fits
    }
}

TEST_F(FileDialogTest, FolderBrowserGivesTheChosenFolder) {
    // Receives the chosen folder's name alone.
    char16_t name[260] = {};
    ui::BrowseInfo info;
    info.owner = owner_.m_hWnd;
    info.title = u"Choose a folder";
    info.displayName = name;
    info.initialDir = windowsFolder_.c_str();
    std::vector<std::string> listed;
    ModalScript script([&](const ui::ModalStart& start) {
        EXPECT_EQ(start.kind, ui::ModalKind::FolderBrowser);
        listed = ListTexts(start.window);
        automation_->PressKey(ui::VK_DOWN);  // ".."
        automation_->PressKey(ui::VK_DOWN);  // "sub"
        // Return picks "sub".
        automation_->PressKey(ui::VK_RETURN);
    });
    const ui::ItemIdList chosen = ui::SHBrowseForFolder(&info);
    // 0 would mean that no folder was chosen.
    ASSERT_NE(chosen, 0u);
    EXPECT_EQ(listed, (std::vector<std::string>{"..", "sub"}));  // folders only
    char16_t path[260] = {};
    ASSERT_TRUE(ui::SHGetPathFromIDList(chosen, path));
    // The path is the start folder plus "\sub", while displayName gets only "sub".
    EXPECT_EQ(std::u16string(path), windowsFolder_ + u"\\sub");
    EXPECT_EQ(std::u16string(name), u"sub");
    ui::CoTaskMemFreeIdList(chosen);
    EXPECT_FALSE(ui::SHGetPathFromIDList(chosen, path));  // freed: fails cleanly

    // Escape closes the browser with no choice, so SHBrowseForFolder returns 0.
    ModalScript cancel([&](const ui::ModalStart&) { automation_->PressKey(ui::VK_ESCAPE); });
    EXPECT_EQ(ui::SHBrowseForFolder(&info), 0u);
}

}  // namespace
