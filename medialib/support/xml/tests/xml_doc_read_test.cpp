// Navigation and reading: element positions, attributes, data, markup,
// paths, the node walk and named positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mls/xml/xml_doc.h"
#include "xml_doc_checker.h"

#define EXPECT_TABLE_OK(doc) EXPECT_EQ(TableProblems(doc), "")

namespace {

using plat::WString;

// The text holds a declaration, entity references, an attribute without a value, a comment and a
// CDATA section inside data, a self-closed element between LM siblings, and mixed content in P.
// Several tests read it.
const char16_t kStore[] =
    u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    u"<Root>\r\n"
    u"<Medias>\r\n"
    u"<LM id=\"1\" name=\"a&amp;b\" hidden>one</LM>\r\n"
    u"<LM id=\"2\">t&lt;<!-- note -->wo</LM>\r\n"
    u"<Other/>\r\n"
    u"<LM id=\"3\"><![CDATA[<raw>]]></LM>\r\n"
    u"<P>text<c/>more</P>\r\n"
    u"</Medias>\r\n"
    u"</Root>\r\n";

// Walks to /Root/Medias and enters it.
void EnterMedias(CXmlDoc& doc) {
    // An ASSERT_ in a void helper returns only from the helper, so a failure here is reported but
    // the calling test goes on.
    ASSERT_TRUE(doc.FindElement(u"Root"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(u"Medias"));
    ASSERT_TRUE(doc.EnterElement());
}

TEST(XmlDocRead, ElementNavigationScenario) {
    CXmlDoc doc(kStore);
    ASSERT_TRUE(doc.IsWellFormed());
    EXPECT_FALSE(doc.LeaveElement());  // top level: nothing changes
    EXPECT_EQ(doc.GetCurrentElement(), 0);

    ASSERT_TRUE(doc.FindElement(u"Root"));
    const int32_t root = doc.GetCurrentElement();
    EXPECT_EQ(doc.GetNodeKind(), XML_NODE_ELEMENT);
    ASSERT_TRUE(doc.EnterElement());
    EXPECT_EQ(doc.GetParentElement(), root);
    // EnterElement makes the entered element the parent and leaves no current element until a
    // search finds a child.
    EXPECT_EQ(doc.GetCurrentElement(), 0);  // no current element inside yet
    EXPECT_EQ(doc.GetNodeKind(), 0u);
    EXPECT_TABLE_OK(doc);
    // With no current element there is nothing to enter.
    EXPECT_FALSE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(u"Medias"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(u"LM"));
    EXPECT_EQ(doc.GetAttribute(u"id"), u"1");
    ASSERT_TRUE(doc.FindElement(u"LM"));
    EXPECT_EQ(doc.GetAttribute(u"id"), u"2");
    const int32_t second = doc.GetCurrentElement();
    // A failed search leaves the position where it was.
    EXPECT_FALSE(doc.FindElement(u"Missing"));
    EXPECT_EQ(doc.GetCurrentElement(), second);
    // A null name here, and an empty name below, both match whatever element comes next: first
    // Other, then the third LM.
    ASSERT_TRUE(doc.FindElement(nullptr));
    EXPECT_EQ(doc.GetTagName(doc.GetCurrentElement()), u"Other");
    ASSERT_TRUE(doc.FindElement(u""));
    EXPECT_EQ(doc.GetAttribute(u"id"), u"3");
    EXPECT_TABLE_OK(doc);

    // LeaveElement makes the parent current again and keeps the element just left as its child,
    // which GetChildElement reads back.
    ASSERT_TRUE(doc.LeaveElement());
    EXPECT_EQ(doc.GetTagName(doc.GetCurrentElement()), u"Medias");
    EXPECT_EQ(doc.GetTagName(doc.GetChildElement()), u"LM");
    EXPECT_EQ(doc.GetParentElement(), root);
    EXPECT_TABLE_OK(doc);
    // Entering again goes back to the child that was current.
    ASSERT_TRUE(doc.EnterElement());
    EXPECT_EQ(doc.GetAttribute(u"id"), u"3");
    ASSERT_TRUE(doc.LeaveElement());
    ASSERT_TRUE(doc.LeaveElement());
    EXPECT_EQ(doc.GetCurrentElement(), root);
    EXPECT_EQ(doc.GetParentElement(), 0);
    EXPECT_FALSE(doc.LeaveElement());

    // Child search from the current element.
    doc.ResetPos();
    EXPECT_EQ(doc.GetCurrentElement(), 0);
    // With no current element, the search takes the next top-level element, Root, makes it current
    // and finds Medias among its children.
    ASSERT_TRUE(doc.FindChildElement(u"Medias"));
    EXPECT_EQ(doc.GetCurrentElement(), root);
    EXPECT_FALSE(doc.FindChildElement(u"Medias"));
    EXPECT_TABLE_OK(doc);
}

TEST(XmlDocRead, AttributesDataAndMarkup) {
    CXmlDoc doc(kStore);
    EnterMedias(doc);
    ASSERT_TRUE(doc.FindElement(u"LM"));
    const int32_t first = doc.GetCurrentElement();
    // Attribute values are decoded, so "a&amp;b" in the text reads as "a&b".
    EXPECT_EQ(doc.GetAttribute(u"name"), u"a&b");
    EXPECT_EQ(doc.GetAttribute(u"hidden"), u"hidden");  // written without a value
    EXPECT_EQ(doc.GetAttribute(u"missing"), u"");
    EXPECT_EQ(doc.GetAttribute(nullptr), u"");
    // Attribute names are read by index in text order. Index 3 is past the last of the three.
    EXPECT_EQ(doc.GetAttributeName(0), u"id");
    EXPECT_EQ(doc.GetAttributeName(2), u"hidden");
    EXPECT_EQ(doc.GetAttributeName(3), u"");
    EXPECT_EQ(doc.GetData(), u"one");

    ASSERT_TRUE(doc.FindElement(u"LM"));
    // GetData decodes the reference and skips the comment, while GetElementContent returns the raw
    // text between the tags.
    EXPECT_EQ(doc.GetData(), u"t<wo");  // text, a comment, more text
    EXPECT_EQ(doc.GetElementContent(doc.GetCurrentElement()), u"t&lt;<!-- note -->wo");
    ASSERT_TRUE(doc.FindElement(u"LM"));
    EXPECT_EQ(doc.GetData(), u"<raw>");  // the section's inner text
    ASSERT_TRUE(doc.FindElement(u"P"));
    // Once an element has child elements, GetData returns nothing, even for its text.
    EXPECT_EQ(doc.GetData(), u"");  // child elements: no data, though text is there
    EXPECT_EQ(doc.GetAttributeAt(first, u"id"), u"1");
    EXPECT_EQ(doc.GetDataAt(first), u"one");
    // Record 0 is no element, so every read at it is empty.
    EXPECT_EQ(doc.GetDataAt(0), u"");
    EXPECT_EQ(doc.GetTagName(0), u"");
    // A sub-document runs from the '<' through the CRLF that follows the end tag.
    EXPECT_EQ(doc.GetSubDocument(first), u"<LM id=\"1\" name=\"a&amp;b\" hidden>one</LM>\r\n");
    EXPECT_EQ(doc.GetSubDocument(0), u"");
    EXPECT_EQ(doc.GetSubDocument(doc.GetCurrentElement()), u"<P>text<c/>more</P>\r\n");
    EXPECT_TABLE_OK(doc);

    // An element with nothing inside gives empty data and empty content.
    CXmlDoc empty(u"<a></a>");
    ASSERT_TRUE(empty.FindElement(u"a"));
    EXPECT_EQ(empty.GetData(), u"");
    EXPECT_EQ(empty.GetElementContent(empty.GetCurrentElement()), u"");
}

TEST(XmlDocRead, ElementPaths) {
    CXmlDoc doc(kStore);
    EnterMedias(doc);
    std::vector<WString> paths;
    while (doc.FindElement(nullptr)) {
        // A name repeated among siblings gets a one-based index from its second occurrence on, and
        // the first occurrence has none. The third LM is LM[3] even though Other stands between.
        paths.push_back(doc.GetElementPath(doc.GetCurrentElement()));
    }
    const std::vector<WString> expected = {u"/Root/Medias/LM", u"/Root/Medias/LM[2]",
                                           u"/Root/Medias/Other", u"/Root/Medias/LM[3]",
                                           u"/Root/Medias/P"};
    EXPECT_EQ(paths, expected);
    EXPECT_EQ(doc.GetElementPath(0), u"");
}

TEST(XmlDocRead, ReadsFollowTheNodeKind) {
    CXmlDoc doc(u"<?xml version=\"1.0\" encoding=\"gb2312\"?><r a=\"1\"><s b=\"2\"/></r>");
    // With a mask, FindNode returns the kind it found, so equality with XML_NODE_PI shows the
    // declaration is current.
    ASSERT_EQ(doc.FindNode(XML_NODE_PI), XML_NODE_PI);
    // The instruction's own pairs, read at the current index (here 0).
    EXPECT_EQ(doc.GetAttribute(u"encoding"), u"gb2312");
    EXPECT_EQ(doc.GetAttributeName(0), u"version");
    // While a node is current, GetAttributeAt at an element reads nothing.
    EXPECT_EQ(doc.GetAttributeAt(2, u"b"), u"");  // any other element: empty
    // The instruction's data is its text between "<?" and "?>".
    EXPECT_EQ(doc.GetData(), u"xml version=\"1.0\" encoding=\"gb2312\"");
    ASSERT_TRUE(doc.FindElement(u"r"));
    ASSERT_TRUE(doc.EnterElement());
    EXPECT_EQ(doc.GetNodeKind(), 0u);
    // No current element at all: nothing can be read.
    EXPECT_EQ(doc.GetAttributeAt(1, u"a"), u"");
    EXPECT_EQ(doc.GetAttributeAt(2, u"b"), u"");
    ASSERT_TRUE(doc.FindElement(u"s"));
    // Once s is current, reads at other elements work again. Element 99 is past the records and
    // gives an empty value.
    EXPECT_EQ(doc.GetAttributeAt(1, u"a"), u"1");
    EXPECT_EQ(doc.GetAttributeAt(2, u"b"), u"2");
    EXPECT_EQ(doc.GetAttributeAt(99, u"b"), u"");
    EXPECT_TABLE_OK(doc);
}

TEST(XmlDocRead, NodeWalkWithMasks) {
    const WString text =
        u"<?xml version=\"1.0\"?>\r\n<!DOCTYPE r>\r\n"
        u"<r>a&amp;<!--c--><b/><![CDATA[d]]></x>< z<?pi data?></r>";
    struct Step {
        uint32_t kind;
        WString name;
        WString data;
    };
    CXmlDoc doc(text);
    std::vector<Step> top;
    // With no argument, FindNode returns each node in turn and 0 at the end. The whitespace
    // between top-level nodes comes back as nodes of its own.
    for (uint32_t kind; (kind = doc.FindNode()) != 0;) {
        top.push_back({kind, doc.GetNodeName(), doc.GetData()});
        EXPECT_TABLE_OK(doc);
    }
    ASSERT_EQ(top.size(), 5u);
    EXPECT_EQ(top[0].kind, XML_NODE_PI);
    EXPECT_EQ(top[0].name, u"xml");
    EXPECT_EQ(top[1].kind, XML_NODE_WHITESPACE);
    EXPECT_EQ(top[1].name, u"#text");
    EXPECT_EQ(top[2].kind, XML_NODE_DOCTYPE);
    EXPECT_EQ(top[2].name, u"r");
    EXPECT_EQ(top[3].kind, XML_NODE_WHITESPACE);
    EXPECT_EQ(top[4].kind, XML_NODE_ELEMENT);
    EXPECT_EQ(top[4].name, u"r");

    ASSERT_TRUE(doc.EnterElement());
    std::vector<Step> inside;
    for (uint32_t kind; (kind = doc.FindNode()) != 0;) {
        inside.push_back({kind, doc.GetNodeName(), doc.GetData()});
        EXPECT_TABLE_OK(doc);
    }
    // The lone "</x>" is a kind of its own, named x. "< z" is an error node with no name and its
    // raw text as data. The text node's data is decoded.
    const std::vector<uint32_t> kinds = {XML_NODE_TEXT,  XML_NODE_COMMENT,      XML_NODE_ELEMENT,
                                         XML_NODE_CDATA, XML_NODE_LONE_END_TAG, XML_NODE_ERROR,
                                         XML_NODE_PI};
    const std::vector<WString> names = {u"#text", u"#comment", u"b", u"#cdata-section",
                                        u"x",     u"",         u"pi"};
    const std::vector<WString> data = {u"a&", u"c", u"", u"d", u"x", u"< z", u"pi data"};
    ASSERT_EQ(inside.size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(inside[i].kind, kinds[i]) << i;
        EXPECT_EQ(inside[i].name, names[i]) << i;
        EXPECT_EQ(inside[i].data, data[i]) << i;
    }

    // With a mask the walk skips other kinds, whole elements included; the
    // element passed last becomes current beside the node.
    doc.ResetPos();
    ASSERT_TRUE(doc.FindElement(u"r"));
    ASSERT_TRUE(doc.EnterElement());
    // The mask skips the text node and the whole b element, so the comment is found first, with no
    // current element.
    ASSERT_EQ(doc.FindNode(XML_NODE_COMMENT | XML_NODE_CDATA), XML_NODE_COMMENT);
    EXPECT_EQ(doc.GetCurrentElement(), 0);
    ASSERT_EQ(doc.FindNode(XML_NODE_COMMENT | XML_NODE_CDATA), XML_NODE_CDATA);
    // Reaching the CDATA section past b leaves b as the current element beside the node.
    EXPECT_EQ(doc.GetTagName(doc.GetCurrentElement()), u"b");
    EXPECT_EQ(doc.FindNode(XML_NODE_COMMENT | XML_NODE_CDATA), 0u);
    EXPECT_EQ(doc.GetNodeKind(), XML_NODE_CDATA);  // a search that ends keeps the position
    EXPECT_FALSE(doc.EnterElement());              // a node is current
    EXPECT_TABLE_OK(doc);
    // Inside an element without end tag there is nothing to find.
    doc.ResetPos();
    ASSERT_TRUE(doc.FindElement(u"r"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(u"b"));
    ASSERT_TRUE(doc.EnterElement());
    // b is self-closed, so inside it FindNode finds no node.
    EXPECT_EQ(doc.FindNode(), 0u);
}

TEST(XmlDocRead, SavedPositionsForEachKind) {
    CXmlDoc doc(kStore);
    EnterMedias(doc);
    const int32_t medias = doc.GetParentElement();
    // The second argument picks a map by number, and the name lives only in that map.
    ASSERT_TRUE(doc.SavePos(u"parent", 2));  // maps 0 and 1 are made too
    ASSERT_TRUE(doc.FindElement(u"Other"));
    const int32_t other = doc.GetCurrentElement();
    ASSERT_TRUE(doc.SavePos(u"current"));
    ASSERT_TRUE(doc.LeaveElement());  // Medias current, Other its child
    ASSERT_TRUE(doc.SavePos(u"child", 1));
    // A null name cannot be saved.
    EXPECT_FALSE(doc.SavePos(nullptr));

    doc.ResetPos();
    // Each restore brings back the current, parent and child elements saved together, whatever the
    // position is now.
    ASSERT_TRUE(doc.RestorePos(u"current"));
    EXPECT_EQ(doc.GetCurrentElement(), other);
    EXPECT_EQ(doc.GetParentElement(), medias);
    EXPECT_EQ(doc.GetChildElement(), 0);
    EXPECT_TABLE_OK(doc);
    ASSERT_TRUE(doc.RestorePos(u"child", 1));
    EXPECT_EQ(doc.GetChildElement(), other);
    EXPECT_EQ(doc.GetCurrentElement(), medias);
    EXPECT_EQ(doc.GetTagName(doc.GetParentElement()), u"Root");
    EXPECT_TABLE_OK(doc);
    ASSERT_TRUE(doc.RestorePos(u"parent", 2));
    EXPECT_EQ(doc.GetParentElement(), medias);
    EXPECT_EQ(doc.GetCurrentElement(), 0);
    EXPECT_EQ(doc.GetNodeKind(), 0u);
    EXPECT_TABLE_OK(doc);
    EXPECT_FALSE(doc.RestorePos(u"current", 1));  // another map
    EXPECT_FALSE(doc.RestorePos(u"nothing"));
    // Map 7 was never made.
    EXPECT_FALSE(doc.RestorePos(u"current", 7));
    // Failed restores leave the position from the last successful one.
    EXPECT_EQ(doc.GetParentElement(), medias);

    // Replacing a name keeps one entry; a copy keeps the maps.
    ASSERT_TRUE(doc.FindElement(u"P"));
    // Saving under an existing name in map 0 replaces its position, so it now restores P instead
    // of Other.
    ASSERT_TRUE(doc.SavePos(u"current"));
    // The copy is taken before ResetPos, and it can still restore the map-1 name saved earlier.
    CXmlDoc copy(doc);
    doc.ResetPos();
    ASSERT_TRUE(doc.RestorePos(u"current"));
    EXPECT_EQ(doc.GetTagName(doc.GetCurrentElement()), u"P");
    ASSERT_TRUE(copy.RestorePos(u"child", 1));
    EXPECT_EQ(copy.GetChildElement(), other);
}

TEST(XmlDocRead, IgnoreCaseFlagAppliesToReadsAndParse) {
    CXmlDoc doc;
    // The flag is set before SetDocument, so the parse itself matches "</ROOT>" to "<Root>".
    doc.SetDocFlags(XML_DOC_IGNORE_CASE);
    EXPECT_TRUE(doc.SetDocument(u"<Root><Item Name=\"x\"/></ROOT>"));
    ASSERT_TRUE(doc.FindElement(u"root"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(u"ITEM"));
    // The flag covers attribute names as well as element names.
    EXPECT_EQ(doc.GetAttribute(u"name"), u"x");
    CXmlDoc exact(u"<Root><Item Name=\"x\"/></ROOT>");
    // Without the flag the end tag does not match, and lookups compare names exactly.
    EXPECT_FALSE(exact.IsWellFormed());
    EXPECT_FALSE(exact.FindElement(u"root"));
}

}  // namespace
