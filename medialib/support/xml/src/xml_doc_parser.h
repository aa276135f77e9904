// The element parse of CXmlDoc: one pass of the node scanner over a text,
// with a stack of the open start tags.
#pragma once

#include <vector>

#include "mls/xml/xml_doc.h"
#include "xml_doc_lexer.h"

class CXmlDoc::Parser {
public:
    // Hangs the elements of `text` under the record `root` (the document
    // record, or a temporary record for a text about to be inserted).
    Parser(CXmlDoc& doc, int32_t root, const char16_t* text, int32_t length);

    // Empties the result note, builds the records and returns the first
    // element made, or 0. Errors go to the note (the first one), to the
    // root's XML_EL_DOC_ERROR and to XML_EL_HAS_ERROR of the open parent.
    int32_t Run();

private:
    struct OpenTag {
        int32_t element;
        int32_t nameStart;
        int32_t nameLength;
    };

    int32_t OpenParent() const;
    void StartTag(const tagXmlNode& node);
    void EndTag(const tagXmlNode& node);
    void MarkError(const plat::WString& message);
    void CloseNotEnded(size_t from, const plat::WString* endName, int32_t endSlash);
    void Relevel();

    CXmlDoc& doc_;
    const int32_t root_;
    tagXmlToken cursor_;
    std::vector<OpenTag> stack_;
    int32_t first_ = 0;
    bool moved_ = false;
};
