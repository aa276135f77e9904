/*
 * Converts bytes to base32 text and back by shifting each input unit into a 32-bit accumulator
 * while a counter tracks its pending low bits; encoding emits a character per five pending bits,
 * decoding a byte per eight.
 */
#include "mls/hash/base32.h"

#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

// The 5-bit value of a character, or -1 for a character that is skipped.
int DecodeCharacter(char c) {
    if (c >= 'a' && c <= 'z') {
        return c - 'a';
    }
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    // '2' to '7' continue after 'Z' as values 26 to 31.
    if (c >= '2' && c <= '7') {
        return c - '2' + 26;
    }
    return -1;
}

}  // namespace

char* Base32Encode(const uint8_t* data, uint32_t length, char* output) {
    char* out = output;
    uint32_t bits = 0;
    int count = 0;
    for (uint32_t i = 0; i < length; ++i) {
        bits = (bits << 8) | data[i];
        count += 8;
        while (count >= 5) {
            count -= 5;
            *out++ = kAlphabet[(bits >> count) & 31];
        }
    }
    // Leftover bits are moved to the top of one last character, so byte 0xFF gives '7' (31) and
    // then '4' (28).
    if (count > 0) {
        *out++ = kAlphabet[(bits << (5 - count)) & 31];
    }
    *out = '\0';
    return output;
}

uint32_t Base32EncodedLength(uint32_t length) {
    const uint64_t bits = uint64_t{length} * 8;
    // Adds one for a partial last character and one for the terminator: 20 bytes give 32 + 0 + 1 =
    // 33.
    return static_cast<uint32_t>(bits / 5 + (length % 5 != 0 ? 1 : 0) + 1);
}

void Base32Decode(const char* text, uint32_t length, uint8_t* output) {
    std::memset(output, 0, Base32DecodedLength(length));
    uint32_t bits = 0;
    int count = 0;
    uint8_t* out = output;
    for (uint32_t i = 0; i < length; ++i) {
        const int value = DecodeCharacter(text[i]);
        if (value < 0) {
            continue;
        }
        bits = (bits << 5) | static_cast<uint32_t>(value);
        count += 5;
        if (count >= 8) {
            count -= 8;
            *out++ |= static_cast<uint8_t>(bits >> count);
        }
    }
    // Leftover bits become one more byte even when they are zero, so "74" decodes to 0xFF then
    // 0x00.
    if (count > 0) {
        *out |= static_cast<uint8_t>(bits << (8 - count));
    }
}

uint32_t Base32DecodedLength(uint32_t length) {
    const uint64_t bits = uint64_t{length} * 5;
    return static_cast<uint32_t>(bits / 8 + (bits % 8 != 0 ? 1 : 0));
}
