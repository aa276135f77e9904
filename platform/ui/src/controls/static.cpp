// "Static": a text label (left, centred or right, with an end ellipsis on
// request, telling clicks with SS_NOTIFY) or an icon.
#include "control_common.h"

namespace plat::ui::detail {

namespace {

// The icon handle is only stored and handed back; drawing just checks whether it is nonzero.
struct StaticState {
    uintptr_t icon = 0;
};

void Paint(Hwnd hwnd, const StaticState& s) {
    PaintStruct ps;
    Dc dc = BeginPaint(hwnd, &ps);
    PrepareControlDc(hwnd, dc, WM_CTLCOLORSTATIC, kFaceColor);
    Rect client;
    GetClientRect(hwnd, &client);
    const uint32_t style = StyleOf(hwnd);
    const uint32_t kind = style & SS_TYPEMASK;
    // A nonzero icon draws a filled square in the top-left corner, at most 32 pixels and never
    // larger than the client area. A zero handle draws nothing.
    if (kind == SS_ICON) {
        if (s.icon != 0) {
            // Icons have no pictures in this layer: a plain mark stands in.
            const int side = std::min({32, client.Width(), client.Height()});
            const Rect mark{0, 0, side, side};
            FillRect(dc, mark, Brush{Rgb(40, 110, 200)});
            FrameRectColor(dc, mark, kShadowColor);
        }
    } else {
        // Text wraps by default. Styles other than centre and right draw left-aligned.
        uint32_t format = DT_WORDBREAK | DT_NOPREFIX;
        if (kind == SS_CENTER) {
            format |= DT_CENTER;
        } else if (kind == SS_RIGHT) {
            format |= DT_RIGHT;
        }
        // SS_ENDELLIPSIS and SS_CENTERIMAGE each switch to a single line, and both may apply
        // together.
        if ((style & SS_ENDELLIPSIS) != 0) {
            format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_END_ELLIPSIS;
        }
        if ((style & SS_CENTERIMAGE) != 0) {
            format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
        }
        Rect r = client;
        DrawText(dc, GetWindowText(hwnd), &r, format);
    }
    EndPaint(hwnd, ps, dc);
}

}  // namespace

LResult StaticProc(Hwnd hwnd, MessageId message, WParam wParam, LParam lParam) {
    LResult answer = 0;
    auto* s = ControlStateFor<StaticState>(hwnd, message, wParam, lParam, &answer);
    if (s == nullptr) {
        return answer;
    }
    switch (message) {
        case WM_PAINT:
            Paint(hwnd, *s);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case WM_NCHITTEST:
            // A plain label lets clicks through to the window below it.
            return (StyleOf(hwnd) & SS_NOTIFY) != 0 ? HTCLIENT : HTTRANSPARENT;
        case WM_LBUTTONDOWN:
            if ((StyleOf(hwnd) & SS_NOTIFY) != 0) {
                NotifyParent(hwnd, STN_CLICKED);
            }
            return 0;
        case WM_LBUTTONDBLCLK:
            if ((StyleOf(hwnd) & SS_NOTIFY) != 0) {
                NotifyParent(hwnd, STN_DBLCLK);
            }
            return 0;
        case WM_SETTEXT:
        // The default handler stores the text, then the whole label is repainted with erase. Only
        // WM_SETTEXT passes on the default handler's answer.
        case WM_ENABLE: {
            const LResult r = DefWindowProc(hwnd, message, wParam, lParam);
            InvalidateRect(hwnd, nullptr, true);
            return message == WM_SETTEXT ? r : 0;
        }
        // wParam holds the new handle, and the previous one is returned.
        case STM_SETICON: {
            const uintptr_t previous = s->icon;
            s->icon = wParam;
            InvalidateRect(hwnd, nullptr, true);
            return static_cast<LResult>(previous);
        }
        case STM_GETICON:
            return static_cast<LResult>(s->icon);
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace plat::ui::detail
