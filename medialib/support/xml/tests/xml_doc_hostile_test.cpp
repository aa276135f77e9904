// Texts from outside that a document must survive: deep nesting, long end
// tags, huge attribute values.
#include <gtest/gtest.h>

#include <string>

#include "mls/xml/xml_doc.h"
#include "xml_doc_checker.h"

// A macro rather than a function, so a failure reports the line of the test that used it.
#define EXPECT_TABLE_OK(doc) EXPECT_EQ(TableProblems(doc), "")

namespace {

using plat::WString;

// At this depth the deepest element's level, 99999, exceeds 65535.
constexpr int kDepth = 100000;

WString Repeat(const WString& piece, int count) {
    WString out;
    out.reserve(piece.size() * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        out += piece;
    }
    return out;
}

// Moves to the element `name` under the root element `r`.
void FindUnderRoot(CXmlDoc& doc, const char16_t* name) {
    ASSERT_TRUE(doc.FindElement(u"r"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(name));
}

TEST(XmlDocHostile, DeepNestingClosed) {
    CXmlDoc doc(Repeat(u"<a>", kDepth) + u"x" + Repeat(u"</a>", kDepth));
    ASSERT_TRUE(doc.IsWellFormed());
    EXPECT_TABLE_OK(doc);
    // Enters every level but the last, so the loop ends with the deepest element current, whose
    // data is "x".
    for (int i = 0; i < kDepth; ++i) {
        ASSERT_TRUE(doc.FindElement(u"a")) << i;
        if (i + 1 < kDepth) {
            ASSERT_TRUE(doc.EnterElement());
        }
    }
    const int32_t deepest = doc.GetCurrentElement();
    EXPECT_EQ(CXmlDocInspector(doc).Record(deepest).level, kDepth - 1);  // past 16 bits
    EXPECT_EQ(doc.GetData(), u"x");
    // The deepest element's path is 200000 characters, two for each of the 100000 levels.
    EXPECT_EQ(doc.GetElementPath(deepest).size(), 2u * kDepth);
    EXPECT_TABLE_OK(doc);
}

TEST(XmlDocHostile, DeepNestingNeverClosed) {
    CXmlDoc doc(Repeat(u"<a>", kDepth));
    EXPECT_FALSE(doc.IsWellFormed());
    EXPECT_EQ(doc.GetResult(), u"Root element has sibling");
    EXPECT_TABLE_OK(doc);  // every element is now a top-level sibling at level 0
    int count = 0;
    while (doc.FindElement(u"a")) {
        ++count;
    }
    EXPECT_EQ(count, kDepth);
    // Closed at the end, but every one of its ancestors left open.
    CXmlDoc mixed(Repeat(u"<b><a>", kDepth / 2) + u"</a>");
    EXPECT_FALSE(mixed.IsWellFormed());
    EXPECT_TABLE_OK(mixed);
}

TEST(XmlDocHostile, EndTagLongerThanAThousandCharacters) {
    // "</a", 1100 spaces and ">" make 1104 characters.
    const WString endTag = u"</a" + WString(1100, u' ') + u">";
    CXmlDoc doc(u"<r><a k=\"v\">x" + endTag + u"<b/></r>");
    ASSERT_TRUE(doc.IsWellFormed());
    EXPECT_TABLE_OK(doc);
    FindUnderRoot(doc, u"a");
    const tagXmlElement& a = CXmlDocInspector(doc).Record(doc.GetCurrentElement());
    EXPECT_EQ(a.endTagLength, 1104);
    // The element spans its 9-character start tag <a k="v">, one character of data and the
    // 1104-character end tag.
    EXPECT_EQ(a.length, 9 + 1 + 1104);
    EXPECT_EQ(doc.GetData(), u"x");
    ASSERT_TRUE(doc.FindElement(u"b"));
    // b, after the long end tag, is still found and cut out exactly.
    EXPECT_EQ(doc.GetSubDocument(doc.GetCurrentElement()), u"<b/>");
}

TEST(XmlDocHostile, FiveMegabyteAttributeValue) {
    const WString value(5 * 1024 * 1024, u'v');
    CXmlDoc doc(u"<r><a big=\"" + value + u"\" small=\"s\"/></r>");
    ASSERT_TRUE(doc.IsWellFormed());
    EXPECT_TABLE_OK(doc);
    FindUnderRoot(doc, u"a");
    const tagXmlElement& a = CXmlDocInspector(doc).Record(doc.GetCurrentElement());
    // Besides the 5242880-character value, the start tag has 8 characters before it and 13 after
    // it, so 21 in all. 5242880 exceeds 4194304.
    EXPECT_EQ(a.startTagLength, static_cast<int32_t>(value.size()) + 21);  // past 22 bits
    EXPECT_EQ(doc.GetAttribute(u"big"), value);
    EXPECT_EQ(doc.GetAttribute(u"small"), u"s");
}

}  // namespace
