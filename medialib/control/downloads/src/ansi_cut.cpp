/*
 * Converts UTF-16 text to the ANSI code page and returns the longest prefix that fits a byte limit
 * without splitting a character. A failed conversion yields an empty string.
 */
#include "mlc/downloads/ansi_cut.h"

#include "platform/multibyte.h"

namespace {

std::string ToAnsi(plat::WStringView text) {
    return plat::WideToMultiByte(plat::kCodePageAnsi, text).value_or(std::string());
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::string AnsiPrefixWithin(plat::WStringView text, size_t maxBytes) {
    std::string whole = ToAnsi(text);
    if (whole.size() <= maxBytes) {
        return whole;
    }
    // Too long: add one character at a time, so the cut falls between two.
    std::string out;
    size_t i = 0;
    // Each step converts one character, counting a surrogate pair as one, and stops at the first
    // character that would pass maxBytes. For example, with maxBytes 3 and two 2-byte characters,
    // only the first is kept.
    while (i < text.size()) {
        size_t units =
            IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]) ? 2 : 1;
        const std::string bytes = ToAnsi(text.substr(i, units));
        if (out.size() + bytes.size() > maxBytes) {
            break;
        }
        out += bytes;
        i += units;
    }
    return out;
}
