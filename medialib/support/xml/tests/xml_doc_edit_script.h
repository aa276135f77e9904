// Edit scripts for the differential tests: a stream of choices becomes
// navigation and edits on a document; every edit keeps a clean document
// clean, so after each one the records must equal a fresh parse of the text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "mls/xml/xml_doc.h"

namespace xml_edit_script {

// pick(n) must return a value below n, since every result indexes a table of n entries. The names
// include one with non-ASCII characters.
inline const char16_t* const kNames[] = {u"Root", u"LM", u"Item", u"a", u"\u5a92\u4f53"};
// The texts cover what editing has to escape, "]]>" for CDATA, an entity already written out, an
// empty text and a lone blank.
inline const char16_t* const kTexts[] = {
    u"", u"plain", u"a<b", u"x & y", u"q\"uote's", u"]]>", u"\u4e2d\u6587 text", u"&amp;", u" "};
// Sub-documents: a single element, nesting, blanks and line breaks around an element, two
// siblings, and text with no element.
inline const char16_t* const kSubDocuments[] = {
    u"<s/>", u"<s k=\"1\"><t>x</t></s>", u"  <u>\r\n<v/>\r\n</u>\r\n", u"<p/><q/>", u"text only"};
// Eight combinations chosen by pick(8); sub-documents use only the first four, through pick(4).
inline const uint32_t kAddFlags[] = {0,
                                     XML_ADD_CHILD,
                                     XML_ADD_BEFORE,
                                     XML_ADD_CHILD | XML_ADD_BEFORE,
                                     XML_ADD_NO_LINES,
                                     XML_ADD_SPACE_SLASH,
                                     XML_ADD_CDATA,
                                     XML_ADD_KEEP_REFS | XML_ADD_CHILD};

// A clean generated document: a declaration and nested elements with
// attributes, text, comments and CDATA, one element per line.
inline plat::WString GenerateDocument(const std::function<uint32_t(uint32_t)>& pick) {
    plat::WString text = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    // A std::function, so the lambda can call itself. Elements at depth 3 get no children, which
    // keeps each document finite, and others get up to three.
    std::function<void(int)> element = [&](int depth) {
        const plat::WString name = kNames[pick(5)];
        text += u"<" + name;
        if (pick(2) != 0) {
            // The id value is a single digit.
            text += u" id=\"" + plat::WString(1, static_cast<char16_t>(u'0' + pick(10))) + u"\"";
        }
        const uint32_t children = depth < 3 ? pick(4) : 0;
        // An element with no children closes itself with "/>" half of the time.
        if (children == 0 && pick(2) == 0) {
            text += u"/>\r\n";
            return;
        }
        text += u">";
        // Content is entity text, a comment, a CDATA section, or nothing at all (3).
        switch (pick(4)) {
            case 0:
                text += u"t&amp;x";
                break;
            case 1:
                text += u"<!-- c -->";
                break;
            case 2:
                text += u"<![CDATA[<d>]]>";
                break;
            default:
                break;
        }
        // A line break follows the start tag only when children come after it, so each child
        // starts its own line. Any content stays on the start tag's line.
        if (children != 0) {
            text += u"\r\n";
        }
        for (uint32_t i = 0; i < children; ++i) {
            element(depth + 1);
        }
        text += u"</" + name + u">\r\n";
    };
    element(0);
    return text;
}

// One step of a script; returns a short name of what it did.
inline std::string Step(CXmlDoc& doc, const std::function<uint32_t(uint32_t)>& pick) {
    // Read before the choice, so attribute and data edits target the element that was current when
    // the step began.
    const int32_t current = doc.GetCurrentElement();
    // Choices 6 and 7 both add an element, which doubles its chance; 15 falls to the default case
    // and adds a sub-document.
    switch (pick(16)) {
        case 0:
            doc.ResetPos();
            return "reset";
        case 1:
            // Searches by name one time in three, and otherwise passes nullptr.
            doc.FindElement(pick(3) == 0 ? kNames[pick(5)] : nullptr);
            return "find";
        case 2:
            doc.EnterElement();
            return "enter";
        case 3:
            doc.LeaveElement();
            return "leave";
        case 4:
            doc.FindChildElement(nullptr);
            return "find child";
        case 5:
            // Either kind mask 0, or comments, CDATA and text together.
            doc.FindNode(pick(2) == 0 ? 0 : XML_NODE_COMMENT | XML_NODE_CDATA | XML_NODE_TEXT);
            return "find node";
        case 6:
        case 7:
            doc.AddElement(kNames[pick(5)], kTexts[pick(9)], kAddFlags[pick(8)]);
            return "add element";
        case 8:
            doc.SetAttributeAt(current, pick(2) == 0 ? u"id" : u"name", kTexts[pick(9)], 0);
            return "set attribute";
        case 9:
            doc.SetDataAt(current, kTexts[pick(9)], pick(3) == 0 ? XML_ADD_CDATA : 0);
            return "set data";
        case 10:
            doc.RemoveElement();
            return "remove element";
        case 11:
            doc.RemoveChildElement();
            return "remove child";
        case 12: {
            const uint32_t kinds[] = {XML_NODE_COMMENT, XML_NODE_PI, XML_NODE_CDATA, XML_NODE_TEXT,
                                      XML_NODE_ELEMENT};
            const char16_t* texts[] = {u" note ", u"pi a=\"1\"", u"<raw>", u"1 < 2", u"n"};
            // One pick chooses both the kind and its matching text from the two parallel tables.
            const uint32_t k = pick(5);
            doc.AddNode(kinds[k], texts[k], pick(2) == 0 ? XML_ADD_BEFORE : 0);
            return "add node";
        }
        case 13:
            doc.RemoveNode();
            return "remove node";
        case 14:
            doc.SetElementContent(kSubDocuments[pick(5)]);
            return "set content";
        default:
            doc.AddSubDocument(kSubDocuments[pick(5)], kAddFlags[pick(4)]);
            return "add sub-document";
    }
}

}  // namespace xml_edit_script
