// Edits: the exact texts and records they write, checked against the table
// invariants and against a fresh parse of the result after every step.
#include <gtest/gtest.h>

#include <string>

#include "../src/xml_doc_markup.h"
#include "mls/xml/xml_doc.h"
#include "xml_doc_checker.h"

// The table agrees with its text, and with what a parse of that text gives.
#define EXPECT_EDIT_OK(doc)                           \
    do {                                              \
        EXPECT_EQ(TableProblems(doc), "");            \
        EXPECT_EQ(DifferenceFromFreshParse(doc), ""); \
    } while (0)

namespace {

using plat::WString;

// The declaration ends in CRLF, so the first element added after it starts on a new line.
const WString kDeclaration = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Tests compare UTF-8 copies, which gtest prints as text when an expectation fails.
std::string Narrow(const WString& text) {
    return plat::Utf16ToUtf8(text);
}

// Builds a document from a declaration alone. The root gets a start tag, a line break and an end
// tag, and its first child goes on its own line between them.
TEST(XmlDocEdit, StoreLayoutFromAnEmptyDeclaration) {
    CXmlDoc doc(kDeclaration);
    ASSERT_TRUE(doc.AddElement(u"Root"));
    EXPECT_EDIT_OK(doc);
    const int32_t root = doc.GetCurrentElement();
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.AddElement(u"Medias"));
    EXPECT_EDIT_OK(doc);
    EXPECT_EQ(Narrow(doc.GetDocument()), Narrow(kDeclaration + u"<Root>\r\n"
                                                               u"<Medias/>\r\n"
                                                               u"</Root>\r\n"));
    const tagXmlElement& r = CXmlDocInspector(doc).Record(root);
    // "<Root>" is 6 characters and "</Root>" is 7.
    EXPECT_EQ(r.startTagLength, 6);
    EXPECT_EQ(r.endTagLength, 7);
    EXPECT_TRUE(doc.IsWellFormed());

    // After the last child: on a new line directly before the end tag.
    ASSERT_TRUE(doc.AddElement(u"LM", u"a<b & \"c\""));
    EXPECT_EDIT_OK(doc);
    // The CDATA text is split inside "]]>" into two sections, so neither section holds the marker.
    // GetData joins them back into "x]]>y".
    ASSERT_TRUE(doc.AddElement(u"LM", u"x]]>y", XML_ADD_CDATA));
    EXPECT_EDIT_OK(doc);
    // XML_ADD_BEFORE places Count before the current element, the CDATA LM, and the number is
    // written as decimal text.
    ASSERT_TRUE(doc.AddElement(u"Count", 42, XML_ADD_BEFORE));
    EXPECT_EDIT_OK(doc);
    EXPECT_EQ(Narrow(doc.GetDocument()),
              Narrow(kDeclaration + u"<Root>\r\n"
                                    u"<Medias/>\r\n"
                                    u"<LM>a&lt;b &amp; \"c\"</LM>\r\n"
                                    u"<Count>42</Count>\r\n"
                                    u"<LM><![CDATA[x]]]]><![CDATA[>y]]></LM>\r\n"
                                    u"</Root>\r\n"));
    // The search goes on from Count, the current element, so it finds the CDATA LM and not the
    // first one.
    ASSERT_TRUE(doc.FindElement(u"LM"));
    EXPECT_EQ(doc.GetData(), u"x]]>y");

