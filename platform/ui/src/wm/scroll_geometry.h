// The parts of a standard scroll bar: arrows, the track either side of the
// thumb, and the thumb, placed from the bar's range, page and position.
#pragma once

#include "../wm.h"

namespace plat::ui::detail {

struct ScrollBarParts {
    bool vertical = true;
    Rect lineUp;         // top or left arrow
    Rect pageUp;         // track before the thumb
    Rect thumb;          // empty when the range leaves no room to move
    Rect pageDown;       // track after the thumb
    Rect lineDown;       // bottom or right arrow
    int trackStart = 0;  // along the bar, window coordinates
    int trackLength = 0;
    int thumbLength = 0;
};

// Highest position the page allows: max - page + 1 (max without a page).
int MaxScrollPos(const ScrollBarState& s);
// `bar` in window coordinates; the thumb stands at trackPos during a drag.
ScrollBarParts ScrollBarPartsOf(const Rect& bar, bool vertical, const ScrollBarState& s);
// The position a thumb whose start lies at `thumbStart` (along the bar)
// stands for, within min .. MaxScrollPos.
int ScrollPosFromThumb(const ScrollBarParts& parts, const ScrollBarState& s, int thumbStart);

}  // namespace plat::ui::detail
