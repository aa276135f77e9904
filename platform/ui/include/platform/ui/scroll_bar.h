// The standard scroll bars of a window (WS_VSCROLL, WS_HSCROLL): range,
// page, position and the position of a thumb drag, as the window's own
// non-client parts.
//
// A bar shows only while its range calls for it: once its page is smaller
// than its range (max - min + 1) the window gets the bar's style, loses the
// bar's width (height) from its client area and hears WM_SIZE; once the range
// fits the page again the bar goes, with the same WM_SIZE. Positions are kept
// within min .. max - page + 1 (min .. max without a page).
//
// The layer draws the bars and turns the mouse on them into WM_VSCROLL /
// WM_HSCROLL requests: arrows SB_LINEUP / SB_LINEDOWN, the track above or
// below the thumb SB_PAGEUP / SB_PAGEDOWN, a thumb drag SB_THUMBTRACK for
// each move and SB_THUMBPOSITION at the release, then SB_ENDSCROLL. The
// window moves its own position in answer (the layer never does).
#pragma once

#include <cstdint>

#include "platform/ui/types.h"

namespace plat::ui {

inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
inline constexpr int SB_BOTH = 3;

inline constexpr uint32_t SIF_RANGE = 0x0001;
inline constexpr uint32_t SIF_PAGE = 0x0002;
inline constexpr uint32_t SIF_POS = 0x0004;
inline constexpr uint32_t SIF_DISABLENOSCROLL = 0x0008;
inline constexpr uint32_t SIF_TRACKPOS = 0x0010;
inline constexpr uint32_t SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

struct ScrollInfo {
    uint32_t mask = SIF_ALL;  // which fields to set or read
    int min = 0;
    int max = 0;
    uint32_t page = 0;
    int pos = 0;
    int trackPos = 0;  // read only: the thumb's place during a drag
};

// Sets the fields named in `info.mask` and returns the new position (0 for
// an invalid window or bar). Redraws the bar when asked.
int SetScrollInfo(Hwnd hwnd, int bar, const ScrollInfo& info, bool redraw = true);
// Reads the fields named in `info->mask`; false for an invalid window or bar.
bool GetScrollInfo(Hwnd hwnd, int bar, ScrollInfo* info);
// Position only; SetScrollPos returns the previous position.
int SetScrollPos(Hwnd hwnd, int bar, int pos, bool redraw = true);
int GetScrollPos(Hwnd hwnd, int bar);
bool SetScrollRange(Hwnd hwnd, int bar, int min, int max, bool redraw = true);
bool GetScrollRange(Hwnd hwnd, int bar, int* min, int* max);
// Shows or hides a bar whatever its range (SB_BOTH for both).
bool ShowScrollBar(Hwnd hwnd, int bar, bool show);

}  // namespace plat::ui
