// The walk over a text's ANSI bytes that both kinds of key share.
#include <cwctype>
#include <new>
#include <optional>

#include "pinyin_internal.h"
#include "platform/multibyte.h"

namespace {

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

std::optional<std::string> AnsiKey(plat::WStringView text, AppendForCode append) {
    const std::optional<std::string> bytes =
        plat::WideToMultiByte(plat::kCodePageAnsi, TrimWideSpace(text));
    if (!bytes) {
        return std::nullopt;
    }
    const size_t count = bytes->size();
    std::string key;
    key.reserve(count * 3);
    for (size_t i = 0; i < count;) {
        const auto lead = static_cast<unsigned char>((*bytes)[i]);
        if (lead < 0x80) {
            key.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        const unsigned trail = i + 1 < count ? static_cast<unsigned char>((*bytes)[i + 1]) : 0;
        try {
            append(static_cast<uint32_t>(lead) << 8 | trail, key);
        } catch (const std::bad_alloc&) {
            // Nothing for this pair; the walk goes on after it.
        }
        i += 2;
    }
    return key;
}

}  // namespace

plat::WString WideKey(plat::WStringView text, AppendForCode append) {
    try {
        const std::optional<std::string> key = AnsiKey(text, append);
        // A key holds ASCII only, which every ANSI code page maps to the same
        // characters, so converting it back is a widening.
        return key ? plat::WString(key->begin(), key->end()) : plat::WString();
    } catch (const std::bad_alloc&) {
        return {};
    }
}

std::string NarrowKey(std::string_view text, AppendForCode append) {
    try {
        const std::optional<plat::WString> wide = plat::MultiByteToWide(plat::kCodePageAnsi, text);
        return wide ? AnsiKey(*wide, append).value_or(std::string()) : std::string();
    } catch (const std::bad_alloc&) {
        return {};
    }
}
