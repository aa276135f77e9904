/*
 * Implements Automation-style variant handling. VariantClear and VariantCopy manage the strings
 * and interface references a Variant holds, VariantCopyInd follows VT_BYREF references to a plain
 * value, and VariantChangeType converts between the known scalar types. Every conversion goes
 * through a double (NumberOf, then FromNumber with range checks) or through text (TextOf), so
 * booleans become -1 or 0, and strings may hold numbers, booleans or dates. Dates count days from
 * 1899-12-30 with the time of day as the fraction, within years 100 to 9999, and the same helpers
 * serve SystemTime conversion. ComVariant factories build variants of one type each.
 */
#include "platform/com/variant.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "platform/com/dispatch.h"

namespace plat::com {
namespace {

// The types this code can hold directly. Anything else makes VariantClear and VariantCopy fail
// with DISP_E_BADVARTYPE, and VariantChangeType accepts only these as targets.
bool IsKnownScalar(VarType type) {
    switch (type) {
        case VT_EMPTY:
        case VT_NULL:
        case VT_I2:
        case VT_I4:
        case VT_R4:
        case VT_R8:
        case VT_DATE:
        case VT_BSTR:
        case VT_DISPATCH:
        case VT_ERROR:
        case VT_BOOL:
        case VT_UNKNOWN:
        case VT_UI1:
        case VT_UI4:
        case VT_I8:
        case VT_INT:
        case VT_UINT:
            return true;
        default:
            return false;
    }
}

// A by-reference type is known when it points at a VARIANT or at a known scalar other than EMPTY
// and NULL, which have no value to point at: VT_BYREF|VT_I4 passes, VT_BYREF|VT_NULL does not.
bool IsKnown(VarType vt) {
    if ((vt & VT_BYREF) != 0) {
        const VarType base = vt & ~VT_BYREF;
        return base == VT_VARIANT || (IsKnownScalar(base) && base != VT_EMPTY && base != VT_NULL);
    }
    return IsKnownScalar(vt);
}

// ---------------------------------------------------------------------------
// Dates: days from 1899-12-30, by the civil-from-days method on a
// proleptic Gregorian calendar.

constexpr int64_t kEpochShift = 693899;  // days from 0000-03-01 to 1899-12-30
constexpr double kMinDate = -657434.0;   // 0100-01-01
constexpr double kMaxDate = 2958466.0;   // 10000-01-01 (exclusive)

// Counts days relative to 1899-12-30, with March as the first month of the counting year so the
// leap day falls last. For 2000-03-01: era 5, year of era 0, day of year 0, and 5 * 146097 -
// 693899 = 36586.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - kEpochShift;
}

// Inverse of DaysFromCivil: day 36586 gives back 2000-03-01. Negative days are shifted to a
// nonnegative era before division, so the results floor rather than truncate.
void CivilFromDays(int64_t z, int64_t* y, unsigned* m, unsigned* d) {
    z += kEpochShift;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = static_cast<int64_t>(yoe) + era * 400 + (*m <= 2);
}

// Gregorian rule: 1900 is not a leap year, 2000 is.
bool IsLeap(int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned DaysInMonth(int64_t y, unsigned m) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Date from its parts; the day number's sign decides how the time adds.
std::optional<DATE> DateFromParts(int64_t y, unsigned mo, unsigned d, unsigned h, unsigned mi,
                                  unsigned s) {
    // Only years 100 to 9999, with each part checked against its calendar range, so 1900-02-29 is
    // rejected.
    if (y < 100 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 ||
        mi > 59 || s > 59) {
        return std::nullopt;
    }
    const int64_t days = DaysFromCivil(y, mo, d);
    const double time = (h * 3600.0 + mi * 60.0 + s) / 86400.0;
    // Before the epoch the fraction still counts forward from the day's start, so it is subtracted
    // from the negative day number: 1899-12-29 06:00 is day -1 and time 0.25, giving -1.25.
    return days >= 0 ? days + time : days - time;
}

// A split date; dayOfWeek counts from 0 for Sunday.
struct Parts {
    int64_t year;
    unsigned month, day, hour, minute, second, dayOfWeek;
};

// Accepts day parts from kMinDate through the last day before kMaxDate; a value between kMinDate -
// 1 and kMinDate still truncates to the first day.
std::optional<Parts> PartsOfDate(DATE date) {
    if (!std::isfinite(date) || date <= kMinDate - 1.0 || date >= kMaxDate) {
        return std::nullopt;
    }
    double whole = std::trunc(date);
    // Works on the absolute fraction, so -1.25 is day -1 with 21600 seconds, that is 06:00.
    int64_t seconds = std::llround(std::fabs(date - whole) * 86400.0);
    Parts p{};
    // Rounding to whole seconds can reach 86400: 2.9999999 has day 2 and 86400 seconds, so it
    // becomes day 3 at 00:00:00. At the top of the range the next day would fall outside years 100
    // to 9999, so the time is held at 23:59:59 instead.
    if (seconds >= 86400) {  // rounded up into the next day
        CivilFromDays(static_cast<int64_t>(whole + (date >= 0 ? 1 : -1)), &p.year, &p.month,
                      &p.day);
        if (p.year >= 100 && p.year <= 9999) {
            seconds -= 86400;
            whole += date >= 0 ? 1 : -1;
        } else {
            seconds = 86399;  // the last second of the range stays in it
        }
    }
    CivilFromDays(static_cast<int64_t>(whole), &p.year, &p.month, &p.day);
    if (p.year < 100 || p.year > 9999) {
        return std::nullopt;
    }
    p.hour = static_cast<unsigned>(seconds / 3600);
    p.minute = static_cast<unsigned>(seconds / 60 % 60);
    p.second = static_cast<unsigned>(seconds % 60);
    // 1899-12-30 was a Saturday.
    p.dayOfWeek = static_cast<unsigned>(((static_cast<int64_t>(whole) + 6) % 7 + 7) % 7);
    return p;
}

// Empty when the date is out of range. At midnight only the date prints, so 36586 gives
// "2000-03-01" and 36586.5 gives "2000-03-01 12:00:00".
std::string DateText(DATE date) {
    const std::optional<Parts> p = PartsOfDate(date);
    if (!p) {
        return {};
    }
    char text[32];
    if (p->hour == 0 && p->minute == 0 && p->second == 0) {
        std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(p->year), p->month,
                      p->day);
    } else {
        std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u", static_cast<int>(p->year),
                      p->month, p->day, p->hour, p->minute, p->second);
    }
    return text;
}

