/*
 * Tests for the narrow and wide text string classes: cutting with Mid and Left at out-of-range
 * positions, Replace and the counts it returns, and changes fed from the string's own buffer. They
 * also check that Format grows past its first buffer, that case folding covers ASCII only, and
 * that conversion between the widths is Latin-1. The last cases load texts by number from the
 * process-wide table set through plat::RegisterStringTable; small integers cast to pointers are
 * taken as resource numbers, not as text.
 */
#include "common/text_string.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "platform/resources.h"

namespace {

const char* ResourcePointer(uintptr_t id) {
    // Turns a number into a pointer, so the constructors see a resource number instead of text.
    return reinterpret_cast<const char*>(id);
}

TEST(TextString, MidAndLeftCutAtTheEnds) {
    struct Case {
        const char* text;
        int32_t position;
        int32_t count;  // -100: Mid without a count; -200: Left(position)
        const char* expected;
    };
    // Positions are clamped to the text: a negative start counts as 0 (-2 with count 2 gives ab),
    // a start at or past the end gives empty, a negative count gives empty, and Left with a count
    // over the length gives the whole text.
    const Case cases[] = {
        {"abcdef", 5, 3, "f"},
        {"abcdef", 6, 3, ""},
        {"abcdef", 7, -100, ""},
        {"abcdef", -2, 2, "ab"},
        {"abcdef", 2, -5, ""},
        {"abcdef", -2, -100, "abcdef"},
        {"abcdef", 2, -100, "cdef"},
        {"abc", 10, -200, "abc"},
        {"abc", -1, -200, ""},
        {"abc", 2, -200, "ab"},
        {"abcdef", INT32_MIN, -100, "abcdef"},
    };
    for (const Case& c : cases) {
        const CTextString text(c.text);
        const CTextString result = c.count == -100   ? text.Mid(c.position)
                                   : c.count == -200 ? text.Left(c.position)
                                                     : text.Mid(c.position, c.count);
        EXPECT_EQ(result, c.expected) << c.text << " " << c.position << " " << c.count;
    }
}

TEST(TextString, ReplaceNeverSearchesInsertedText) {
    struct Case {
        const char* text;
        const char* oldText;
        const char* newText;
        const char* expected;
        int32_t count;
    };
    // Matches are found left to right without overlap, and the search resumes after the inserted
    // text: aaa with a replaced by aa gives six a's rather than looping. An empty or null old text
    // replaces nothing, and a null new text deletes each match.
    const Case cases[] = {
        {"aaaa", "aa", "a", "aa", 2},    {"aaa", "a", "aa", "aaaaaa", 3},
        {"abc", "", "x", "abc", 0},      {"abc", nullptr, "x", "abc", 0},
        {"abcb", "b", nullptr, "ac", 2}, {"${app}/x/${app}", "${app}", "D:/A", "D:/A/x/D:/A", 2},
        {"abc", "abcd", "x", "abc", 0},
    };
    for (const Case& c : cases) {
        CTextString text(c.text);
        EXPECT_EQ(text.Replace(c.oldText, c.newText), c.count) << c.text;
        EXPECT_EQ(text, c.expected) << c.text;
    }
    CTextString path("C:\\a\\b");
    // The character overload also returns how many it replaced.
    EXPECT_EQ(path.Replace('\\', '/'), 2);
    EXPECT_EQ(path, "C:/a/b");
}

TEST(TextString, ReplaceWithTextTakenFromItself) {
    CTextString text("xyxy");
    // Both arguments point into the string being changed; the result shows they were read before
    // the string was rewritten.
    EXPECT_EQ(text.Replace(text.c_str() + 2, text.c_str()), 2);  // "xy" -> "xyxy"
    EXPECT_EQ(text, "xyxyxyxy");
}

TEST(TextString, AssignAndAppendFromOwnText) {
    CTextString text("abcdef");
    // Assigning a tail of its own buffer keeps the right characters; a pointer at the terminator
    // gives empty, and so does null.
    text.AssignText(text.c_str() + 2);
    EXPECT_EQ(text, "cdef");
    text.AssignText(text.c_str() + text.size());
    EXPECT_EQ(text, "");
    text.AssignText("xyz");
    text.AssignText(nullptr);
    EXPECT_EQ(text, "");

    CTextString grow("0123456789");
    // No spare capacity remains, so the append must reallocate while its source still points into
    // the old buffer.
    grow.shrink_to_fit();
    grow.Append(grow.c_str() + 5);  // the buffer moves while appending
    EXPECT_EQ(grow, "012345678956789");
    grow.Append(nullptr);
    EXPECT_EQ(grow, "012345678956789");

    CTextString same("keep");
    same.Assign(same);
    EXPECT_EQ(same, "keep");
    same.Assign(std::string("other"));
    EXPECT_EQ(same, "other");
}

TEST(TextString, FormatGrowsPastItsFirstBuffer) {
    const std::string longText(5000, 'x');
    CTextString text;
    // The result must hold all 5000 characters with the number after them.
    text.Format("<%s>%d", longText.c_str(), 42);
    EXPECT_EQ(text, "<" + longText + ">42");

    CTextString self("abc");
    // The arguments are the string's own text, so the old text must be read before it is replaced.
    self.Format("%s-%s", self.c_str(), self.c_str());
    EXPECT_EQ(self, "abc-abc");
}

TEST(TextString, ReleaseBufferAndToLower) {
    CTextString text(8, 'z');
    // With a terminator written into the raw buffer, ReleaseBuffer cuts the length to the first
    // NUL, 3 here.
    text.data()[3] = '\0';
    text.ReleaseBuffer();
    EXPECT_EQ(text, "zzz");

    CTextString mixed("AbC-\xC3\x89-Z");  // É stays as it is
    EXPECT_EQ(mixed.ToLower(), "abc-\xC3\x89-z");
}

TEST(TextString, CompareNoCaseFoldsAsciiOnly) {
    EXPECT_TRUE(CTextString("abc").EqualsNoCase("ABC"));
    EXPECT_FALSE(CTextString("abc").EqualsNoCase("ABCD"));
    EXPECT_FALSE(CTextString("\xC3\x89").EqualsNoCase("\xC3\xA9"));  // É and é
    EXPECT_LT(CompareNoCase("abc", "ABD"), 0);
    EXPECT_GT(CompareNoCase("abd", "ABC"), 0);
    EXPECT_GT(CompareNoCase("a\xE9", "a"), 0);  // high bytes compare as unsigned
    // A null text compares equal to an empty one.
    EXPECT_EQ(CompareNoCase(nullptr, ""), 0);
    EXPECT_TRUE(CTextStringW(u"-Config").EqualsNoCase(u"-CONFIG"));
    EXPECT_FALSE(CTextStringW(u"-Config").EqualsNoCase(u"-CONFIGX"));
    // The wide comparison also folds ASCII only, so these two differ.
    EXPECT_NE(CompareNoCaseW(u"\u00C9", u"\u00E9"), 0);
}

TEST(TextString, Latin1NarrowingAndWidening) {
    // Narrowing stops at the first unit above 255 and drops the rest instead of substituting a
    // character.
    EXPECT_EQ(WideToNarrow(u"ab\u4E2Dc"), "ab");
    EXPECT_EQ(WideToNarrow(static_cast<const char16_t*>(nullptr)), "");
    EXPECT_EQ(CTextString(u"x\u00FFy"), "x\xFFy");

    std::string allBytes;
    std::u16string allUnits;
    // Each value from 1 to 255 maps to the same byte and back, so the round trip is exact; 0 is
    // left out because it ends the text.
    for (int value = 1; value <= 255; ++value) {
        allBytes.push_back(static_cast<char>(value));
        allUnits.push_back(static_cast<char16_t>(value));
    }
    EXPECT_EQ(NarrowToWide(allBytes.c_str()), allUnits);
    EXPECT_EQ(WideToNarrow(allUnits.c_str()), allBytes);
    EXPECT_EQ(CTextStringW("\xE9t\xE9"), u"\u00E9t\u00E9");
}

// The string table is process-wide: a case that registers one takes it away
// again, so the next case starts with none, as a fresh process does.
class RegisteredStringTable {
public:
    explicit RegisteredStringTable(std::map<uint32_t, std::string> table) {
        plat::RegisterStringTable(std::move(table));
    }
    ~RegisteredStringTable() { plat::RegisterStringTable({}); }
    RegisteredStringTable(const RegisteredStringTable&) = delete;
    RegisteredStringTable& operator=(const RegisteredStringTable&) = delete;
};

TEST(TextString, SmallPointerValuesAreResourceNumbers) {
    // The registered texts are stored once and converted for each width when loaded.
    const RegisteredStringTable table({{65535, "last"}, {100, "hundred"}, {17, "\xE4\xB8\xAD"}});
    EXPECT_EQ(CTextString(ResourcePointer(65535)), "last");
    EXPECT_EQ(CTextStringW(ResourcePointer(100)), u"hundred");
    EXPECT_EQ(CTextStringW(reinterpret_cast<const char16_t*>(17)), u"\u4E2D");
    EXPECT_EQ(CTextString(ResourcePointer(17)), "\xD6\xD0");  // ANSI code page CP936
    EXPECT_EQ(CTextString(ResourcePointer(101)), "");         // same block, absent
    CTextString text("old");
    // Load reports an absent number with false.
    EXPECT_FALSE(text.Load(101));
    // A null pointer gives an empty text, not a resource load.
    EXPECT_EQ(CTextString(static_cast<const char*>(nullptr)), "");
}

TEST(TextString, NoStringTableGivesEmptyTexts) {
    CTextString text;
    // With no table registered every load fails, and both widths yield empty texts.
    EXPECT_FALSE(text.Load(1));
    EXPECT_EQ(text, "");
    EXPECT_EQ(CTextString(ResourcePointer(1)), "");
    EXPECT_EQ(CTextStringW(ResourcePointer(65535)), u"");
}

TEST(TextString, StandardOperationsStayAvailable) {
    CTextString text("abc");
    text += "def";
    // The standard string operators and members work directly on the class.
    const CTextString joined = text + "/" + CTextString("g");
    EXPECT_EQ(joined, "abcdef/g");
    EXPECT_EQ(joined.find('/'), 6u);
    EXPECT_EQ(CTextString(joined.substr(0, 3)), "abc");
    text = "assigned";
    EXPECT_EQ(text, "assigned");
}

}  // namespace
