// What the standard controls share: their per-window state, the font they
// draw with, the colour request to the parent, and notifications.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

namespace plat::ui::detail {

// A control's state lives in a window property; the window owns it and frees
// it at WM_NCDESTROY.
template <typename State>
State* ControlState(Hwnd hwnd) {
    return reinterpret_cast<State*>(GetProp(hwnd, "VxtControlState"));
}
template <typename State>
State* AttachControlState(Hwnd hwnd) {
    auto* state = new State;
    SetProp(hwnd, "VxtControlState", reinterpret_cast<uintptr_t>(state));
    return state;
}
template <typename State>
void FreeControlState(Hwnd hwnd) {
    delete reinterpret_cast<State*>(RemoveProp(hwnd, "VxtControlState"));
}

// WM_SETFONT (kept, not owned) and WM_GETFONT for every control; true when
// the message was one of them.
bool ControlFontMessage(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam,
                        LResult* result);

// The start of every control procedure: makes the state at WM_NCCREATE,
// frees it at WM_NCDESTROY and answers the font messages. Returns the state
// when the procedure goes on with the message, else nullptr with *answer set.
template <typename State>
State* ControlStateFor(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam,
                       LResult* answer) {
    if (message == WM_NCCREATE) {
        AttachControlState<State>(hwnd);
    }
    auto* s = ControlState<State>(hwnd);
    if (s == nullptr || message == WM_NCDESTROY) {
        if (s != nullptr) {
            FreeControlState<State>(hwnd);
        }
        *answer = DefWindowProc(hwnd, message, wParam, lParam);
        return nullptr;
    }
    return ControlFontMessage(hwnd, message, wParam, lParam, answer) ? nullptr : s;
}

// The font a control draws with: the one WM_SETFONT gave it, else its
// dialog's template font, else the layer's default control font.
LogFont ControlFont(Hwnd hwnd);
// Pixel height of one line in that font.
int ControlLineHeight(Hwnd hwnd);

// Asks the parent for colours (WM_CTLCOLOR*) and prepares the DC: text and
// background colours, transparent text. Fills the client rectangle with the
// background the parent chose (or `fallback`).
void PrepareControlDc(Hwnd hwnd, Dc& dc, MessageId colorMessage, ColorRef fallback);

// WM_COMMAND to the parent with the control id and a notification code.
void NotifyParent(Hwnd hwnd, uint16_t code);
// WM_NOTIFY to the parent; returns its answer.
LResult NotifyParent(Hwnd hwnd, NmHdr& header);

uint32_t StyleOf(Hwnd hwnd);
// A window's children in the order they were made (the dialog's tab order).
std::vector<Hwnd> ChildrenInOrder(Hwnd parent);
// The controls of `hwnd`'s group: from the nearest WS_GROUP control at or
// before it up to the next one.
std::vector<Hwnd> GroupOf(Hwnd hwnd);

// Colours of the plain look.
inline constexpr ColorRef kFaceColor = Rgb(240, 240, 240);
inline constexpr ColorRef kTextColor = Rgb(20, 20, 20);
inline constexpr ColorRef kGrayTextColor = Rgb(140, 140, 140);
inline constexpr ColorRef kShadowColor = Rgb(160, 160, 160);
inline constexpr ColorRef kHighlightColor = Rgb(0, 120, 215);
inline constexpr ColorRef kWindowColor = Rgb(255, 255, 255);

void FrameRectColor(Dc& dc, const Rect& r, ColorRef color);

// The class procedures.
LResult ButtonProc(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam);
LResult EditProc(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam);
LResult StaticProc(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam);
LResult HeaderProc(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam);

// Template font of a dialog window, when `hwnd` is one (set by the dialog
// manager).
bool DialogFontOf(Hwnd dialog, LogFont* font);

}  // namespace plat::ui::detail
