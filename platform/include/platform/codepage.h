// Text at the boundary to the operating system: the process's ANSI code page
// (what Windows' narrow calls speak; CP936 unless VXT_ACP names another) and
// 16-bit wide text.
//
// Wide text with a counted length, a byte layout or a wire form is char16_t
// (UTF-16LE); wchar_t is 32-bit here and never crosses a record.
#pragma once

#include <string>
#include <string_view>

namespace plat {

using WString = std::u16string;
using WStringView = std::u16string_view;

// The ANSI code page's iconv name ("CP936" unless VXT_ACP is set).
const std::string& AnsiCodePage();

// ANSI to UTF-8. Bytes that do not decode are passed through unchanged.
std::string AnsiToUtf8(std::string_view ansi);

// UTF-8 to ANSI as the system's wide-to-narrow call converts: a character the
// code page lacks becomes the default character "?". `usedDefaultChar`, when
// given, says whether that happened; whoever stores the result where it lasts
// (registry, link, INI) must check it, since the text no longer names what it
// named. Bytes that are not UTF-8 (the undecodable bytes AnsiToUtf8 passes
// through) are given back unchanged, so ANSI text survives the round trip.
std::string Utf8ToAnsi(std::string_view utf8, bool* usedDefaultChar = nullptr);

// UTF-16 <-> UTF-8. Unpaired surrogates and invalid bytes become U+FFFD.
std::string Utf16ToUtf8(WStringView wide);
WString Utf8ToUtf16(std::string_view utf8);

// ANSI <-> UTF-16, through UTF-8 as above.
WString AnsiToUtf16(std::string_view ansi);
std::string Utf16ToAnsi(WStringView wide, bool* usedDefaultChar = nullptr);

// Wide C-string helpers for char16_t.
size_t WideLength(const char16_t* text);

}  // namespace plat
