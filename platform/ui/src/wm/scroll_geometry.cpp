// Scroll bar parts from range, page and position.
#include "scroll_geometry.h"

#include <algorithm>

#include "platform/ui/metrics.h"

namespace plat::ui::detail {

int MaxScrollPos(const ScrollBarState& s) {
    // E.g. max 99, page 30 gives 70; a page of 0 is treated like 1, giving max; the result never
    // drops below min.
    const int64_t top = static_cast<int64_t>(s.max) - std::max<int64_t>(int64_t{s.page} - 1, 0);
    return static_cast<int>(std::max<int64_t>(s.min, top));
}

ScrollBarParts ScrollBarPartsOf(const Rect& bar, bool vertical, const ScrollBarState& s) {
    ScrollBarParts p;
    p.vertical = vertical;
    const int length = vertical ? bar.Height() : bar.Width();
    const int start = vertical ? bar.top : bar.left;
    // Each arrow takes the system metric but at most half the bar, so the two arrows always fit.
    const int arrow =
        std::min(GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CXHSCROLL), length / 2);
    p.trackStart = start + arrow;
    p.trackLength = std::max(0, length - 2 * arrow);

    const int64_t range = static_cast<int64_t>(s.max) - s.min + 1;
    const int minThumb = GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
    int thumb = 0;
    int thumbAt = p.trackStart;
    const int travel = MaxScrollPos(s) - s.min;
    // No thumb when there is nothing to scroll or the track is shorter than the minimum thumb; the
    // track then splits into halves for paging.
    if (range > 0 && travel > 0 && p.trackLength >= minThumb) {
        // The thumb is the page's share of the track (track 100, range 100, page 25 gives 25); a
        // zero page borrows the arrow length. Either is then clamped between the minimum thumb and
        // the track.
        thumb = s.page == 0 ? arrow : static_cast<int>(int64_t{p.trackLength} * s.page / range);
        thumb = std::clamp(thumb, minThumb, p.trackLength);
        const int at = std::clamp(s.tracking ? s.trackPos : s.pos, s.min, MaxScrollPos(s)) - s.min;
        // Position 30 of a 75-step travel with 75 pixels of room puts the thumb 30 pixels down the
        // track.
        thumbAt = p.trackStart + static_cast<int>(int64_t{p.trackLength - thumb} * at / travel);
    }
    p.thumbLength = thumb;

    auto span = [&](int from, int to) {
        return vertical ? Rect{bar.left, from, bar.right, to} : Rect{from, bar.top, to, bar.bottom};
    };
    const int trackEnd = p.trackStart + p.trackLength;
    p.lineUp = span(start, p.trackStart);
    p.lineDown = span(trackEnd, start + length);
    if (thumb > 0) {
        p.thumb = span(thumbAt, thumbAt + thumb);
        p.pageUp = span(p.trackStart, thumbAt);
        p.pageDown = span(thumbAt + thumb, trackEnd);
    } else {
        p.pageUp = span(p.trackStart, p.trackStart + p.trackLength / 2);
        p.pageDown = span(p.trackStart + p.trackLength / 2, trackEnd);
    }
    return p;
}

// Inverse of the thumb placement: room 75, travel 75 and offset 30 give 0 + (2250 + 37) / 75 = 30.
int ScrollPosFromThumb(const ScrollBarParts& parts, const ScrollBarState& s, int thumbStart) {
    const int room = parts.trackLength - parts.thumbLength;
    const int travel = MaxScrollPos(s) - s.min;
    // With no room or no travel, every thumb place maps to min.
    if (room <= 0 || travel <= 0) {
        return s.min;
    }
    const int offset = std::clamp(thumbStart - parts.trackStart, 0, room);
    // Rounded to the nearest position.
    const int64_t pos = s.min + (int64_t{offset} * travel + room / 2) / room;
    return static_cast<int>(std::clamp<int64_t>(pos, s.min, MaxScrollPos(s)));
}

}  // namespace plat::ui::detail
