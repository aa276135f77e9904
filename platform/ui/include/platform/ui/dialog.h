// Dialogs from templates: a template is plain data (caption, font, styles,
// size in dialog units, controls in tab order); the dialog manager makes the
// window and its controls, works the keyboard (Tab, Return, Escape, arrows
// in a radio group), and runs modal dialogs in their own loop with the owner
// disabled. A modal dialog is a prompt (automation.h) whose buttons are its
// push buttons: an answer presses the button, so the dialog's own handling
// of that command runs.
//
// Dialog units: a horizontal unit is a quarter of the template font's
// average character width, a vertical unit an eighth of its height.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message.h"
#include "platform/ui/types.h"

namespace plat::ui {

inline constexpr const char* kDialogClass = "VxtDialog";

// Dialog styles.
inline constexpr uint32_t DS_SETFONT = 0x0040;
inline constexpr uint32_t DS_MODALFRAME = 0x0080;
inline constexpr uint32_t DS_CONTROL = 0x0400;
inline constexpr uint32_t DS_CENTER = 0x0800;

// The default push button's id (DM_GETDEFID answers it with DC_HASDEFID in
// the high word).
inline constexpr MessageId DM_GETDEFID = 0x0400;
inline constexpr MessageId DM_SETDEFID = 0x0401;
inline constexpr uint16_t DC_HASDEFID = 0x534B;

struct DialogItemTemplate {
    std::string className;             // "Button", "Edit", "Static", "SysHeader32", or any class
    std::string text;                  // UTF-8
    uint32_t style = 0;                // WS_CHILD and WS_VISIBLE are the usual; added: WS_CHILD
    uint32_t exStyle = 0;              // WS_EX_NOPARENTNOTIFY is always added
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    int id = 0;
};

struct DialogTemplate {
    std::string caption;  // UTF-8
    std::string fontFace = "MS Shell Dlg";
    int pointSize = 8;
    int weight = FW_NORMAL;
    bool italic = false;
    uint32_t style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    uint32_t exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;       // dialog units (client area)
    std::vector<DialogItemTemplate> items;  // tab order
};

// The text form of a template, as dialog resources hold it (UTF-8, one
// statement a line, '#' starts a comment; numbers decimal or 0x hex; texts
// in double quotes with \" and \\ escapes):
//   DIALOG <x> <y> <cx> <cy>
//   CAPTION "<text>"
//   FONT <points> <weight> <italic 0|1> "<face>"
//   STYLE <number>
//   EXSTYLE <number>
//   CONTROL <id> "<class>" <style> <exstyle> <x> <y> <cx> <cy> "<text>"
// Controls come in tab order. nullopt (with a line on standard error) for a
// malformed text.
std::optional<DialogTemplate> ParseDialogTemplate(std::string_view text);
std::string FormatDialogTemplate(const DialogTemplate& dialog);

// A dialog procedure: answers non-zero when it handled the message (for
// WM_INITDIALOG: non-zero lets the manager focus the first tab stop).
using DialogProc = intptr_t (*)(Hwnd dialog, MessageId message, WParam wParam, LParam lParam);

// The template font as a GDI request, and its base units in pixels.
LogFont DialogFont(const DialogTemplate& dialog);
Size DialogBaseUnits(const DialogTemplate& dialog);
// Dialog units of a dialog window to pixels.
bool MapDialogRect(Hwnd dialog, Rect* rect);

// Makes the dialog window (hidden unless the template says WS_VISIBLE) and
// its controls, then sends WM_INITDIALOG (wParam the first tab stop, lParam
// `initParam`). A popup dialog with no owner is owned by the calling thread's
// active window. kNoWindow when a control or the window cannot be made.
Hwnd CreateDialogIndirect(const DialogTemplate& dialog, Hwnd owner, DialogProc proc,
                          LParam initParam = 0);
// Shows a made dialog modally (centred on its owner, the owner disabled)
// until EndDialog, and returns its result; -1 when the window is gone or a
// WM_QUIT ended the loop (the quit is posted again). The dialog window is
// destroyed afterwards only by its maker.
intptr_t RunModalDialog(Hwnd dialog);
// CreateDialogIndirect + RunModalDialog + DestroyWindow.
intptr_t DialogBoxIndirect(const DialogTemplate& dialog, Hwnd owner, DialogProc proc,
                           LParam initParam = 0);
// Ends a modal dialog with a result (hides it; the loop returns).
bool EndDialog(Hwnd dialog, intptr_t result);
// The default handling of a dialog's messages.
LResult DefDlgProc(Hwnd dialog, MessageId message, WParam wParam, LParam lParam);
// The dialog keyboard for a message read from the queue: true when the
// message was a dialog key and was handled (it must then not be dispatched).
bool IsDialogMessage(Hwnd dialog, const Msg& msg);

Hwnd GetNextDlgTabItem(Hwnd dialog, Hwnd control, bool previous);
Hwnd GetNextDlgGroupItem(Hwnd dialog, Hwnd control, bool previous);

bool SetDlgItemText(Hwnd dialog, int id, std::string_view text);
std::string GetDlgItemText(Hwnd dialog, int id);
bool SetDlgItemInt(Hwnd dialog, int id, int value, bool isSigned);
// nullopt when the text is not a number.
std::optional<int> GetDlgItemInt(Hwnd dialog, int id, bool isSigned);
bool CheckDlgButton(Hwnd dialog, int id, uint32_t check);
uint32_t IsDlgButtonChecked(Hwnd dialog, int id);
// Checks `check` and clears the other buttons first .. last.
bool CheckRadioButton(Hwnd dialog, int first, int last, int check);
LResult SendDlgItemMessage(Hwnd dialog, int id, MessageId message, WParam wParam, LParam lParam);

}  // namespace plat::ui
