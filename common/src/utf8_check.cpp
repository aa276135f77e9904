// UTF-8 validity test of 1- to 6-byte sequences. The masks reject over-long
// three- to six-byte forms; surrogates and values above U+10FFFF in four-byte
// form pass, as the stored texts of the suite have always been judged.
#include <array>
#include <cstdint>

#include "common/charset.h"

namespace {

struct Lead {
    int8_t continuations = -1;  // -1: not a lead byte (continuation byte, FE, FF)
    uint8_t mask = 0;           // bits of which the first continuation needs one
};

constexpr Lead ClassifyLead(unsigned byte) {
    if (byte < 0x80) {
        return {0, 0};
    }
    if ((byte & 0xE0) == 0xC0) {
        return {static_cast<int8_t>((byte & 0x1E) == 0 ? -1 : 1), 0};  // C0, C1 over-long
    }
    if ((byte & 0xF0) == 0xE0) {
        return {2, static_cast<uint8_t>((byte & 0x0F) == 0 ? 0x20 : 0)};
    }
    if ((byte & 0xF8) == 0xF0) {
        return {3, static_cast<uint8_t>((byte & 0x07) == 0 ? 0x30 : 0)};
    }
    if ((byte & 0xFC) == 0xF8) {
        return {4, static_cast<uint8_t>((byte & 0x03) == 0 ? 0x38 : 0)};
    }
    if ((byte & 0xFE) == 0xFC) {
        return {5, static_cast<uint8_t>((byte & 0x01) == 0 ? 0x3C : 0)};
    }
    return {};
}

constexpr std::array<Lead, 256> kLeads = [] {
    std::array<Lead, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        table[byte] = ClassifyLead(byte);
    }
    return table;
}();

}  // namespace

bool IsValidUtf8(size_t length, const char* bytes) {
    const auto* text = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    while (i < length) {
        const Lead lead = kLeads[text[i++]];
        if (lead.continuations == 0) {
            continue;
        }
        if (lead.continuations < 0 || length - i < static_cast<size_t>(lead.continuations)) {
            return false;
        }
        // The first continuation also carries the over-long check.
        if ((text[i] & 0xC0) != 0x80 || (lead.mask != 0 && (text[i] & lead.mask) == 0)) {
            return false;
        }
        for (const size_t end = i + static_cast<size_t>(lead.continuations); ++i < end;) {
            if ((text[i] & 0xC0) != 0x80) {
                return false;
            }
        }
    }
    return true;
}
