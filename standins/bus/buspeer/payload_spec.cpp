/*
 * Turns the payload words of a script into bytes, and turns bytes back into lower-case hex text.
 * ParsePayloadSpec picks a form by its prefix and returns nullopt for an unknown prefix or a
 * malformed body, so callers can reject the whole line. HexOf only renders bytes and caps its
 * output at a byte limit.
 */
#include "payload_spec.h"

#include <cstdlib>

#include "platform/codepage.h"
#include "platform/hex_digit.h"

namespace {

// substr clamps to the text's length, so text shorter than the prefix compares unequal instead of
// failing.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::optional<std::vector<uint8_t>> ParsePayloadSpec(std::string_view spec) {
    std::vector<uint8_t> bytes;
    if (spec == "empty") {
        return bytes;
    }
    if (StartsWith(spec, "hex:")) {
        const std::string_view hex = spec.substr(4);
        // An odd digit count can't form whole bytes; a bare "hex:" passes and gives an empty
        // payload.
        if (hex.size() % 2 != 0) {
            return std::nullopt;
        }
        for (size_t i = 0; i < hex.size(); i += 2) {
            const int high = plat::HexDigit(hex[i]);
            const int low = plat::HexDigit(hex[i + 1]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            // For example, "0a" gives 0*16+10 = 10.
            bytes.push_back(static_cast<uint8_t>(high * 16 + low));
        }
        return bytes;
    }
    if (StartsWith(spec, "text:")) {
        const plat::WString text = plat::Utf8ToUtf16(spec.substr(5));
        for (char16_t unit : text) {
            // Each UTF-16 unit is stored low byte first, so U+00E9 becomes e9 00.
            bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
            bytes.push_back(static_cast<uint8_t>(unit >> 8));
        }
        // Two zero bytes close the UTF-16 text, so a bare "text:" gives just 00 00.
        bytes.push_back(0);
        bytes.push_back(0);
        return bytes;
    }
    if (StartsWith(spec, "ascii:")) {
        const std::string_view text = spec.substr(6);
        bytes.assign(text.begin(), text.end());
        bytes.push_back(0);
        return bytes;
    }
    if (StartsWith(spec, "bytes:")) {
        const std::string count(spec.substr(6));
        char* end = nullptr;
        const long n = std::strtol(count.c_str(), &end, 10);
        // The *end test rejects trailing characters such as "10k", and the cap is 16<<20 =
        // 16777216 bytes.
        if (count.empty() || *end != 0 || n < 0 || n > (16 << 20)) {
            return std::nullopt;
        }
        bytes.assign(static_cast<size_t>(n), 0);
        return bytes;
    }
    return std::nullopt;
}

std::string HexOf(const uint8_t* bytes, size_t size, size_t limit) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    const size_t shown = size < limit ? size : limit;
    hex.reserve(shown * 2 + 3);
    for (size_t i = 0; i < shown; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 0xF];
    }
    // For example, bytes ab cd ef with limit 2 give "abcd...".
    if (shown < size) {
        hex += "...";
    }
    return hex;
}
