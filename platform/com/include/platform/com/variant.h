// Variants: a type tag and a value, the argument and result type of
// dispatch calls and events. The layout is the Windows one (a 16-bit type,
// three reserved words, an 8-byte value).
//
// Types held: VT_EMPTY, VT_NULL, VT_I2, VT_I4, VT_R4, VT_R8, VT_DATE,
// VT_BSTR, VT_DISPATCH, VT_ERROR, VT_BOOL (VARIANT_TRUE is -1), VT_UNKNOWN,
// VT_UI1, VT_UI4, VT_I8, VT_INT, VT_UINT, and VT_BYREF with a pointer to any of
// these or to a VT_VARIANT. A variant owns its BSTR and holds a reference
// on its interface; a by-reference variant owns nothing.
//
// Dates (VT_DATE) are days since 1899-12-30 00:00; the fraction is the time
// of day, counted from the start of the day whatever the sign of the day
// (-1.25 is 1899-12-29 06:00).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

namespace plat::com {

class IDispatch;

using VarType = uint16_t;
inline constexpr VarType VT_EMPTY = 0;
inline constexpr VarType VT_NULL = 1;
inline constexpr VarType VT_I2 = 2;
inline constexpr VarType VT_I4 = 3;
inline constexpr VarType VT_R4 = 4;
inline constexpr VarType VT_R8 = 5;
inline constexpr VarType VT_DATE = 7;
inline constexpr VarType VT_BSTR = 8;
inline constexpr VarType VT_DISPATCH = 9;
inline constexpr VarType VT_ERROR = 10;
inline constexpr VarType VT_BOOL = 11;
inline constexpr VarType VT_VARIANT = 12;
inline constexpr VarType VT_UNKNOWN = 13;
inline constexpr VarType VT_UI1 = 17;
inline constexpr VarType VT_UI4 = 19;
inline constexpr VarType VT_I8 = 20;  // also what carries an address between modules
inline constexpr VarType VT_INT = 22;
inline constexpr VarType VT_UINT = 23;
inline constexpr VarType VT_BYREF = 0x4000;
inline constexpr VarType VT_TYPEMASK = 0x0FFF;

using VARIANT_BOOL = int16_t;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;
using DATE = double;

struct Variant {
    VarType vt = VT_EMPTY;
    uint16_t reserved1 = 0;
    uint16_t reserved2 = 0;
    uint16_t reserved3 = 0;
    union {
        int64_t raw = 0;
        int16_t iVal;
        int32_t lVal;
        float fltVal;
        double dblVal;
        DATE date;
        VARIANT_BOOL boolVal;
        HResult scode;
        uint8_t bVal;
        uint32_t ulVal;
        int64_t llVal;
        int32_t intVal;
        uint32_t uintVal;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        // By reference (VT_BYREF | type).
        int16_t* piVal;
        int32_t* plVal;
        double* pdblVal;
        VARIANT_BOOL* pboolVal;
        BSTR* pbstrVal;
        Variant* pvarVal;
        void* byref;
    };
};
static_assert(sizeof(Variant) == 16);

// Flags of VariantChangeType (accepted; conversions ignore the locale).
inline constexpr uint16_t VARIANT_NOVALUEPROP = 0x01;
inline constexpr uint16_t VARIANT_ALPHABOOL = 0x02;

void VariantInit(Variant* v);
// Frees what the variant owns and leaves it VT_EMPTY. DISP_E_BADVARTYPE for
// a type this layer does not know (the variant is left as it was).
HResult VariantClear(Variant* v);
// dst = a copy of src (a new BSTR, one more interface reference); dst is
// cleared first. By-reference variants are copied as pointers.
HResult VariantCopy(Variant* dst, const Variant* src);
// The same, reading through a by-reference source.
HResult VariantCopyInd(Variant* dst, const Variant* src);
// dst = src converted to `type` (dst may be src). Numbers convert with
// rounding half to even and DISP_E_OVERFLOW outside the target's range;
// VT_BOOL is VARIANT_TRUE for any non-zero value; texts are parsed as
// decimal numbers (or "True"/"False", or a date "YYYY-MM-DD[ hh:mm[:ss]]"),
// and numbers, booleans ("True"/"False") and dates (that same form, the
// time left out at midnight) are written as texts; VT_EMPTY converts to 0
// or the empty text; interfaces convert between VT_UNKNOWN and VT_DISPATCH
// by asking the object. Anything else is DISP_E_TYPEMISMATCH, and on any
// failure dst is left as it was.
HResult VariantChangeType(Variant* dst, const Variant* src, uint16_t flags, VarType type);

// Calendar time with the Windows layout (dayOfWeek: 0 is Sunday).
struct SystemTime {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t dayOfWeek = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
};
// Date and back, for years 100 to 9999; false (0) outside or for a field out
// of range. Milliseconds are ignored going to a date, as on the original, and
// a date's time rounds to the nearest second coming back.
int SystemTimeToVariantTime(const SystemTime& time, DATE* date);
int VariantTimeToSystemTime(DATE date, SystemTime* time);

// A variant that clears itself, with constructors for the common types.
class ComVariant : public Variant {
public:
    ComVariant() = default;
    ComVariant(const ComVariant& other) { VariantCopy(this, &other); }
    ComVariant(const Variant& other) { VariantCopy(this, &other); }
    ComVariant(ComVariant&& other) noexcept : Variant(other) { VariantInit(&other); }
    ComVariant& operator=(const ComVariant& other) {
        VariantCopy(this, &other);
        return *this;
    }
    ComVariant& operator=(ComVariant&& other) noexcept {
        if (this != &other) {
            VariantClear(this);
            static_cast<Variant&>(*this) = other;
            VariantInit(&other);
        }
        return *this;
    }
    ~ComVariant() { VariantClear(this); }

    static ComVariant I2(int16_t value);
    static ComVariant I4(int32_t value);
    static ComVariant I8(int64_t value);
    static ComVariant R8(double value);
    static ComVariant Bool(bool value);
    static ComVariant Date(DATE value);
    static ComVariant Utf8(std::string_view text);  // VT_BSTR
    static ComVariant Ansi(std::string_view text);  // VT_BSTR
    static ComVariant Wide(WStringView text);       // VT_BSTR
    static ComVariant Unknown(IUnknown* object);    // one more reference
    static ComVariant Dispatch(IDispatch* object);  // one more reference
    // A by-reference variant pointing at `target` (VT_BYREF | VT_VARIANT).
    static ComVariant RefTo(Variant* target);

    // Gives the value up to a raw variant the caller then owns.
    Variant Detach() {
        Variant out = *this;
        VariantInit(this);
        return out;
    }
};
// Arrays of ComVariant can be passed where arrays of Variant are read.
static_assert(sizeof(ComVariant) == sizeof(Variant));

// ComVariants as the argument lists that calls and events take.
inline std::span<const Variant> Args(std::span<const ComVariant> values) {
    return std::span<const Variant>(static_cast<const Variant*>(values.data()), values.size());
}
inline std::span<const Variant> Args(const ComVariant& value) {
    return std::span<const Variant>(static_cast<const Variant*>(&value), 1);
}

}  // namespace plat::com
