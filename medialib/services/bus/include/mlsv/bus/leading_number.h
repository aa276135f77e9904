// The value of a text's leading decimal digits, as the bus's number texts
// carry them: 0 when the text starts with anything else, clamped to int32.
#pragma once

#include <cstdint>
#include <string_view>

template <typename Char>
int32_t LeadingNumber(std::basic_string_view<Char> text) {
    int64_t value = 0;
    for (Char c : text) {
        if (c < Char('0') || c > Char('9')) {
            break;
        }
        value = value * 10 + (c - Char('0'));
        if (value > INT32_MAX) {
            return INT32_MAX;
        }
    }
    return static_cast<int32_t>(value);
}
