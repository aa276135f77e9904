// Text rules of the tags reader: cleaning a title or album of bracketed
// parts, dash runs and web addresses, and writing a playing time.
#pragma once

#include <cstdint>

#include "platform/codepage.h"

namespace mlsv::media {

// Cleans a title or album in place.
void CleanTagText(plat::WString& text);

// "h:mm:ss" when the hours within the day are above 0, else "m:ss"; the
// RealMedia form writes the minutes of "h:m:ss" without a leading zero.
enum class DurationStyle { WindowsMedia, RealMedia };
plat::WString FormatDuration(uint32_t seconds, DurationStyle style);

}  // namespace mlsv::media
