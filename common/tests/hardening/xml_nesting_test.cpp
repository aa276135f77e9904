// Documents nested too deeply for TinyXML's recursive parser are refused
// before TinyXML sees them, however the nesting is disguised.
#include <gtest/gtest.h>

#include <string>

#include "common/xml_document.h"

namespace {

// Reserves the full length first; zero times gives an empty text.
std::string Repeat(const std::string& unit, int times) {
    std::string text;
    text.reserve(unit.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i) {
        text += unit;
    }
    return text;
}

// Builds a document depth elements deep with one text node at the bottom; for example, depth 2
// gives <a><a>x</a></a>.
std::string Nested(int depth) {
    return Repeat("<a>", depth) + "x" + Repeat("</a>", depth);
}

TEST(XmlNesting, DeepDocumentsAreRefusedWithoutCrashing) {
    TiXmlDocument document;
    // Exactly kMaxXmlDepth levels parse; one level more is refused, and the refusal is recorded as
    // an error on the document.
    EXPECT_TRUE(ParseXmlText(document, Nested(kMaxXmlDepth), TIXML_ENCODING_UTF8));
    EXPECT_FALSE(ParseXmlText(document, Nested(kMaxXmlDepth + 1), TIXML_ENCODING_UTF8));
    EXPECT_TRUE(document.Error());
    // 40,000 levels overflowed the stack inside TinyXML.
    for (TiXmlEncoding encoding :
         {TIXML_ENCODING_UTF8, TIXML_ENCODING_UNKNOWN, TIXML_ENCODING_LEGACY}) {
        // Closed and never-closed nestings are both refused in every encoding, so the check cannot
        // depend on end tags arriving.
        EXPECT_FALSE(ParseXmlText(document, Nested(100000), encoding));
        EXPECT_FALSE(ParseXmlText(document, Repeat("<a>", 100000), encoding));
    }
}

// Each text nests 2000 elements for TinyXML while hiding end tags (or
// showing false ones) to a reader that does not follow TinyXML's rules.
TEST(XmlNesting, DisguisedNestingIsFound) {
    struct Case {
        const char* what;
        std::string text;
        TiXmlEncoding encoding;
    };
    const int n = 2000;
    // Where a hex escape is followed by a letter that is also a hex digit, the literal is split in
    // two, so the letter stays a separate character.
    const Case cases[] = {
        {"end tags in attribute values", Repeat("<a x=\"</a>\" y='</a>'>", n), TIXML_ENCODING_UTF8},
        {"end tags inside numeric entities", Repeat("<a>&#x</a>x41;&#</a>#65;", n),
         TIXML_ENCODING_UNKNOWN},
        {"end tags in comments and CDATA", Repeat("<a><!--</a>--><![CDATA[</a>]]>", n),
         TIXML_ENCODING_UTF8},
        {"end tags in a declaration value",
         "<?xml version=\"1.0\" encoding=\"" + Repeat("</a>", n) + "\"?>" + Repeat("<a>", n),
         TIXML_ENCODING_UNKNOWN},
        {"end tags behind UTF-8 lead bytes", Repeat("<a>\xF0</a", n) + "x", TIXML_ENCODING_UTF8},
        {"UTF-8 by byte-order mark", "\xEF\xBB\xBF" + Repeat("<a>\xE4</a", n),
         TIXML_ENCODING_UNKNOWN},
        {"byte-order marks as blanks at the top", "<r/>\xEF\xBB\xBF" + Repeat("<a>", n),
         TIXML_ENCODING_UTF8},
        {"end tag with blanks inside an element name",
         Repeat("<\xEF\xBB\xBF"
                "a>",
                n),
         TIXML_ENCODING_UTF8},
        {"zero byte inside a UTF-8 sequence",
         "<r>\xF0" + std::string(1, '\0') + "x" + Repeat("<a>", n), TIXML_ENCODING_UTF8},
    };
    // A fresh document for each case keeps an error from one case out of the next.
    for (const Case& c : cases) {
        TiXmlDocument document;
        EXPECT_FALSE(ParseXmlText(document, c.text, c.encoding)) << c.what;
    }
}

// Documents that use the constructs the disguised cases misuse, such as quoted values, entities,
// comments, CDATA, declarations and byte-order marks, must still be accepted.
TEST(XmlNesting, RealDocumentsStillParse) {
    const std::string gb2312 =
        "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<!-- <old> -->\n<update>"
        "<item id=\"\xD6\xD0\xCE\xC4<\" note='a &amp; b &#x41; &#66;'/>"
        "<text><![CDATA[<not a tag>]]>\xE4\xB8</text></update>\n";
    const std::string utf8 =
        "\xEF\xBB\xBF<?xml version='1.0'?><r a=\"\xE4\xB8\xAD\"><b>\xE6\x96\x87 &lt;</b>"
        "<!DOCTYPE x><? pi ?></r>trailing";
    // Bytes TinyXML takes as one-byte characters (C0, C1, F5 to FF) hide no
    // entity after them.
    const std::string oneByteLeads = "<r>\xFE&#x08;e&gt;\xC1&amp;\xF5&lt;</r>";
    TiXmlDocument document;
    EXPECT_TRUE(ParseXmlText(document, oneByteLeads, TIXML_ENCODING_UTF8)) << document.ErrorDesc();
    // The entities after each high byte are resolved while the high bytes pass through unchanged;
    // the literal is split so that e is not read as part of the preceding hex escape.
    EXPECT_STREQ(document.FirstChildElement("r")->GetText(),
                 "\xFE\x08"
                 "e>\xC1&\xF5<");
    // With UNKNOWN encoding, one document declares GB2312 and the other starts with a byte-order
    // mark and has text after its root; both must parse.
    EXPECT_TRUE(ParseXmlText(document, gb2312, TIXML_ENCODING_UNKNOWN)) << document.ErrorDesc();
    EXPECT_TRUE(ParseXmlText(document, utf8, TIXML_ENCODING_UNKNOWN)) << document.ErrorDesc();
    EXPECT_STREQ(document.FirstChildElement("r")->FirstChildElement("b")->GetText(),
                 "\xE6\x96\x87 <");
}

}  // namespace
