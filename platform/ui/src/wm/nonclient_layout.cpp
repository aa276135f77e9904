// Where a window's frame, caption, close box and scroll bars lie, and the
// client area they leave.
#include <algorithm>

#include "../wm.h"
#include "platform/ui/message.h"
#include "platform/ui/metrics.h"

namespace plat::ui::detail {

namespace {

// A thick frame wins over a dialog frame, which wins over a plain border; the dialog frame counts
// only when the WS_CAPTION bits that are set equal WS_DLGFRAME alone, and a client edge adds to
// whichever applies.
int FrameThickness(const Window& w) {
    int n = 0;
    if ((w.style & WS_THICKFRAME) != 0) {
        n = GetSystemMetrics(SM_CXFRAME);
    } else if ((w.style & WS_CAPTION) == WS_DLGFRAME) {
        n = GetSystemMetrics(SM_CXDLGFRAME);
    } else if ((w.style & WS_BORDER) != 0) {
        n = GetSystemMetrics(SM_CXBORDER);
    }
    if ((w.exStyle & WS_EX_CLIENTEDGE) != 0) {
        n += GetSystemMetrics(SM_CXEDGE);
    }
    return n;
}

}  // namespace

// The caption is cut from the top, then the vertical bar from the right of what remains, then the
// horizontal bar from the bottom; each part is capped to the space left, so a tiny window gets
// empty parts rather than inverted ones.
NonClientLayout NonClientLayoutLocked(const Window& w) {
    NonClientLayout l;
    const int width = w.rect.Width();
    const int height = w.rect.Height();
    // Capping at half the width and height keeps opposite insets from crossing.
    l.border = std::min({FrameThickness(w), width / 2, height / 2});
    Rect c{l.border, l.border, width - l.border, height - l.border};
    // Both bits of WS_CAPTION must be set for a caption.
    if ((w.style & WS_CAPTION) == WS_CAPTION) {
        const int h = std::min(GetSystemMetrics(SM_CYCAPTION), c.Height());
        l.caption = Rect{c.left, c.top, c.right, c.top + h};
        c.top += h;
        if ((w.style & WS_SYSMENU) != 0) {
            const int box = std::min(GetSystemMetrics(SM_CXSIZE), l.caption.Width());
            l.closeBox =
                Rect{l.caption.right - box, l.caption.top, l.caption.right, l.caption.bottom};
        }
    }
    if ((w.style & WS_VSCROLL) != 0) {
        const int bar = std::min(GetSystemMetrics(SM_CXVSCROLL), c.Width());
        l.vbar = Rect{c.right - bar, c.top, c.right, c.bottom};
        c.right -= bar;
    }
    // Example: 200x100, border 4, caption 18 and bars 16 give vbar {180,22,196,80}, hbar
    // {4,80,180,96} and client {4,22,180,80}.
    if ((w.style & WS_HSCROLL) != 0) {
        const int bar = std::min(GetSystemMetrics(SM_CYHSCROLL), c.Height());
        l.hbar = Rect{c.left, c.bottom - bar, c.right, c.bottom};
        c.bottom -= bar;
        if (!l.vbar.IsEmpty()) {
            l.vbar.bottom = c.bottom;  // the corner square belongs to neither bar
        }
    }
    l.client = c;
    return l;
}

Rect ClientRectLocked(const Window& w) {
    // Most windows have no frame: no layout needed.
    constexpr uint32_t kFrameStyles =
        WS_BORDER | WS_DLGFRAME | WS_THICKFRAME | WS_VSCROLL | WS_HSCROLL;
    // A window with none of these styles needs no layout, so the whole window is client.
    if ((w.style & kFrameStyles) == 0 && (w.exStyle & WS_EX_CLIENTEDGE) == 0) {
        return Rect{0, 0, w.rect.Width(), w.rect.Height()};
    }
    return NonClientLayoutLocked(w).client;
}

Point ClientOriginLocked(const Window& w) {
    const Rect screen = ScreenRectLocked(w);
    const Rect client = ClientRectLocked(w);
    return Point{screen.left + client.left, screen.top + client.top};
}

bool HasFrameLocked(const Window& w) {
    // A frame style whose metrics come to zero still counts as frameless here.
    const Rect client = ClientRectLocked(w);
    return client != Rect{0, 0, w.rect.Width(), w.rect.Height()};
}

void InvalidateFrameLocked(Window& w) {
    InvalidateAllLocked(w, false);
}

// The client size is read under the lock and the message is sent after unlocking, so the WM_SIZE
// handler can call back in; minimised sends a zero size, and other sizes are cut to 16 bits each.
void SendSize(Hwnd hwnd, WParam kind) {
    Rect client;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Window* w = FindLocked(hwnd);
        if (w == nullptr) {
            return;
        }
        client = ClientRectLocked(*w);
    }
    const LParam size = kind == SIZE_MINIMIZED ? 0
                                               : MakeLParam(static_cast<uint16_t>(client.Width()),
                                                            static_cast<uint16_t>(client.Height()));
    SendMessage(hwnd, WM_SIZE, kind, size);
}

}  // namespace plat::ui::detail

namespace plat::ui {

bool AdjustWindowRectEx(Rect* rect, uint32_t style, uint32_t exStyle) {
    if (rect == nullptr) {
        return false;
    }
    // The insets of a window large enough for every part.
    detail::Window probe;
    probe.style = style;
    probe.exStyle = exStyle;
    // A 4096-square probe keeps the half-size and remaining-space caps from shrinking any part, so
    // the insets are the full metrics.
    probe.rect = Rect{0, 0, 4096, 4096};
    const Rect client = detail::ClientRectLocked(probe);
    // Insets push the rectangle outwards: border 4 and caption 18 turn {0,0,100,50} into
    // {-4,-22,104,54}.
    rect->left -= client.left;
    rect->top -= client.top;
    rect->right += probe.rect.right - client.right;
    rect->bottom += probe.rect.bottom - client.bottom;
    return true;
}

}  // namespace plat::ui
