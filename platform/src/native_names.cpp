/*
 * Converts an entry's on-disk bytes to a wide name and back again. WideEntryName tries valid UTF-8
 * first, then an exact ANSI round trip unless `exists` reports a UTF-8 twin, and falls back to the
 * escape. OtherNativeSpelling runs the other way: for a UTF-8 component it gives the escaped bytes
 * or the ANSI form, which the path resolver then looks for on disk.
 */
#include "native_names.h"

#include "platform/strict_codepage.h"

namespace plat::detail {
namespace {

constexpr char16_t kEscapeBase = 0xF700;

bool IsEscape(char16_t c) {
    // Escaped only maps bytes 0x80..0xFF, so only U+F780..U+F7FF count as escapes.
    return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF;
}

WString Escaped(std::string_view raw) {
    WString name;
    name.reserve(raw.size());
    for (const char c : raw) {
        const auto byte = static_cast<unsigned char>(c);
        // For example, byte 0xE9 becomes U+F7E9, while 'a' stays U+0061.
        name.push_back(byte < 0x80 ? char16_t{byte} : static_cast<char16_t>(kEscapeBase + byte));
    }
    return name;
}

}  // namespace

WString WideEntryName(std::string_view raw, const std::function<bool(const std::string&)>& exists) {
    if (IsUtf8(raw)) {
        return Utf8ToUtf16(raw);
    }
    if (std::optional<WString> ansi = AnsiToUtf16Exact(raw)) {
        // A UTF-8 twin of the same text keeps that name; this one is escaped.
        if (!exists(Utf16ToUtf8(*ansi))) {
            return std::move(*ansi);
        }
    }
    return Escaped(raw);
}

std::optional<std::string> OtherNativeSpelling(std::string_view name) {
    const WString wide = Utf8ToUtf16(name);
    bool escaped = false;
    bool ascii = true;
    for (const char16_t c : wide) {
        escaped = escaped || IsEscape(c);
        ascii = ascii && c < 0x80;
    }
    if (escaped) {
        std::string bytes;
        bytes.reserve(wide.size());
        for (const char16_t c : wide) {
            if (IsEscape(c)) {
                bytes.push_back(static_cast<char>(c - kEscapeBase));
            } else if (c < 0x80) {
                bytes.push_back(static_cast<char>(c));
            } else {
                // A name mixing escapes with other non-ASCII text can't have come from Escaped.
                return std::nullopt;  // an escaped name holds nothing else
            }
        }
        return bytes;
    }
    if (ascii) {
        return std::nullopt;
    }
    std::optional<std::string> ansi = Utf16ToAnsiExact(wide);
    // An ANSI form equal to the UTF-8 bytes spells the same name, so there is no other spelling.
    if (ansi && *ansi == name) {
        return std::nullopt;
    }
    return ansi;
}

}  // namespace plat::detail
