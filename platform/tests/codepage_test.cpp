// UTF-8 and UTF-16 conversions: what each malformed input turns into, and
// round trips of long mixed texts (the converters size their result first).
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
        {"\xE4\xB8", u"\uFFFD\uFFFD"},  // a cut sequence: each byte alone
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

}  // namespace
