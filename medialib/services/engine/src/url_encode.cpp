/*
 * Percent-encodes a wide string in place through the ANSI code page. The text is narrowed, then
 * each byte of 0x80 or above and each listed special character becomes %XX in upper-case hex, and
 * the result is widened back.
 */
#include "mlsv/engine/url_encode.h"

#include <string_view>

#include "platform/multibyte.h"

namespace {

bool IsEscaped(unsigned char byte) {
    static constexpr std::string_view kSpecial = "\\/:*?\"<>%&| ";
    return byte >= 0x80 || kSpecial.find(static_cast<char>(byte)) != std::string_view::npos;
}

}  // namespace

void UrlEncode(plat::WString& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::string ansi =
        plat::WideToMultiByte(plat::kCodePageAnsi, text).value_or(std::string());
    std::string encoded;
    // Three output bytes per input byte is the most the loop can produce.
    encoded.reserve(ansi.size() * 3);
    for (const char c : ansi) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsEscaped(byte)) {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        } else {
            encoded += c;
        }
    }
    text = plat::MultiByteToWide(plat::kCodePageAnsi, encoded).value_or(plat::WString());
}
