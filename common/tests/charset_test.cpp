/*
 * Tests the charset functions: the IsValidUtf8 table, conversions between UTF-8 and a local
 * charset (gb2312 unless another is named), UTF-16 to UTF-8 with its Latin-1 fallback, unknown
 * charset names, the charset each direction keeps, and eight threads converting at once. Each
 * conversion writes through an out parameter; the helpers wrap this and expect a zero result. The
 * fixture closes the descriptors around each case and restores the local charset name, so no case
 * sees another's bindings.
 */
#include "common/charset.h"

#include <gtest/gtest.h>

#include "charset_channels.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kZhongWenUtf8 = "\xE4\xB8\xAD\xE6\x96\x87";  // U+4E2D U+6587
// The gb2312 form of the two characters in kZhongWenUtf8, as the conversion cases expect.
const std::string kZhongWenGb = "\xD6\xD0\xCE\xC4";
// U+1F600 has no gb2312 form, so converting this text to gb2312 returns it unchanged.
const std::string kOutsideGb2312 =
    "a\xF0\x9F\x98\x80"
    "b";  // U+1F600

// Each direction binds to a charset at its first conversion for the life of
// the process: every case starts from a fresh process's descriptors and name.
class Charset : public testing::Test {
protected:
    void SetUp() override { CloseCharsetChannels(); }
    void TearDown() override {
        GetLocalCharsetName() = savedName_;
        CloseCharsetChannels();
    }

private:
    // Taken when the fixture is built, before SetUp. TearDown therefore puts back the name from
    // before the case, which DirectionKeepsTheCharsetItOpenedWith changes.
    const CTextString savedName_ = GetLocalCharsetName();
};

// EXPECT rather than ASSERT: a non-zero result marks the case failed, but the output is still
// returned and compared.
CTextString ToLocal(const std::string& text, const std::string& charset = "gb2312") {
    CTextString out;
    EXPECT_EQ(Utf8ToLocal(text, charset, out), 0);
    return out;
}

CTextString FromLocal(const std::string& text, const std::string& charset = "gb2312") {
    CTextString out;
    EXPECT_EQ(LocalToUtf8(text, charset, out), 0);
    return out;
}

CTextString FromWide(const std::u16string& text) {
    CTextString out;
    EXPECT_EQ(WideToUtf8(text, out), 0);
    return out;
}

TEST_F(Charset, IsValidUtf8Table) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    // kZhongWenGb is traced through IsValidUtf8 like this: D6 & E0 is C0, a two-byte lead, and D0
    // & C0 is C0 rather than 80, so the text is refused. The embedded zero passes because the
    // length is passed in. Five- and six-byte forms pass unless they are over-long.
    const Case cases[] = {
        {"", true},
        {"abc", true},
        {std::string("a\0b", 3), true},
        {"\xC3\xA9", true},
        {"\xC0\x80", false},  // over-long two-byte form
        {"\xC1\xBF", false},
        {"\xE0\xA0\x80", true},
        {"\xE0\x80\x80", false},  // over-long three-byte form
        {"\xED\xA0\x80", true},   // a surrogate passes
        {"\xF0\x90\x80\x80", true},
        {"\xF0\x80\x80\x80", false},
        {"\xF4\x90\x80\x80", true},  // above U+10FFFF passes
        {"\xF8\x88\x80\x80\x80", true},
        {"\xF8\x80\x80\x80\x80", false},
        {"\xFC\x84\x80\x80\x80\x80", true},
        {"\xFC\x80\x80\x80\x80\x80", false},
        {"\xFE", false},
        {"\xFF", false},
        {"\x80", false},
        {"\xE4\xB8", false},  // ends inside a sequence
        {"\xE4\xB8"
         "a",
         false},
        {kZhongWenGb, false},
    };
    for (const Case& c : cases) {
        // PrintToString shows the bytes escaped, so a failing case names its input.
        EXPECT_EQ(IsValidUtf8(c.bytes.size(), c.bytes.data()), c.valid)
            << testing::PrintToString(c.bytes);
    }
}

