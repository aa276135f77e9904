// The text that both kinds of key are made from.
#include <cwctype>

#include "pinyin_internal.h"
#include "platform/multibyte.h"

namespace {

// Trims the end before the start, testing each UTF-16 unit with the C library's iswspace; text
// made only of white space ends as an empty view into the caller's text.
plat::WStringView TrimWideSpace(plat::WStringView text) {
    auto isSpace = [](char16_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; };
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

}  // namespace

std::optional<std::string> TrimmedAnsiBytes(plat::WStringView text) {
    return plat::WideToMultiByte(plat::kCodePageAnsi, TrimWideSpace(text));
}

// nullopt when MultiByteToWide cannot take the text from the ANSI code page; otherwise the wide
// form is trimmed and converted back.
std::optional<std::string> TrimmedAnsiBytes(std::string_view text) {
    const std::optional<plat::WString> wide = plat::MultiByteToWide(plat::kCodePageAnsi, text);
    return wide ? TrimmedAnsiBytes(plat::WStringView(*wide)) : std::nullopt;
}
