/*
 * Checks CXMLTree, which parses narrow text into a list of top-level objects (declarations,
 * comments and one root element), each carrying an error code. ToString writes those objects back
 * as CRLF-ended lines indented with tabs, appending to the string it is given. Further tests build
 * trees by hand and check the attribute order list, child lookup, the last descendant, MoveTo and
 * Clear. The file ends with CXMLSpan's marker search and the EscapeText and UnescapeText entity
 * helpers. Entities in parsed text are kept as written.
 */
#include "mls/xml/xml_tree.h"

#include <gtest/gtest.h>

#include <vector>

#include "mls/xml/xml_span.h"
#include "mls/xml/xml_tree_escape.h"

namespace {

// One entry per top-level object, in order, so the list also shows how many objects the parse
// kept.
std::vector<int32_t> TopLevelErrors(const CXMLTree& tree) {
    std::vector<int32_t> errors;
    for (const auto& object : tree.GetObjects()) {
        errors.push_back(object->GetError());
    }
    return errors;
}

TEST(XMLTree, ParsesAndWritesDocuments) {
    const struct {
        const char* text;
        bool severalRoots;
        bool parsed;
        std::vector<int32_t> errors;  // of the top-level objects, in order
        bool written;                 // ToString's result
        const char* output;           // what ToString appends, also when it fails
    } cases[] = {
        {"", false, true, {}, true, ""},
        {"  \r\n\t", false, false, {}, true, ""},
        {"<a/>", false, true, {0}, true, "<a/>\r\n"},
        {"<a x='1' y=\"2\">t</a>",
         false,
         true,
         {0},
         true,
         "<a x=\"1\" y=\"2\">\r\n\tt\r\n</a>\r\n"},
        {" <a>  -5- </a> ", false, true, {0}, true, "<a>\r\n\t5\r\n</a>\r\n"},
        {"<a><b><c>t</c></b><!--n--><d  /></a >",
         false,
         true,
         {0},
         true,
         "<a>\r\n\t<b>\r\n\t\t<c>\r\n\t\t\tt\r\n\t\t</c>\r\n\t</b>\r\n\t<!--n-->\r\n"
         "\t<d/>\r\n</a>\r\n"},
        // Entities are neither decoded nor written.
        {"<a x='&amp;'>&lt;b&gt;</a>",
         false,
         true,
         {0},
         true,
         "<a x=\"&amp;\">\r\n\t&lt;b&gt;\r\n</a>\r\n"},
        // "/" before and between attributes is skipped.
        {"<a / x='1' />", false, true, {0}, true, "<a x=\"1\"/>\r\n"},
        // A repeated name keeps its first value and is written twice.
        {"<a x='1' x='2'/>", false, true, {0}, true, "<a x=\"1\" x=\"1\"/>\r\n"},
        {"<a><b></a>", false, false, {5}, false, ""},
        {"<1a/>", false, false, {2}, false, ""},
        {"<a x=1/>", false, false, {4}, false, ""},
        {"<a x='>'/>", false, false, {4}, false, ""},  // the tag ends at the first ">"
        {"<a x/>", false, false, {4}, false, ""},
        {"< >", false, false, {3}, false, ""},
        {"< />", false, false, {2}, false, ""},
        {"<>", false, false, {1}, false, ""},
        {"</a>", false, false, {1}, false, ""},
        {"<a", false, false, {1}, false, ""},
        {"<", false, false, {1}, false, ""},
        {"x<a/>", false, false, {}, true, ""},
        {"<a>t", false, false, {5}, false, ""},
        {"<a></b>", false, false, {5}, false, ""},
        {"<a></ab>", false, false, {5}, false, ""},
        {"<a><?p?></a>", false, false, {5}, false, ""},
        {"<a><!x></a>", false, false, {5}, false, ""},
        {"<a><!----></a>", false, false, {5}, false, ""},
        {"<!---->", false, false, {8}, false, ""},
        {"<!--a<!--b-->", false, false, {8}, false, ""},
        {"<!--c-->", false, true, {0}, true, "<!--c-->\r\n"},
        {"<!--c--> ", false, false, {0}, true, "<!--c-->\r\n"},
        {"<a/><!--c--> ", false, true, {0, 0}, true, "<a/>\r\n<!--c-->\r\n"},
        {"<a/><b/>", false, false, {0}, true, "<a/>\r\n"},
        {"<a/>\r\n<b></b>", true, true, {0, 0}, true, "<a/>\r\n<b>\r\n</b>\r\n"},
        {"<?xml version='1.0' encoding=\"gb2312\"?>\r\n<a/>",
         false,
         true,
         {0, 0},
         true,
         "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n<a/>\r\n"},
        {"<?xml?>", false, true, {0}, true, "<?xml?>\r\n"},
        {"<a/><?xml?>", false, false, {0, 0}, true, "<a/>\r\n<?xml?>\r\n"},
        {"<? ?><a/>", false, false, {6}, false, ""},
        {"<?"
         "?><a/>",
         false,
         false,
         {6},
         false,
         ""},
        {"<?xml v=1?>", false, false, {7}, false, ""},
        {"<?xml / v='1'?>", false, false, {7}, false, ""},  // "/" is not skipped here
        {"<?xml version='1.0'?><a><b></a>",
         false,
         false,
         {0, 5},
         false,
         "<?xml version=\"1.0\"?>\r\n"},
        // A doctype is skipped, nested brackets and all, before the first element.
        {"<!DOCTYPE a [<!ENTITY e 'v'>]>\n<a/>", false, true, {0}, true, "<a/>\r\n"},
        {"<!DOCTYPE a>", false, true, {}, true, ""},
        {"<!DOCTYPE a", false, false, {}, true, ""},
        {"<a/><!DOCTYPE a>", false, false, {0}, true, "<a/>\r\n"},
    };
    // Each case uses a fresh tree and an empty output, so the expected output is everything
    // ToString appended.
    for (const auto& c : cases) {
        CXMLTree tree;
        EXPECT_EQ(tree.Parse(c.text, c.severalRoots), c.parsed) << c.text;
        EXPECT_EQ(TopLevelErrors(tree), c.errors) << c.text;
        std::string output;
        EXPECT_EQ(tree.ToString(output), c.written) << c.text;
        EXPECT_EQ(output, c.output) << c.text;
    }
}

TEST(XMLTree, ParseKeepsPositionsAndChildErrors) {
    CXMLTree tree;
    // Offsets count from the start of the text. "<a>\n " puts b's '<' at 5, and b's text "x" takes
    // the position 9 of the "</b>" that ends it.
    ASSERT_FALSE(tree.Parse("<a>\n <b>x</b> <c><d 1/></c></a>", false));
    CXMLNode* a = tree.GetRoot();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetPosition(), 0);
    // An error in a descendant marks every element above it with XML_ERR_CONTENT. The element at
    // fault, d with its bare attribute, carries XML_ERR_ATTRIBUTE.
    EXPECT_EQ(a->GetError(), XML_ERR_CONTENT);
    ASSERT_EQ(a->GetChildren().size(), 2u);
    const auto& b = static_cast<const CXMLNode&>(*a->GetChildren()[0]);
    EXPECT_EQ(b.GetPosition(), 5);
    EXPECT_EQ(b.GetError(), XML_OK);
    EXPECT_EQ(b.GetChildren()[0]->GetPosition(), 9);  // the "<" that ends the text
    CXMLNode* c = a->FindChild("c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetError(), XML_ERR_CONTENT);
    EXPECT_EQ(c->GetChildren()[0]->GetError(), XML_ERR_ATTRIBUTE);

    std::string output = "kept";
    // A failing ToString leaves the output as it was.
    EXPECT_FALSE(a->ToString(output, ""));
    EXPECT_EQ(output, "kept");
    // The indent argument prefixes the element's own lines, and its children get one tab more.
    EXPECT_TRUE(b.ToString(output, "\t"));
    EXPECT_EQ(output, "\t<b>\r\n\t\tx\r\n\t</b>\r\n");
}

TEST(XMLTree, NestingDeeperThanTheLimitFailsCleanly) {
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) {
            text += "<e>";
        }
        for (int i = 0; i < depth; ++i) {
            text += "</e>";
        }
        return text;
    };
    CXMLTree tree;
    // Exactly kXMLMaxDepth nested elements parse, and the deepest one is a leaf.
    EXPECT_TRUE(tree.Parse(nested(kXMLMaxDepth), false));
    EXPECT_EQ(static_cast<CXMLNode*>(tree.GetRoot()->GetLastDescendant())->GetChildren().size(),
              0u);

    // One level more fails with the root marked, as does a much deeper text, and the failed tree
    // writes nothing.
    EXPECT_FALSE(tree.Parse(nested(kXMLMaxDepth + 1), false));
    EXPECT_EQ(tree.GetRoot()->GetError(), XML_ERR_CONTENT);
    EXPECT_FALSE(tree.Parse(nested(5000), false));
    EXPECT_EQ(tree.GetRoot()->GetError(), XML_ERR_CONTENT);
    std::string output;
    EXPECT_FALSE(tree.ToString(output));
    EXPECT_EQ(output, "");
}

