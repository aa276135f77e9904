// The window kit's pictures, saved as PNGs through the headless display:
//   dialog.png       a template dialog with radios, an edit, buttons, labels
//   menu.png         a pop-up menu with a checked entry and an open sub-menu
//   file-dialog.png  the file dialog listing <folder>
//   header.png       a column header with a pressed item
//
//   fw_controls_demo <folder>   (pictures go into <folder>; it is also listed)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/framework/framework.h"
#include "platform/paths.h"
#include "platform/ui/automation.h"
#include "platform/ui/display.h"
#include "platform/ui/modal_hook.h"

using namespace plat::fw;
namespace ui = plat::ui;

namespace {

// Application-range message id that the modal hook posts to the stage to ask for a picture; values
// from WM_APP upward are kept for a program's own messages.
constexpr UINT kSnapshot = ui::WM_APP + 1;
// Output folder from the command line, set in main before any modal UI starts; OnSnapshot joins it
// with the picture name.
std::string g_folder;
// Starts true and is ANDed with every save result, so one failed picture makes main return 1.
bool g_ok = true;

// Repaints the window, its frame and all children at once, then updates each child as well so no
// paint is still pending when the pixels are read; the lambda returns true to keep the enumeration
// going.
void Redraw(HWND hwnd) {
    ui::RedrawWindow(hwnd, nullptr,
                     ui::RDW_INVALIDATE | ui::RDW_UPDATENOW | ui::RDW_ALLCHILDREN | ui::RDW_FRAME);
    ui::EnumChildWindows(hwnd, [](HWND child) {
        ui::UpdateWindow(child);
        return true;
    });
}

// The owner window: saves a picture when asked (after the input posted
// before the request was handled), then ends the modal UI.
class CStage : public CWnd {
public:
    // File name for the next snapshot under g_folder; main sets it before starting each modal UI.
    std::string picture;
    // When true the whole screen is saved rather than the modal window alone, so the picture also
    // holds windows beside it, such as the sub-menu the hook opens.
    bool screen = false;
    // Window of the modal UI now running, stored by the modal hook in main before it posts the
    // snapshot request.
    HWND modal;
    // Handled inside the modal loop after the key input the hook posted first, so the picture
    // shows the result of that input; once the picture is saved, AnswerPrompt ends the modal UI so
    // DoModal or TrackPopupMenu returns in main.
    LRESULT OnSnapshot(WPARAM, LPARAM) {
        Redraw(modal);
        const std::string path = g_folder + "/" + picture;
        auto automation = ui::LocalAutomation();
        const bool saved =
            screen ? automation->SaveScreenPng(path) : ui::SaveWindowPng(modal, path);
        std::printf("%s %s\n", saved ? "saved" : "could not save", path.c_str());
        g_ok = g_ok && saved;
        // Screen mode is the menu, answered with 0, which with TPM_RETURNCMD reads as no command;
        // the dialogs get IDCANCEL, so nothing is chosen in any of them.
        automation->AnswerPrompt(modal, screen ? 0 : ui::IDCANCEL);
        return 0;
    }
    // Fills the client area with one flat colour so the area around the menu in the screen picture
    // has a known background.
    void OnPaint() {
        ui::PaintStruct ps;
        ui::Dc dc = ui::BeginPaint(m_hWnd, &ps);
        CRect client;
        GetClientRect(&client);
        ui::FillRect(dc, client, ui::Brush{ui::Rgb(236, 240, 245)});
        ui::EndPaint(m_hWnd, ps, dc);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CStage, CWnd)
ON_WM_PAINT()
ON_MESSAGE(kSnapshot, &CStage::OnSnapshot)
END_MESSAGE_MAP()

DialogTemplate SpeedTemplate() {
    // Each item gives the class name, text and style, then its position and size in dialog units,
    // then the control id.
    DialogTemplate t;
    t.caption = "Upload speed";
    t.cx = 217;
    t.cy = 102;
    const DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    // Only the first radio has WS_GROUP, so the three auto radios 238 to 240 form one group;
    // ES_NUMBER keeps the edit to digits.
    t.items = {
        {"Button", "Upload first", child | ui::BS_AUTORADIOBUTTON | ui::WS_GROUP | ui::WS_TABSTOP,
         0, 20, 9, 80, 10, 238},
        {"Button", "Smart browsing", child | ui::BS_AUTORADIOBUTTON, 0, 20, 23, 80, 10, 239},
        {"Button", "Custom limit", child | ui::BS_AUTORADIOBUTTON, 0, 20, 37, 80, 10, 240},
        {"Edit", "512", child | ui::WS_BORDER | ui::WS_TABSTOP | ui::ES_NUMBER | ui::ES_AUTOHSCROLL,
         0, 81, 55, 61, 14, 241},
        {"Button", "OK", child | ui::BS_DEFPUSHBUTTON | ui::WS_TABSTOP, 0, 101, 77, 50, 14,
         ui::IDOK},
        {"Button", "Cancel", child | ui::BS_PUSHBUTTON | ui::WS_TABSTOP, 0, 156, 77, 50, 14,
         ui::IDCANCEL},
        {"Static", "Max upload", child, 0, 30, 58, 49, 8, 242},
        {"Static", "KB/s 10-2048", child, 0, 145, 58, 62, 8, 243},
    };
    return t;
}

class CSpeedDialog : public CDialog {
public:
    using CDialog::CDialog;
    BOOL OnInitDialog() override {
        // Checks 240, "Custom limit", and clears 238 and 239, the others in the range.
        CheckRadioButton(238, 240, 240);
        // TRUE lets the system focus the first tab stop, the first radio; the hook's one Tab then
        // moves focus to the edit, the next tab stop.
        return TRUE;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: fw_controls_demo <folder>\n");
        return 2;
    }
    g_folder = argv[1];
    std::filesystem::create_directories(g_folder);
    // Files are written only when missing, each holding one byte, so a second run keeps what is
    // there; the first filter, *.mp3;*.wma, shows three of them and hides notes.txt.
    for (const char* name : {"song one.mp3", "song two.mp3", "talk.wma", "notes.txt"}) {
        if (!std::filesystem::exists(g_folder + "/" + name)) {
            std::ofstream(g_folder + "/" + name) << "x";
        }
    }
    // A sub-folder, so the listing holds a folder as well as files.
    std::filesystem::create_directories(g_folder + "/Albums");
    ui::SetScreenSize(ui::Size{640, 480});
    CStage stage;
    if (!stage.CreateEx(0, AfxRegisterWndClass(0, 0, nullptr), u"Media library",
                        ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::WS_VISIBLE,
                        CRect(20, 20, 620, 460), nullptr, 0)) {
        return 1;
    }
    // The stage is made foreground and painted before any modal UI starts over it.
    ui::SetForegroundWindow(stage.m_hWnd);
    stage.UpdateWindow();
    auto automation = ui::LocalAutomation();

