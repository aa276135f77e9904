// Dispatch by number against the probe's invoke table, and the caller
// helpers' handling of every answer without throwing.
#include "platform/codepage.h"
#include "probe_fixture.h"

using namespace plat;
using namespace plat::com;

namespace {

using DispatchTest = probe::ProbeTest;

// Each case covers one dispatch outcome. Helper calls report every failure as a result code rather
// than throwing.
TEST_F(DispatchTest, TheInvokeTableAnswersEveryKindOfCall) {
    ComPtr<IDispatch> object = NewObject();
    ASSERT_TRUE(object);
    // The UTF-8 literal is converted to the ANSI code page so the echo below starts from ANSI
    // text.
    const std::string ansiText = Utf8ToAnsi("播放 ok");

    struct Case {
        const char* what;
        DispId member;
        uint16_t kind;
        std::vector<ComVariant> args;
        HResult expected;
        VarType resultType;
        int32_t resultI4;
    };
    // The cases run in order: the put of 7 comes before the get that reads it back. Any failure,
    // and any put, leaves the result VT_EMPTY.
    const std::vector<Case> cases = {
        {"method",
         probe::kAdd,
         DISPATCH_METHOD,
         {ComVariant::I4(40), ComVariant::I4(2)},
         S_OK,
         VT_I4,
         42},
        {"put", probe::kValue, DISPATCH_PROPERTYPUT, {ComVariant::I4(7)}, S_OK, VT_EMPTY, 0},
        {"get", probe::kValue, DISPATCH_PROPERTYGET, {}, S_OK, VT_I4, 7},
        {"I2 widened to I4",
         probe::kTwice,
         DISPATCH_METHOD,
         {ComVariant::I2(-21)},
         S_OK,
         VT_I4,
         -42},
        {"text to I4", probe::kTwice, DISPATCH_METHOD, {ComVariant::Utf8("8")}, S_OK, VT_I4, 16},
        {"wrong count",
         probe::kAdd,
         DISPATCH_METHOD,
         {ComVariant::I4(1)},
         DISP_E_BADPARAMCOUNT,
         VT_EMPTY,
         0},
        {"type mismatch",
         probe::kTwice,
         DISPATCH_METHOD,
         {ComVariant::Utf8("eight")},
         DISP_E_TYPEMISMATCH,
         VT_EMPTY,
         0},
        {"unknown member", 99, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND, VT_EMPTY, 0},
        {"put on a method",
         probe::kAdd,
         DISPATCH_PROPERTYPUT,
         {ComVariant::I4(1)},
         DISP_E_MEMBERNOTFOUND,
         VT_EMPTY,
         0},
        {"put on a read-only property",
         probe::kChanges,
         DISPATCH_PROPERTYPUT,
         {ComVariant::I4(1)},
         DISP_E_MEMBERNOTFOUND,
         VT_EMPTY,
         0},
        {"failing member", probe::kFail, DISPATCH_METHOD, {}, DISP_E_EXCEPTION, VT_EMPTY, 0},
    };
    for (const Case& c : cases) {
        // A fresh result and exception record for each case keep one case's output from leaking
        // into the next.
        ComVariant result;
        ExcepInfo exception;
        const HResult hr =
            Invoke(object.Get(), c.member, c.kind, Args(c.args), &result, &exception);
        EXPECT_EQ(hr, c.expected) << c.what;
        EXPECT_EQ(result.vt, c.resultType) << c.what;
        if (c.resultType == VT_I4) {
            EXPECT_EQ(result.lVal, c.resultI4) << c.what;
        }
        // Only the exception failure fills ExcepInfo, with the probe member's code and
        // description.
        if (hr == DISP_E_EXCEPTION) {
            EXPECT_EQ(exception.scode, E_FAIL);
            EXPECT_EQ(BstrToUtf8(exception.bstrDescription), "probe failure");
        }
        // Frees the record's strings after every case, whether or not they were filled.
        ClearExcepInfo(&exception);
    }

    // ANSI text goes in as UTF-16 and comes back unchanged.
    ComVariant echoed;
    ASSERT_EQ(CallMethod(object.Get(), probe::kEcho, Args(ComVariant::Ansi(ansiText)), &echoed),
              S_OK);
    ASSERT_EQ(echoed.vt, VT_BSTR);
    EXPECT_EQ(BstrToAnsi(echoed.bstrVal), ansiText);
    EXPECT_EQ(BstrToUtf8(echoed.bstrVal), "播放 ok");

    // The put notified once.
    ComVariant changes;
    // Only the put of 7 succeeded. The puts refused on the method and on the read-only property
    // did not notify.
    ASSERT_EQ(GetProperty(object.Get(), probe::kChanges, &changes), S_OK);
    EXPECT_EQ(changes.lVal, 1);

    EXPECT_EQ(DispIdOfName(object.Get(), "twice"), probe::kTwice);
    // An unknown name yields DISPID_UNKNOWN, and a null object yields E_POINTER instead of a
    // crash.
    EXPECT_EQ(DispIdOfName(object.Get(), "Nothing"), DISPID_UNKNOWN);
    EXPECT_EQ(CallMethod(nullptr, probe::kAdd, {}), E_POINTER);
}

// The argument is passed by reference, and the member reads through it, so 5 gives 10.
TEST_F(DispatchTest, AByReferenceVariantArgumentIsReadThrough) {
    ComPtr<IDispatch> object = NewObject();
    ComVariant inner = ComVariant::I4(5);
    ComVariant result;
    ASSERT_EQ(CallMethod(object.Get(), probe::kTwice, Args(ComVariant::RefTo(&inner)), &result),
              S_OK);
    EXPECT_EQ(result.lVal, 10);
}

}  // namespace