TEST(XMLTree, DeepBuiltTreesAreWrittenAndFreedWithoutRecursion) {
    // Trees built by hand are not held to kXMLMaxDepth when written.
    constexpr int kWrittenDepth = 2000;  // the text grows with the square of the depth
    CXMLTree tree;
    CXMLNode* node = tree.CreateRoot("r");
    for (int i = 0; i < kWrittenDepth; ++i) {
        node = node->AddChild("e");
    }
    node->AddValue("leaf");
    EXPECT_EQ(tree.GetRoot()->GetLastDescendant()->GetType(), XML_NODE_VALUE);
    std::string output;
    ASSERT_TRUE(tree.GetRoot()->ToString(output, ""));
    // The root has no tabs and each e has one more than its parent. The leaf under the 2,000th e
    // therefore gets 2,001 tabs, and that e's end tag gets 2,000.
    const std::string leaf = std::string(kWrittenDepth + 1, '\t') + "leaf\r\n";
    EXPECT_NE(output.find("\r\n" + leaf + std::string(kWrittenDepth, '\t') + "</e>\r\n"),
              std::string::npos);
    EXPECT_EQ(output.compare(0, 11, "<r>\r\n\t<e>\r\n"), 0);
    EXPECT_EQ(output.compare(output.size() - 6, 6, "</r>\r\n"), 0);

    for (int i = 0; i < 200000; ++i) {  // far deeper than a recursive free could go
        node = node->AddChild("e");
    }
    // Clear drops the root and every top-level object.
    tree.Clear();
    EXPECT_EQ(tree.GetRoot(), nullptr);
    EXPECT_TRUE(tree.GetObjects().empty());
}

