// The default handling of the non-client area: hit codes, dragging by the
// caption, the close box, scroll bar clicks and thumb drags, the cursor
// shape request and the wheel passed up to the parent.
#include "nonclient_input.h"

#include <functional>

#include "../wm.h"
#include "platform/ui/input.h"
#include "platform/ui/message.h"
#include "platform/ui/scroll_bar.h"
#include "scroll_geometry.h"

namespace plat::ui::detail {

namespace {

// Covers the client mouse range WM_MOUSEMOVE through WM_MBUTTONDBLCLK, the wheel and the
// non-client range; TrackLeftButton drops these, apart from moves and the left release, so clicks
// go nowhere while a drag runs.
bool IsMouseMessage(MessageId m) {
    return (m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK) || m == WM_MOUSEWHEEL ||
           (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}

// Reads the thread's messages with the mouse captured until the left
// button goes up, calling `onMove` with each screen position; other
// messages are handled as usual. Returns the release point (screen).
Point TrackLeftButton(Hwnd hwnd, const std::function<void(Point)>& onMove) {
    // A negative GetKeyState means the button is down; if it reads up but an up message is still
    // queued, tracking goes on so that queued release ends the loop.
    Point last;
    GetCursorPos(&last);
    Msg queued;
    const bool upQueued =
        PeekMessage(&queued, kNoWindow, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE) ||
        PeekMessage(&queued, kNoWindow, WM_NCLBUTTONUP, WM_NCLBUTTONUP, PM_NOREMOVE);
    if (GetKeyState(VK_LBUTTON) >= 0 && !upQueued) {
        return last;  // released already
    }
    // Capture keeps moves arriving once the cursor leaves the window.
    SetCapture(hwnd);
    for (;;) {
        Msg m;
        // GetMessage returns false on WM_QUIT; posting it again lets the outer message loop see it
        // too.
        if (!GetMessage(&m)) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
            last = m.pt;
            if (onMove) {
                onMove(last);
            }
        } else if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) {
            last = m.pt;
            break;
        } else if (!IsMouseMessage(m.message)) {
            TranslateMessage(m);
            DispatchMessage(m);
        }
        // A dispatched message may destroy the window or take capture away; the loop then returns
        // without releasing a capture it no longer holds.
        if (!IsWindow(hwnd) || GetCapture() != hwnd) {
            return last;
        }
    }
    if (GetCapture() == hwnd) {
        ReleaseCapture();
    }
    return last;
}

// A snapshot taken under the lock, so the tracking loops run without holding Wm().mutex.
struct Placement {
    NonClientLayout layout;
    Rect screen;  // window rectangle on the screen
    Rect rect;    // window rectangle as positioned (parent client coordinates)
};

// Takes Wm().mutex itself, so the caller must not hold it; false when the handle no longer names a
// window.
bool PlacementOf(Hwnd hwnd, Placement* p) {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    const Window* w = FindLocked(hwnd);
    if (w == nullptr) {
        return false;
    }
    p->layout = NonClientLayoutLocked(*w);
    p->screen = ScreenRectLocked(*w);
    p->rect = w->rect;
    return true;
}

// Example: window at screen (100,50), point (130,60) gives (30,10).
Point ToWindow(const Placement& p, Point screen) {
    return Point{screen.x - p.screen.left, screen.y - p.screen.top};
}

// The new position is the rectangle from button down shifted by the cursor's travel since `start`;
// e.g. rect.left 20, start.x 200, cursor at 215 gives x 35, applied on every move.
void DragByCaption(Hwnd hwnd, Point start) {
    Placement p;
    if (!PlacementOf(hwnd, &p)) {
        return;
    }
    TrackLeftButton(hwnd, [&](Point at) {
        WindowPos pos;
        pos.x = p.rect.left + at.x - start.x;
        pos.y = p.rect.top + at.y - start.y;
        pos.flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
        SetWindowPos(hwnd, pos);
    });
}

void TrackCloseBox(Hwnd hwnd) {
    Placement p;
    if (!PlacementOf(hwnd, &p)) {
        return;
    }
    // The close command fires only if the release lands inside the close box as laid out at button
    // down, so pressing and sliding off cancels it.
    const Point release = TrackLeftButton(hwnd, {});
    if (p.layout.closeBox.Contains(ToWindow(p, release)) && IsWindow(hwnd)) {
        // Each screen coordinate is cut to 16 bits to fit the lParam.
        SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE,
                    MakeLParam(static_cast<uint16_t>(release.x), static_cast<uint16_t>(release.y)));
    }
}

