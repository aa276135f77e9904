// The value of one hexadecimal digit, for the parsers of addresses, class
// ids and escaped texts.
#pragma once

namespace plat {

// 0 to 15, or -1 for a character that is no hexadecimal digit.
constexpr int HexDigit(char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}

}  // namespace plat