TEST(XMLTree, BuildsADocument) {
    CXMLTree tree;
    // Declarations, comments and the root are written in the order they were added, after whatever
    // the output already holds.
    CXMLDeclare* declare = tree.AddDeclare("xml");
    declare->AddAttribute("version", "1.0");
    declare->AddAttribute("standalone", "yes");
    EXPECT_TRUE(declare->RemoveAttribute("standalone"));
    EXPECT_FALSE(declare->RemoveAttribute("standalone"));
    EXPECT_EQ(declare->GetAttribute("version"), "1.0");
    tree.AddComment("made here");
    CXMLNode* root = tree.CreateRoot("list");
    ASSERT_NE(root, nullptr);
    // A tree keeps a single root: a second CreateRoot returns nullptr, and GetRoot still gives the
    // first.
    EXPECT_EQ(tree.CreateRoot("other"), nullptr);
    EXPECT_EQ(tree.GetRoot(), root);

    CXMLNode* item = root->AddChild("item");
    item->AddAttribute("id", "7");
    item->AddValue("seven");
    CXMLNode* empty = root->AddChild("empty");
    // An element made by AddChild is not empty, and it is written with a start tag and an end tag
    // even with nothing inside.
    EXPECT_FALSE(empty->IsEmptyElement());

    std::string output = "<!-- before -->\r\n";
    ASSERT_TRUE(tree.ToString(output));
    EXPECT_EQ(output,
              "<!-- before -->\r\n<?xml version=\"1.0\"?>\r\n<!--made here-->\r\n<list>\r\n"
              "\t<item id=\"7\">\r\n\t\tseven\r\n\t</item>\r\n\t<empty>\r\n\t</empty>\r\n"
              "</list>\r\n");
}

TEST(XMLTree, EmptyElementFlagFollowsWhatIsAdded) {
    CXMLTree tree;
    ASSERT_TRUE(tree.Parse("<a/>", false));
    CXMLNode* a = tree.GetRoot();
    // "<a/>" in the text sets the flag. A comment added later is written after "<a/>" as though it
    // were a child.
    EXPECT_TRUE(a->IsEmptyElement());
    a->AddComment("c");  // a comment leaves the flag
    EXPECT_TRUE(a->IsEmptyElement());
    std::string output;
    ASSERT_TRUE(a->ToString(output, ""));
    EXPECT_EQ(output, "<a/>\r\n\t<!--c-->\r\n");
    // Adding a value, like adding a child element, clears the flag.
    a->AddValue("v");
    EXPECT_FALSE(a->IsEmptyElement());

    ASSERT_TRUE(tree.Parse("<b/>", false));
    tree.GetRoot()->AddChild("c");
    EXPECT_FALSE(tree.GetRoot()->IsEmptyElement());
}

