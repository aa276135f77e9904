// Stepping through UTF-8 text by whole characters.
#pragma once

#include <cstdint>
#include <string_view>

// The leading `characters` characters of UTF-8 text (none for 0 or less).
// A broken sequence counts one byte as one character.
std::string_view Utf8Prefix(std::string_view text, int64_t characters);