    // Every modal UI: input first (posted), then the picture request.
    int step = 0;
    // Runs as each modal UI starts: it stores the window, posts the input, then posts kSnapshot,
    // which is handled after that input; step counts starts, so the dialog, the first one, is the
    // only one that gets the Tab to its edit.
    ui::SetModalHook([&](const ui::ModalStart& start) {
        stage.modal = start.window;
        if (start.kind == ui::ModalKind::Menu) {
            // M is the access key of "Play &mode", so this opens its sub-menu.
            automation->PressKey(static_cast<ui::VirtualKey>('M'));  // opens the sub-menu
        } else if (start.kind == ui::ModalKind::FileDialog) {
            automation->PressKey(ui::VK_TAB);
        } else if (step == 0) {
            automation->PressKey(ui::VK_TAB);  // focus to the edit
        }
        ui::PostMessage(stage.m_hWnd, kSnapshot, 0, 0);
        ++step;
    });

    stage.picture = "dialog.png";
    CSpeedDialog dialog(SpeedTemplate(), &stage);
    dialog.DoModal();

    stage.picture = "menu.png";
    stage.screen = true;
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(ui::MF_STRING, 0x30004, u"Add files...");
    menu.AppendMenu(ui::MF_STRING | ui::MF_GRAYED, 0x30005, u"Add folder...");
    menu.AppendMenu(ui::MF_SEPARATOR);
    CMenu modes;
    modes.CreatePopupMenu();
    modes.AppendMenu(ui::MF_STRING | ui::MF_CHECKED, 0x30027, u"Single");
    modes.AppendMenu(ui::MF_STRING, 0x30028, u"Repeat one");
    modes.AppendMenu(ui::MF_STRING, 0x30029, u"In order");
    modes.AppendMenu(ui::MF_SEPARATOR);
    modes.AppendMenu(ui::MF_STRING | ui::MF_CHECKED, 0x3002A, u"Loop");
    // Detach hands the sub-menu handle to the parent menu, so the modes object no longer owns it.
    menu.AppendMenu(ui::MF_POPUP, modes.Detach(), u"Play &mode");
    menu.AppendMenu(ui::MF_STRING | ui::MF_CHECKED, 0x3000C, u"Default playlist");
    // TPM_RETURNCMD makes the call return the chosen id instead of sending a command message; the
    // result is not used.
    menu.TrackPopupMenu(ui::TPM_RETURNCMD, 120, 120, &stage);

