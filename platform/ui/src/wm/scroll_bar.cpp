// The standard scroll bars' values and their showing and hiding.
#include "platform/ui/scroll_bar.h"

#include <algorithm>

#include "../wm.h"
#include "platform/ui/message.h"
#include "scroll_geometry.h"

namespace plat::ui {

using namespace detail;

namespace {

// Any code other than SB_VERT or SB_HORZ, SB_BOTH included, gives null, which SetScrollInfo
// reports as an invalid parameter.
ScrollBarState* BarLocked(Window& w, int bar) {
    if (bar == SB_VERT) {
        return &w.vscroll;
    }
    if (bar == SB_HORZ) {
        return &w.hscroll;
    }
    return nullptr;
}

uint32_t StyleOfBar(int bar) {
    // Every other code maps to both styles, which is how ShowScrollBar handles SB_BOTH.
    return bar == SB_VERT ? WS_VSCROLL : bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL | WS_HSCROLL;
}

bool NeedsBar(const ScrollBarState& s) {
    // Example: min 0, max 99, page 100 is a span of 100, not more than the page, so no bar; page
    // 50 needs one. The 64-bit sum keeps wide ranges from overflowing.
    return s.max > s.min && int64_t{s.max} - s.min + 1 > int64_t{s.page};
}

// Sets or clears bar styles (lock held); true when the client area changed.
bool SetBarStylesLocked(Window& w, uint32_t bits, bool show) {
    const uint32_t before = w.style;
    w.style = show ? (w.style | bits) : (w.style & ~bits);
    if (w.style == before) {
        return false;
    }
    InvalidateFrameLocked(w);
    return true;
}

// After a change: WM_SIZE when the client area changed, else the bar drawn.
void Finish(Hwnd hwnd, bool resized, bool redraw) {
    if (resized) {
        SendSize(hwnd, SIZE_RESTORED);
    } else if (redraw) {
        DrawWindowFrame(hwnd);
        NotifyWindowUpdated(hwnd);
    }
}

}  // namespace

// Fields are applied in order range, page, position; the page is capped to the range size so the
// position clamp works. E.g. min 0, max 99, page 30 and pos 90 clamp pos to 70. Returns the new
// position, or 0 with the last error set.
int SetScrollInfo(Hwnd hwnd, int bar, const ScrollInfo& info, bool redraw) {
    bool resized = false;
    int pos = 0;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Window* w = FindLocked(hwnd);
        ScrollBarState* s = w != nullptr ? BarLocked(*w, bar) : nullptr;
        if (s == nullptr) {
            SetLastError(w == nullptr ? kErrorInvalidWindowHandle : kErrorInvalidParameter);
            return 0;
        }
        if ((info.mask & SIF_RANGE) != 0) {
            s->min = info.min;
            // A max below min is raised to min, giving a one-value range.
            s->max = std::max(info.min, info.max);
            s->page =
                static_cast<uint32_t>(std::min<int64_t>(s->page, int64_t{s->max} - s->min + 1));
        }
        if ((info.mask & SIF_PAGE) != 0) {
            const int64_t range = int64_t{s->max} - s->min + 1;
            s->page = static_cast<uint32_t>(std::min<int64_t>(info.page, range));
        }
        if ((info.mask & SIF_POS) != 0) {
            s->pos = info.pos;
        }
        // The clamp runs even without SIF_POS, so a new range or page can move the position.
        s->pos = std::clamp(s->pos, s->min, MaxScrollPos(*s));
        pos = s->pos;
        // SIF_DISABLENOSCROLL keeps a bar that is already shown but never shows a hidden one.
        const bool keep =
            (info.mask & SIF_DISABLENOSCROLL) != 0 && (w->style & StyleOfBar(bar)) != 0;
        resized = SetBarStylesLocked(*w, StyleOfBar(bar), NeedsBar(*s) || keep);
    }
    // Runs after the lock is released, since it sends WM_SIZE or draws.
    Finish(hwnd, resized, redraw);
    return pos;
}

// Fields outside the mask are left as they were; unlike SetScrollInfo, no last error is set on
// failure.
bool GetScrollInfo(Hwnd hwnd, int bar, ScrollInfo* info) {
    std::lock_guard<std::mutex> lock(Wm().mutex);
    Window* w = FindLocked(hwnd);
    const ScrollBarState* s = w != nullptr ? BarLocked(*w, bar) : nullptr;
    if (s == nullptr || info == nullptr) {
        return false;
    }
    if ((info->mask & SIF_RANGE) != 0) {
        info->min = s->min;
        info->max = s->max;
    }
    if ((info->mask & SIF_PAGE) != 0) {
        info->page = s->page;
    }
    if ((info->mask & SIF_POS) != 0) {
        info->pos = s->pos;
    }
    if ((info->mask & SIF_TRACKPOS) != 0) {
        // Outside a thumb drag the track position is just pos.
        info->trackPos = s->tracking ? s->trackPos : s->pos;
    }
    return true;
}

int SetScrollPos(Hwnd hwnd, int bar, int pos, bool redraw) {
    // The read and the write take the lock separately, so the returned previous value comes from
    // before the set.
    const int previous = GetScrollPos(hwnd, bar);
    ScrollInfo info;
    info.mask = SIF_POS;
    info.pos = pos;
    SetScrollInfo(hwnd, bar, info, redraw);
    return previous;
}

int GetScrollPos(Hwnd hwnd, int bar) {
    ScrollInfo info;
    info.mask = SIF_POS;
    return GetScrollInfo(hwnd, bar, &info) ? info.pos : 0;
}

bool SetScrollRange(Hwnd hwnd, int bar, int min, int max, bool redraw) {
    ScrollInfo info;
    info.mask = SIF_RANGE;
    info.min = min;
    info.max = max;
    SetScrollInfo(hwnd, bar, info, redraw);
    // Success follows only from the window existing, so a bad bar code on a live window still
    // returns true.
    return IsWindow(hwnd);
}

bool GetScrollRange(Hwnd hwnd, int bar, int* min, int* max) {
    ScrollInfo info;
    info.mask = SIF_RANGE;
    if (!GetScrollInfo(hwnd, bar, &info)) {
        return false;
    }
    if (min != nullptr) {
        *min = info.min;
    }
    if (max != nullptr) {
        *max = info.max;
    }
    return true;
}

bool ShowScrollBar(Hwnd hwnd, int bar, bool show) {
    bool resized = false;
    {
        std::lock_guard<std::mutex> lock(Wm().mutex);
        Window* w = FindLocked(hwnd);
        if (w == nullptr || (bar != SB_HORZ && bar != SB_VERT && bar != SB_BOTH)) {
            return false;
        }
        // With no redraw requested, Finish acts only when the styles actually changed, by sending
        // WM_SIZE.
        resized = SetBarStylesLocked(*w, StyleOfBar(bar), show);
    }
    Finish(hwnd, resized, false);
    return true;
}

}  // namespace plat::ui