std::optional<DATE> ParseDateText(const std::string& text) {
    int y = 0;
    unsigned mo = 0, d = 0, h = 0, mi = 0, s = 0;
    int used = 0;
    // Each %n records how far the match got: after the date, after hh:mm, after seconds; it does
    // not count toward n. n is 3, 5 or 6 for a date alone, with hh:mm, or with hh:mm:ss, and used
    // must reach the end of the text. So trailing characters fail, and so does a lone hour
    // ("2000-03-01 12", n = 4).
    const int n = std::sscanf(text.c_str(), "%d-%u-%u%n %u:%u%n:%u%n", &y, &mo, &d, &used, &h, &mi,
                              &used, &s, &used);
    if ((n != 3 && n != 5 && n != 6) || static_cast<size_t>(used) != text.size()) {
        return std::nullopt;
    }
    return DateFromParts(y, mo, d, h, mi, s);
}

// ---------------------------------------------------------------------------
// Conversions go through a double or a text.

std::optional<double> NumberOf(const Variant& v) {
    // VT_NULL, VT_ERROR and interface types have no number and give nullopt through the default
    // case.
    switch (v.vt) {
        case VT_EMPTY:
            return 0.0;
        case VT_I2:
            return v.iVal;
        case VT_I4:
        case VT_INT:
            return v.lVal;
        case VT_R4:
            return v.fltVal;
        case VT_R8:
        case VT_DATE:
            return v.dblVal;
        case VT_BOOL:
            return v.boolVal != 0 ? -1.0 : 0.0;
        case VT_UI1:
            return v.bVal;
        case VT_UI4:
        case VT_UINT:
            return v.ulVal;
        case VT_I8:
            return static_cast<double>(v.llVal);  // exact up to 2^53
        // Text is tried as a boolean word, then as a date, then as a number, so "2000-03-01"
        // yields the day number 36586 rather than failing.
        case VT_BSTR: {
            const std::string text = BstrToUtf8(v.bstrVal);
            if (text == "True" || text == "true") {
                return -1.0;
            }
            if (text == "False" || text == "false") {
                return 0.0;
            }
            if (std::optional<DATE> date = ParseDateText(text)) {
                return *date;
            }
            // An embedded null would end the text strtod sees, so such strings are refused
            // outright.
            if (text.find('\0') != std::string::npos) {
                return std::nullopt;
            }
            const char* begin = text.c_str();
            // Leading and trailing blanks are allowed, but only spaces, and the text must not be
            // blank.
            while (*begin == ' ') {
                ++begin;
            }
            char* end = nullptr;
            const double value = std::strtod(begin, &end);
            if (*begin == '\0' || end == begin) {
                return std::nullopt;
            }
            while (*end == ' ') {
                ++end;
            }
            // Overflowing text such as "1e999", and "inf" or "nan", is rejected here.
            if (*end != '\0' || !std::isfinite(value)) {
                return std::nullopt;
            }
            return value;
        }
        default:
            return std::nullopt;
    }
}

