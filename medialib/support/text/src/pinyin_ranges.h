// The syllable range table behind the pinyin keys: 396 rows in code order,
// each covering the codes from its first code up to the next row's first
// code, the last one up to 0xD7F9, so together they cover every 16-bit value
// from 0xB0A1 to 0xD7F9 once. The rows are generated at build time from
// data/pinyin_syllables.txt, which the build checks.
#pragma once

#include <cstddef>
#include <cstdint>

struct PinYinRange {
    uint32_t firstCode;  // the code sits in the low 16 bits
    uint32_t codeCount;
    char syllable[8];  // lower-case ASCII, NUL-padded, at most 6 letters
};
static_assert(sizeof(PinYinRange) == 16, "a range row is 16 bytes");

inline constexpr size_t kPinYinRangeCount = 396;
extern const PinYinRange kPinYinRanges[kPinYinRangeCount];
