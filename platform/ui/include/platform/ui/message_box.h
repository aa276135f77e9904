// The message box: a real window of the layer (class "#32770") with a
// caption, a text, buttons and an icon, run in its own modal loop on the
// calling thread. It is a prompt (automation.h): automation answers it, and
// with VXT_PROMPT_ANSWER_MS set it answers itself with its default button.
// With the headless display its caption and text are also written to
// standard error, since nobody sees the screen.
//
// Keys: Return chooses the focused button (the default one at first), Escape
// chooses Cancel (or the only button), Left / Right / Tab move the focus; a
// click on a button chooses it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/types.h"

namespace plat::ui {

// Buttons.
inline constexpr uint32_t MB_OK = 0x0;
inline constexpr uint32_t MB_OKCANCEL = 0x1;
inline constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
inline constexpr uint32_t MB_YESNOCANCEL = 0x3;
inline constexpr uint32_t MB_YESNO = 0x4;
inline constexpr uint32_t MB_RETRYCANCEL = 0x5;
// Icons.
inline constexpr uint32_t MB_ICONERROR = 0x10;
inline constexpr uint32_t MB_ICONQUESTION = 0x20;
inline constexpr uint32_t MB_ICONWARNING = 0x30;
inline constexpr uint32_t MB_ICONINFORMATION = 0x40;
// Default button.
inline constexpr uint32_t MB_DEFBUTTON1 = 0x000;
inline constexpr uint32_t MB_DEFBUTTON2 = 0x100;
inline constexpr uint32_t MB_DEFBUTTON3 = 0x200;
// Placement.
inline constexpr uint32_t MB_SYSTEMMODAL = 0x1000;
inline constexpr uint32_t MB_SETFOREGROUND = 0x10000;
inline constexpr uint32_t MB_TOPMOST = 0x40000;

// Answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

inline constexpr const char* kMessageBoxClass = "#32770";

struct MessageBoxOptions {
    Hwnd owner;             // disabled while the box is up
    std::string text;       // UTF-8
    std::string caption;    // UTF-8; empty gives "Error" as on the original
    uint32_t type = MB_OK;  // buttons | icon | default button | placement
};

// Shows the box and waits (modal loop) for the answer: IDOK, IDCANCEL, ...
// 0 when the box could not be made. A WM_QUIT read while it waits closes the
// box with its Cancel answer (IDOK for MB_OK) and is posted again.
int MessageBox(const MessageBoxOptions& options);
// Narrow texts in the ANSI code page, as the narrow original takes them.
int MessageBoxA(Hwnd owner, const char* text, const char* caption, uint32_t type);

}  // namespace plat::ui
