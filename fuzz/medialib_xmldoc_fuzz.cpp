// Bytes as UTF-16 text through CXmlDoc: the parse, a walk over every element
// reading everything readable, a walk over every node, and the table's
// invariants after each.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mls/xml/xml_doc.h"
#include "xml_doc_checker.h"

namespace {

// Reads everything the current element offers; attribute names are taken by index until an empty
// name comes back, at most 32.
void ReadElement(const CXmlDoc& doc) {
    const int32_t element = doc.GetCurrentElement();
    (void)doc.GetTagName(element);
    for (int i = 0; i < 32; ++i) {
        const plat::WString name = doc.GetAttributeName(i);
        if (name.empty()) {
            break;
        }
        (void)doc.GetAttribute(name.c_str());
    }
    (void)doc.GetData();
    (void)doc.GetElementContent(element);
    (void)doc.GetSubDocument(element);
    (void)doc.GetElementPath(element);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Bytes are paired little-endian into UTF-16; an odd last byte is left out of the text and
    // used as flags.
    plat::WString text(size / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    CXmlDoc doc;
    if (size % 2 == 1) {
        // Only the ignore-case bit of that last byte is kept.
        doc.SetDocFlags(data[size - 1] & XML_DOC_IGNORE_CASE);
    }
    doc.SetDocument(text);
    AbortOnTableProblems(doc, "the parse");

    // Per-step checks run only when fewer than 64 table entries are in use, which keeps large
    // inputs fast; the checks after each walk always run.
    const bool small = CXmlDocInspector(doc).InUse() < 64;
    // Every element, depth first.
    for (int steps = 0; steps < 100000; ++steps) {
        // Descends into each element found and climbs back out when a level runs out; a failing
        // LeaveElement at the top ends the walk, and the step cap bounds it otherwise.
        if (doc.FindElement()) {
            ReadElement(doc);
            // Overwritten at every element, so RestorePos returns to the last one found.
            doc.SavePos(u"here");
            doc.EnterElement();
        } else if (!doc.LeaveElement()) {
            break;
        }
        if (small) {
            AbortOnTableProblems(doc, "an element step");
        }
    }
    doc.RestorePos(u"here");
    AbortOnTableProblems(doc, "the element walk");

    // Every node, depth first.
    doc.ResetPos();
    for (int steps = 0; steps < 100000; ++steps) {
        // Zero means no further node at this level; only element nodes are entered.
        const uint32_t kind = doc.FindNode();
        if (kind != 0) {
            (void)doc.GetNodeName();
            (void)doc.GetData();
            (void)doc.GetAttributeName(0);
            if (kind == XML_NODE_ELEMENT) {
                doc.EnterElement();
            }
        } else if (!doc.LeaveElement()) {
            break;
        }
        if (small) {
            AbortOnTableProblems(doc, "a node step");
        }
    }
    AbortOnTableProblems(doc, "the node walk");

    // The copy must carry a consistent table of its own.
    CXmlDoc copy(doc);
    AbortOnTableProblems(copy, "a copy");
    return 0;
}
