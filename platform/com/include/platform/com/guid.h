// Class and interface ids: 128-bit values with the Windows layout and the
// registry text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/hex_digit.h"

namespace plat::com {

struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};

    friend constexpr bool operator==(const Guid&, const Guid&) = default;
    friend constexpr auto operator<=>(const Guid&, const Guid&) = default;
};
using Iid = Guid;
using Clsid = Guid;
static_assert(sizeof(Guid) == 16);

inline constexpr Guid GUID_NULL{};

namespace detail {

using plat::HexDigit;

// Reads `count` hex digits at `at`; false on anything else.
constexpr bool ReadHex(std::string_view text, size_t at, size_t count, uint64_t* value) {
    uint64_t v = 0;
    for (size_t i = 0; i < count; ++i) {
        const int d = HexDigit(text[at + i]);
        if (d < 0) {
            return false;
        }
        v = v * 16 + static_cast<uint64_t>(d);
    }
    *value = v;
    return true;
}

}  // namespace detail

// Parses "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", with or without braces.
constexpr std::optional<Guid> ParseGuid(std::string_view text) {
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
        text = text.substr(1, 36);
    }
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' ||
        text[23] != '-') {
        return std::nullopt;
    }
    Guid g;
    uint64_t v = 0;
    if (!detail::ReadHex(text, 0, 8, &v)) {
        return std::nullopt;
    }
    g.data1 = static_cast<uint32_t>(v);
    if (!detail::ReadHex(text, 9, 4, &v)) {
        return std::nullopt;
    }
    g.data2 = static_cast<uint16_t>(v);
    if (!detail::ReadHex(text, 14, 4, &v)) {
        return std::nullopt;
    }
    g.data3 = static_cast<uint16_t>(v);
    constexpr size_t kByteAt[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (size_t i = 0; i < 8; ++i) {
        if (!detail::ReadHex(text, kByteAt[i], 2, &v)) {
            return std::nullopt;
        }
        g.data4[i] = static_cast<uint8_t>(v);
    }
    return g;
}

// An id written in the source; a malformed text does not compile.
consteval Guid MakeGuid(std::string_view text) {
    const std::optional<Guid> g = ParseGuid(text);
    if (!g) {
        throw "malformed id";
    }
    return *g;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case, as the registry
// holds it.
std::string GuidToString(const Guid& guid);

}  // namespace plat::com

template <>
struct std::hash<plat::com::Guid> {
    size_t operator()(const plat::com::Guid& g) const noexcept {
        uint64_t tail = 0;
        for (uint8_t b : g.data4) {
            tail = (tail << 8) | b;
        }
        return std::hash<uint64_t>{}(tail ^
                                     (uint64_t{g.data1} << 32 | uint64_t{g.data2} << 16 | g.data3));
    }
};
