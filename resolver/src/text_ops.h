// Text routines of the script engine: ASCII case-insensitive search and
// replace, and the bounded splitter every list reader uses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace linkprobe {

inline constexpr size_t kSplitMaxPieces = 100;
inline constexpr size_t kSplitMaxPieceBytes = 2000;

// First occurrence of `needle` at or after `from`, A-Z and a-z compared alike.
size_t FindNoCase(std::string_view text, std::string_view needle, size_t from = 0);

// Last occurrence of `needle`, ignoring ASCII case; npos for an empty needle.
size_t RFindNoCase(std::string_view text, std::string_view needle);

bool ContainsNoCase(std::string_view text, std::string_view needle);
bool Contains(std::string_view text, std::string_view needle);

// Every non-overlapping occurrence of `search` (ignoring case) replaced.
std::string ReplaceNoCase(std::string_view text, std::string_view search,
                          std::string_view replacement);

// Every non-overlapping exact occurrence of `search` replaced.
std::string ReplaceExact(std::string_view text, std::string_view search,
                         std::string_view replacement);

// Splits `text` at `separator` (searched ignoring case) into at most 100
// pieces of at most 2000 bytes. On overflow it sets the error text and the
// result code and gives no pieces. Readers stop at the first empty piece.
std::vector<std::string> SplitStr(std::string_view text, std::string_view separator);

// The pieces up to, not including, the first empty one.
std::vector<std::string> SplitItems(std::string_view text, std::string_view separator);

// Without trailing blanks, carriage returns, line feeds and tabs.
std::string RightTrim(std::string_view text);

// The first run of non-white-space characters.
std::string_view FirstWord(std::string_view text);

}  // namespace linkprobe
