// The lexical routines: tokens, name matching, the attribute finder and
// reference decoding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../src/xml_doc_lexer.h"
#include "mls/xml/xml_doc.h"
#include "xml_doc_checker.h"

namespace {

using plat::WString;

// Builds a cursor over the whole of text, starting at offset at. The token constructor takes the
// flags before the start offset, which is the reverse of this helper's order.
tagXmlToken Cursor(const WString& text, int32_t at = 0, uint32_t flags = 0) {
    return tagXmlToken(text.c_str(), static_cast<int32_t>(text.size()), flags, at);
}

TEST(XmlDocLexer, TokensStopAtWhiteSpaceAndTheTenDelimiters) {
    const WString text = u" \t<a b=\"c d\"/>;x\\y!z?'\r\n";
    tagXmlToken cursor = Cursor(text);
    std::vector<WString> tokens;
    while (mls::xml::ReadToken(cursor)) {
        tokens.emplace_back(cursor.Token());
    }
    const std::vector<WString> expected = {u"<", u"a", u"b", u"=",  u"\"", u"c", u"d", u"\"", u"/",
                                           u">", u";", u"x", u"\\", u"y",  u"!", u"z", u"?",  u"'"};
    EXPECT_EQ(tokens, expected);
    // At the end the token is empty and starts where reading resumes.
    EXPECT_EQ(cursor.start, static_cast<int32_t>(text.size()));
    EXPECT_EQ(cursor.end, cursor.start - 1);
    EXPECT_EQ(cursor.next, cursor.start);
}

TEST(XmlDocLexer, NameMatchAndCaseBlindCompare) {
    struct Case {
        WString token;
        const char16_t* name;
        uint32_t flags;
        bool match;
    };
    // A name matches when the token equals its start and the name's next character is a space,
    // '=', '/', '[' or its end. A longer token, a longer name word or a following '.' fails. With
    // XML_DOC_IGNORE_CASE only ASCII letters are compared blind to case, and a null name matches
    // nothing.
    const Case cases[] = {
        {u"item", u"item", 0, true},
        {u"item", u"items", 0, false},
        {u"items", u"item", 0, false},
        {u"item", u"item attr", 0, true},
        {u"item", u"item=1", 0, true},
        {u"item", u"item/sub", 0, true},
        {u"item", u"item[2]", 0, true},
        {u"item", u"item.x", 0, false},
        {u"ITEM", u"item", 0, false},
        {u"ITEM", u"item", XML_DOC_IGNORE_CASE, true},
        {u"\u00e9A", u"\u00e9a", XML_DOC_IGNORE_CASE, false},  // exact after a non-ASCII match
        {u"a\u00e9", u"A\u00e9", XML_DOC_IGNORE_CASE, true},
        {u"x", nullptr, 0, false},
    };
    for (const Case& c : cases) {
        tagXmlToken cursor = Cursor(c.token, 0, c.flags);
        // ReadToken must succeed first, so the cursor holds the token that NameMatch compares.
        ASSERT_TRUE(mls::xml::ReadToken(cursor));
        EXPECT_EQ(mls::xml::NameMatch(cursor, c.name), c.match)
            << std::string(c.token.begin(), c.token.end());
    }
    EXPECT_EQ(mls::xml::CompareNoCase(u"abc", u"ABC", 3), 0);
    EXPECT_LT(mls::xml::CompareNoCase(u"abc", u"abd", 3), 0);
    EXPECT_NE(mls::xml::CompareNoCase(u"[", u"{", 1), 0);  // not letters, though 32 apart
}

TEST(XmlDocLexer, AttributeFinderByNameByNumberAndWhereItStops) {
    const WString tag = u"<a x=\"1\" y='2' z=3 w xy=\"4\" q= \"a>b\" />";
    struct Case {
        const char16_t* name;
        bool found;
        bool hasValue;
        WString token;
    };
    // The tag holds every value form: double quotes, single quotes, unquoted, no value, and a name
    // that prefixes another (x before xy). It also holds a quoted '>' that must not end the tag.
    const Case cases[] = {
        {u"x", true, true, u"1"},  {u"y", true, true, u"2"},  {u"z", true, true, u"3"},
        {u"w", true, false, u"w"}, {u"xy", true, true, u"4"}, {u"q", true, true, u"a>b"},
        {u"v", false, false, u""}, {u"a", false, false, u""},  // the tag name is no attribute
    };
    for (const Case& c : cases) {
        // Starting at 1, past the '<', makes the tag name a the first token read, and the finder
        // skips it.
        tagXmlToken cursor = Cursor(tag, 1);
        const auto found = mls::xml::FindAttribute(cursor, c.name, 0);
        EXPECT_EQ(found.found, c.found) << std::string(c.name, c.name + 2);
        if (c.found) {
            EXPECT_EQ(found.hasValue, c.hasValue);
            EXPECT_EQ(WString(cursor.Token()), c.token);
        } else {
            // Stopped before the white space that leads to "/>".
            EXPECT_EQ(cursor.next, static_cast<int32_t>(tag.find(u" />")));
        }
    }
    const std::vector<WString> names = {u"x", u"y", u"z", u"w", u"xy", u"q"};
    // Index 6 is one past the six attributes and must fail.
    for (int i = 0; i < 7; ++i) {
        tagXmlToken cursor = Cursor(tag, 1);
        const auto found = mls::xml::FindAttribute(cursor, nullptr, i);
        ASSERT_EQ(found.found, i < 6) << i;
        if (i < 6) {
            EXPECT_EQ(WString(cursor.Token()), names[static_cast<size_t>(i)]);
        }
    }
    // A quoted value sets the quoted bit; an unquoted one clears it.
    tagXmlToken quoted = Cursor(tag, 1);
    mls::xml::FindAttribute(quoted, u"x", 0);
    EXPECT_NE(quoted.flags & kTokenQuoted, 0u);
    // Assigning a fresh cursor inside the argument restarts the search at 1 while reusing quoted.
    // The bit read next therefore comes from the z search alone.
    mls::xml::FindAttribute(quoted = Cursor(tag, 1), u"z", 0);
    EXPECT_EQ(quoted.flags & kTokenQuoted, 0u);
    // A processing instruction stops at "?>"; a remembered name at the end
    // of the tag has no value.
    const WString pi = u"<?xml version=\"1.0\" standalone?>";
    // Offset 2 skips "<?", so xml is read as the name the finder skips.
    tagXmlToken cursor = Cursor(pi, 2);
    EXPECT_FALSE(mls::xml::FindAttribute(cursor, u"encoding", 0).found);
    EXPECT_EQ(cursor.next, static_cast<int32_t>(pi.find(u"?>")));
    cursor = Cursor(pi, 2);
    const auto standalone = mls::xml::FindAttribute(cursor, u"standalone", 0);
    EXPECT_TRUE(standalone.found);
    EXPECT_FALSE(standalone.hasValue);
}

TEST(XmlDocLexer, ReferenceDecoding) {
    struct Case {
        WString text;
        WString decoded;
    };
    // A named reference decodes only in the cases listed: &amp; in any case, &delta; and &Delta;
    // as two letters, and &DELTA; not at all. Numeric references take decimal digits or x/X hex
    // digits up to the first non-digit and drop the rest up to ';'. They stay as text when the
    // value is zero, missing or above 0x10FFFF. The part between '&' and ';' may hold at most nine
    // characters.
    const Case cases[] = {
        {u"a&amp;b", u"a&b"},
        {u"&AmP;&AMP;", u"&&"},
        {u"&#65;&#x41;&#X41;", u"AAA"},
        {u"&#65x;&#x4g;", u"A\u0004"},  // digits are read as far as they reach
        {u"&amp", u"&amp"},
        {u"&nosuch;", u"&nosuch;"},
        {u"&delta;&Delta;&DELTA;", u"\u03b4\u0394&DELTA;"},
        {u"&darr;&dArr;&DARR;", u"\u2193\u21d3&DARR;"},
        {u"&eacute;&Eacute;&nbsp;&NBSP;&apos;", u"\u00e9\u00c9\u00a0\u00a0'"},
        {u"&#0;&#x0;&#;", u"&#0;&#x0;&#;"},
        {u"&#x1F600;", u"\U0001F600"},
        {u"&#xD83D;&#xDE00;", u"\U0001F600"},  // surrogates written one unit each still join
        {u"&#x110000;&#1114112;", u"&#x110000;&#1114112;"},
        {u"&#x10FFFF;", u"\U0010FFFF"},
        {u"&abcdefghi;", u"&abcdefghi;"},    // nine characters: looked up, unknown
        {u"&#00000065;", u"A"},              // nine characters: a reference
        {u"&#000000065;", u"&#000000065;"},  // ten: no reference
        {u"&a\u00e9;&amp;", u"&a\u00e9;&"},  // a non-ASCII character ends the try
        {u"&&amp;;", u"&&;"},
        {u"no references", u"no references"},
    };
    for (const Case& c : cases) {
        // With -1 the whole string is decoded, as each expected text shows. The length 5 on the
        // last check stops after "&lt;x", giving "<x", so "&gt;" is never seen.
        EXPECT_EQ(mls::xml::DecodeReferences(c.text.c_str(), -1), c.decoded)
            << std::string(c.text.begin(), c.text.end());
    }
    EXPECT_EQ(mls::xml::DecodeReferences(u"&lt;x&gt;", 5), u"<x");
}

}  // namespace
