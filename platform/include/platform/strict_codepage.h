// Conversions with the ANSI code page that fail instead of guessing: for
// text that must cross whole (file names on disk, 8-bit tag text), where the
// lenient conversions of codepage.h would pass bytes through unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace plat {

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(std::string_view bytes);

// The text `ansi` holds in the ANSI code page, when every byte decodes and
// the text encodes back to exactly these bytes; else nullopt.
std::optional<WString> AnsiToUtf16Exact(std::string_view ansi);

// The ANSI bytes of `wide`, when every character has its own form there and
// the bytes decode back to exactly this text; else nullopt.
std::optional<std::string> Utf16ToAnsiExact(WStringView wide);

}  // namespace plat
