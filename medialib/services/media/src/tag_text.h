// Text rules of the tags reader and the finder: trimming, file names,
// cleaning a title or album of bracketed parts, dash runs and web
// addresses, and writing a playing time.
#pragma once

#include <cstdint>

#include "platform/codepage.h"

namespace mlsv::media {

// White space as the C library's wide test knows it.
bool IsBlank(char16_t c);

// Removes the characters `drop` accepts from both ends.
template <typename Pred>
void TrimIf(plat::WString& text, Pred drop) {
    size_t begin = 0;
    while (begin < text.size() && drop(text[begin])) {
        ++begin;
    }
    size_t end = text.size();
    while (end > begin && drop(text[end - 1])) {
        --end;
    }
    text = text.substr(begin, end - begin);
}

// The text after the last backslash (the whole text without one).
plat::WString FileNameOf(const plat::WString& path);

// Cleans a title or album in place.
void CleanTagText(plat::WString& text);

// "h:mm:ss" when the hours within the day are above 0, else "m:ss"; the
// RealMedia form writes the minutes of "h:m:ss" without a leading zero.
enum class DurationStyle { WindowsMedia, RealMedia };
plat::WString FormatDuration(uint32_t seconds, DurationStyle style);

}  // namespace mlsv::media