// Caller holds Wm().mutex; null when the window is gone.
ScrollBarState* BarLocked(Hwnd hwnd, bool vertical) {
    Window* w = FindLocked(hwnd);
    return w == nullptr ? nullptr : vertical ? &w->vscroll : &w->hscroll;
}

// The code goes in the low word and the position, cut to 16 bits, in the high word; lParam is
// zero.
void SendScroll(Hwnd hwnd, bool vertical, WParam code, int pos = 0) {
    SendMessage(hwnd, vertical ? WM_VSCROLL : WM_HSCROLL,
                MakeWParam(static_cast<uint16_t>(code), static_cast<uint16_t>(pos)), 0);
}

void RedrawBar(Hwnd hwnd) {
    DrawWindowFrame(hwnd);
    NotifyWindowUpdated(hwnd);
}

void TrackScrollBar(Hwnd hwnd, bool vertical, Point start) {
    Placement p;
    ScrollBarState state;
    {
        // PlacementOf locks and unlocks on its own, so the bar state is read under a second lock;
        // if the window vanishes between, `state` keeps its defaults.
        if (!PlacementOf(hwnd, &p)) {
            return;
        }
        std::lock_guard<std::mutex> lock(Wm().mutex);
        if (ScrollBarState* s = BarLocked(hwnd, vertical)) {
            state = *s;
        }
    }
    // Parts are worked out once at button down and are not recomputed if the range changes during
    // the drag.
    const Rect& bar = vertical ? p.layout.vbar : p.layout.hbar;
    const ScrollBarParts parts = ScrollBarPartsOf(bar, vertical, state);
    const Point at = ToWindow(p, start);
    auto along = [vertical](Point q) { return vertical ? q.y : q.x; };

    if (parts.thumb.Contains(at)) {
        // `grab` keeps the thumb at the same spot under the cursor: thumb top 40, click at 46
        // gives 6, so a cursor at 70 puts the thumb start at 64.
        const int grab = along(at) - (vertical ? parts.thumb.top : parts.thumb.left);
        int track = state.pos;
        // Storing trackPos on the window makes ScrollBarPartsOf draw the thumb there and
        // GetScrollInfo report it for SIF_TRACKPOS.
        auto setTracking = [&](bool on, int pos) {
            std::lock_guard<std::mutex> lock(Wm().mutex);
            if (ScrollBarState* s = BarLocked(hwnd, vertical)) {
                s->tracking = on;
                s->trackPos = pos;
            }
        };
        setTracking(true, track);
        TrackLeftButton(hwnd, [&](Point screen) {
            const int pos = ScrollPosFromThumb(parts, state, along(ToWindow(p, screen)) - grab);
            // SB_THUMBTRACK goes out only when the position actually changes, not on every pixel.
            if (pos != track) {
                track = pos;
                setTracking(true, pos);
                RedrawBar(hwnd);
                SendScroll(hwnd, vertical, SB_THUMBTRACK, pos);
            }
        });
        // SB_THUMBPOSITION is sent while tracking is still set, then the thumb returns to drawing
        // from pos.
        if (IsWindow(hwnd)) {
            SendScroll(hwnd, vertical, SB_THUMBPOSITION, track);
            setTracking(false, track);
            RedrawBar(hwnd);
        }
    } else {
        // SB_ENDSCROLL doubles as "no part hit"; a click on an empty part sends nothing at all.
        WParam code = SB_ENDSCROLL;
        if (parts.lineUp.Contains(at)) {
            code = SB_LINEUP;
        } else if (parts.lineDown.Contains(at)) {
            code = SB_LINEDOWN;
        } else if (parts.pageUp.Contains(at)) {
            code = SB_PAGEUP;
        } else if (parts.pageDown.Contains(at)) {
            code = SB_PAGEDOWN;
        }
        if (code == SB_ENDSCROLL) {
            return;
        }
        // One scroll message per click; holding the button does not repeat it, the loop only waits
        // for the release.
        SendScroll(hwnd, vertical, code);
        TrackLeftButton(hwnd, {});
    }
    // Both the thumb drag and a part click end with SB_ENDSCROLL if the window still exists.
    if (IsWindow(hwnd)) {
        SendScroll(hwnd, vertical, SB_ENDSCROLL);
    }
}

}  // namespace

