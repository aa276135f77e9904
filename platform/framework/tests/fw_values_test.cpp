// The framework's values: string formatting, growth limits, case and code
// page rules; time failure values; arrays; run-time classes; the
// re-entrant lock.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <thread>

#include "platform/framework/framework.h"

using namespace plat::fw;

namespace {

struct FormatCase {
    std::u16string expected;
    std::function<CString()> make;
};

CString Fmt(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    CString s;
    s.FormatV(format, args);
    va_end(args);
    return s;
}

TEST(FrameworkStringTest, FormatsTheConversionsTheWindowKitUses) {
    const FormatCase cases[] = {
        {u"42 -7 4294967295", [] { return Fmt(u"%d %i %u", 42, -7, 4294967295u); }},
        {u"ff 0A 1F", [] { return Fmt(u"%x %02X %X", 255, 10, 31); }},
        {u"[  7][7  ][007]", [] { return Fmt(u"[%3d][%-3d][%03d]", 7, 7, 7); }},
        {u"1.5M 33.33% 2.000", [] { return Fmt(u"%1.1fM %1.2f%% %.3f", 1.5, 33.333, 2.0); }},
        {u"文件: 中 x", [] { return Fmt(u"%s: %c %S", u"文件", u'中', "x"); }},
        {u"[ ab][ab ][a]", [] { return Fmt(u"[%3s][%-3s][%.1s]", u"ab", u"ab", u"ab"); }},
        {u"9223372036854775807 18446744073709551615",
         [] { return Fmt(u"%I64d %llu", INT64_MAX, UINT64_MAX); }},
        {u"2026-03-04 05:06", [] { return Fmt(u"%d-%02d-%02d %02d:%02d", 2026, 3, 4, 5, 6); }},
        {u"(null) 100%", [] { return Fmt(u"%s 100%%", static_cast<const char16_t*>(nullptr)); }},
        {u"[   5]", [] { return Fmt(u"[%*d]", 4, 5); }},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(c.make().Str(), c.expected);
    }
    CStringA narrow;
    narrow.Format("%s=%d %S", "n", 3, u"中");
    EXPECT_EQ(narrow.Str(), std::string("n=3 ") + plat::Utf16ToAnsi(u"中"));
}

// INT_MAX added to the current length of 3 passes the largest length. Append throws a
// CInvalidArgException by pointer and leaves the string as it was.
TEST(FrameworkStringTest, AppendingPastTheLargestLengthRaisesAndKeepsTheString) {
    CString s(u"abc");
    const char16_t* more = u"d";
    bool raised = false;
    try {
        s.Append(more, INT_MAX);  // the length check comes before any read
    } catch (CException* e) {
        // The exception comes as a heap pointer. It is released with Delete() once its type has
        // been checked.
        raised = dynamic_cast<CInvalidArgException*>(e) != nullptr;
        e->Delete();
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(s.Str(), u"abc");
    // Appending a null pointer changes nothing, so only the later d is added, giving abcd.
    s += static_cast<const char16_t*>(nullptr);
    s += u"d";
    EXPECT_EQ(s.Str(), u"abcd");
    // Index 4 equals the length of abcd, one past the last character, so GetAt throws.
    EXPECT_THROW(s.GetAt(4), CException*);
}

TEST(FrameworkStringTest, CaseFollowsOneRuleBeyondAscii) {
    CString s(u"straße élan жук ａｂ 中文 i");
    s.MakeUpper();
    // ß keeps its form while é, ж and the fullwidth letters change. Han characters have no case.
    EXPECT_EQ(s.Str(), u"STRAßE ÉLAN ЖУК ＡＢ 中文 I");
    s.MakeLower();
    EXPECT_EQ(s.Str(), u"straße élan жук ａｂ 中文 i");
    // CompareNoCase applies the same case rule, so É against é compares equal.
    EXPECT_EQ(CString(u"Éa").CompareNoCase(u"éA"), 0);
    // A narrow string changes case through its wide form: the trail byte of
    // a double-byte character (here 0x61, 'a') stays.
    CStringA gbk("\x81\x61z");
    gbk.MakeUpper();
    // Only the single-byte z becomes Z.
    EXPECT_EQ(gbk.Str(), "\x81\x61Z");
}

TEST(FrameworkStringTest, NarrowTextConvertsThroughTheAnsiCodePage) {
    CString s;
    s = "\xD6\xD0\xCE\xC4";  // "中文" in CP936
    EXPECT_EQ(s.Str(), u"中文");
    // A null narrow pointer empties the string instead of failing.
    s = static_cast<const char*>(nullptr);
    EXPECT_TRUE(s.IsEmpty());
    s = "";
    EXPECT_TRUE(s.IsEmpty());
    // The conversion back to narrow gives the same four bytes, so the round trip through the code
    // page is exact for these characters.
    const CStringA back(CString(u"中文"));
    EXPECT_EQ(back.Str(), "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(ToWString(FromWString(u"x中")), u"x中");
}

TEST(FrameworkStringTest, SlicesTrimsFindsAndBuffers) {
    CString s(u"  Hello, world  ");
    s.Trim();
    EXPECT_EQ(s.Str(), u"Hello, world");
    EXPECT_EQ(s.Left(5).Str(), u"Hello");
    EXPECT_EQ(s.Right(5).Str(), u"world");
    // A count past the end is cut to the 5 characters that remain.
    EXPECT_EQ(s.Mid(7, 100).Str(), u"world");
    // A negative count gives an empty string, not an exception.
    EXPECT_EQ(s.Left(-1).Str(), u"");
    EXPECT_EQ(s.Find(u'o'), 4);
    // Starting at index 5 skips the o of Hello at 4 and finds the o of world at 8.
    EXPECT_EQ(s.Find(u"o", 5), 8);
    EXPECT_EQ(s.ReverseFind(u'o'), 8);
    EXPECT_EQ(s.Find(u"zz"), -1);
    // Replace returns the number of replacements. Each one lengthens the string by one.
    EXPECT_EQ(s.Replace(u"o", u"00"), 2);
    EXPECT_EQ(s.Str(), u"Hell00, w00rld");
    char16_t* buffer = s.GetBuffer(32);
    buffer[0] = u'Y';
    buffer[1] = 0;
    // ReleaseBuffer with no length takes the length up to the first zero. The string becomes Y
    // even though the buffer held 32 characters.
    s.ReleaseBuffer();
    EXPECT_EQ(s.Str(), u"Y");
    int at = 0;
    const CString list(u"a;;b;c");
    // Empty fields between adjacent separators are skipped, so a;;b;c yields a, b and c. The call
    // after the last token sets the position to -1.
    EXPECT_EQ(list.Tokenize(u";", at).Str(), u"a");
    EXPECT_EQ(list.Tokenize(u";", at).Str(), u"b");
    EXPECT_EQ(list.Tokenize(u";", at).Str(), u"c");
    list.Tokenize(u";", at);
    EXPECT_EQ(at, -1);
}

TEST(FrameworkTimeTest, GettersGiveTheFailureValuesForTimesOutOfRange) {
    // Each value lies outside the range the getters accept: below zero, one past 32535215999, or
    // the largest int64.
    for (const int64_t bad : {int64_t{-1}, int64_t{32535215999} + 1, INT64_MAX}) {
        const CTime t(bad);
        EXPECT_EQ(t.GetYear(), 0) << bad;
        EXPECT_EQ(t.GetMonth(), 0) << bad;
        EXPECT_EQ(t.GetDay(), 0) << bad;
        // On failure the date getters give 0 and the time getters give -1.
        EXPECT_EQ(t.GetHour(), -1) << bad;
        EXPECT_EQ(t.GetMinute(), -1) << bad;
    }
    // 29 February of a leap year is accepted and read back unchanged.
    const CTime made(2024, 2, 29, 13, 45, 10);
    EXPECT_EQ(made.GetYear(), 2024);
    EXPECT_EQ(made.GetMonth(), 2);
    EXPECT_EQ(made.GetDay(), 29);
    EXPECT_EQ(made.GetHour(), 13);
    EXPECT_EQ(made.GetMinute(), 45);
}

TEST(FrameworkArrayTest, GrowsByStepsInsertsRemovesAndChecksIndexes) {
    CArray<int> a;
    // A grow step of 16 makes the first allocation hold 16 elements. The 16 adds below therefore
    // keep the same storage.
    a.SetSize(0, 16);
    a.Add(0);
    const int* storage = a.GetData();
    for (int i = 1; i < 16; ++i) {
        a.Add(i);
    }
    EXPECT_EQ(a.GetData(), storage) << "16 elements fit the first step";
    // Inserting three copies of 99 at index 2 shifts the old index 2 to index 5, and the size
    // becomes 16+3=19.
    a.InsertAt(2, 99, 3);
    EXPECT_EQ(a.GetSize(), 19);
    EXPECT_EQ(a[1], 1);
    EXPECT_EQ(a[2], 99);
    EXPECT_EQ(a[4], 99);
    EXPECT_EQ(a[5], 2);
    // The value inserted is 2, even though index 5 moves during the insert.
    a.InsertAt(0, a[5]);  // a value from the array itself
    EXPECT_EQ(a[0], 2);
    // Removing 4 from [2,0,1,99,99,99,2,...] drops 2, 0, 1 and one 99. The next 99 is left first.
    a.RemoveAt(0, 4);
    EXPECT_EQ(a[0], 99);
    // The size is now 16, so removing 100 elements from index 10 would run past the end and
    // throws.
    EXPECT_THROW(a.RemoveAt(10, 100), CException*);
    EXPECT_THROW(a.GetAt(a.GetSize()), CException*);
    // SetAtGrow past the end grows the size to index plus one, here 31.
    a.SetAtGrow(30, 7);
    EXPECT_EQ(a.GetSize(), 31);
    EXPECT_EQ(a[30], 7);
}

class CShape : public CObject {
    DECLARE_DYNCREATE(CShape)
};
IMPLEMENT_DYNCREATE(CShape, CObject)

class CCircle : public CShape {
    DECLARE_DYNCREATE(CCircle)
};
IMPLEMENT_DYNCREATE(CCircle, CShape)

class CFixed : public CObject {
    // DECLARE_DYNAMIC gives class information without a creation function, so CreateObject on
    // CFixed returns null.
    DECLARE_DYNAMIC(CFixed)
};
IMPLEMENT_DYNAMIC(CFixed, CObject)

TEST(FrameworkObjectTest, RunTimeClassesCreateObjectsAndTellTheirKind) {
    std::unique_ptr<CObject> circle(RUNTIME_CLASS(CCircle)->CreateObject());
    ASSERT_NE(circle, nullptr);
    EXPECT_TRUE(circle->IsKindOf(RUNTIME_CLASS(CShape)));
    EXPECT_TRUE(circle->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(circle->IsKindOf(RUNTIME_CLASS(CFixed)));
    // CreateObject by name finds the class that IMPLEMENT_DYNCREATE registered under the string
    // CShape.
    std::unique_ptr<CObject> byName(CRuntimeClass::CreateObject("CShape"));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->GetRuntimeClass(), RUNTIME_CLASS(CShape));
    EXPECT_EQ(RUNTIME_CLASS(CFixed)->CreateObject(), nullptr);
    EXPECT_EQ(CRuntimeClass::FromName("CNothing"), nullptr);
}

TEST(FrameworkLockTest, TheHolderEntersAgainOthersWait) {
    CCriticalSection section;
    section.Lock();
    // A second Lock on the holding thread nests instead of deadlocking.
    section.Lock();
    bool otherGotIt = true;
    // Another thread's TryEnter fails while the holder has two entries.
    std::thread([&] { otherGotIt = section.Section().TryEnter(); }).join();
    EXPECT_FALSE(otherGotIt);
    section.Unlock();
    // Two Unlocks match the two Locks. Only then is the section free for another thread.
    section.Unlock();
    std::thread([&] {
        // TRUE locks at construction, and the lock is released when the thread's scope ends.
        CSingleLock lock(&section, TRUE);
        otherGotIt = lock.IsLocked();
    }).join();
    EXPECT_TRUE(otherGotIt);
}

}  // namespace