// Whole numbers below 1e15 print without a fraction or exponent, so 3.0 gives "3". Others use 15
// significant digits, so 0.1 gives "0.1" and 1e15 gives "1e+15".
std::string NumberText(double value) {
    char text[40];
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else {
        std::snprintf(text, sizeof text, "%.15g", value);
    }
    return text;
}

// Booleans print as True or False and dates in the DateText form; other numbers go through
// NumberOf and NumberText, so VT_I4 -5 gives "-5".
std::optional<std::string> TextOf(const Variant& v) {
    switch (v.vt) {
        case VT_EMPTY:
            return std::string();
        case VT_BSTR:
            return BstrToUtf8(v.bstrVal);
        case VT_BOOL:
            return std::string(v.boolVal != 0 ? "True" : "False");
        case VT_DATE: {
            std::string text = DateText(v.date);
            if (text.empty()) {
                return std::nullopt;
            }
            return text;
        }
        default:
            if (std::optional<double> n = NumberOf(v)) {
                return NumberText(*n);
            }
            return std::nullopt;
    }
}

// Checks the rounded value against T's limits; a NaN fails every comparison and so never fits.
template <typename T>
bool Fits(double rounded) {
    return rounded >= static_cast<double>(std::numeric_limits<T>::min()) &&
           rounded <= static_cast<double>(std::numeric_limits<T>::max());
}

HResult FromNumber(double value, VarType type, Variant* out) {
    // Integer targets take this rounded value, so 2.5 becomes 2 and 3.5 becomes 4. VT_R4, VT_R8,
    // VT_DATE and VT_BOOL use the value unrounded.
    const double rounded = std::nearbyint(value);  // half to even
    out->vt = type;
    switch (type) {
        case VT_I2:
            if (!Fits<int16_t>(rounded)) {
                return DISP_E_OVERFLOW;
            }
            out->iVal = static_cast<int16_t>(rounded);
            return S_OK;
        case VT_I4:
        case VT_INT:
            if (!Fits<int32_t>(rounded)) {
                return DISP_E_OVERFLOW;
            }
            out->lVal = static_cast<int32_t>(rounded);
            return S_OK;
        case VT_UI1:
            if (!Fits<uint8_t>(rounded)) {
                return DISP_E_OVERFLOW;
            }
            out->bVal = static_cast<uint8_t>(rounded);
            return S_OK;
        case VT_UI4:
        case VT_UINT:
            if (!Fits<uint32_t>(rounded)) {
                return DISP_E_OVERFLOW;
            }
            out->ulVal = static_cast<uint32_t>(rounded);
            return S_OK;
        case VT_I8:
            // 2^63 itself is a double; the largest that fits lies below it.
            if (!(rounded >= -0x1p63 && rounded < 0x1p63)) {
                return DISP_E_OVERFLOW;
            }
            out->llVal = static_cast<int64_t>(rounded);
            return S_OK;
        case VT_R4:
            if (std::fabs(value) > std::numeric_limits<float>::max()) {
                return DISP_E_OVERFLOW;
            }
            out->fltVal = static_cast<float>(value);
            return S_OK;
        case VT_R8:
            out->dblVal = value;
            return S_OK;
        case VT_DATE:
            // The same window PartsOfDate accepts, so any date stored here can be printed and
            // split.
            if (value <= kMinDate - 1.0 || value >= kMaxDate) {
                return DISP_E_OVERFLOW;
            }
            out->date = value;
            return S_OK;
        case VT_BOOL:
            // Any nonzero value, 0.5 included, gives VARIANT_TRUE.
            out->boolVal = value != 0 ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        default:
            return DISP_E_TYPEMISMATCH;
    }
}

