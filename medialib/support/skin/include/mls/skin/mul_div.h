// value × multiplier ÷ divisor in 64 bits, rounded half away from zero (the
// system's MulDiv): font heights from points and pixels per inch, picture
// sizes from HIMETRIC. -1 for a divisor of 0.
#pragma once

#include <cstdint>

inline int MulDiv(int value, int multiplier, int divisor) {
    if (divisor == 0) {
        return -1;
    }
    const int64_t product = static_cast<int64_t>(value) * multiplier;
    const int64_t half = (divisor < 0 ? -static_cast<int64_t>(divisor) : divisor) / 2;
    const bool negative = (product < 0) != (divisor < 0);
    const int64_t magnitude = (product < 0 ? -product : product) + half;
    const int64_t quotient = magnitude / (divisor < 0 ? -static_cast<int64_t>(divisor) : divisor);
    return static_cast<int>(negative ? -quotient : quotient);
}
