#include "utf8_steps.h"

namespace {

// Bytes of the character starting at `text[at]`: its lead byte's length
// when the continuation bytes are there, else 1.
size_t CharacterLength(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const size_t length = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xE  ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 1;
    if (at + length > text.size()) {
        return 1;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return length;
}

}  // namespace

std::string_view Utf8Prefix(std::string_view text, int64_t characters) {
    size_t end = 0;
    for (int64_t n = 0; n < characters && end < text.size(); ++n) {
        end += CharacterLength(text, end);
    }
    return text.substr(0, end);
}
