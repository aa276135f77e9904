/*
 * Caps a string at a length derived from a pixel width, without ending it on a lead surrogate.
 */
#include "mls/widgets/shown_text.h"

#include <algorithm>

plat::fw::CString TextShownIn(const plat::fw::CString& text, int widthPx) {
    // Width 100 keeps 2 * 101 + 1 = 203 units, and a negative width counts as 0, keeping 3.
    int keep = 2 * (std::max(widthPx, 0) + 1) + 1;
    if (text.GetLength() <= keep) {
        return text;
    }
    if (const char16_t last = text[keep - 1]; last >= 0xD800 && last <= 0xDBFF) {
        --keep;
    }
    return text.Left(keep);
}