// A same-type request copies. NULL and ERROR convert neither to nor from anything else, and
// VT_EMPTY as a target leaves out untouched and succeeds.
HResult Convert(const Variant& src, VarType type, Variant* out) {
    if (src.vt == type) {
        return VariantCopy(out, &src);
    }
    if (src.vt == VT_NULL || type == VT_NULL || type == VT_ERROR || src.vt == VT_ERROR) {
        return DISP_E_TYPEMISMATCH;
    }
    if (type == VT_EMPTY) {
        return S_OK;
    }
    // Interface targets need an interface source. A null pointer converts to a null of the target
    // type; otherwise the object is asked for IUnknown or IDispatch, and the reference the query
    // adds belongs to out.
    if (type == VT_UNKNOWN || type == VT_DISPATCH) {
        if (src.vt != VT_UNKNOWN && src.vt != VT_DISPATCH) {
            return DISP_E_TYPEMISMATCH;
        }
        IUnknown* object = src.punkVal;
        if (object == nullptr) {
            out->vt = type;
            out->punkVal = nullptr;
            return S_OK;
        }
        void* answer = nullptr;
        const HResult hr =
            object->QueryInterface(type == VT_UNKNOWN ? IUnknown::kIid : IDispatch::kIid, &answer);
        if (Failed(hr)) {
            return DISP_E_TYPEMISMATCH;
        }
        out->vt = type;
        out->byref = answer;
        return S_OK;
    }
    // Text targets go through TextOf, so VT_BOOL true becomes "True" and VT_R8 2.5 becomes "2.5".
    if (type == VT_BSTR) {
        std::optional<std::string> text = TextOf(src);
        if (!text) {
            return DISP_E_TYPEMISMATCH;
        }
        out->vt = VT_BSTR;
        out->bstrVal = BstrFromUtf8(*text);
        return out->bstrVal != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    // All other targets go through a number: "True" to VT_I2 gives -1, and "40000" to VT_I2 gives
    // DISP_E_OVERFLOW.
    std::optional<double> number = NumberOf(src);
    if (!number) {
        return DISP_E_TYPEMISMATCH;
    }
    return FromNumber(*number, type, out);
}

}  // namespace

void VariantInit(Variant* v) {
    *v = Variant{};
}

// A variant of unknown type is left untouched. Owned strings are freed and interface references
// released before the variant is reset to VT_EMPTY; by-reference variants release nothing.
HResult VariantClear(Variant* v) {
    if (v == nullptr) {
        return E_POINTER;
    }
    if (!IsKnown(v->vt)) {
        return DISP_E_BADVARTYPE;
    }
    switch (v->vt) {
        case VT_BSTR:
            SysFreeString(v->bstrVal);
            break;
        case VT_UNKNOWN:
        case VT_DISPATCH:
            if (v->punkVal != nullptr) {
                v->punkVal->Release();
            }
            break;
        default:
            break;
    }
    VariantInit(v);
    return S_OK;
}

HResult VariantCopy(Variant* dst, const Variant* src) {
    if (dst == nullptr || src == nullptr) {
        return E_POINTER;
    }
    if (!IsKnown(src->vt)) {
        return DISP_E_BADVARTYPE;
    }
    if (dst == src) {
        return S_OK;
    }
    // The copy's string or reference is made before dst is cleared, so an allocation failure
    // leaves dst unchanged. Other types, by-reference ones included, are copied bit for bit.
    Variant copy = *src;
    if (src->vt == VT_BSTR && src->bstrVal != nullptr) {
        copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
        if (copy.bstrVal == nullptr) {
            return E_OUTOFMEMORY;
        }
    } else if ((src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) && src->punkVal != nullptr) {
        src->punkVal->AddRef();
    }
    VariantClear(dst);
    *dst = copy;
    return S_OK;
}

// Follows VT_BYREF|VT_VARIANT chains to their end, copies the pointed-to value into a plain
// variant of the base type, and lets VariantCopy duplicate any string or interface reference.
HResult VariantCopyInd(Variant* dst, const Variant* src) {
    if (src == nullptr) {
        return E_POINTER;
    }
    if ((src->vt & VT_BYREF) == 0) {
        return VariantCopy(dst, src);
    }
    const VarType base = src->vt & ~VT_BYREF;
    if (src->byref == nullptr) {
        return E_POINTER;
    }
    if (base == VT_VARIANT) {
        return VariantCopyInd(dst, src->pvarVal);
    }
    Variant value;
    value.vt = base;
    switch (base) {
        case VT_I2:
            value.iVal = *src->piVal;
            break;
        case VT_BOOL:
            value.boolVal = *src->pboolVal;
            break;
        case VT_UI1:
            value.bVal = *static_cast<const uint8_t*>(src->byref);
            break;
        // Four-byte values, a float included, are copied as raw bits through the 32-bit member.
        case VT_R4:
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_ERROR:
            value.lVal = *src->plVal;
            break;
        default:  // 8-byte values and pointers
            value.raw = *static_cast<const int64_t*>(src->byref);
            break;
    }
    return VariantCopy(dst, &value);
}

