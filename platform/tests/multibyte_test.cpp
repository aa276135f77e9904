/*
 * Checks the code-page conversion layer in both directions against fixed pairs of bytes and text.
 * It covers decoding by code page number, encoding that reports characters with no mapping, and
 * refusal of code pages that have no converter. It also checks the system-shaped calls, which
 * measure the needed size when given a null output and return 0 when the output is too small.
 */
#include "platform/multibyte.h"

#include <gtest/gtest.h>

namespace {

using plat::WString;

// One decoding case: the input bytes in the given code page and the UTF-16 text they must decode
// to.
struct ToWideCase {
    unsigned codePage;
    std::string bytes;
    WString expected;
};

TEST(MultiByte, DecodesByNumber) {
    const ToWideCase cases[] = {
        {936, "\xD6\xD0\xCE\xC4", u"中文"},
        {0, "\xD6\xD0", u"中"},  // the ANSI code page is CP936 unless set
        {1252, "caf\xE9", u"café"},
        {437, "\x82", u"é"},
        {65001, "\xE4\xB8\xAD", u"中"},
        {936, "a\x81", u"a?"},  // a lead byte cut off at the end
        {65001,
         "a\xFF"
         "b",
         u"a\uFFFD"
         "b"},
        {50220, "\x1B$BF|K\\\x1B(B", u"日本"},
        {708, "\xC7", u"\u0627"},
        {20106, "[", u"Ä"},
        {50935, "\x0E\x5B\xCF\x0F", u"中"},
        {52936, "x~{VPND~}y~~z", u"x中文y~z"},  // HZ: GB2312 in 7 bits
        {52936, "one~\ntwo\n", u"onetwo\n"},
    };
    // ASSERT stops this test at the first case that fails to decode; the code page is streamed
    // into each message so the failing case is named.
    for (const auto& c : cases) {
        const auto wide = plat::MultiByteToWide(c.codePage, c.bytes);
        ASSERT_TRUE(wide.has_value()) << c.codePage;
        EXPECT_EQ(*wide, c.expected) << c.codePage;
    }
}

TEST(MultiByte, EncodesAndReportsLostCharacters) {
    struct Case {
        unsigned codePage;
        WString wide;
        std::string expected;
        bool lost;
    };
    const Case cases[] = {
        {936, u"中文", "\xD6\xD0\xCE\xC4", false},
        {1252, u"a中b", "a?b", true},
        {936, u"x\U0001F600y", "x?y", true},  // one mark for the whole pair
        {936, u"x\xD800y", "x?y", true},      // a lone surrogate
        {65001, u"x\xD800", "x\xEF\xBF\xBD", false},
        {50220, u"日本a", "\x1B$BF|K\\\x1B(Ba", false},
        {52936, u"x中文y~z", "x~{VPND~}y~~z", false},
        {52936, u"中한", "~{VP~}?", true},
    };
    for (const auto& c : cases) {
        // The flag starts at the opposite of the expected value, so the check below proves the
        // call wrote it rather than leaving it untouched.
        bool lost = !c.lost;
        const auto bytes = plat::WideToMultiByte(c.codePage, c.wide, {.usedDefaultChar = &lost});
        ASSERT_TRUE(bytes.has_value()) << c.codePage;
        EXPECT_EQ(*bytes, c.expected) << c.codePage;
        EXPECT_EQ(lost, c.lost) << c.codePage;
    }
}

TEST(MultiByte, CodePagesWithoutConverterFail) {
    // Each of these code pages must be reported unavailable, and both conversions must return an
    // empty optional instead of a guessed result.
    for (unsigned codePage : {1200u, 1201u, 57002u, 29001u}) {
        EXPECT_FALSE(plat::IsCodePageAvailable(codePage)) << codePage;
        EXPECT_FALSE(plat::MultiByteToWide(codePage, "abc").has_value()) << codePage;
        EXPECT_FALSE(plat::WideToMultiByte(codePage, u"abc").has_value()) << codePage;
    }
    EXPECT_TRUE(plat::IsCodePageAvailable(936));
    EXPECT_TRUE(plat::IsCodePageAvailable(28591));
}

TEST(MultiByte, SystemShapedCallsMeasureAndRefuseShortOutput) {
    // With length -1 the input is read up to and including its terminator, so a null output of
    // size 0 gets the needed count: one character from the two bytes, the letter, and the
    // terminator, giving 3.
    EXPECT_EQ(plat::MultiByteToWideChar(936,
                                        "\xD6\xD0"
                                        "a",
                                        -1, nullptr, 0),
              3);
    char16_t wide[3] = {};
    EXPECT_EQ(plat::MultiByteToWideChar(936,
                                        "\xD6\xD0"
                                        "a",
                                        -1, wide, 3),
              3);
    EXPECT_EQ(WString(wide, 3), WString(u"中a\0", 3));
    // Two slots for the three needed characters: the call returns 0 instead of a truncated result.
    EXPECT_EQ(plat::MultiByteToWideChar(936,
                                        "\xD6\xD0"
                                        "a",
                                        -1, wide, 2),
              0);

    bool used = false;
    // An explicit length of 2 leaves out the terminator. The second character has no mapping, so
    // the 3 counts two bytes for the first character and one default mark, and the flag is set.
    EXPECT_EQ(plat::WideCharToMultiByte(936, u"中\u0E01", 2, nullptr, 0, nullptr, &used), 3);
    EXPECT_TRUE(used);
    char bytes[4] = {};
    // Length -1 counts the terminator, so 3 is the two encoded bytes plus the zero that lets the
    // string comparison work.
    EXPECT_EQ(plat::WideCharToMultiByte(936, u"中", -1, bytes, 4, "#", nullptr), 3);
    EXPECT_STREQ(bytes, "\xD6\xD0");
    // The given default string "#" replaces the character that code page 1252 cannot hold.
    EXPECT_EQ(plat::WideCharToMultiByte(1252, u"中", 1, bytes, 4, "#", &used), 1);
    EXPECT_EQ(bytes[0], '#');
    // One output byte cannot hold the two-byte encoding, so the call fails with 0 instead of
    // writing part of it.
    EXPECT_EQ(plat::WideCharToMultiByte(936, u"中", 1, bytes, 1, nullptr, nullptr), 0);
}

}  // namespace
