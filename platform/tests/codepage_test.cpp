// UTF-8 and UTF-16 conversions: what each malformed input turns into, and
// round trips of long mixed texts (the converters size their result first).
// Conversion to the ANSI code page (936 here): what a character it lacks
// becomes, and whether the caller is told.
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8Utf16, MalformedInputBecomesReplacementCharacters) {
    const struct {
        std::string utf8;
        plat::WString utf16;
    } cases[] = {
        {"", u""},
        {"a\xC3\xA9z", u"a\u00E9z"},
        {"\xE4\xB8\xAD", u"\u4E2D"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\x80x", u"\uFFFDx"},          // a stray continuation byte
        {"\xC3(", u"\uFFFD("},          // a lead without its continuation
        {"\xFF\xFE", u"\uFFFD\uFFFD"},  // bytes that start nothing
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
    }
    // Lone surrogates write the replacement character.
    EXPECT_EQ(plat::Utf16ToUtf8(plat::WString(u"a") + char16_t(0xD800) + u"b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(plat::Utf16ToUtf8(plat::WString(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

TEST(Utf8Utf16, LongMixedTextsRoundTrip) {
    plat::WString text;
    for (int i = 0; i < 20000; ++i) {
        text += u"ab\u00E9\u4E2D\U0001F600 ";
    }
    const std::string utf8 = plat::Utf16ToUtf8(text);
    EXPECT_EQ(utf8.size(), 20000u * (2 + 2 + 3 + 4 + 1));
    EXPECT_EQ(plat::Utf8ToUtf16(utf8), text);
}

TEST(Utf8ToAnsi, CharactersTheCodePageLacksBecomeTheDefaultCharacterAndAreReported) {
    const struct {
        const char* utf8;
        std::string ansi;
        bool lossy;
    } cases[] = {
        {"C:\\\xE7\xA8\x8B\xE5\xBA\x8F", "C:\\\xB3\xCC\xD0\xF2", false},  // GB2312: 程序
        {"\xE5\x96\x86", "\x86\xB4", false},                              // GBK only: 喆
        {"caf\xC3\xA9", "caf\xA8\xA6", false},                            // é is in 936
        {"fran\xC3\xA7ois\\x", "fran?ois\\x", true},                      // ç is not
        {"\xED\x95\x9C\\Vextora", "?\\Vextora", true},  // Hangul keeps the backslash
        {"a\xF0\x9F\x98\x80"
         "b",
         "a?b", true},  // an emoji is one character
        {"plain", "plain", false},
    };
    for (const auto& c : cases) {
        bool used = !c.lossy;
        EXPECT_EQ(plat::Utf8ToAnsi(c.utf8, &used), c.ansi) << c.utf8;
        EXPECT_EQ(used, c.lossy) << c.utf8;
        EXPECT_EQ(plat::Utf16ToAnsi(plat::Utf8ToUtf16(c.utf8), &used), c.ansi) << c.utf8;
        EXPECT_EQ(used, c.lossy) << c.utf8;
    }
    // A lone surrogate has no ANSI form either.
    bool used = false;
    EXPECT_EQ(plat::Utf16ToAnsi(plat::WString(u"a") + char16_t(0xD800), &used), "a?");
    EXPECT_TRUE(used);
}

TEST(Utf8ToAnsi, AnsiBytesThatDoNotDecodeComeBackUnchanged) {
    // A lone byte no lead takes, and a lead without a valid trail byte.
    for (const std::string ansi : {"a\xFF"
                                   "b",
                                   "\x81 x", "\xC3\x7F"}) {
        bool used = true;
        EXPECT_EQ(plat::Utf8ToAnsi(plat::AnsiToUtf8(ansi), &used), ansi);
        EXPECT_FALSE(used);
    }
}

}  // namespace
