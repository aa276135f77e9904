// Where the tuning library finds its plug-in: beside the host's executable,
// in "PlugIns\Tunerfeed.dll".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace airtuner {

// The longest executable path taken (the longest path Windows has).
inline constexpr size_t kMaxExecutablePath = 32767;

// The folder of `executablePath` (everything before its last backslash)
// followed by "\PlugIns\Tunerfeed.dll". Nothing for a path without a
// backslash or longer than kMaxExecutablePath: a path that does not fit is
// never cut short, since a shorter one names another folder.
std::optional<std::u16string> PluginPathFor(std::u16string_view executablePath);

// The path in the narrow form the library loader takes: the ANSI code page
// when it holds every character, else UTF-8 (which the loader also finds).
std::string NarrowPath(std::u16string_view path);

// `name` without white space at either end.
std::u16string TrimmedName(std::u16string_view name);

}  // namespace airtuner