    stage.picture = "file-dialog.png";
    stage.screen = false;
    CFileDialog files(TRUE, nullptr, nullptr, ui::OFN_HIDEREADONLY | ui::OFN_ALLOWMULTISELECT,
                      u"Media files|*.mp3;*.wma|All files (*.*)|*.*||", &stage);
    // The UTF-16 path must outlive DoModal, because m_ofn keeps only a pointer to it.
    const std::u16string start = plat::Utf8ToUtf16(plat::ToWindowsPathUtf8(g_folder));
    files.m_ofn.initialDir = start.c_str();
    files.DoModal();
    // Clearing the hook stops it from acting on anything after the file dialog.
    ui::SetModalHook({});

    // The header: four columns, the second pressed, one hidden.
    CWnd strip;
    // A plain child strip holds the header, so the saved window is the strip with the header
    // inside it.
    strip.Create(nullptr, u"", ui::WS_VISIBLE, CRect(0, 0, 520, 120), &stage, 5);
    CHeaderCtrl header;
    // HDS_BUTTONS makes the items act as buttons, so a mouse press draws one as pressed.
    header.Create(ui::WS_CHILD | ui::WS_VISIBLE | ui::HDS_BUTTONS, CRect(0, 0, 520, 26), &strip, 6);
    const struct {
        const char16_t* text;
        int width;
        int fmt;
    } columns[] = {{u"Name", 200, ui::HDF_LEFT},
                   {u"Duration", 90, ui::HDF_RIGHT},
                   {u"Hidden", 0, ui::HDF_LEFT},
                   {u"Size", 110, ui::HDF_CENTER}};
    for (const auto& c : columns) {
        // Copied because pszText takes a non-const pointer.
        std::u16string text = c.text;
        HDITEM item;
        item.mask = ui::HDI_WIDTH | ui::HDI_TEXT | ui::HDI_FORMAT;
        item.cxy = c.width;
        item.pszText = text.data();
        item.fmt = c.fmt | ui::HDF_STRING;
        header.InsertItem(header.GetItemCount(), &item);
    }
    CRect r;
    header.GetWindowRect(&r);
    ui::MouseInput press;
    press.action = ui::MouseAction::Down;
    // The columns span 0 to 200, 200 to 290, then 290 again for the zero-width one, so 240 across
    // and 10 down lands in Duration, the second column.
    press.screen = ui::Point{r.left + 240, r.top + 10};
    automation->SendMouse(press);
    MSG msg;
    // Drains the queue so the press is handled before the strip is drawn.
    while (ui::PeekMessage(&msg, HWND{}, 0, 0, ui::PM_REMOVE)) {
        ui::DispatchMessage(msg);
    }
    Redraw(strip.m_hWnd);
    const std::string headerPath = g_folder + "/header.png";
    const bool saved = ui::SaveWindowPng(strip.m_hWnd, headerPath);
    std::printf("%s %s\n", saved ? "saved" : "could not save", headerPath.c_str());
    g_ok = g_ok && saved;
    // The button is released after the picture is taken.
    press.action = ui::MouseAction::Up;
    automation->SendMouse(press);
    header.DestroyWindow();
    strip.DestroyWindow();
    stage.DestroyWindow();
    return g_ok ? 0 : 1;
}