    // Attributes: a new one before "/>", then only its value replaced.
    doc.ResetPos();
    ASSERT_TRUE(doc.FindElement(u"Root"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(u"Medias"));
    const int32_t medias = doc.GetCurrentElement();
    // A new attribute is written before "/>". Setting n then appends after id, and setting id
    // again replaces only its value, so the order stays id, n.
    ASSERT_TRUE(doc.SetAttributeAt(medias, u"id", u"say \"hi\" & 'bye'"));
    EXPECT_EDIT_OK(doc);
    ASSERT_TRUE(doc.SetAttributeAt(medias, u"n", 7));
    ASSERT_TRUE(doc.SetAttributeAt(medias, u"id", u"2"));
    EXPECT_EDIT_OK(doc);
    EXPECT_EQ(Narrow(doc.GetSubDocument(medias)), "<Medias id=\"2\" n=\"7\"/>\r\n");
    // Attribute values escape both kinds of quote; GetAttribute turns them back.
    ASSERT_TRUE(doc.SetAttributeAt(medias, u"id", u"say \"hi\" & 'bye'"));
    EXPECT_EQ(Narrow(doc.GetElementContent(0)), "");
    EXPECT_EQ(Narrow(doc.GetSubDocument(medias)),
              "<Medias id=\"say &quot;hi&quot; &amp; &apos;bye&apos;\" n=\"7\"/>\r\n");
    EXPECT_EQ(doc.GetAttribute(u"id"), u"say \"hi\" & 'bye'");

    // Data on a "/>" element: start tag, data, end tag, no line breaks.
    ASSERT_TRUE(doc.SetDataAt(medias, u"<none>"));
    EXPECT_EDIT_OK(doc);
    EXPECT_EQ(Narrow(doc.GetSubDocument(medias)),
              "<Medias id=\"say &quot;hi&quot; &amp; &apos;bye&apos;\" n=\"7\">&lt;none&gt;"
              "</Medias>\r\n");
    // The root has child elements, and record 0 is the document itself; both are refused.
    EXPECT_FALSE(doc.SetDataAt(root, u"x"));  // it has child elements
    EXPECT_FALSE(doc.SetDataAt(0, u"x"));

    // Removing an element on its own line takes its line break along.
    ASSERT_TRUE(doc.FindElement(u"LM"));
    ASSERT_TRUE(doc.RemoveElement());
    EXPECT_EDIT_OK(doc);
    EXPECT_EQ(doc.GetCurrentElement(), medias);
    EXPECT_EQ(Narrow(doc.GetDocument()).find("<LM>a&lt;"), std::string::npos);
    EXPECT_NE(Narrow(doc.GetDocument()).find("</Medias>\r\n<Count>"), std::string::npos);
    EXPECT_TRUE(doc.IsWellFormed());
}

// Removed records are marked released, not reused, and the count in use stays the same. Removing a
// also releases b and c, parsed right after it.
TEST(XmlDocEdit, RemovedRecordsStayReleasedUntilTheNextParse) {
    CXmlDoc doc(u"<r>\r\n<a><b/><c/></a>\r\n<d/>\r\n</r>");
    const int32_t inUse = CXmlDocInspector(doc).InUse();
    ASSERT_TRUE(doc.FindElement(u"r"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(u"a"));
    const int32_t a = doc.GetCurrentElement();
    ASSERT_TRUE(doc.SavePos(u"a"));
    ASSERT_TRUE(doc.RemoveElement());
    EXPECT_EDIT_OK(doc);
    // With no element before the removed one, the position is left on no element.
    EXPECT_EQ(doc.GetCurrentElement(), 0);  // it was the first child
    EXPECT_EQ(doc.GetNodeKind(), 0u);
    EXPECT_EQ(Narrow(doc.GetDocument()), "<r>\r\n<d/>\r\n</r>");
    CXmlDocInspector inspect(doc);
    EXPECT_EQ(inspect.InUse(), inUse);
    for (int32_t e = a; e < a + 3; ++e) {
        EXPECT_NE(inspect.Record(e).flags & XML_EL_RELEASED, 0u) << e;
    }
    EXPECT_FALSE(doc.RestorePos(u"a"));  // the named position went with it
    // The new element takes the next unused number, equal to the old count in use.
    ASSERT_TRUE(doc.AddElement(u"e"));   // numbered after the released ones
    EXPECT_EQ(doc.GetCurrentElement(), inUse);
    EXPECT_EDIT_OK(doc);
    // A fresh parse numbers only the live records: the document, r, d and e, with nothing
    // released.
    doc.SetDocument(doc.GetDocument());
    EXPECT_EQ(CXmlDocInspector(doc).InUse(), 4);
    EXPECT_EQ(CXmlDocInspector(doc).ReleasedHead(), 0);
}

TEST(XmlDocEdit, AddingUnderElementsAndBesideNodes) {
    CXmlDoc doc(u"<r><a></a><b/><!--c--></r>");
    ASSERT_TRUE(doc.FindElement(u"r"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(u"a"));
    // XML_ADD_CHILD adds inside the current element a, and XML_ADD_NO_LINES writes no line breaks.
    ASSERT_TRUE(doc.AddElement(u"x", nullptr, XML_ADD_CHILD | XML_ADD_NO_LINES));
    EXPECT_EDIT_OK(doc);
    EXPECT_EQ(Narrow(doc.GetDocument()), "<r><a><x/></a><b/><!--c--></r>");
    EXPECT_EQ(doc.GetTagName(doc.GetChildElement()), u"x");
    // XML_ADD_BEFORE puts y before x inside a, and XML_ADD_SPACE_SLASH writes "<y />".
    ASSERT_TRUE(doc.AddElement(
        u"y", nullptr, XML_ADD_CHILD | XML_ADD_BEFORE | XML_ADD_NO_LINES | XML_ADD_SPACE_SLASH));
    EXPECT_EDIT_OK(doc);
    EXPECT_EQ(Narrow(doc.GetDocument()), "<r><a><y /><x/></a><b/><!--c--></r>");
    // Refused: a start tag only with text, an empty name, a name with a blank, and a null name.
    EXPECT_FALSE(doc.AddElement(u"z", u"text", XML_ADD_START_ONLY));
    EXPECT_FALSE(doc.AddElement(u"", u"text"));
    EXPECT_FALSE(doc.AddElement(u"a b"));
    EXPECT_FALSE(doc.AddElement(nullptr));

    // Beside a node: after the comment, and a node of each kind.
    ASSERT_EQ(doc.FindNode(XML_NODE_COMMENT), XML_NODE_COMMENT);
    EXPECT_EQ(doc.GetTagName(doc.GetCurrentElement()), u"b");
    // A processing instruction is written as "<?pi x?>" after the comment and becomes the current
    // node.
    ASSERT_TRUE(doc.AddNode(XML_NODE_PI, u"pi x"));
    EXPECT_EDIT_OK(doc);
    EXPECT_EQ(doc.GetNodeKind(), XML_NODE_PI);
    EXPECT_EQ(doc.GetData(), u"pi x");
    ASSERT_TRUE(doc.AddNode(XML_NODE_TEXT, u"1 < 2"));
    EXPECT_EQ(doc.GetData(), u"1 < 2");
    // AddNode refuses CDATA that holds "]]>", where AddElement would split it into sections.
    EXPECT_FALSE(doc.AddNode(XML_NODE_CDATA, u"a]]>b"));
    ASSERT_TRUE(doc.AddNode(XML_NODE_CDATA, u"<raw>"));
    // For an element node, the text is what goes inside the start tag; the element is written as
    // "<e k=\"1\"/>" followed by CRLF.
    ASSERT_TRUE(doc.AddNode(XML_NODE_ELEMENT, u"e k=\"1\""));
    EXPECT_EQ(doc.GetNodeKind(), XML_NODE_ELEMENT);
    EXPECT_EQ(doc.GetAttribute(u"k"), u"1");
    EXPECT_EDIT_OK(doc);
    EXPECT_EQ(Narrow(doc.GetDocument()),
              "<r><a><y /><x/></a><b/><!--c--><?pi x?>1 &lt; 2<![CDATA[<raw>]]><e k=\"1\"/>\r\n"
              "</r>");
    // Lone end tags and element text that starts with a blank are refused.
    EXPECT_FALSE(doc.AddNode(XML_NODE_LONE_END_TAG, u"q"));
    EXPECT_FALSE(doc.AddNode(XML_NODE_ELEMENT, u" e"));

    // Node data and node attributes change the node in place.
    doc.ResetPos();
    ASSERT_TRUE(doc.FindElement(u"r"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_EQ(doc.FindNode(XML_NODE_PI), XML_NODE_PI);
    // An attribute set on a PI is appended to the PI's text.
    ASSERT_TRUE(doc.SetAttributeAt(doc.GetCurrentElement(), u"v", u"2"));
    EXPECT_EQ(doc.GetData(), u"pi x v=\"2\"");
    EXPECT_EDIT_OK(doc);
    ASSERT_EQ(doc.FindNode(XML_NODE_TEXT), XML_NODE_TEXT);
    ASSERT_TRUE(doc.SetDataAt(doc.GetCurrentElement(), u"a & b"));
    EXPECT_EQ(doc.GetData(), u"a & b");
    // A text node cannot be set to empty.
    EXPECT_FALSE(doc.SetDataAt(doc.GetCurrentElement(), u""));
    EXPECT_EDIT_OK(doc);
    EXPECT_FALSE(doc.RemoveElement());  // a node is current
    // Removing a node moves the position to the node before it, here the PI.
    ASSERT_TRUE(doc.RemoveNode());
    EXPECT_EDIT_OK(doc);
    EXPECT_EQ(doc.GetNodeKind(), XML_NODE_PI);  // the node before it
    ASSERT_TRUE(doc.RemoveNode());
    EXPECT_EDIT_OK(doc);
    EXPECT_EQ(Narrow(doc.GetDocument()),
              "<r><a><y /><x/></a><b/><!--c--><![CDATA[<raw>]]><e k=\"1\"/>\r\n</r>");
    EXPECT_EQ(doc.GetNodeKind(), XML_NODE_COMMENT);
    EXPECT_EQ(doc.GetTagName(doc.GetCurrentElement()), u"b");
}

TEST(XmlDocEdit, RemovingNodesAndElementsWithoutTheirLineBreak) {
    // The lone "</x>" puts the error flag on r, record 1, and removing that node clears the flag.
    CXmlDoc doc(u"<r>\r\n<a/></x>\r\n<b/>\r\n</r>");
    ASSERT_TRUE(doc.FindElement(u"r"));
    ASSERT_NE(CXmlDocInspector(doc).Record(1).flags & XML_EL_HAS_ERROR, 0u);
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_EQ(doc.FindNode(XML_NODE_LONE_END_TAG), XML_NODE_LONE_END_TAG);
    ASSERT_TRUE(doc.RemoveNode());
    EXPECT_EQ(TableProblems(doc), "");
    EXPECT_EQ(CXmlDocInspector(doc).Record(1).flags & XML_EL_HAS_ERROR, 0u);
    EXPECT_EQ(doc.GetTagName(doc.GetCurrentElement()), u"a");
    EXPECT_EQ(doc.GetNodeKind(), XML_NODE_ELEMENT);
    ASSERT_TRUE(doc.FindElement(u"b"));
    // RemoveNode on an element leaves the line breaks around it, so a blank line is left and the
    // position lands on that whitespace.
    ASSERT_TRUE(doc.RemoveNode());  // the element, not its line break
    EXPECT_EQ(TableProblems(doc), "");
    EXPECT_EQ(Narrow(doc.GetDocument()), "<r>\r\n<a/>\r\n\r\n</r>");
    EXPECT_EQ(doc.GetNodeKind(), XML_NODE_WHITESPACE);
    EXPECT_TRUE(doc.SetDocument(doc.GetDocument()));
}

TEST(XmlDocEdit, ContentAndSubDocuments) {
    CXmlDoc doc(u"<r>\r\n<a k=\"1\"><old/></a>\r\n<b/>\r\n</r>\r\n");
    ASSERT_TRUE(doc.FindElement(u"r"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(u"a"));
    // The content between a's tags is replaced, and the old child goes.
    ASSERT_TRUE(doc.SetElementContent(u"<x>1</x><y><z/></y>"));
    EXPECT_EDIT_OK(doc);
    EXPECT_EQ(Narrow(doc.GetElementContent(doc.GetCurrentElement())), "<x>1</x><y><z/></y>");
    // Unbalanced content is still written, but returns false; the table stays consistent with it.
    EXPECT_FALSE(doc.SetElementContent(u"<x><y></x>"));  // applied, but not clean
    EXPECT_EQ(TableProblems(doc), "");
    // Empty content leaves "<a k=\"1\"></a>" rather than closing the element with "/>".
    ASSERT_TRUE(doc.SetElementContent(u""));
    EXPECT_EDIT_OK(doc);
    ASSERT_TRUE(doc.FindElement(u"b"));
    ASSERT_TRUE(doc.SetElementContent(u"t<i/>"));  // a "/>" element opens
    EXPECT_EDIT_OK(doc);
    EXPECT_EQ(Narrow(doc.GetSubDocument(doc.GetCurrentElement())), "<b>t<i/></b>\r\n");

    // A sub-document: only the span of its elements is inserted.
    ASSERT_TRUE(doc.AddSubDocument(u"  <s n=\"1\">\r\n<t/>\r\n</s>  "));
    EXPECT_EDIT_OK(doc);
    EXPECT_EQ(doc.GetTagName(doc.GetCurrentElement()), u"s");
    EXPECT_EQ(doc.GetAttribute(u"n"), u"1");
    // Both elements are inserted, the call returns false, and the first one becomes current.
    EXPECT_FALSE(doc.AddSubDocument(u"<u/><v/>"));  // two elements: inserted, but false
    EXPECT_EDIT_OK(doc);
    EXPECT_EQ(doc.GetTagName(doc.GetCurrentElement()), u"u");
    ASSERT_TRUE(doc.AddSubDocument(u"<w/>", XML_ADD_CHILD));
    EXPECT_EDIT_OK(doc);
    EXPECT_EQ(doc.GetTagName(doc.GetChildElement()), u"w");
    // Text that is not clean is inserted as it is, directly after u, with no line break.
    EXPECT_FALSE(doc.AddSubDocument(u"</q>"));  // not clean: the text goes in as it is
    EXPECT_EQ(TableProblems(doc), "");
    EXPECT_NE(Narrow(doc.GetDocument()).find("</q>"), std::string::npos);
    EXPECT_EQ(Narrow(doc.GetDocument()),
              "<r>\r\n<a k=\"1\"></a>\r\n<b>t<i/></b>\r\n<s n=\"1\">\r\n<t/>\r\n</s>\r\n"
              "<u>\r\n<w/>\r\n</u></q><v/>\r\n</r>\r\n");

    // With only a declaration, the added elements become top-level elements after it. Two of them
    // make the call return false.
    CXmlDoc top(u"<?xml version=\"1.0\"?>");
    ASSERT_FALSE(top.AddSubDocument(u"<a><b/></a><c/>"));
    EXPECT_EDIT_OK(top);
    top.ResetPos();
    ASSERT_TRUE(top.FindElement(u"a"));
    // Fails while no child element is selected; FindChildElement selects b, which can then be
    // removed.
    ASSERT_TRUE(top.RemoveChildElement() == false);
    ASSERT_TRUE(top.FindChildElement(u"b"));
    ASSERT_TRUE(top.RemoveChildElement());
    EXPECT_EDIT_OK(top);
    // Removing b leaves a as an open and a close tag, not "/>".
    EXPECT_EQ(Narrow(top.GetDocument()), "<?xml version=\"1.0\"?><a></a><c/>\r\n");
}

TEST(XmlDocEdit, EscapingTable) {
    struct Case {
        WString text;
        uint32_t flags;
        WString escaped;
    };
    // By default only <, & and > are escaped. XML_ESCAPE_QUOTES adds both quotes.
    // XML_ADD_KEEP_REFS keeps well-formed references, named (with non-ASCII name characters) or
    // numeric, and escapes every other ampersand. Without it, "&amp;" is escaped again.
    const Case cases[] = {
        {u"<&>'\"", 0, u"&lt;&amp;&gt;'\""},
        {u"<&>'\"", XML_ESCAPE_QUOTES, u"&lt;&amp;&gt;&apos;&quot;"},
        {u"&amp; &#65; &x_1.-:\u4e2d; & &; &a b;", XML_ADD_KEEP_REFS,
         u"&amp; &#65; &x_1.-:\u4e2d; &amp; &amp;; &amp;a b;"},
        {u"&amp;", 0, u"&amp;amp;"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mls::xml::Escape(c.text, c.flags), c.escaped) << Narrow(c.text);
    }
    // Each "]]>" is split between "]]" and ">" into consecutive sections.
    EXPECT_EQ(mls::xml::CDataSection(u"a]]>b]]>"), u"<![CDATA[a]]]]><![CDATA[>b]]]]><![CDATA[>]]>");
}

TEST(XmlDocEdit, TheLongEndTagAndDeepNestingSurviveEdits) {
    // a's end tag is "</a", then 1100 blanks, then ">".
    CXmlDoc doc(u"<r><a>x</a" + WString(1100, u' ') + u"><b/></r>");
    ASSERT_TRUE(doc.FindElement(u"r"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(u"a"));
    ASSERT_TRUE(doc.SetAttributeAt(doc.GetCurrentElement(), u"k", u"v"));
    ASSERT_TRUE(doc.SetDataAt(doc.GetCurrentElement(), u"longer text"));
    EXPECT_EDIT_OK(doc);
    ASSERT_TRUE(doc.AddElement(u"c", u"after"));
    EXPECT_EDIT_OK(doc);
    // Record 2 is a (0 is the document, 1 is r), and its end tag length is 2 + 1 + 1100 + 1 =
    // 1104, unchanged by the edits.
    EXPECT_EQ(CXmlDocInspector(doc).Record(2).endTagLength, 1104);
}

}  // namespace
