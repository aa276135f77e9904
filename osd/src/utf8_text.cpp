/*
 * Measures UTF-8 characters by their lead and continuation bytes, and cuts texts at character
 * boundaries.
 */
#include "utf8_text.h"

namespace osd {

size_t Utf8CharacterLength(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    }
    // A sequence that the end of the text cuts short, or one with a byte that is not a
    // continuation, counts as one byte.
    if (length > text.size()) {
        return 1;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return length;
}

std::string Utf8Prefix(std::string_view text, size_t maxCharacters) {
    size_t bytes = 0;
    // Each step advances by at least one byte, because nonempty text never measures 0, so the loop
    // always ends.
    for (size_t count = 0; count < maxCharacters && bytes < text.size(); ++count) {
        bytes += Utf8CharacterLength(text.substr(bytes));
    }
    return std::string(text.substr(0, bytes));
}

}  // namespace osd
