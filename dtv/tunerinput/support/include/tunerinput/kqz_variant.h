// The counted texts and variants that carry the arguments and answers of
// host commands (kqz_host.h), with the Windows layouts and values.
//
// These are the plug-in's own until the platform's component core is
// linked in; their names follow it, so this header can then alias the core's
// types and functions instead. A BSTR points at its first UTF-16 unit, with
// the byte length in the 32 bits before it and a zero unit after it; a null
// BSTR is the empty text. Dates are days since 1899-12-30 00:00, the
// fraction being the time of day (1970-01-01 is 25569.0).
#pragma once

#include <cstdint>

#include "platform/codepage.h"

namespace kqz {

using BSTR = char16_t*;

// A new BSTR holding the text; null when out of memory.
BSTR SysAllocString(plat::WStringView text);
void SysFreeString(BSTR text);
// The text of a BSTR (empty for null).
plat::WStringView BstrView(BSTR text);

using VarType = uint16_t;
inline constexpr VarType VT_EMPTY = 0;
inline constexpr VarType VT_I4 = 3;
inline constexpr VarType VT_DATE = 7;
inline constexpr VarType VT_BSTR = 8;
inline constexpr VarType VT_BOOL = 11;
inline constexpr VarType VT_I8 = 20;

using DATE = double;
using VARIANT_BOOL = int16_t;

struct Variant {
    VarType vt = VT_EMPTY;
    uint16_t reserved1 = 0;
    uint16_t reserved2 = 0;
    uint16_t reserved3 = 0;
    union {
        int64_t llVal = 0;
        int32_t lVal;
        DATE date;
        VARIANT_BOOL boolVal;
        BSTR bstrVal;
    };
};
static_assert(sizeof(Variant) == 16);

void VariantInit(Variant* v);
// Frees the BSTR a variant holds and leaves it VT_EMPTY.
void VariantClear(Variant* v);

// The date of a calendar day and time (proleptic Gregorian calendar).
DATE DateFromCalendar(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

}  // namespace kqz
