// Charset conversion between the local charset, UTF-8 and UTF-16.
//
// Conversion is all or nothing: a text that cannot be converted whole comes
// back unchanged (or, as each function says, empty or Latin-1 narrowed). No
// function reports an error; every one returns 0. Safe from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/text_string.h"

// The process-wide local charset name; assign to it to set the charset. An
// empty name means "gb2312". Each direction binds to the name in force at its
// first conversion and keeps it for the life of the process.
CTextString& GetLocalCharsetName();

// True when the bytes form complete UTF-8 sequences of 1 to 6 bytes, with no
// over-long three- to six-byte forms. Zero bytes count as ASCII.
bool IsValidUtf8(size_t length, const char* bytes);

// Valid UTF-8 is copied as it is; anything else is converted from `charset`,
// or copied unchanged when it does not convert. Empty when the charset is
// unknown to the converter.
int LocalToUtf8(std::string_view text, const std::string& charset, CTextString& out);

// UTF-8 converted to `charset`; a text that is not UTF-8 or holds a character
// the charset lacks is copied unchanged. Valid UTF-8 gives an empty output
// when the charset is unknown to the converter.
int Utf8ToLocal(std::string_view text, const std::string& charset, CTextString& out);

// UTF-16 to UTF-8; text that does not convert (an unpaired surrogate) is
// narrowed as WideToNarrow does instead.
int WideToUtf8(std::u16string_view text, CTextString& out);