// The close box is tested before the caption because it lies inside it; points in the outer border
// band give HTBORDER, and what is left (such as the corner square between two bars) gives
// HTNOWHERE.
LResult NonClientHitTest(Hwnd hwnd, Point screen) {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    const Window* w = FindLocked(hwnd);
    if (w == nullptr) {
        return HTNOWHERE;
    }
    const Rect r = ScreenRectLocked(*w);
    if (!r.Contains(screen)) {
        return HTNOWHERE;
    }
    // A window whose layout leaves no insets is client everywhere.
    if (!HasFrameLocked(*w)) {
        return HTCLIENT;
    }
    const NonClientLayout l = NonClientLayoutLocked(*w);
    const Point at{screen.x - r.left, screen.y - r.top};
    if (l.client.Contains(at)) {
        return HTCLIENT;
    }
    if (l.closeBox.Contains(at)) {
        return HTCLOSE;
    }
    if (l.caption.Contains(at)) {
        return HTCAPTION;
    }
    if (l.vbar.Contains(at)) {
        return HTVSCROLL;
    }
    if (l.hbar.Contains(at)) {
        return HTHSCROLL;
    }
    // Window coordinates inset by the border thickness on each side.
    const Rect inner{l.border, l.border, r.Width() - l.border, r.Height() - l.border};
    return inner.Contains(at) ? HTNOWHERE : HTBORDER;
}

// Blocks in the chosen tracking loop until the button is released, then returns 0; other hit codes
// do nothing.
LResult NonClientButtonDown(Hwnd hwnd, WParam hit, Point screen) {
    switch (static_cast<LResult>(hit)) {
        case HTCAPTION:
            DragByCaption(hwnd, screen);
            break;
        case HTCLOSE:
            TrackCloseBox(hwnd);
            break;
        case HTVSCROLL:
            TrackScrollBar(hwnd, true, screen);
            break;
        case HTHSCROLL:
            TrackScrollBar(hwnd, false, screen);
            break;
        default:
            break;
    }
    return 0;
}

LResult DefaultSetCursor(Hwnd hwnd, WParam wParam, LParam lParam) {
    // Only child windows ask their parent, and a nonzero reply from it means the parent has set
    // the cursor.
    const Hwnd parent = GetAncestor(hwnd, GA_PARENT);
    if (parent && (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD) != 0 &&
        SendMessage(parent, WM_SETCURSOR, wParam, lParam) != 0) {
        return 1;
    }
    SetCursor(LoadCursor(IDC_ARROW));
    return 0;
}

LResult DefaultMouseWheel(Hwnd hwnd, WParam wParam, LParam lParam) {
    // Top-level windows stop the wheel here and return 0.
    if ((GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD) == 0) {
        return 0;
    }
    const Hwnd parent = GetAncestor(hwnd, GA_PARENT);
    return parent ? SendMessage(parent, WM_MOUSEWHEEL, wParam, lParam) : 0;
}

}  // namespace plat::ui::detail
