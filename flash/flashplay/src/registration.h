// Glintcast's own registry entry: the class-root key "Glintreg" whose value
// "playflash" names the library's file.
#pragma once

#include <cstdint>
#include <string>

// Longest library path written, in characters of the local charset.
inline constexpr size_t kMaxLibraryPath = 259;

// Sets "playflash" to `libraryPath` (local charset) as expandable text with
// its terminator. A longer path than kMaxLibraryPath writes nothing: a cut
// path would name another file. Always 0.
int32_t RegisterGlintcast(const std::string& libraryPath);
// Deletes the key. Always 0.
int32_t UnregisterGlintcast();
