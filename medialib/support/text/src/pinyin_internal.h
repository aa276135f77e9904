// Pieces shared by the pinyin conversions of this folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/codepage.h"

// First and last level-1 code of the ANSI code page.
inline constexpr uint32_t kFirstLevel1Code = 0xB0A1;
inline constexpr uint32_t kLastLevel1Code = 0xD7F9;

// The syllable of a level-1 code (0xB0A1-0xD7F9), filling the table first
// when needed; an empty string for any other code.
const std::string& SyllableOfCode(uint32_t code);

// What a double-byte character adds to a key: `code` is its two bytes in the
// ANSI code page, first byte high.
using AppendForCode = void (*)(uint32_t code, std::string& key);

// The key of a text: trimmed of white space at its end and then at its start
// (the C library's wide set), converted to the ANSI code page, then walked
// byte by byte: a byte below 0x80 is kept, a byte of 0x80 or more is taken
// with the byte after it (the terminating zero at the very end) and handed to
// `append`. Empty when the text cannot be converted.
plat::WString WideKey(plat::WStringView text, AppendForCode append);

// The same for a narrow text in the ANSI code page, giving narrow bytes.
std::string NarrowKey(std::string_view text, AppendForCode append);
