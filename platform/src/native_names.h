// Names of entries on disk that are not UTF-8 (bytes in the ANSI code page,
// as copied from the system's original platform, or plain bytes), and the
// wide names the system's calls give them. Every entry gets a wide name that
// opens it again:
//   - valid UTF-8: its text;
//   - else a name in the ANSI code page that decodes and encodes back
//     exactly: its text, unless an entry of that UTF-8 spelling exists
//     beside it;
//   - else an escape: ASCII bytes as they are, every other byte b as the
//     private-use character U+F700 + b (U+F780..U+F7FF). Such names show
//     as boxes, survive every UTF-8 or UTF-16 store, and map back byte for
//     byte.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace plat::detail {

// The wide name of the entry `raw`; `exists` tells whether an entry of a
// given UTF-8 spelling exists in the same folder.
WString WideEntryName(std::string_view raw, const std::function<bool(const std::string&)>& exists);

// The on-disk spelling that the UTF-8 component `name` stands for when it is
// no UTF-8 name on disk: the bytes of an escaped name, else the ANSI form
// of a name outside ASCII. nullopt when there is no other spelling.
std::optional<std::string> OtherNativeSpelling(std::string_view name);

}  // namespace plat::detail