TEST(XMLTree, AttributesKeepTheirOrderList) {
    CXMLNode node("n");
    // AddAttribute appends the name to the order list every time but keeps a name's first value.
    // SetAttribute replaces the value and appends only names that are new.
    node.AddAttribute("b", "1");
    node.AddAttribute("a", "2");
    node.AddAttribute("b", "3");  // listed again, the value stays
    EXPECT_EQ(node.GetAttribute("b"), "1");
    EXPECT_EQ(node.GetAttributes().GetOrder(), (std::vector<std::string>{"b", "a", "b"}));
    node.SetAttribute("a", "4");
    node.SetAttribute("c", "5");
    EXPECT_EQ(node.GetAttribute("a"), "4");
    EXPECT_EQ(node.GetAttribute("missing"), "");
    std::string output;
    // Every entry of the order list is written with the name's current value, so b appears twice
    // with the value 1.
    ASSERT_TRUE(node.ToString(output, ""));
    EXPECT_EQ(output, "<n b=\"1\" a=\"4\" b=\"1\" c=\"5\">\r\n</n>\r\n");

    // Removing a name drops its value and all of its entries in the order list.
    EXPECT_TRUE(node.RemoveAttribute("b"));
    EXPECT_FALSE(node.RemoveAttribute("b"));
    EXPECT_EQ(node.GetAttributes().GetOrder(), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(node.GetAttributes().GetValues().size(), 2u);
}

TEST(XMLTree, FindChildAndLastDescendant) {
    CXMLTree tree;
    ASSERT_TRUE(tree.Parse("<r><x i='1'/><y/><x i='2'><z/>t</x><!--c--></r>", false));
    CXMLNode* r = tree.GetRoot();
    // FindChild returns the last direct child with exactly that name.
    CXMLNode* x = r->FindChild("x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->GetAttribute("i"), "2");   // the last match
    EXPECT_EQ(r->FindChild("z"), nullptr);  // children only
    EXPECT_EQ(r->FindChild("X"), nullptr);

    // GetLastDescendant follows the last child down while that child is an element. A comment or
    // text ends the walk, and an element without children returns itself.
    CXMLObjectBase* last = r->GetLastDescendant();
    EXPECT_EQ(last->GetType(), XML_COMMENT);  // the last child is no element: stop there
    EXPECT_EQ(x->GetLastDescendant()->GetType(), XML_NODE_VALUE);
    CXMLNode* y = r->FindChild("y");
    EXPECT_EQ(y->GetLastDescendant(), y);
}

TEST(XMLTree, MoveToHandsOverAndFreesTheTargetsChildren) {
    CXMLTree tree;
    ASSERT_TRUE(tree.Parse("<r><old k='v'><gone><deep/></gone></old></r>", false));
    CXMLNode* target = tree.GetRoot()->FindChild("old");
    CXMLNode source("new");
    source.AddAttribute("a", "1");
    source.AddChild("kid")->AddValue("t");
    // The target takes the source's name, attributes and children, losing its own k attribute and
    // its gone subtree. The source is left with no name, children or attributes.
    ASSERT_TRUE(source.MoveTo(target));  // the former children are freed (ASan checks)

    EXPECT_EQ(source.GetName(), "");
    EXPECT_TRUE(source.GetChildren().empty());
    EXPECT_TRUE(source.GetAttributes().GetOrder().empty());
    EXPECT_EQ(target->GetName(), "new");
    EXPECT_EQ(target->GetAttribute("k"), "");
    std::string output;
    ASSERT_TRUE(tree.ToString(output));
    EXPECT_EQ(output,
              "<r>\r\n\t<new a=\"1\">\r\n\t\t<kid>\r\n\t\t\tt\r\n\t\t</kid>\r\n\t</new>\r\n"
              "</r>\r\n");

    // Moves that would make a cycle or free the moving element change nothing.
    CXMLNode* root = tree.GetRoot();
    CXMLNode* inner = target->FindChild("kid");
    // Moving into one's own descendant, onto an ancestor, onto oneself or to null returns false,
    // and the written text stays as it was.
    EXPECT_FALSE(root->MoveTo(inner));
    EXPECT_FALSE(inner->MoveTo(root));
    EXPECT_FALSE(root->MoveTo(root));
    EXPECT_FALSE(root->MoveTo(nullptr));
    std::string again;
    ASSERT_TRUE(tree.ToString(again));
    EXPECT_EQ(again, output);
}

TEST(XMLTree, ClearResetsANode) {
    CXMLNode node;
    int32_t end = -1;
    // Parse starts at offset 0 and sets end to 19, the length of the text and one past "</a>".
    ASSERT_TRUE(node.Parse("  <a x='1'><b/></a>", 0, end));
    EXPECT_EQ(end, 19);
    EXPECT_EQ(node.GetPosition(), 0);
    // Clear sets the position to -1 and the error to XML_OK, and empties the name, children and
    // attributes.
    node.Clear();
    EXPECT_EQ(node.GetPosition(), -1);
    EXPECT_EQ(node.GetError(), XML_OK);
    EXPECT_EQ(node.GetName(), "");
    EXPECT_TRUE(node.GetChildren().empty());
    EXPECT_TRUE(node.GetAttributes().GetValues().empty());
    // A start of -1 finds no element and sets XML_ERR_NO_ELEMENT.
    EXPECT_FALSE(node.Parse("<a>", -1, end));
    EXPECT_EQ(node.GetError(), XML_ERR_NO_ELEMENT);

    CXMLTree tree;
    // A null text makes Parse fail.
    EXPECT_FALSE(tree.Parse(static_cast<const char*>(nullptr), false));
}

TEST(XMLSpan, TextBetweenMarkers) {
    // GetBetween finds the first "<!--" at or after start, then the next "-->" after it, and
    // returns the text in between. end gets the offset just past "-->", for example 9 in
    // "x<!--a-->y". When nothing lies between, a marker is missing, or start is below 0 or past
    // the text, it returns "" and sets end to -1.
    const CXMLSpan span("<!--", "-->");
    const struct {
        std::string text;
        int32_t start;
        std::string between;
        int32_t end;
    } cases[] = {
        {"x<!--a-->y", 0, "a", 9},
        {"<!--a--><!--b-->", 1, "b", 16},  // the first begin marker at or after the start
        {"<!--a-->", 8, "", -1},
        {"<!---->", 0, "", -1},  // nothing between
        {"<!-->", 0, "", -1},    // the end marker must follow the begin marker
        {"a-->", 0, "", -1},
        {"<!--a", 0, "", -1},
        {"<!--a-->", 9, "", -1},
        {"<!--a-->", -1, "", -1},
    };
    for (const auto& c : cases) {
        // end starts at 99, so each case proves GetBetween writes it.
        int32_t end = 99;
        EXPECT_EQ(span.GetBetween(c.text, c.start, end), c.between) << c.text << " " << c.start;
        EXPECT_EQ(end, c.end) << c.text << " " << c.start;
        end = 99;
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.text.data());
        // The byte overload takes an explicit length and must agree with the string form.
        EXPECT_EQ(span.GetBetween(bytes, c.text.size(), c.start, end), c.between) << c.text;
        EXPECT_EQ(end, c.end) << c.text;
    }
    int32_t end = 99;
    EXPECT_EQ(span.GetBetween(nullptr, 5, 0, end), "");
    EXPECT_EQ(end, -1);
    end = 99;
    // A length of 0 finds nothing, even though the bytes hold a span.
    EXPECT_EQ(span.GetBetween(reinterpret_cast<const uint8_t*>("<!--a-->"), 0, 0, end), "");
    EXPECT_EQ(end, -1);
}

TEST(XMLEntities, EscapeAndUnescape) {
    const struct {
        std::string plain;
        std::string escaped;
    } both[] = {
        {"", ""},
        {"a'b", "a&apos;b"},
        {"<\"&'>", "&lt;&quot;&amp;&apos;&gt;"},
        {"中文 x=1;", "中文 x=1;"},
    };
    for (const auto& c : both) {
        std::string out = "pre:";
        // EscapeText appends to out and returns the input length. Only the five special characters
        // change, and UTF-8 text passes through unchanged.
        EXPECT_EQ(EscapeText(c.plain, out), c.plain.size());
        EXPECT_EQ(out, "pre:" + c.escaped);
        out = "pre:";
        // UnescapeText also appends, and it restores the original text for each escaped form.
        UnescapeText(c.escaped, out);
        EXPECT_EQ(out, "pre:" + c.plain);
    }
    const struct {
        std::string input;
        std::string plain;
    } unescapes[] = {
        {"a&b", "ab"},  // a lone ampersand is dropped
        {"&lt;&amp;&gt;", "<&>"},
        {"&amp;lt;", "&lt;"},  // decoded once
        {"&LT;&#65;&", "LT;#65;"},
    };
    // An ampersand that starts no known entity is dropped and the rest is kept, so "&LT;" gives
    // "LT;". Numeric references are not decoded either, so "&#65;" gives "#65;".
    for (const auto& c : unescapes) {
        std::string out;
        UnescapeText(c.input, out);
        EXPECT_EQ(out, c.plain) << c.input;
    }
}

}  // namespace
