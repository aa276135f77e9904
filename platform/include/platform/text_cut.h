// Cutting text to a room counted in storage units (UTF-16 units, UTF-8
// bytes) without splitting a character: a cut never falls between the two
// halves of a surrogate pair or inside a UTF-8 sequence; the character that
// does not fit whole is left out.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/codepage.h"

namespace plat {

// The longest length of at most `maxUnits` at which `text` can be cut.
size_t Utf16CutLength(WStringView text, size_t maxUnits);
// The same for UTF-8; bytes that are not UTF-8 are cut where they stand.
size_t Utf8CutLength(std::string_view text, size_t maxBytes);

}  // namespace plat
