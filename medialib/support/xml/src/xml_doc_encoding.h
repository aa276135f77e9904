// Encodings of CXmlDoc's files: the encoding-name table, the declared
// encoding of a text, the UTF-8, UTF-16 and UTF-32 routines, and conversion
// between code pages (UTF-32 by this class, the pages glibc's iconv lacks
// by ICU where it has them, the others by the platform).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace mls::xml {

inline constexpr int kCodePageAnsi = 0;
inline constexpr int kCodePageUtf16 = 1200;
inline constexpr int kCodePageUtf8 = 65001;
inline constexpr int kCodePageUtf32 = 65005;  // 32-bit little-endian code points

struct EncodingName {
    std::u16string_view name;
    int codePage;
};
// The 254 names, in the table's order.
std::span<const EncodingName> EncodingNames();

// 0 for an empty name, 65005 for a name that begins with "UTF-32", -1 for a
// name of 100 characters or more or one that is not in the table; names
// are matched without ASCII case.
int CodePageOfName(plat::WStringView name);

// The encoding a text declares: its XML declaration's, or an HTML page's
// meta charset; empty when none.
plat::WString DeclaredEncoding(plat::WStringView text);

// One UTF-8 sequence at `bytes`: the number of bytes it takes (at least 1
// when `length` > 0) and its code, or kInvalid.
inline constexpr char32_t kInvalid = 0xFFFFFFFF;
size_t DecodeUtf8(const unsigned char* bytes, size_t length, char32_t& code);
// Every byte of 128 or more begins a sequence the decoder accepts.
bool IsUtf8(std::string_view bytes);
// Writes the standard form into `out` (may be null) and returns its length
// in units; 0 for a code the form cannot hold.
int EncodeUtf8(char32_t code, char* out);
int EncodeUtf16(char32_t code, char16_t* out);

// Conversions between code pages. nullopt when a code page cannot be
// converted here (not installed, or UTF-16 where bytes are meant).
std::optional<plat::WString> ToWide(int codePage, std::string_view bytes);
// `lost` tells whether characters became the code page's default
// character (not asked for UTF-8 and UTF-32).
std::optional<std::string> FromWide(int codePage, plat::WStringView wide, bool* lost);
// Between any two code pages; UTF-16 as little-endian bytes. From UTF-32
// only UTF-8 and UTF-16 are targets.
std::optional<std::string> ConvertText(int target, int source, std::string_view data, bool* lost);

// UTF-16 into a buffer of `size` bytes: stops before a character that would
// not fit, writes a terminating zero when there is room; undecodable units
// become "?". Returns the bytes written, the zero not counted.
int Utf16ToUtf8Buffer(plat::WStringView text, char* out, int size);
// A file's UTF-8 bytes as UTF-16 in one pass, NUL bytes left out (and
// counted): the same text as the platform's conversion of the bytes without
// their NULs, a byte that starts no whole sequence giving U+FFFD.
plat::WString Utf8FileText(std::string_view bytes, size_t* nulls);

// UTF-8 up to the first zero or the end; undecodable sequences become "?".
plat::WString Utf8ToUtf16Text(std::string_view bytes);

}  // namespace mls::xml