TEST_F(Charset, ConversionsAreAllOrNothing) {
    struct Case {
        const char* name;
        CTextString (*convert)(const std::string&, const std::string&);
        std::string input;
        std::string expected;
    };
    // A failed conversion gives back its input unchanged, never a partial result. "utf8 never
    // converted" shows LocalToUtf8 copying text that is already valid UTF-8 instead of reading it
    // as gb2312.
    const Case cases[] = {
        {"ascii to local", ToLocal, "abc", "abc"},
        {"chinese to local", ToLocal, kZhongWenUtf8, kZhongWenGb},
        {"outside gb2312 unchanged", ToLocal, kZhongWenUtf8 + kOutsideGb2312,
         kZhongWenUtf8 + kOutsideGb2312},
        {"invalid utf8 unchanged", ToLocal, "\xC0\x80", "\xC0\x80"},
        {"empty to local", ToLocal, "", ""},
        {"gb2312 to utf8", FromLocal, kZhongWenGb, kZhongWenUtf8},
        {"valid utf8 copied", FromLocal, "abc", "abc"},
        {"utf8 never converted", FromLocal, kZhongWenUtf8, kZhongWenUtf8},
        {"undecodable unchanged", FromLocal, "x\xD6", "x\xD6"},  // cut in a character
        {"empty to utf8", FromLocal, "", ""},
    };
    for (const Case& c : cases) {
        // Each helper gets "gb2312" explicitly, so its default argument plays no part here.
        EXPECT_EQ(c.convert(c.input, "gb2312"), c.expected) << c.name;
    }
    // Whatever the validity table refuses, or passes without being a
    // character, comes back unchanged too, inside a convertible text as well.
    for (const std::string odd :
         {"\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80",
          "\xFC\x84\x80\x80\x80\x80", "\xFE", "\x80", "\xE4\xB8"}) {
        EXPECT_EQ(ToLocal(odd), odd) << testing::PrintToString(odd);
        EXPECT_EQ(ToLocal(kZhongWenUtf8 + odd + "a"), kZhongWenUtf8 + odd + "a")
            << testing::PrintToString(odd);
    }
    // An empty charset name means gb2312.
    EXPECT_EQ(ToLocal(kZhongWenUtf8, ""), kZhongWenGb);
    EXPECT_EQ(FromLocal(kZhongWenGb, ""), kZhongWenUtf8);
}

TEST_F(Charset, WideToUtf8FallsBackToLatin1Narrowing) {
    EXPECT_EQ(FromWide(u"\u4E2D\u6587"), kZhongWenUtf8);
    EXPECT_EQ(FromWide(u"C:\\\u00E9"), "C:\\\xC3\xA9");
    EXPECT_EQ(FromWide(u""), "");
    // A lone surrogate makes the conversion fail. The expected outputs show the fallback writing
    // each unit before the surrogate as one byte: U+00E9 becomes the byte E9 instead of C3 A9, and
    // nothing from the surrogate on is kept.
    const std::u16string loneSurrogate = {u'a', char16_t(0xD800), u'b'};
    EXPECT_EQ(FromWide(loneSurrogate), "a");
    // The failed call must not leave state behind for the next one.
    EXPECT_EQ(FromWide(u"\u00E9\u4E2D"), "\xC3\xA9\xE4\xB8\xAD");
    const std::u16string latinThenSurrogate = {u'\u00E9', char16_t(0xDC00)};
    EXPECT_EQ(FromWide(latinThenSurrogate), "\xE9");
}

TEST_F(Charset, UnknownCharsetGivesEmptyAndIsRetried) {
    // With an unknown name, a valid text converts to empty. The helpers still expect a zero
    // result, so this failure does not show in the return value.
    EXPECT_EQ(ToLocal(kZhongWenUtf8, "no-such-charset"), "");
    EXPECT_EQ(ToLocal("\xC0\x80", "no-such-charset"), "\xC0\x80");  // copy stays
    EXPECT_EQ(FromLocal(kZhongWenGb, "no-such-charset"), "");
    // The descriptors stayed closed, so a known name now opens them.
    EXPECT_EQ(ToLocal(kZhongWenUtf8, "gb2312"), kZhongWenGb);
    EXPECT_EQ(FromLocal(kZhongWenGb, "gb2312"), kZhongWenUtf8);
}

TEST_F(Charset, DirectionKeepsTheCharsetItOpenedWith) {
    // The first conversion binds this direction to gb2312. The name set afterwards is ignored, so
    // gb2312 output comes back again.
    GetLocalCharsetName() = "gb2312";
    EXPECT_EQ(ToLocal(kZhongWenUtf8, GetLocalCharsetName()), kZhongWenGb);
    GetLocalCharsetName() = "UTF-16LE";
    EXPECT_EQ(ToLocal(kZhongWenUtf8, GetLocalCharsetName()), kZhongWenGb);
}

TEST_F(Charset, EightThreadsShareTheDescriptors) {
    // Counts iterations with any wrong output. It is atomic because all eight threads add to it.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    // SetUp left the descriptors closed, so the threads' first calls also open them at the same
    // time.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&wrong, t] {
            // Each thread appends its own digit, so output swapped between threads would not match
            // that thread's expected text.
            const std::string text = kZhongWenUtf8 + std::to_string(t);
            const std::string gb = kZhongWenGb + std::to_string(t);
            for (int i = 0; i < 2000; ++i) {
                CTextString local;
                CTextString utf8;
                CTextString wide;
                CTextString broken;
                Utf8ToLocal(text, "gb2312", local);
                LocalToUtf8(gb, "gb2312", utf8);
                WideToUtf8(u"\u4E2D\u6587", wide);
                // Failures in between must not disturb the next conversion.
                Utf8ToLocal(kOutsideGb2312, "gb2312", broken);
                if (local != gb || utf8 != text || wide != kZhongWenUtf8 ||
                    broken != kOutsideGb2312) {
                    ++wrong;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
