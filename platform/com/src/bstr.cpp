/*
 * Implements length-prefixed UTF-16 strings. Each allocation holds a 4-byte byte count, the text
 * and a terminating zero unit. The pointer handed out points at the text, so freeing and the
 * length queries step back 4 bytes to the prefix. Conversions from and to UTF-8 and ANSI go
 * through UTF-16 views.
 */
#include "platform/com/bstr.h"

#include <cstdlib>
#include <cstring>

namespace plat::com {
namespace {

// The allocation starts 4 bytes before the text, at the length prefix.
uint32_t* PrefixOf(BSTR text) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(text) - sizeof(uint32_t));
}

}  // namespace

BSTR SysAllocStringLen(const char16_t* text, uint32_t length) {
    // Keeps the prefix, the text bytes and the terminator within 32 bits. The largest length
    // accepted is (4294967295 - 8) / 2 = 2147483643 units, which is 4294967286 bytes plus 6.
    if (length > (UINT32_MAX - 8) / 2) {
        return nullptr;
    }
    const size_t bytes = size_t{length} * 2;
    auto* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + bytes + 2));
    if (block == nullptr) {
        return nullptr;
    }
    const uint32_t prefix = static_cast<uint32_t>(bytes);
    std::memcpy(block, &prefix, sizeof prefix);
    auto* units = reinterpret_cast<char16_t*>(block + sizeof(uint32_t));
    // With null text, the string has the requested length, filled with zero units.
    if (text != nullptr) {
        std::memcpy(units, text, bytes);
    } else {
        std::memset(units, 0, bytes);
    }
    // The terminator sits past the counted bytes and is not part of the prefix.
    units[length] = 0;
    return units;
}

BSTR SysAllocString(const char16_t* text) {
    if (text == nullptr) {
        return nullptr;
    }
    // A null input gives a null string, not an empty one.
    return SysAllocStringLen(text, static_cast<uint32_t>(WideLength(text)));
}

void SysFreeString(BSTR text) {
    if (text != nullptr) {
        std::free(PrefixOf(text));
    }
}

uint32_t SysStringByteLen(BSTR text) {
    if (text == nullptr) {
        return 0;
    }
    uint32_t bytes = 0;
    // The prefix is copied out with memcpy rather than read through the cast pointer.
    std::memcpy(&bytes, PrefixOf(text), sizeof bytes);
    return bytes;
}

uint32_t SysStringLen(BSTR text) {
    return SysStringByteLen(text) / 2;
}

WStringView BstrView(BSTR text) {
    return text == nullptr ? WStringView() : WStringView(text, SysStringLen(text));
}

BSTR BstrFromUtf16(WStringView text) {
    return SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
}

BSTR BstrFromUtf8(std::string_view text) {
    return BstrFromUtf16(Utf8ToUtf16(text));
}

BSTR BstrFromAnsi(std::string_view text) {
    return BstrFromUtf16(AnsiToUtf16(text));
}

std::string BstrToUtf8(BSTR text) {
    return Utf16ToUtf8(BstrView(text));
}

std::string BstrToAnsi(BSTR text) {
    return Utf16ToAnsi(BstrView(text));
}

}  // namespace plat::com
