/*
 * Provides a length-prefixed UTF-16 string, the variant reset used for host slots, and a
 * calendar-to-DATE conversion. Each string block holds a 32-bit byte count, then the UTF-16 units,
 * then a zero unit. Callers hold a pointer to the units; SysFreeString and BstrView step back four
 * bytes from it to reach the count. For that reason only strings from SysAllocString may be passed
 * to them.
 */
#include "tunerinput/kqz_variant.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace kqz {

BSTR SysAllocString(plat::WStringView text) {
    // Keeps the byte count plus prefix and terminator within 32 bits; longer text yields null.
    constexpr size_t kMaxUnits = (std::numeric_limits<uint32_t>::max() / 2) - 2;
    if (text.size() > kMaxUnits) {
        return nullptr;
    }
    const uint32_t bytes = static_cast<uint32_t>(text.size() * sizeof(char16_t));
    auto* block = static_cast<uint8_t*>(std::malloc(sizeof(uint32_t) + bytes + sizeof(char16_t)));
    if (block == nullptr) {
        return nullptr;
    }
    std::memcpy(block, &bytes, sizeof bytes);
    auto* units = reinterpret_cast<char16_t*>(block + sizeof(uint32_t));
    std::copy(text.begin(), text.end(), units);
    units[text.size()] = 0;
    return units;
}

void SysFreeString(BSTR text) {
    if (text != nullptr) {
        std::free(reinterpret_cast<uint8_t*>(text) - sizeof(uint32_t));
    }
}

plat::WStringView BstrView(BSTR text) {
    if (text == nullptr) {
        return {};
    }
    uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<const uint8_t*>(text) - sizeof(uint32_t), sizeof bytes);
    return plat::WStringView(text, bytes / sizeof(char16_t));
}

void VariantInit(Variant* v) {
    *v = Variant{};
}

void VariantClear(Variant* v) {
    if (v->vt == VT_BSTR) {
        SysFreeString(v->bstrVal);
    }
    VariantInit(v);
}

// Worked example for 1970-01-01: y=1969, era=4, yearOfEra=369, dayOfYear=306 and dayOfEra=135080.
// Then era*146097+dayOfEra is 719468, so daysSince1970 is 0 and the DATE is 25569.
DATE DateFromCalendar(int year, int month, int day, int hour, int minute, int second) {
    // Days from 1970-01-01 of a civil date (the era-based day count).
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const double daysSince1970 = era * 146097.0 + dayOfEra - 719468.0;
    constexpr double kDaysFrom1899To1970 = 25569.0;
    const double days = kDaysFrom1899To1970 + daysSince1970;
    const double timeOfDay = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    // Before the epoch the fraction still counts forward from the day's start.
    return days >= 0 ? days + timeOfDay : days - timeOfDay;
}

}  // namespace kqz