// The flags argument is unused. Dereferencing and conversion happen in separate variants before
// dst is cleared, so dst may be the same variant as src, and a failed conversion leaves dst
// unchanged.
HResult VariantChangeType(Variant* dst, const Variant* src, uint16_t, VarType type) {
    if (dst == nullptr || src == nullptr) {
        return E_POINTER;
    }
    if (!IsKnownScalar(type)) {
        return DISP_E_BADVARTYPE;
    }
    ComVariant value;
    HResult hr = VariantCopyInd(&value, src);
    if (Failed(hr)) {
        return hr;
    }
    Variant converted;
    hr = Convert(value, type, &converted);
    if (Failed(hr)) {
        return hr;
    }
    VariantClear(dst);
    *dst = converted;
    return S_OK;
}

// Returns 1 on success, and 0 on a null pointer or a date outside years 100 to 9999; only year
// through second are read.
int SystemTimeToVariantTime(const SystemTime& time, DATE* date) {
    if (date == nullptr) {
        return 0;
    }
    const std::optional<DATE> value =
        DateFromParts(time.year, time.month, time.day, time.hour, time.minute, time.second);
    if (!value) {
        return 0;
    }
    *date = *value;
    return 1;
}

// Takes the day of week from PartsOfDate and always sets the last field to zero; returns 0 for an
// out-of-range date or a null pointer.
int VariantTimeToSystemTime(DATE date, SystemTime* time) {
    const std::optional<Parts> p = PartsOfDate(date);
    if (!p || time == nullptr) {
        return 0;
    }
    *time = SystemTime{static_cast<uint16_t>(p->year),      static_cast<uint16_t>(p->month),
                       static_cast<uint16_t>(p->dayOfWeek), static_cast<uint16_t>(p->day),
                       static_cast<uint16_t>(p->hour),      static_cast<uint16_t>(p->minute),
                       static_cast<uint16_t>(p->second),    0};
    return 1;
}

// ---------------------------------------------------------------------------

namespace {

// A variant of `type` whose value `set` writes.
template <typename Set>
ComVariant Holding(VarType type, Set set) {
    ComVariant v;
    v.vt = type;
    set(v);
    return v;
}

}  // namespace

ComVariant ComVariant::I2(int16_t value) {
    return Holding(VT_I2, [&](Variant& v) { v.iVal = value; });
}

ComVariant ComVariant::I4(int32_t value) {
    return Holding(VT_I4, [&](Variant& v) { v.lVal = value; });
}

ComVariant ComVariant::I8(int64_t value) {
    return Holding(VT_I8, [&](Variant& v) { v.llVal = value; });
}

ComVariant ComVariant::R8(double value) {
    return Holding(VT_R8, [&](Variant& v) { v.dblVal = value; });
}

ComVariant ComVariant::Bool(bool value) {
    return Holding(VT_BOOL, [&](Variant& v) { v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE; });
}

ComVariant ComVariant::Date(DATE value) {
    return Holding(VT_DATE, [&](Variant& v) { v.date = value; });
}

ComVariant ComVariant::Wide(WStringView text) {
    return Holding(VT_BSTR, [&](Variant& v) { v.bstrVal = BstrFromUtf16(text); });
}

// UTF-8 and ANSI text both become UTF-16 first and are then stored by Wide.
ComVariant ComVariant::Utf8(std::string_view text) {
    return Wide(Utf8ToUtf16(text));
}

ComVariant ComVariant::Ansi(std::string_view text) {
    return Wide(AnsiToUtf16(text));
}

// The variant takes a reference of its own, so the caller keeps the one it passed in; Dispatch
// does the same.
ComVariant ComVariant::Unknown(IUnknown* object) {
    if (object != nullptr) {
        object->AddRef();
    }
    return Holding(VT_UNKNOWN, [&](Variant& v) { v.punkVal = object; });
}

ComVariant ComVariant::Dispatch(IDispatch* object) {
    if (object != nullptr) {
        object->AddRef();
    }
    return Holding(VT_DISPATCH, [&](Variant& v) { v.pdispVal = object; });
}

// Holds only the pointer: the target is not copied and must outlive the variant, and
// VariantCopyInd reads through it.
ComVariant ComVariant::RefTo(Variant* target) {
    return Holding(VT_BYREF | VT_VARIANT, [&](Variant& v) { v.pvarVal = target; });
}

}  // namespace plat::com
