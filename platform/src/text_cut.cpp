#include "platform/text_cut.h"

namespace plat {

namespace {

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
bool IsContinuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

size_t Utf16CutLength(WStringView text, size_t maxUnits) {
    if (maxUnits >= text.size()) {
        return text.size();
    }
    if (maxUnits > 0 && IsHighSurrogate(text[maxUnits - 1]) && IsLowSurrogate(text[maxUnits])) {
        return maxUnits - 1;
    }
    return maxUnits;
}

size_t Utf8CutLength(std::string_view text, size_t maxBytes) {
    if (maxBytes >= text.size()) {
        return text.size();
    }
    // A sequence has at most three continuation bytes; back up to its lead.
    size_t cut = maxBytes;
    while (cut > 0 && maxBytes - cut < 3 && IsContinuation(text[cut])) {
        --cut;
    }
    const auto lead = static_cast<unsigned char>(text[cut]);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // No lead byte there, or its sequence ends before the room does: the
    // bytes at the cut are not one character to keep whole.
    return cut + length > maxBytes && lead >= 0xC0 ? cut : maxBytes;
}

}  // namespace plat
