// Pieces shared by the pinyin conversions of this folder.
#pragma once

#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "platform/codepage.h"

// First and last level-1 code of the ANSI code page.
inline constexpr uint32_t kFirstLevel1Code = 0xB0A1;
inline constexpr uint32_t kLastLevel1Code = 0xD7F9;

// The syllable of a level-1 code (0xB0A1-0xD7F9), filling the table first
// when needed; an empty string for any other code.
const std::string& SyllableOfCode(uint32_t code);

// The entries of the filled table, indexed by code (0 to 65534).
const std::string* FilledPinYinEntries();

// The text without white space at its end and then at its start (the C
// library's wide set), in the ANSI code page. A narrow text is taken from the
// ANSI code page first. nullopt when it cannot be converted.
std::optional<std::string> TrimmedAnsiBytes(plat::WStringView text);
std::optional<std::string> TrimmedAnsiBytes(std::string_view text);

// A key made of a text's trimmed ANSI bytes: a byte below 0x80 is kept, a
// byte of 0x80 or more is taken with the byte after it (the terminating zero
// at the very end) and `append(code, key)` adds what that pair gives, with
// the code's first byte high. A pair whose append runs out of memory adds
// nothing. Empty when the text cannot be converted or memory runs out.
template <typename Key, typename Text, typename Append>
Key MakeKey(const Text& text, Append append) noexcept {
    try {
        const std::optional<std::string> bytes = TrimmedAnsiBytes(text);
        if (!bytes) {
            return Key();
        }
        const size_t count = bytes->size();
        Key key;
        key.reserve(count * 3);
        for (size_t i = 0; i < count;) {
            const auto lead = static_cast<unsigned char>((*bytes)[i]);
            if (lead < 0x80) {
                key.push_back(static_cast<typename Key::value_type>(lead));
                ++i;
                continue;
            }
            const unsigned trail = i + 1 < count ? static_cast<unsigned char>((*bytes)[i + 1]) : 0;
            const size_t before = key.size();
            try {
                append(static_cast<uint32_t>(lead) << 8 | trail, key);
            } catch (const std::bad_alloc&) {
                key.resize(before);  // nothing for this pair; the walk goes on after it
            }
            i += 2;
        }
        return key;
    } catch (const std::bad_alloc&) {
        return Key();
    }
}
