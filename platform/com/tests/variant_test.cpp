// BSTR and variants: lengths and conversions, change-type, dates.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/com/dispatch.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

using namespace plat;
using namespace plat::com;

namespace {

TEST(Bstr, CountsItsLengthHoldsZerosAndTreatsNullAsEmpty) {
    // The middle unit is a zero. The length counts past it: 3 units, 6 bytes.
    const char16_t units[] = {u'a', 0, u'b'};
    UniqueBstr text(SysAllocStringLen(units, 3));
    EXPECT_EQ(SysStringLen(text.Get()), 3u);
    EXPECT_EQ(SysStringByteLen(text.Get()), 6u);
    EXPECT_EQ(text.Get()[3], 0) << "terminated after its length";
    EXPECT_EQ(text.View(), WStringView(units, 3));

    // A null BSTR reads as empty text of length 0, and freeing null is accepted.
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(BstrToUtf8(nullptr), "");
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    SysFreeString(nullptr);

    // The text is two CJK characters, a space and a digit, which makes 4 UTF-16 units.
    UniqueBstr wide(BstrFromUtf8("频道 1"));
    EXPECT_EQ(SysStringLen(wide.Get()), 4u);
    EXPECT_EQ(BstrToAnsi(wide.Get()), Utf8ToAnsi("频道 1"));
    UniqueBstr fromAnsi(BstrFromAnsi(Utf8ToAnsi("频道 1")));
    EXPECT_EQ(BstrToUtf8(fromAnsi.Get()), "频道 1");
}

// Change-type cases, each from a value to a type.
struct ChangeCase {
    const char* what;
    ComVariant from;
    VarType to;
    HResult expected;
    std::string text;  // the result converted to text (when expected is S_OK)
};

// Turns any variant into UTF-8 by changing it to VT_BSTR; "<no text>" marks a value that cannot be
// changed.
std::string AsText(const Variant& v) {
    ComVariant text;
    if (Failed(VariantChangeType(&text, &v, 0, VT_BSTR))) {
        return "<no text>";
    }
    return BstrToUtf8(text.bstrVal);
}

TEST(Variant, ChangeTypeConvertsRoundsAndRefuses) {
    // Fractions round half to even: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2. Bool true becomes -1.
    // 0x1p63 is 2^63, one past the largest I8, so it overflows.
    const ChangeCase cases[] = {
        {"I2 to I4", ComVariant::I2(-7), VT_I4, S_OK, "-7"},
        {"I4 overflowing I2", ComVariant::I4(40000), VT_I2, DISP_E_OVERFLOW, ""},
        {"R8 half rounds to even", ComVariant::R8(2.5), VT_I4, S_OK, "2"},
        {"R8 half rounds to even (odd)", ComVariant::R8(3.5), VT_I4, S_OK, "4"},
        {"R8 negative half", ComVariant::R8(-2.5), VT_I4, S_OK, "-2"},
        {"bool true is -1", ComVariant::Bool(true), VT_I4, S_OK, "-1"},
        {"non-zero to bool", ComVariant::I4(5), VT_BOOL, S_OK, "True"},
        {"zero to bool", ComVariant::I4(0), VT_BOOL, S_OK, "False"},
        {"text to I4", ComVariant::Utf8(" 42 "), VT_I4, S_OK, "42"},
        {"text not a number", ComVariant::Utf8("4x"), VT_I4, DISP_E_TYPEMISMATCH, ""},
        {"empty text", ComVariant::Utf8(""), VT_I4, DISP_E_TYPEMISMATCH, ""},
        {"text True to bool", ComVariant::Utf8("True"), VT_BOOL, S_OK, "True"},
        {"R8 to text", ComVariant::R8(0.25), VT_BSTR, S_OK, "0.25"},
        {"empty to I4", ComVariant(), VT_I4, S_OK, "0"},
        {"empty to text", ComVariant(), VT_BSTR, S_OK, ""},
        {"date to text", ComVariant::Date(45000.5), VT_BSTR, S_OK, "2023-03-15 12:00:00"},
        {"text to date", ComVariant::Utf8("1899-12-30"), VT_DATE, S_OK, "1899-12-30"},
        {"date to R8", ComVariant::Date(-1.25), VT_R8, S_OK, "-1.25"},
        {"R8 past the last date", ComVariant::R8(3e6), VT_DATE, DISP_E_OVERFLOW, ""},
        {"the last moment of the range", ComVariant::Date(2958465.9999999), VT_BSTR, S_OK,
         "9999-12-31 23:59:59"},
        {"I8 beyond 32 bits to text", ComVariant::I8(int64_t{1} << 40), VT_BSTR, S_OK,
         "1099511627776"},
        {"I8 overflowing I4", ComVariant::I8(int64_t{1} << 40), VT_I4, DISP_E_OVERFLOW, ""},
        {"R8 half to I8", ComVariant::R8(-2.5), VT_I8, S_OK, "-2"},
        {"R8 at 2^63 overflows I8", ComVariant::R8(0x1p63), VT_I8, DISP_E_OVERFLOW, ""},
        {"unknown to I4", ComVariant::Unknown(nullptr), VT_I4, DISP_E_TYPEMISMATCH, ""},
    };
    for (const ChangeCase& c : cases) {
        // The target starts as I4 12345, so a failed conversion can be seen to leave its type
        // untouched.
        ComVariant out = ComVariant::I4(12345);
        const HResult hr = VariantChangeType(&out, &c.from, 0, c.to);
        EXPECT_EQ(hr, c.expected) << c.what;
        if (hr == S_OK) {
            EXPECT_EQ(out.vt, c.to) << c.what;
            EXPECT_EQ(AsText(out), c.text) << c.what;
        } else {
            EXPECT_EQ(out.vt, VT_I4) << c.what << ": a failure leaves the target";
        }
    }
    Variant bad;
    // A type tag that matches no known type makes clearing report DISP_E_BADVARTYPE.
    bad.vt = 0x0FFF;
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
}

TEST(Variant, DatesCountDaysFrom1899AndTimeFromTheStartOfTheDay) {
    struct DateCase {
        SystemTime time;
        double date;
    };
    // SystemTime is filled as year, month, dayOfWeek, day, hour, minute, second, milliseconds. The
    // fraction counts forward from the start of the day even before day 0, so -1.25 is day -1 at
    // 6:00, not 1.25 days back.
    const DateCase cases[] = {
        {{1899, 12, 6, 30, 0, 0, 0, 0}, 0.0},
        {{1899, 12, 5, 29, 6, 0, 0, 0}, -1.25},
        {{1900, 1, 1, 1, 12, 0, 0, 0}, 2.5},
        {{1900, 2, 3, 28, 0, 0, 0, 0}, 60.0},  // no 29 February 1900
        {{2000, 2, 2, 29, 0, 0, 0, 0}, 36585.0},
        {{100, 1, 5, 1, 0, 0, 0, 0}, -657434.0},
        {{9999, 12, 5, 31, 23, 59, 59, 0}, 2958465.0 + 86399.0 / 86400.0},
    };
    for (const DateCase& c : cases) {
        DATE date = 0;
        ASSERT_EQ(SystemTimeToVariantTime(c.time, &date), 1) << c.date;
        EXPECT_NEAR(date, c.date, 1e-9);
        SystemTime back;
        // The expected value is also converted back, so both directions are checked against the
        // same pairs.
        ASSERT_EQ(VariantTimeToSystemTime(c.date, &back), 1) << c.date;
        EXPECT_EQ(back.year, c.time.year);
        EXPECT_EQ(back.month, c.time.month);
        EXPECT_EQ(back.day, c.time.day);
        EXPECT_EQ(back.hour, c.time.hour);
        EXPECT_EQ(back.second, c.time.second);
        EXPECT_EQ(back.dayOfWeek, c.time.dayOfWeek) << c.date;
    }
    DATE date = 0;
    // February 29 in a non-leap year and a two-digit year are both refused with 0.
    EXPECT_EQ(SystemTimeToVariantTime({2023, 2, 0, 29, 0, 0, 0, 0}, &date), 0);
    EXPECT_EQ(SystemTimeToVariantTime({99, 12, 0, 31, 0, 0, 0, 0}, &date), 0);
    SystemTime out;
    // NaN and values past the last date both fail with 0.
    EXPECT_EQ(VariantTimeToSystemTime(NAN, &out), 0);
    EXPECT_EQ(VariantTimeToSystemTime(3e6, &out), 0);
}

// A counted object, to see variants hold and drop their references.
class Counted : public ComObject<IDispatch> {
public:
    // Every dispatch method refuses, because only the reference count is observed.
    HResult GetTypeInfoCount(uint32_t*) override { return E_NOTIMPL; }
    HResult GetTypeInfo(uint32_t, uint32_t, void**) override { return E_NOTIMPL; }
    HResult GetIDsOfNames(const Iid&, const char16_t**, uint32_t, uint32_t, DispId*) override {
        return E_NOTIMPL;
    }
    HResult Invoke(DispId, const Iid&, uint32_t, uint16_t, DispParams*, Variant*, ExcepInfo*,
                   uint32_t*) override {
        return E_NOTIMPL;
    }
};

TEST(Variant, CopiesHoldTheirOwnReferencesAndTexts) {
    ComPtr<IDispatch> object(new Counted);
    {
        ComVariant held = ComVariant::Dispatch(object.Get());
        ComVariant copy = held;
        // AddRef returns the new count: one for object, one per variant, one for this call. The
        // Release that follows undoes the check.
        EXPECT_EQ(object->AddRef(), 4u);  // ours, two variants, this call
        object->Release();
        ComVariant asUnknown;
        ASSERT_EQ(VariantChangeType(&asUnknown, &copy, 0, VT_UNKNOWN), S_OK);
        // Changing to VT_UNKNOWN keeps the same object, seen as IUnknown.
        EXPECT_EQ(asUnknown.punkVal, static_cast<IUnknown*>(object.Get()));
    }
    // Leaving the scope released held, copy and asUnknown, so only object's reference and this
    // call remain.
    EXPECT_EQ(object->AddRef(), 2u) << "every variant let go";
    object->Release();

    ComVariant text = ComVariant::Utf8("abc");
    ComVariant copy(text);
    // Copying a text variant allocates a new BSTR instead of sharing the pointer.
    EXPECT_NE(copy.bstrVal, text.bstrVal);
    EXPECT_EQ(BstrToUtf8(copy.bstrVal), "abc");
}

}  // namespace
