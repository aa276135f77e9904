// The rule for names the user gives to playlists and categories, which also
// name files: not empty, not starting with ".", and free of the characters a
// file name may not hold.
#pragma once

#include <string_view>

// True when `name` may name a playlist or a category.
constexpr bool IsValidItemName(std::u16string_view name) {
    if (name.empty() || name.front() == u'.') {
        return false;
    }
    for (char16_t c : name) {
        if (c < 0x20 || std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos) {
            return false;
        }
    }
    return true;
}
