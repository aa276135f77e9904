// "Button": push buttons (default or not), check boxes, radio buttons that
// group by WS_GROUP, group boxes and owner-drawn buttons.
#include <algorithm>

#include "control_common.h"
#include "platform/ui/input.h"

namespace plat::ui::detail {

namespace {

struct ButtonState {
    // Holds whatever value BM_SETCHECK last stored, not only checked or unchecked.
    WParam check = BST_UNCHECKED;
    bool pressed = false;   // drawn pushed (button down with the pointer on it)
    bool tracking = false;  // the left button went down on it
    bool focused = false;
};

// The button kind is the type field of the style, masked by BS_TYPEMASK.
uint32_t KindOf(Hwnd hwnd) {
    return StyleOf(hwnd) & BS_TYPEMASK;
}

bool IsRadio(uint32_t kind) {
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

void Redraw(Hwnd hwnd) {
    InvalidateRect(hwnd, nullptr, false);
}

// Auto check boxes toggle, and auto radio buttons uncheck their group and check themselves. Every
// kind then sends BN_CLICKED, so a plain BS_CHECKBOX only notifies and leaves its state alone.
void Clicked(Hwnd hwnd, ButtonState& s) {
    const uint32_t kind = KindOf(hwnd);
    if (kind == BS_AUTOCHECKBOX) {
        // Any state other than checked, an indeterminate one included, becomes checked.
        s.check = s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        Redraw(hwnd);
    } else if (kind == BS_AUTORADIOBUTTON) {
        for (const Hwnd other : GroupOf(hwnd)) {
            // Only auto radio buttons of the button class in the group are cleared. Manual radio
            // buttons and other controls keep their state.
            if (other != hwnd && GetClassName(other) == kButtonClass &&
                (StyleOf(other) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
                SendMessage(other, BM_SETCHECK, BST_UNCHECKED, 0);
            }
        }
        s.check = BST_CHECKED;
        Redraw(hwnd);
    }
    NotifyParent(hwnd, BN_CLICKED);
}

void Paint(Hwnd hwnd, ButtonState& s) {
    PaintStruct ps;
    Dc dc = BeginPaint(hwnd, &ps);
    Rect client;
    GetClientRect(hwnd, &client);
    const uint32_t style = StyleOf(hwnd);
    const uint32_t kind = style & BS_TYPEMASK;
    // For owner-drawn buttons the parent paints via WM_DRAWITEM, given the client rectangle and
    // the pressed, disabled and focus bits. EndPaint still runs, and without a parent nothing is
    // drawn.
    if (kind == BS_OWNERDRAW) {
        DrawItemStruct item;
        item.CtlType = ODT_BUTTON;
        item.CtlID = static_cast<uint32_t>(GetDlgCtrlID(hwnd));
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = (s.pressed ? ODS_SELECTED : 0) |
                         (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED) | (s.focused ? ODS_FOCUS : 0);
        item.hwndItem = hwnd;
        item.hDC = HandleOf(dc);
        item.rcItem = client;
        const Hwnd parent = GetParent(hwnd);
        if (parent) {
            SendMessage(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LParam>(&item));
        }
        EndPaint(hwnd, ps, dc);
        return;
    }
    PrepareControlDc(hwnd, dc, WM_CTLCOLORBTN, kFaceColor);
    const std::string text = GetWindowText(hwnd);
    if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) {
        FillRect(dc, client, Brush{s.pressed ? Rgb(204, 228, 247) : Rgb(225, 225, 225)});
        // The frame is highlighted for a default or focused button, and a default button gets a
        // second inner frame.
        FrameRectColor(dc, client,
                       kind == BS_DEFPUSHBUTTON || s.focused ? kHighlightColor : kShadowColor);
        if (kind == BS_DEFPUSHBUTTON) {
            FrameRectColor(dc, Rect{1, 1, client.right - 1, client.bottom - 1}, kHighlightColor);
        }
        Rect r = client;
        DrawText(dc, text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else if (kind == BS_GROUPBOX) {
        // The frame starts half a line down so the label sits on its top edge, and the label's
        // background is filled over the frame. With a 16-pixel line the frame's top is at 8.
        const int line = ControlLineHeight(hwnd);
        FrameRectColor(dc, Rect{0, line / 2, client.right, client.bottom}, kShadowColor);
        Size size;
        GetTextExtentPoint(dc, text, &size);
        Rect label{8, 0, 12 + size.cx, line};
        FillRect(dc, label, Brush{kFaceColor});
        label.left += 2;
        DrawText(dc, text, &label, DT_LEFT | DT_SINGLELINE);
    } else {
        // A 13-pixel box centred vertically: a client 21 high gives top 4. When checked, a radio
        // gets a 5-pixel square from 4 to 9; a check box gets a 7-pixel square from 3 to 10.
        const int box = 13;
        const int top = (client.Height() - box) / 2;
        const Rect mark{0, top, box, top + box};
        FillRect(dc, mark, Brush{kWindowColor});
        FrameRectColor(dc, mark, s.focused ? kHighlightColor : kShadowColor);
        if (s.check == BST_CHECKED) {
            const Rect dot = IsRadio(kind) ? Rect{4, top + 4, 9, top + 9}
                                           : Rect{3, top + 3, box - 3, top + box - 3};
            FillRect(dc, dot, Brush{kTextColor});
        }
        // The label starts 5 pixels right of the box.
        Rect r{box + 5, 0, client.right, client.bottom};
        DrawText(dc, text, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    EndPaint(hwnd, ps, dc);
}

}  // namespace

LResult ButtonProc(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam) {
    LResult answer = 0;
    // A null state means the message was already answered, with the value left in answer.
    auto* s = ControlStateFor<ButtonState>(hwnd, message, wParam, lParam, &answer);
    if (s == nullptr) {
        return answer;
    }
    const uint32_t kind = KindOf(hwnd);
    switch (message) {
        case WM_PAINT:
            Paint(hwnd, *s);
            return 0;
        case WM_ERASEBKGND:
            // Returning 1 reports the background as erased and leaves all drawing to WM_PAINT.
            return 1;
        case WM_GETDLGCODE:
            if (kind == BS_DEFPUSHBUTTON) {
                return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            }
            if (kind == BS_PUSHBUTTON || kind == BS_OWNERDRAW) {
                return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            }
            if (IsRadio(kind)) {
                return DLGC_BUTTON | DLGC_RADIOBUTTON;
            }
            return kind == BS_GROUPBOX ? DLGC_STATIC : DLGC_BUTTON;
        case WM_NCHITTEST:
            // HTTRANSPARENT lets clicks on a group box reach the windows beneath it.
            return kind == BS_GROUPBOX ? HTTRANSPARENT
                                       : DefWindowProc(hwnd, message, wParam, lParam);
        case WM_LBUTTONDBLCLK:
            // An owner-drawn button (or one asking for notifications) tells
            // the double click instead of a second click.
            if (kind == BS_OWNERDRAW || IsRadio(kind) || (StyleOf(hwnd) & BS_NOTIFY) != 0) {
                NotifyParent(hwnd, BN_DOUBLECLICKED);
                return 0;
            }
            // Other kinds take a double click as a second press.
            [[fallthrough]];
        case WM_LBUTTONDOWN:
            // Capture keeps the release coming here even when the pointer leaves the button.
            s->tracking = true;
            s->pressed = true;
            SetCapture(hwnd);
            if (GetFocus() != hwnd) {
                SetFocus(hwnd);
            }
            Redraw(hwnd);
            return 0;
        case WM_MOUSEMOVE:
            if (s->tracking) {
                Rect client;
                GetClientRect(hwnd, &client);
                const bool inside =
                    client.Contains(Point{XFromLParam(lParam), YFromLParam(lParam)});
                // While tracking, pressed follows the pointer: dragging out draws the button up
                // and back in draws it pushed. It redraws only on a change.
                if (inside != s->pressed) {
                    s->pressed = inside;
                    Redraw(hwnd);
                }
            }
            return 0;
        case WM_LBUTTONUP: {
            // A click needs the release while still pressed, so releasing outside the button
            // cancels.
            const bool click = s->tracking && s->pressed;
            s->tracking = false;
            s->pressed = false;
            if (GetCapture() == hwnd) {
                ReleaseCapture();
            }
            Redraw(hwnd);
            if (click) {
                Clicked(hwnd, *s);
            }
            return 0;
        }
        case WM_CAPTURECHANGED:
            // Losing capture mid-press cancels the press without a click.
            if (s->tracking) {
                s->tracking = false;
                s->pressed = false;
                Redraw(hwnd);
            }
            return 0;
        case WM_KEYDOWN:
            // The !pressed test ignores key repeats while Space is held.
            if (wParam == VK_SPACE && !s->pressed) {
                s->pressed = true;
                Redraw(hwnd);
            }
            return 0;
        case WM_KEYUP:
            // The click happens on release only if the press still holds; losing focus in between
            // clears pressed and cancels it.
            if (wParam == VK_SPACE && s->pressed) {
                s->pressed = false;
                Redraw(hwnd);
                Clicked(hwnd, *s);
            }
            return 0;
        case WM_SETFOCUS:
            s->focused = true;
            Redraw(hwnd);
            if ((StyleOf(hwnd) & BS_NOTIFY) != 0) {
                NotifyParent(hwnd, BN_SETFOCUS);
            }
            return 0;
        case WM_KILLFOCUS:
            s->focused = false;
            if (s->pressed) {
                s->pressed = false;
                s->tracking = false;
            }
            Redraw(hwnd);
            if ((StyleOf(hwnd) & BS_NOTIFY) != 0) {
                NotifyParent(hwnd, BN_KILLFOCUS);
            }
            return 0;
        case WM_ENABLE:
            Redraw(hwnd);
            return 0;
        case WM_SETTEXT: {
            const LResult r = DefWindowProc(hwnd, message, wParam, lParam);
            Redraw(hwnd);
            return r;
        }
        case BM_GETCHECK:
            return static_cast<LResult>(s->check);
        case BM_SETCHECK:
            // Stores any wParam value and redraws only when it changed.
            if (s->check != wParam) {
                s->check = wParam;
                Redraw(hwnd);
            }
            return 0;
        case BM_GETSTATE:
            // The stored check value combined with the pushed and focus bits.
            return static_cast<LResult>(s->check) | (s->pressed ? BST_PUSHED : 0) |
                   (s->focused ? BST_FOCUS : 0);
        case BM_SETSTATE:
            // Changes only the drawn state; tracking is untouched, so no click can follow.
            s->pressed = wParam != 0;
            Redraw(hwnd);
            return 0;
        case BM_SETSTYLE: {
            // Replaces the low 16 bits of the style and keeps the high ones: style 0x50010001 with
            // wParam 0 becomes 0x50010000. A nonzero lParam redraws.
            const uint32_t style =
                (StyleOf(hwnd) & ~0xFFFFu) | (static_cast<uint32_t>(wParam) & 0xFFFF);
            SetWindowLongPtr(hwnd, GWL_STYLE, static_cast<intptr_t>(style));
            if (lParam != 0) {
                Redraw(hwnd);
            }
            return 0;
        }
        case BM_CLICK:
            // A disabled button ignores BM_CLICK; otherwise the click runs without drawing a
            // press.
            if (IsWindowEnabled(hwnd)) {
                Clicked(hwnd, *s);
            }
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace plat::ui::detail
