// The element parse and the document parse: records, notes and
// well-formedness from text, and the growth of the element table.
#include <gtest/gtest.h>

#include <string>

#include "mls/xml/xml_doc.h"
#include "xml_doc_checker.h"

// Comparing with "" makes gtest print the problem list itself when the table disagrees with the
// text.
#define EXPECT_TABLE_OK(doc) EXPECT_EQ(TableProblems(doc), "")

namespace {

using plat::WString;

// gtest messages take narrow strings, so UTF-16 texts are shown as UTF-8.
std::string Narrow(const WString& text) {
    return plat::Utf16ToUtf8(text);
}

TEST(XmlDocParse, GoldenRecordsNotesAndWellFormedness) {
    struct Case {
        WString text;
        std::string records;  // CXmlDocInspector::Dump()
        std::string note;
        bool wellFormed;
    };
    // The records are CXmlDocInspector::Dump output, one line per element numbered from 1. The
    // note is GetResult's text, which is empty for a well-formed text. Offsets in notes count
    // characters from the start of the text: "<r><a/>" is 7 long, so "</x>" begins at 7.
    const Case cases[] = {
        {u"<?xml version=\"1.0\"?>\r\n", "", "No root element", false},
        {u"<r><a/><b x=\"1\">t</b></r>",
         "1: 0+25 t3/4 v0 f80000 p0 c2 n0 r1\n"
         "2: 3+4 t4/0 v1 f80000 p1 c0 n3 r3\n"
         "3: 7+14 t9/4 v1 f0 p1 c0 n0 r2\n",
         "", true},
        // A lone end tag: noted with the offset of its "<", the parent marked.
        {u"<r><a/></x><b/></r>",
         "1: 0+19 t3/4 v0 f280000 p0 c2 n0 r1\n"
         "2: 3+4 t4/0 v1 f80000 p1 c0 n3 r3\n"
         "3: 11+4 t4/0 v1 f0 p1 c0 n0 r2\n",
         "No start tag for end tag 'x' at offset 7", false},
        // b is never closed: c follows it under a, and a's last child is c.
        {u"<a><b><c></c></a>",
         "1: 0+17 t3/4 v0 f80000 p0 c2 n0 r1\n"
         "2: 3+3 t3/0 v1 f180000 p1 c0 n3 r3\n"
         "3: 6+7 t3/4 v1 f0 p1 c0 n0 r2\n",
         "End tag 'a' at offset 14 does not match start tag 'b' at offset 3", false},
        {u"<a>text", "1: 0+3 t3/0 v0 f180000 p0 c0 n0 r1\n", "Element 'a' at offset 0 not ended",
         false},
        // The sibling note replaces the parse error.
        {u"<a><b/>",
         "1: 0+3 t3/0 v0 f180000 p0 c0 n2 r2\n"
         "2: 3+4 t4/0 v0 f0 p0 c0 n0 r1\n",
         "Root element has sibling", false},
        {u"<a/><b/>",
         "1: 0+4 t4/0 v0 f80000 p0 c0 n2 r2\n"
         "2: 4+4 t4/0 v0 f0 p0 c0 n0 r1\n",
         "Root element has sibling", false},
        {u"<a b=\"x>y\">t</a>", "1: 0+16 t11/4 v0 f80000 p0 c0 n0 r1\n", "", true},
        // An unquoted value before "/>" keeps the slash: the element stays open.
        {u"<r><a b=c/><d/></r>",
         "1: 0+19 t3/4 v0 f80000 p0 c2 n0 r1\n"
         "2: 3+8 t8/0 v1 f180000 p1 c0 n3 r3\n"
         "3: 11+4 t4/0 v1 f0 p1 c0 n0 r2\n",
         "End tag 'r' at offset 16 does not match start tag 'a' at offset 3", false},
        {u"<r><a b=\"c\"/></r>",
         "1: 0+17 t3/4 v0 f80000 p0 c2 n0 r1\n"
         "2: 3+10 t10/0 v1 f80000 p1 c0 n0 r2\n",
         "", true},
        {u"<r><a b/></r>",  // the slash follows an attribute name, not the tag name
         "1: 0+13 t3/4 v0 f80000 p0 c2 n0 r1\n"
         "2: 3+6 t6/0 v1 f180000 p1 c0 n0 r2\n",
         "End tag 'r' at offset 10 does not match start tag 'a' at offset 3", false},
        {u"<a><!-->x</a>", "1: 0+13 t3/4 v0 f80000 p0 c0 n0 r1\n", "", true},
        {u"<!--->--><a>]]><![CDATA[<b>]]></a>", "1: 9+25 t3/4 v0 f80000 p0 c0 n0 r1\n", "", true},
        {u"<!DOCTYPE r [<!ENTITY e \"<r>\"><!-- > --><?p >?>]>\r\n<r/>",
         "1: 51+4 t4/0 v0 f80000 p0 c0 n0 r1\n", "", true},
        // An error inside an element marks it; the document record too.
        {u"<a>< b</a>", "1: 0+10 t3/4 v0 f280000 p0 c0 n0 r1\n",
         "Incorrect tag name character at offset 3", false},
        // Unclosed over an error: the error mark moves to the parent.
        {u"<r><a><1></r>",
         "1: 0+13 t3/4 v0 f280000 p0 c2 n0 r1\n"
         "2: 3+3 t3/0 v1 f180000 p1 c0 n0 r2\n",
         "Incorrect tag name character at offset 6", false},
        {u"<a:b _c=\"1\"></a:b>", "1: 0+18 t12/6 v0 f80000 p0 c0 n0 r1\n", "", true},
        {u"<\u4e2d\u6587>\u6587\u5b57</\u4e2d\u6587>", "1: 0+11 t4/5 v0 f80000 p0 c0 n0 r1\n", "",
         true},
    };
    for (const Case& c : cases) {
        CXmlDoc doc;
        // SetDocument's return value is the same well-formedness that IsWellFormed reports
        // afterwards.
        EXPECT_EQ(doc.SetDocument(c.text), c.wellFormed) << Narrow(c.text);
        EXPECT_TABLE_OK(doc);
        EXPECT_EQ(CXmlDocInspector(doc).Dump(), c.records) << Narrow(c.text);
        EXPECT_EQ(Narrow(doc.GetResult()), c.note) << Narrow(c.text);
        EXPECT_EQ(doc.IsWellFormed(), c.wellFormed);
        // Every parse resets the position, leaving no current element and no node kind.
        EXPECT_EQ(doc.GetCurrentElement(), 0);
        EXPECT_EQ(doc.GetNodeKind(), 0u);
    }
}

TEST(XmlDocParse, ErrorNotes) {
    struct Case {
        WString text;
        std::string note;
    };
    // Each note names the kind of broken markup and the offset of its '<'. That offset is 3 in
    // every case, right after "<a>". A text that ends before the markup kind can be told apart
    // gives only the plain "tag at offset 3 unterminated".
    const Case cases[] = {
        {u"<a><!-x></a>", "Incorrect comment tag at offset 3"},
        {u"<a><![x]></a>", "Incorrect tag at offset 3"},
        {u"<a><!x></a>", "Incorrect ! tag at offset 3"},
        {u"<a><=\"<>\"></a>", "Incorrect tag name character at offset 3"},
        {u"<a><b", "Element tag at offset 3 unterminated"},
        {u"<a><b c=\"></a>", "Element tag at offset 3 unterminated"},
        {u"<a></a", "Element end tag at offset 3 unterminated"},
        {u"<a><![CDATA[x]]", "CDATA Section at offset 3 unterminated"},
        {u"<a><?x?", "Processing instruction at offset 3 unterminated"},
        {u"<a><!--x--", "Comment at offset 3 unterminated"},
        {u"<a><!DOCTYPE x", "Doctype at offset 3 unterminated"},
        {u"<a><!DOCTYPE x [<!-- ]>", "Doctype at offset 3 unterminated"},
        {u"<a><!ELEMENT x", "Doctype at offset 3 unterminated"},
        {u"<a><", "tag at offset 3 unterminated"},
        {u"<a><!", "tag at offset 3 unterminated"},
        {u"<a><!-", "tag at offset 3 unterminated"},
        {u"", "Empty document"},
        {u"just text", "No root element"},
    };
    for (const Case& c : cases) {
        // Constructing from text parses it, so the note can be read back without calling
        // SetDocument.
        CXmlDoc doc(c.text);
        EXPECT_TABLE_OK(doc);
        EXPECT_FALSE(doc.IsWellFormed()) << Narrow(c.text);
        EXPECT_EQ(Narrow(doc.GetResult()), c.note) << Narrow(c.text);
    }
}

TEST(XmlDocParse, ElementTableGrowth) {
    CXmlDoc empty;
    EXPECT_TABLE_OK(empty);
    // A default document already holds 8 records, which is the base of the size rule below.
    EXPECT_EQ(CXmlDocInspector(empty).Capacity(), 8);
    EXPECT_FALSE(empty.IsWellFormed());
    EXPECT_EQ(empty.GetResult(), u"Empty document");

    // (length / 64) + 8, kept when a shorter text is parsed again.
    CXmlDoc doc(u"<r>" + WString(633, u'x') + u"</r>");
    // The text is 3 + 633 + 4 = 640 characters, and 640 / 64 + 8 = 18.
    EXPECT_EQ(CXmlDocInspector(doc).Capacity(), 18);
    doc.SetDocument(u"<r/>");
    // A second, shorter parse reuses the table without shrinking it.
    EXPECT_EQ(CXmlDocInspector(doc).Capacity(), 18);
    EXPECT_TABLE_OK(doc);

    // Across a page: 8 + 280,007 / 64 records at first, then half again each
    // time, and the step past the first page ends in the second one.
    WString text = u"<r>";
    // 70,000 elements of 4 characters plus the 7 characters of r's tags make 280,007 characters.
    for (int i = 0; i < 70000; ++i) {
        text += u"<a/>";
    }
    text += u"</r>";
    CXmlDoc big(text);
    EXPECT_TRUE(big.IsWellFormed());
    EXPECT_TABLE_OK(big);
    CXmlDocInspector inspect(big);
    // InUse is one more than the 70,001 elements, just as two elements give 3 in the reparse test
    // below.
    EXPECT_EQ(inspect.InUse(), 70002);
    // 280,007 / 64 + 8 = 4,383. Adding half each time gives 6,574, 9,861, 14,791, 22,186, 33,279,
    // 49,918 and then 74,877, the first size that holds 70,002.
    EXPECT_EQ(inspect.Capacity(), 74877);
    // Record 1 is r, and records 2 to 70,001 are the a elements. The last a therefore starts after
    // "<r>" and 69,999 earlier four-character elements.
    EXPECT_EQ(inspect.Record(70001).start, 3 + 4 * 69999);
    // A record numbered past the first page must still hang under r.
    EXPECT_EQ(inspect.Record(65536).parent, 1);

    // A copy holds exactly the records in use, in full pages and a remainder.
    CXmlDoc copy;
    copy = big;
    EXPECT_TABLE_OK(copy);
    // Assignment sizes the copy to the records in use, not to the source's 74,877.
    EXPECT_EQ(CXmlDocInspector(copy).Capacity(), 70002);
    EXPECT_EQ(CXmlDocInspector(copy).Dump(), inspect.Dump());
    EXPECT_EQ(copy.GetDocument(), big.GetDocument());
    ASSERT_TRUE(copy.FindElement(u"r"));
    ASSERT_TRUE(copy.EnterElement());
    int count = 0;
    // FindElement moves through the siblings one at a time, so 70,000 successful calls visit every
    // a in the copy.
    while (copy.FindElement(u"a")) {
        ++count;
    }
    EXPECT_EQ(count, 70000);
    EXPECT_TABLE_OK(copy);
    // A copy constructed from the copy gives the same dump, which checks the copy constructor as
    // well as assignment.
    EXPECT_EQ(CXmlDocInspector(CXmlDoc(copy)).Dump(), inspect.Dump());
}

TEST(XmlDocParse, ReparseForgetsPositionsAndRenumbers) {
    CXmlDoc doc(u"<r><a/><b/></r>");
    ASSERT_TRUE(doc.FindElement(u"r"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(u"b"));
    // The position is saved under a name so the reparse can be shown to drop it.
    ASSERT_TRUE(doc.SavePos(u"b"));
    EXPECT_TRUE(doc.SetDocument(u"<x><y/></x>"));
    EXPECT_TABLE_OK(doc);
    EXPECT_EQ(doc.GetCurrentElement(), 0);
    EXPECT_EQ(doc.GetParentElement(), 0);
    // The name saved on the old text is gone.
    EXPECT_FALSE(doc.RestorePos(u"b"));
    EXPECT_EQ(CXmlDocInspector(doc).InUse(), 3);
    EXPECT_EQ(CXmlDocInspector(doc).Dump(),
              "1: 0+11 t3/4 v0 f80000 p0 c2 n0 r1\n"
              "2: 3+4 t4/0 v1 f80000 p1 c0 n0 r2\n");
}

TEST(XmlDocParse, NulEndsTheText) {
    // Length 9 keeps the NUL and "<b/>" in the string. The parse stops at the NUL, and GetDocument
    // returns only "<a/>".
    const WString text(u"<a/>\0<b/>", 9);
    CXmlDoc doc(text);
    EXPECT_TRUE(doc.IsWellFormed());
    EXPECT_EQ(doc.GetDocument(), u"<a/>");
}

}  // namespace
