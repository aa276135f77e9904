// Cutting UTF-8 label texts without splitting a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace osd {

// The first `maxCharacters` characters of `text`. A byte that does not start
// a well-formed sequence counts as one character, so any input is cut at a
// boundary that never splits a valid character.
std::string Utf8Prefix(std::string_view text, size_t maxCharacters);

// Length in bytes of the UTF-8 character that starts at text[0] (1 for a
// byte that does not start a well-formed sequence); 0 for empty text.
size_t Utf8CharacterLength(std::string_view text);

}  // namespace osd
