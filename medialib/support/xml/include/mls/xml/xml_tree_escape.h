// The five predefined XML entities for texts of the object XML tree, which
// neither parses nor writes them by itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Appends `input` to `output` with '"', '&', '\'', '<' and '>' written as
// "&quot;", "&amp;", "&apos;", "&lt;" and "&gt;". Returns the input's length.
size_t EscapeText(std::string_view input, std::string& output);

// Appends `input` to `output` with "&lt;", "&gt;", "&amp;", "&quot;" and
// "&apos;" turned back into their characters. An ampersand that begins none
// of them is dropped; what follows it is copied.
void UnescapeText(std::string_view input, std::string& output);
