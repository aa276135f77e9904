// The dialog manager: windows and controls from templates, the default
// dialog procedure, and modal dialogs.
#include "platform/ui/dialog.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <mutex>
#include <string>

#include "../controls/control_common.h"
#include "dialog_state.h"
#include "platform/ui/automation.h"
#include "platform/ui/display.h"
#include "platform/ui/input.h"
#include "platform/ui/message.h"
#include "platform/ui/message_box.h"
#include "platform/ui/metrics.h"
#include "platform/ui/modal_hook.h"
#include "platform/ui/window.h"

namespace plat::ui {

namespace detail {

// Reads the pointer stored as a window property at WM_NCCREATE, so it is null before that message,
// after DefDlgProc removes the property at WM_NCDESTROY, and for any window that never got the
// property.
DialogState* DialogStateOf(Hwnd dialog) {
    return reinterpret_cast<DialogState*>(GetProp(dialog, "VxtDialogState"));
}

// Copies the template font into *font and returns true; for a window without dialog state it
// returns false and leaves *font untouched.
bool DialogFontOf(Hwnd dialog, LogFont* font) {
    const DialogState* s = DialogStateOf(dialog);
    if (s == nullptr) {
        return false;
    }
    *font = s->font;
    return true;
}

namespace {

// Only button-class windows whose type bits are plain or default push buttons count; check boxes,
// radio buttons and other button kinds are left out.
bool IsPushButton(Hwnd hwnd) {
    if (GetClassName(hwnd) != kButtonClass) {
        return false;
    }
    const uint32_t kind = StyleOf(hwnd) & BS_TYPEMASK;
    return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
}

}  // namespace

// Visible push buttons in child order, each with its id and caption; RunModalDialogAs hands these
// to the prompt registration.
std::vector<PromptButton> PushButtonsOf(Hwnd dialog) {
    std::vector<PromptButton> buttons;
    for (const Hwnd c : ChildrenInOrder(dialog)) {
        if (IsPushButton(c) && IsWindowVisible(c)) {
            buttons.push_back(PromptButton{GetDlgCtrlID(c), GetWindowText(c)});
        }
    }
    return buttons;
}

// DM_GETDEFID packs the id in the low word and DC_HASDEFID in the high word; anything else,
// including a reply of 0, yields 0.
int DefaultButtonOf(Hwnd dialog) {
    const LResult def = SendMessage(dialog, DM_GETDEFID, 0, 0);
    return HiWord(static_cast<uintptr_t>(def)) == DC_HASDEFID ? LoWord(static_cast<uintptr_t>(def))
                                                              : 0;
}

}  // namespace detail

using namespace detail;

namespace {

// WM_NCCREATE attaches the DialogState passed as createParam before any other message, so
// DialogStateOf works from then on. Every later message goes to the dialog procedure first.
LResult DialogWindowProc(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam) {
    if (message == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CreateStruct*>(lParam);
        SetProp(hwnd, "VxtDialogState", reinterpret_cast<uintptr_t>(cs->createParam));
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    DialogState* s = DialogStateOf(hwnd);
    if (s != nullptr && s->proc != nullptr) {
        const intptr_t handled = s->proc(hwnd, message, wParam, lParam);
        // The WM_INITDIALOG reply is passed back unchanged, zero or not, because
        // CreateDialogIndirect uses it to decide whether to set the focus.
        if (message == WM_INITDIALOG) {
            return handled;
        }
        // A nonzero reply means handled. For the four WM_CTLCOLOR messages the reply itself is
        // returned; for others 0 is returned and DefDlgProc is skipped. A zero reply falls through
        // to DefDlgProc.
        if (handled != 0) {
            return message == WM_CTLCOLORDLG || message == WM_CTLCOLORSTATIC ||
                           message == WM_CTLCOLORBTN || message == WM_CTLCOLOREDIT
                       ? handled
                       : 0;
        }
    }
    return DefDlgProc(hwnd, message, wParam, lParam);
}

void RegisterDialogClass() {
    // call_once makes the registration happen once per process, even when dialogs are first made
    // from several threads.
    static std::once_flag once;
    std::call_once(once, [] {
        WindowClassOptions options;
        options.name = kDialogClass;
        options.procedure = DialogWindowProc;
        RegisterClass(options);
    });
}

// Rounds half away from zero on a 64-bit product, so large values do not overflow before dividing:
// 5*7/2 gives (35+1)/2 = 18, and -5*7/2 gives (-35-1)/2 = -18.
int MulDiv(int value, int multiplier, int divisor) {
    const int64_t product = static_cast<int64_t>(value) * multiplier;
    return static_cast<int>(product >= 0 ? (product + divisor / 2) / divisor
                                         : (product - divisor / 2) / divisor);
}

// A horizontal dialog unit is a quarter of base cx, and a vertical one is an eighth of base cy.
// With base {6,13}, x = 10 gives (60+2)/4 = 15 and y = 8 gives (104+4)/8 = 13. The width is scaled
// on its own and added to left, rather than scaling x+cx.
Rect ToPixels(Size base, int x, int y, int cx, int cy) {
    const int left = MulDiv(x, base.cx, 4);
    const int top = MulDiv(y, base.cy, 8);
    return Rect{left, top, left + MulDiv(cx, base.cx, 4), top + MulDiv(cy, base.cy, 8)};
}

Hwnd FirstTabStop(Hwnd dialog) {
    for (const Hwnd c : ChildrenInOrder(dialog)) {
        // The mask demands both tab stop and visible, and the disabled bit clear; kNoWindow is
        // returned when no child qualifies.
        if ((StyleOf(c) & (WS_TABSTOP | WS_VISIBLE | WS_DISABLED)) == (WS_TABSTOP | WS_VISIBLE)) {
            return c;
        }
    }
    return kNoWindow;
}

Hwnd FindDefaultButton(Hwnd dialog, const DialogState& s) {
    // An id set by DM_SETDEFID wins even if no control has it; then GetDlgItem's empty handle is
    // returned and the styles are not searched.
    if (s.defaultId != 0) {
        return GetDlgItem(dialog, s.defaultId);
    }
    for (const Hwnd c : ChildrenInOrder(dialog)) {
        if (GetClassName(c) == kButtonClass && (StyleOf(c) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            return c;
        }
    }
    return kNoWindow;
}

// The control itself, or the dialog's child that holds it.
Hwnd ControlOf(Hwnd dialog, Hwnd hwnd) {
    // The loop stops only at a direct child of the dialog or at a null handle, so a window outside
    // the dialog yields a null handle.
    while (hwnd && GetParent(hwnd) != dialog) {
        hwnd = GetParent(hwnd);
    }
    return hwnd;
}

// Sends WM_COMMAND with BN_CLICKED as if the control had been pressed. A disabled control blocks
// it. An id with no control still sends, with a zero lParam.
void Command(Hwnd dialog, int id) {
    const Hwnd control = GetDlgItem(dialog, id);
    if (control && !IsWindowEnabled(control)) {
        return;
    }
    SendMessage(dialog, WM_COMMAND, MakeWParam(static_cast<uint16_t>(id), BN_CLICKED),
                static_cast<LParam>(control.value));
}

bool IsFocusable(Hwnd c) {
    // Visible and not disabled; being a tab stop is not required here.
    return (StyleOf(c) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE;
}

}  // namespace

// ---------------------------------------------------------------------------

LogFont DialogFont(const DialogTemplate& dialog) {
    LogFont font;
    // An empty face falls back to "MS Shell Dlg". The height is negative, meaning character height
    // in pixels at 96 per inch. The point size is raised to at least 1: 8 pt gives -(768+36)/72 =
    // -11.
    font.face = dialog.fontFace.empty() ? "MS Shell Dlg" : dialog.fontFace;
    font.height = -MulDiv(std::max(1, dialog.pointSize), 96, 72);
    font.weight = dialog.weight;
    font.italic = dialog.italic;
    return font;
}

Size DialogBaseUnits(const DialogTemplate& dialog) {
    // Measuring text is the dearest step of making a dialog: the units of a
    // font are measured once per process.
    const LogFont font = DialogFont(dialog);
    // The key covers every field that changes the measurement, so fonts differing only in weight
    // or slant are measured apart.
    const std::string key = font.face + "|" + std::to_string(font.height) + "|" +
                            std::to_string(font.weight) + (font.italic ? "|i" : "|");
    static std::mutex mutex;
    static std::map<std::string, Size> measured;
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = measured.find(key);
        if (it != measured.end()) {
            return it->second;
        }
    }
    // The lock is not held while measuring, so two threads may measure the same font; emplace
    // keeps whichever result came first.
    Dc dc = CreateCompatibleDC(nullptr);
    dc.SelectFont(font);
    Size size;
    GetTextExtentPoint(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &size);
    // The base width is the average width of the 52 letters, rounded: an extent of 312 gives
    // 312/26 = 12 and (12+1)/2 = 6. The height is the text height. Both are at least 1, so later
    // divisions and scalings never see 0.
    const Size units{std::max(1, (size.cx / 26 + 1) / 2), std::max(1, size.cy)};
    std::lock_guard<std::mutex> lock(mutex);
    // The cache stops growing at 64 fonts; later fonts are measured again on every dialog.
    if (measured.size() < 64) {
        measured.emplace(key, units);
    }
    return units;
}

// Converts the rectangle in place from dialog units to pixels using this dialog's base units; it
// returns false for a window without dialog state or a null rect.
bool MapDialogRect(Hwnd dialog, Rect* rect) {
    const DialogState* s = DialogStateOf(dialog);
    if (s == nullptr || rect == nullptr) {
        return false;
    }
    *rect = ToPixels(s->baseUnits, rect->left, rect->top, rect->Width(), rect->Height());
    return true;
}

Hwnd CreateDialogIndirect(const DialogTemplate& dialog, Hwnd owner, DialogProc proc,
                          LParam initParam) {
    RegisterDialogClass();
    // The state is built before the window, because WM_NCCREATE must find it in createParam.
    auto state = std::make_unique<DialogState>();
    state->proc = proc;
    state->font = DialogFont(dialog);
    state->baseUnits = DialogBaseUnits(dialog);
    state->fontHandle = CreateFontHandle(state->font);
    // WS_VISIBLE is stripped so the dialog stays hidden while controls are made and WM_INITDIALOG
    // runs; it is shown afterwards only if the template asked.
    const uint32_t style = dialog.style & ~WS_VISIBLE;
    const bool child = (style & WS_CHILD) != 0;
    if (!owner && !child) {
        // A dialog opened with no parent belongs to the caller's active window.
        owner = GetActiveWindow();
    }
    // The template size describes the client area. AdjustWindowRectEx grows it to the frame size,
    // while the template x and y place the window directly.
    const Rect client = ToPixels(state->baseUnits, dialog.x, dialog.y, dialog.cx, dialog.cy);
    uint32_t exStyle = dialog.exStyle;
    if ((style & DS_MODALFRAME) != 0) {
        exStyle |= WS_EX_DLGMODALFRAME;
    }
    if (child) {
        exStyle |= WS_EX_CONTROLPARENT;
    }
    Rect frame{0, 0, client.Width(), client.Height()};
    AdjustWindowRectEx(&frame, style, exStyle);
    CreateWindowOptions options;
    options.className = kDialogClass;
    options.title = dialog.caption;
    options.style = style;
    options.exStyle = exStyle;
    options.x = client.left;
    options.y = client.top;
    options.width = frame.Width();
    options.height = frame.Height();
    options.parent = owner;
    options.createParam = state.get();
    const Hwnd hwnd = CreateWindowEx(options);
    // The unique_ptr still owns the state here and frees it. Because ownedByWindow is still false,
    // a WM_NCDESTROY sent during the failed creation left it alone, so only the font handle needs
    // freeing by hand.
    if (!hwnd) {
        DeleteObject(state->fontHandle);
        return kNoWindow;
    }
    // Set before release so that DefDlgProc frees both the state and the font when the window
    // goes.
    state->ownedByWindow = true;
    DialogState* s = state.release();  // the window owns it now (freed at WM_NCDESTROY)
    for (const DialogItemTemplate& item : dialog.items) {
        const Rect r = ToPixels(s->baseUnits, item.x, item.y, item.cx, item.cy);
        CreateWindowOptions c;
        c.className = item.className;
        c.title = item.text;
        // Controls are forced to be children and never popups.
        c.style = (item.style | WS_CHILD) & ~WS_POPUP;
        c.exStyle = item.exStyle | WS_EX_NOPARENTNOTIFY;
        c.x = r.left;
        c.y = r.top;
        c.width = r.Width();
        c.height = r.Height();
        c.parent = hwnd;
        // The id is cut to 16 bits, so a template id of -1 becomes 65535.
        c.id = static_cast<uintptr_t>(static_cast<uint16_t>(item.id));
        const Hwnd control = CreateWindowEx(c);
        if (control && s->fontHandle != nullptr) {
            SendMessage(control, WM_SETFONT, reinterpret_cast<WParam>(s->fontHandle), 0);
        }
        // One failed control fails the whole dialog; destroying the window frees the state through
        // WM_NCDESTROY.
        if (!control) {
            std::fprintf(stderr, "dialog: control %d of class \"%s\" could not be made\n", item.id,
                         item.className.c_str());
            DestroyWindow(hwnd);
            return kNoWindow;
        }
    }
    const Hwnd first = FirstTabStop(hwnd);
    // WM_INITDIALOG gets the first tab stop in wParam. A nonzero reply asks for default focus, and
    // the tab stop is searched again because the procedure may have changed the controls. IsWindow
    // guards against a procedure that destroyed the dialog during init.
    if (SendMessage(hwnd, WM_INITDIALOG, HwndToWParam(first), initParam) != 0 && IsWindow(hwnd)) {
        const Hwnd focus = FirstTabStop(hwnd);
        if (focus) {
            SetFocus(focus);
        }
    }
    if (IsWindow(hwnd) && (dialog.style & WS_VISIBLE) != 0) {
        ShowWindow(hwnd, SW_SHOW);
    }
    // A dialog destroyed while initialising reports no window.
    return IsWindow(hwnd) ? hwnd : kNoWindow;
}

intptr_t RunModalDialog(Hwnd dialog) {
    return RunModalDialogAs(dialog, ModalKind::Dialog);
}

// The modal loop works on a dialog already made by CreateDialogIndirect: -1 if it has no dialog
// state, if it vanishes, or if WM_QUIT arrives.
intptr_t detail::RunModalDialogAs(Hwnd dialog, ModalKind kind) {
    DialogState* s = DialogStateOf(dialog);
    if (s == nullptr) {
        return -1;
    }
    const Hwnd owner = GetWindow(dialog, GW_OWNER);
    // Centred on the owner, or on the work area, and kept inside it.
    Rect r;
    GetWindowRect(dialog, &r);
    // The area starts as the screen size, then the work area is asked for.
    Rect area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &area);
    Rect around = area;
    if (owner && IsWindowVisible(owner) && !IsIconic(owner)) {
        GetWindowRect(owner, &around);
    }
    int x = around.left + (around.Width() - r.Width()) / 2;
    int y = around.top + (around.Height() - r.Height()) / 2;
    // After centring, the dialog is clamped into the work area, and the top-left edge wins when it
    // is larger than the area. With an area of width 1920, a dialog 400 wide, and an owner at 1800
    // that is 200 wide: x = 1800 - 100 = 1700, clamped to 1520.
    x = std::clamp(x, area.left, std::max(area.left, area.right - r.Width()));
    y = std::clamp(y, area.top, std::max(area.top, area.bottom - r.Height()));
    MoveWindow(dialog, Rect{x, y, x + r.Width(), y + r.Height()}, false);

    // The owner is disabled only if it was enabled, so an owner disabled elsewhere is not enabled
    // at the end.
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled) {
        EnableWindow(owner, false);
    }
    // Cleared so that an EndDialog from an earlier run does not end this one at once.
    s->ended = false;
    ShowWindow(dialog, SW_SHOW);
    SetForegroundWindow(dialog);
    // Focus moves to the first tab stop only when it is not already inside the dialog.
    if (!ControlOf(dialog, GetFocus())) {
        if (const Hwnd first = FirstTabStop(dialog)) {
            SetFocus(first);
        }
    }
    UpdateWindow(dialog);
    PromptRegistration prompt;
    prompt.window = dialog;
    prompt.caption = GetWindowText(dialog);
    prompt.buttons = PushButtonsOf(dialog);
    prompt.defaultButton = DefaultButtonOf(dialog);
    // The answer clicks the button, or sends the command when no control has the id. It then posts
    // WM_NULL to wake GetMessage so the loop rechecks the ended flag.
    prompt.answer = [dialog](int id) {
        // An answer presses the button, so the dialog's handler runs.
        const Hwnd button = GetDlgItem(dialog, id);
        if (button) {
            SendMessage(button, BM_CLICK, 0, 0);
        } else {
            Command(dialog, id);
        }
        PostMessage(dialog, WM_NULL, 0, 0);
    };
    RegisterPrompt(std::move(prompt));
    NotifyModalStart(dialog, kind);

