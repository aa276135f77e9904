/*
 * Tests CParamParser, which splits a text into items at a separator ("\r\n" when none is given)
 * and whose items can then be read as text or numbers, joined back together, set and padded. Each
 * case runs through the string, byte and C-string forms of Parse, which must agree. Every Parse
 * replaces the items left by the one before it.
 */
#include "mls/xml/param_parser.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Copies every item through GetAt, so a whole parse can be compared in one expectation.
std::vector<std::string> Items(const CParamParser& parser) {
    std::vector<std::string> items;
    for (size_t i = 0; i < parser.GetCount(); ++i) {
        items.push_back(parser.GetAt(static_cast<int>(i)));
    }
    return items;
}

// With the default separator, a lone "\n" or "\r" does not split, and a separator at the end adds
// no empty last item. In "a:::b::" the first "::" is found at index 1, so the items are "a" and
// ":b".
TEST(ParamParser, SplitsAtEverySeparator) {
    const struct {
        const char* separator;
        std::string text;
        std::vector<std::string> items;
    } cases[] = {
        {nullptr, "a\r\n\r\nb\r\n", {"a", "", "b"}},  // no empty last item
        {nullptr, "", {}},
        {nullptr, "one line", {"one line"}},
        {nullptr, "\r\na", {"", "a"}},
        {nullptr, "a\nb\r", {"a\nb\r"}},
        {",", "1,x,-7", {"1", "x", "-7"}},
        {",", ",,", {"", ""}},
        {"::", "a:::b::", {"a", ":b"}},
        {"", "a,b\r\n", {"a,b\r\n"}},  // an empty separator keeps the text whole
        {"", "", {}},
    };
    // The same parser is reused across all three forms, so each expectation also shows that the
    // Parse before it was cleared.
    for (const auto& c : cases) {
        CParamParser parser(c.separator);
        parser.Parse(c.text);
        EXPECT_EQ(Items(parser), c.items) << c.text;
        parser.Parse(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size());
        EXPECT_EQ(Items(parser), c.items) << c.text;
        parser.Parse(c.text.c_str());
        EXPECT_EQ(Items(parser), c.items) << c.text;
    }
}

// The byte form keeps an embedded zero inside an item. A null pointer, a zero length or a null C
// string each leave the parser with no items, even right after "x,y" was parsed.
TEST(ParamParser, ByteFormKeepsZeroBytesAndRefusesNothing) {
    CParamParser parser(",");
    const uint8_t bytes[] = {'a', 0, 'b', ',', 'c'};
    parser.Parse(bytes, sizeof(bytes));
    EXPECT_EQ(Items(parser), (std::vector<std::string>{std::string("a\0b", 3), "c"}));
    parser.Parse(nullptr, 4);
    EXPECT_EQ(parser.GetCount(), 0u);
    parser.Parse(bytes, 0);
    EXPECT_EQ(parser.GetCount(), 0u);
    parser.Parse("x,y");
    parser.Parse(static_cast<const char*>(nullptr));
    EXPECT_EQ(parser.GetCount(), 0u);
}

// GetInt takes an optional sign and the digits that follow, after leading blanks, and ignores what
// comes next ("+12abc" gives 12). It clamps to INT_MAX or INT_MIN when out of range, and gives 0
// for text without digits. An index outside the items (7 or -1) gives "" and 0.
TEST(ParamParser, ReadsItemsAsTextAndNumbers) {
    CParamParser parser(",");
    parser.Parse(" 1,x,-7,,+12abc,99999999999,-99999999999");
    const struct {
        int index;
        std::string text;
        int number;
    } cases[] = {
        {0, " 1", 1},
        {1, "x", 0},
        {2, "-7", -7},
        {3, "", 0},
        {4, "+12abc", 12},
        {5, "99999999999", INT_MAX},
        {6, "-99999999999", INT_MIN},
        {7, "", 0},
        {-1, "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parser.GetAt(c.index), c.text) << c.index;
        EXPECT_EQ(parser.GetInt(c.index), c.number) << c.index;
    }
}

// JoinFrom(i) joins the items from i onward with the separator between them. JoinTo(n) writes the
// first n items, each followed by the separator, with n capped at the item count. Both return ""
// for an index outside the items.
TEST(ParamParser, JoinsRunsOfItems) {
    CParamParser parser(",");
    parser.Parse("1,x,-7");
    EXPECT_EQ(parser.JoinFrom(0), "1,x,-7");
    EXPECT_EQ(parser.JoinFrom(1), "x,-7");
    EXPECT_EQ(parser.JoinFrom(2), "-7");
    EXPECT_EQ(parser.JoinFrom(3), "");
    EXPECT_EQ(parser.JoinFrom(-1), "");
    EXPECT_EQ(parser.JoinTo(2), "1,x,");
    EXPECT_EQ(parser.JoinTo(9), "1,x,-7,");
    EXPECT_EQ(parser.JoinTo(0), "");
    EXPECT_EQ(parser.JoinTo(-2), "");

    // With the default separator each joined item ends in "\r\n".
    CParamParser lines;
    lines.Parse("a\r\nb");
    EXPECT_EQ(lines.JoinTo(2), "a\r\nb\r\n");
}

// SetAt past the end appends a single item rather than padding up to the index, and a negative
// index is ignored. A number is stored as its decimal text.
TEST(ParamParser, SetsAppendsAndPads) {
    CParamParser parser(",");
    parser.Parse("a,b");
    parser.SetAt(10, "z");
    parser.SetAt(0, 42);
    parser.SetAt(1, -3);
    parser.SetAt(-1, "ignored");
    EXPECT_EQ(Items(parser), (std::vector<std::string>{"42", "-3", "z"}));
    parser.SetAt(3, INT_MIN);
    EXPECT_EQ(parser.GetAt(3), "-2147483648");

    // EnsureCount pads with empty items and never shrinks: a count of 2 or -1 leaves all six
    // items.
    parser.EnsureCount(6);
    EXPECT_EQ(parser.GetCount(), 6u);
    EXPECT_EQ(parser.JoinFrom(3), "-2147483648,,");
    parser.EnsureCount(2);
    parser.EnsureCount(-1);
    EXPECT_EQ(parser.GetCount(), 6u);
}

}  // namespace
