/*
 * Parses a leading decimal integer and saturates it to the int32_t range, so "5000000000" becomes
 * INT32_MAX; null gives 0.
 */
#include "common/number_text.h"

#include <algorithm>
#include <cstdlib>

int32_t ReadDecimalInt32(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    const long long value = std::strtoll(text, nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}