    bool quit = false;
    int quitCode = 0;
    Msg msg;
    // All three conditions are tested again on every pass; destroying the dialog or removing its
    // state ends the loop as surely as EndDialog does.
    while (IsWindow(dialog) && DialogStateOf(dialog) != nullptr && !DialogStateOf(dialog)->ended) {
        // GetMessage returns false for WM_QUIT. The code is kept and posted again after cleanup,
        // so the caller's own loop also stops.
        if (!GetMessage(&msg)) {
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            break;
        }
        // A WM_NULL posted to the thread with no window carries nothing, so it is not dispatched.
        if (msg.message == WM_NULL && msg.hwnd == kNoWindow) {
            continue;
        }
        if (IsDialogMessage(dialog, msg)) {
            continue;
        }
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
    UnregisterPrompt(dialog);
    intptr_t result = -1;
    if (IsWindow(dialog) && DialogStateOf(dialog) != nullptr) {
        // The dialog is only hidden here; destroying it is left to the caller, as
        // DialogBoxIndirect does.
        result = quit ? -1 : DialogStateOf(dialog)->result;
        ShowWindow(dialog, SW_HIDE);
    }
    // The owner is enabled again after the dialog is hidden, and brought forward, so activation
    // returns to it.
    if (ownerWasEnabled && IsWindow(owner)) {
        EnableWindow(owner, true);
        SetForegroundWindow(owner);
    }
    if (quit) {
        PostQuitMessage(quitCode);
    }
    return result;
}

intptr_t DialogBoxIndirect(const DialogTemplate& dialog, Hwnd owner, DialogProc proc,
                           LParam initParam) {
    // The dialog is created, run and destroyed; -1 means it could not be made, or the run failed
    // or was quit.
    const Hwnd hwnd = CreateDialogIndirect(dialog, owner, proc, initParam);
    if (!hwnd) {
        return -1;
    }
    const intptr_t result = RunModalDialog(hwnd);
    if (IsWindow(hwnd)) {
        DestroyWindow(hwnd);
    }
    return result;
}

// Only the flag and the result are recorded; the window stays. The posted WM_NULL makes the modal
// loop take another turn and see the flag.
bool EndDialog(Hwnd dialog, intptr_t result) {
    DialogState* s = DialogStateOf(dialog);
    if (s == nullptr) {
        return false;
    }
    s->ended = true;
    s->result = result;
    PostMessage(dialog, WM_NULL, 0, 0);  // the modal loop looks again
    return true;
}

LResult DefDlgProc(Hwnd dialog, MessageId message, WParam wParam, LParam lParam) {
    DialogState* s = DialogStateOf(dialog);
    switch (message) {
        case WM_NCDESTROY: {
            // Removing the property makes DialogStateOf return null for any later message. The
            // state is deleted only once the window owns it.
            auto* state = reinterpret_cast<DialogState*>(RemoveProp(dialog, "VxtDialogState"));
            if (state != nullptr && state->ownedByWindow) {
                DeleteObject(state->fontHandle);
                delete state;
            }
            return DefWindowProc(dialog, message, wParam, lParam);
        }
        case WM_GETFONT:
            return s != nullptr ? reinterpret_cast<LResult>(s->fontHandle) : 0;
        case WM_ERASEBKGND: {
            Dc* dc = DcFromHandle(reinterpret_cast<HDC>(wParam));
            if (dc != nullptr) {
                Rect client;
                GetClientRect(dialog, &client);
                // The background is filled with the face colour; 1 is returned even when no device
                // context is found, so the background counts as erased.
                FillRect(*dc, client, Brush{kFaceColor});
            }
            return 1;
        }
        case WM_CLOSE: {
            // The close box is Cancel.
            const Hwnd cancel = GetDlgItem(dialog, IDCANCEL);
            // Close acts as Cancel unless a Cancel button exists and is disabled. It is posted
            // rather than sent, and has a zero lParam when there is no such button.
            if (!cancel || IsWindowEnabled(cancel)) {
                PostMessage(dialog, WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED),
                            static_cast<LParam>(cancel.value));
            }
            return 0;
        }
        case WM_COMMAND:
            // A command the dialog procedure leaves unhandled does nothing here.
            return 0;
        case DM_GETDEFID: {
            if (s == nullptr) {
                return 0;
            }
            const Hwnd def = FindDefaultButton(dialog, *s);
            // The id of the found button, else the stored id, which can name a missing control; 0
            // means no default at all.
            const int id = def ? GetDlgCtrlID(def) : s->defaultId;
            return id != 0 ? MakeLParam(static_cast<uint16_t>(id), DC_HASDEFID) : 0;
        }
        case DM_SETDEFID:
            if (s != nullptr) {
                // Only the stored id changes; button styles are not touched. 0 brings back the
                // search for the first default push button.
                s->defaultId = static_cast<int>(wParam);
            }
            return 1;
        case WM_ACTIVATE:
            // On deactivation the focused control is remembered; on any activation it is given the
            // focus again if it still exists.
            if (s != nullptr && LoWord(wParam) == WA_INACTIVE) {
                const Hwnd focus = ControlOf(dialog, GetFocus());
                if (focus) {
                    s->lastFocus = focus;
                }
            } else if (s != nullptr && s->lastFocus && IsWindow(s->lastFocus)) {
                SetFocus(s->lastFocus);
            }
            return DefWindowProc(dialog, message, wParam, lParam);
        default:
            return DefWindowProc(dialog, message, wParam, lParam);
    }
}

Hwnd GetNextDlgTabItem(Hwnd dialog, Hwnd control, bool previous) {
    std::vector<Hwnd> stops;
    // Visible, enabled tab stops in child order, with wrapping at both ends: with stops A, B, C,
    // next from C is A and previous from A is C.
    for (const Hwnd c : ChildrenInOrder(dialog)) {
        if ((StyleOf(c) & WS_TABSTOP) != 0 && IsFocusable(c)) {
            stops.push_back(c);
        }
    }
    if (stops.empty()) {
        return kNoWindow;
    }
    const Hwnd from = ControlOf(dialog, control);
    auto it = std::find(stops.begin(), stops.end(), from);
    if (it == stops.end()) {
        // From a control that is no tab stop: the next tab stop after it.
        const auto all = ChildrenInOrder(dialog);
        auto at = std::find(all.begin(), all.end(), from);
        if (at != all.end()) {
            // The first tab stop at or after the control in child order, or the stop before that
            // one when going back. With no stop after it, or a control outside the dialog, the
            // last stop (going back) or the first is used.
            for (auto n = at; n != all.end(); ++n) {
                auto s = std::find(stops.begin(), stops.end(), *n);
                if (s != stops.end()) {
                    return previous ? (s == stops.begin() ? stops.back() : *(s - 1)) : *s;
                }
            }
        }
        return previous ? stops.back() : stops.front();
    }
    if (previous) {
        return it == stops.begin() ? stops.back() : *(it - 1);
    }
    return (it + 1) == stops.end() ? stops.front() : *(it + 1);
}

Hwnd GetNextDlgGroupItem(Hwnd dialog, Hwnd control, bool previous) {
    const Hwnd from = ControlOf(dialog, control);
    if (!from) {
        return kNoWindow;
    }
    std::vector<Hwnd> group;
    // Members that cannot take focus are dropped, but the starting control is kept so its place in
    // the group is known.
    for (const Hwnd c : GroupOf(from)) {
        if (IsFocusable(c) || c == from) {
            group.push_back(c);
        }
    }
    auto it = std::find(group.begin(), group.end(), from);
    // With fewer than two members, or the start not among them, the control itself is returned, so
    // the caller sees no move.
    if (group.size() < 2 || it == group.end()) {
        return from;
    }
    if (previous) {
        return it == group.begin() ? group.back() : *(it - 1);
    }
    return (it + 1) == group.end() ? group.front() : *(it + 1);
}

bool IsDialogMessage(Hwnd dialog, const Msg& msg) {
    // Only key-down and character messages aimed at the dialog or one of its descendants are
    // taken.
    if (!IsWindow(dialog) || !msg.hwnd || (msg.hwnd != dialog && !IsChild(dialog, msg.hwnd))) {
        return false;
    }
    if (msg.message != WM_KEYDOWN && msg.message != WM_CHAR) {
        return false;
    }
    // A message aimed at the dialog itself has no control, so its code is 0 and nothing is kept
    // for a control.
    const Hwnd control = ControlOf(dialog, msg.hwnd);
    const LResult code =
        control ? SendMessage(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LParam>(&msg))
                : 0;
    if ((code & DLGC_WANTALLKEYS) != 0) {
        return false;
    }
    if (msg.message == WM_CHAR) {
        // Characters of the keys the manager takes are not typed.
        return (msg.wParam == 13 || msg.wParam == 27 || msg.wParam == 9) &&
                       (code & DLGC_WANTCHARS) == 0
                   ? true
                   : msg.wParam == 9 && (code & DLGC_WANTTAB) == 0;
    }
    DialogState* s = DialogStateOf(dialog);
    switch (msg.wParam) {
        case VK_TAB: {
            if ((code & DLGC_WANTTAB) != 0) {
                return false;
            }
            // A negative key state means Shift is down, which moves backward.
            const bool back = GetKeyState(VK_SHIFT) < 0;
            const Hwnd next = GetNextDlgTabItem(dialog, GetFocus(), back);
            if (next) {
                SetFocus(next);
                // Tabbing onto an edit-like control selects all of its text.
                if ((SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0) {
                    SendMessage(next, EM_SETSEL, 0, -1);
                }
            }
            // The key is consumed even when there is no tab stop to move to.
            return true;
        }
        case VK_RETURN: {
            // The focused push button, else the default one.
            int id = 0;
            if (control && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0) {
                id = GetDlgCtrlID(control);
            } else if (s != nullptr) {
                const LResult def = SendMessage(dialog, DM_GETDEFID, 0, 0);
                // Without a default id, Enter means IDOK.
                id = HiWord(static_cast<uintptr_t>(def)) == DC_HASDEFID
                         ? LoWord(static_cast<uintptr_t>(def))
                         : IDOK;
            }
            Command(dialog, id);
            return true;
        }
        case VK_ESCAPE:
            // Escape always sends IDCANCEL, even when the dialog has no Cancel button; Command
            // still blocks a disabled one.
            Command(dialog, IDCANCEL);
            return true;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            // Arrows stay with a control that asks for them, and with messages to the dialog
            // itself.
            if ((code & DLGC_WANTARROWS) != 0 || !control) {
                return false;
            }
            const bool back = msg.wParam == VK_LEFT || msg.wParam == VK_UP;
            const Hwnd next = GetNextDlgGroupItem(dialog, control, back);
            if (next && next != control) {
                SetFocus(next);
                // Moving onto an automatic radio button checks it.
                if ((SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0 &&
                    (StyleOf(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
                    SendMessage(next, BM_CLICK, 0, 0);
                }
            }
            // Consumed even when focus did not move, so the control never sees the arrow.
            return true;
        }
        default:
            return false;
    }
}

bool SetDlgItemText(Hwnd dialog, int id, std::string_view text) {
    const Hwnd item = GetDlgItem(dialog, id);
    return item && SetWindowText(item, text);
}

std::string GetDlgItemText(Hwnd dialog, int id) {
    const Hwnd item = GetDlgItem(dialog, id);
    return item ? GetWindowText(item) : std::string();
}

bool SetDlgItemInt(Hwnd dialog, int id, int value, bool isSigned) {
    // Unsigned output shows the bits of value as an unsigned number, so -1 is written as the
    // largest unsigned value.
    const std::string text =
        isSigned ? std::to_string(value) : std::to_string(static_cast<unsigned>(value));
    return SetDlgItemText(dialog, id, text);
}

std::optional<int> GetDlgItemInt(Hwnd dialog, int id, bool isSigned) {
    std::string text = GetDlgItemText(dialog, id);
    // Empty or all-space text gives no value.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return std::nullopt;
    }
    text.erase(0, first);
    int64_t value = 0;
    const char* end = text.data() + text.size();
    // The parse only has to consume some digits, so trailing text is ignored ("42abc" reads as
    // 42). A leading '+' is not accepted.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Signed values must fit in 32 bits, and unsigned ones must lie between 0 and UINT32_MAX.
    // Unsigned values above INT32_MAX come back as the int with the same bits, so 4294967295
    // returns -1.
    if (ec != std::errc() || ptr == text.data() || (!isSigned && value < 0) ||
        value > (isSigned ? INT32_MAX : int64_t{UINT32_MAX}) || value < INT32_MIN) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

bool CheckDlgButton(Hwnd dialog, int id, uint32_t check) {
    const Hwnd item = GetDlgItem(dialog, id);
    if (!item) {
        return false;
    }
    SendMessage(item, BM_SETCHECK, check, 0);
    return true;
}

uint32_t IsDlgButtonChecked(Hwnd dialog, int id) {
    const Hwnd item = GetDlgItem(dialog, id);
    return item ? static_cast<uint32_t>(SendMessage(item, BM_GETCHECK, 0, 0)) : 0;
}

bool CheckRadioButton(Hwnd dialog, int first, int last, int check) {
    // Every id from first to last is set, checked only for check and unchecked otherwise. Missing
    // ids are skipped, first > last does nothing, and the result is always true.
    for (int id = first; id <= last; ++id) {
        CheckDlgButton(dialog, id, id == check ? BST_CHECKED : BST_UNCHECKED);
    }
    return true;
}

LResult SendDlgItemMessage(Hwnd dialog, int id, MessageId message, WParam wParam, LParam lParam) {
    const Hwnd item = GetDlgItem(dialog, id);
    // 0 when no control has the id, which cannot be told apart from a control replying 0.
    return item ? SendMessage(item, message, wParam, lParam) : 0;
}

}  // namespace plat::ui
