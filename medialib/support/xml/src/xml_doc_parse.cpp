// The element parse (records for every element of a text, hung under a
// given record) and the whole-document parse.
#include <stdexcept>
#include <string>
#include <vector>

#include "mls/xml/xml_doc.h"
#include "xml_doc_lexer.h"
#include "xml_doc_markup.h"
#include "xml_doc_parser.h"
#include "xml_doc_saved_pos.h"

// The cursor starts at offset 0 of `text` and carries the document flags into every scan.
CXmlDoc::Parser::Parser(CXmlDoc& doc, int32_t root, const char16_t* text, int32_t length)
    : doc_(doc), root_(root), cursor_(text, length, doc.m_docFlags) {}

// Only start tags, end tags and scan errors touch the records; text, comments and other kinds pass
// through the loop unrecorded. Levels are redone only if CloseNotEnded lifted children out of an
// unclosed element.
int32_t CXmlDoc::Parser::Run() {
    doc_.m_result.clear();
    tagXmlNode node;
    for (;;) {
        const int32_t kind = mls::xml::ScanNode(cursor_, node);
        if (kind == static_cast<int32_t>(XML_NODE_ELEMENT)) {
            StartTag(node);
        } else if (kind == kScanEndTag) {
            EndTag(node);
        } else if (kind == kScanError) {
            MarkError(node.name);
        } else if (kind == kScanEnd) {
            // At the end of the text, every tag still open is closed as not ended.
            CloseNotEnded(0, nullptr, 0);
            break;
        }
    }
    if (moved_) {
        Relevel();
    }
    return first_;
}

int32_t CXmlDoc::Parser::OpenParent() const {
    return stack_.empty() ? root_ : stack_.back().element;
}

void CXmlDoc::Parser::StartTag(const tagXmlNode& node) {
    // Each element is appended as the last child of the innermost open element (root_ when none is
    // open); with two tags open, its level is root_'s level plus 2.
    const int32_t element = doc_.NewElement();
    const int32_t parent = OpenParent();
    doc_.LinkElement(element, parent, doc_.LastChild(parent));
    tagXmlElement& e = doc_.El(element);
    e.level = doc_.El(root_).level + static_cast<int32_t>(stack_.size());
    e.start = node.start;
    e.startTagLength = node.length;
    if (first_ == 0) {
        first_ = element;
    }
    // A "/>" tag is complete in itself: its length is the tag's length and it never goes on the
    // stack.
    if ((node.flags & kNodeEmptyElement) != 0) {
        e.length = node.length;
        return;
    }
    if (stack_.size() == stack_.capacity()) {
        stack_.reserve(2 * stack_.capacity() + 6);
    }
    stack_.push_back({element, node.nameStart, node.nameLength});
}

void CXmlDoc::Parser::EndTag(const tagXmlNode& node) {
    const char16_t* text = cursor_.text;
    size_t match = stack_.size();
    // The stack is searched from the top for the start tag this end tag names. For a stack [a, b]
    // and "</a>", match is 0, b is closed as not ended, and then a takes the end tag.
    while (match-- > 0) {
        const OpenTag& open = stack_[match];
        const plat::WStringView startName(text + open.nameStart,
                                          static_cast<size_t>(open.nameLength));
        if (mls::xml::NameMatch(cursor_, startName)) {
            break;
        }
    }
    const plat::WString endName(cursor_.Token());
    // An exhausted search leaves match wrapped to size_t(-1); the end tag is then only reported,
    // and no element is closed.
    if (match == static_cast<size_t>(-1)) {
        MarkError(u"No start tag for end tag '" + endName + u"' at offset " +
                  mls::xml::Decimal(node.start));
        return;
    }
    // node.start + 1 is the offset of the "/" in "</", which the mismatch note quotes.
    CloseNotEnded(match + 1, &endName, node.start + 1);
    tagXmlElement& e = doc_.El(stack_.back().element);
    e.length = node.start + node.length - e.start;
    e.endTagLength = node.length;
    stack_.pop_back();
}

// Only the first message is kept; later errors still set the flags.
void CXmlDoc::Parser::MarkError(const plat::WString& message) {
    doc_.El(root_).flags |= XML_EL_DOC_ERROR;
    doc_.El(OpenParent()).flags |= XML_EL_HAS_ERROR;
    if (doc_.m_result.empty()) {
        doc_.m_result = message;
    }
}

// Closes the open elements from the top of the stack down to `from` as not
// ended: each keeps only its start tag, and its children follow it as
// siblings. Done in one pass over the moved children, so a deep nest of
// unclosed tags costs linear time.
void CXmlDoc::Parser::CloseNotEnded(size_t from, const plat::WString* endName, int32_t endSlash) {
    if (from >= stack_.size()) {
        return;
    }
    const char16_t* text = cursor_.text;
    doc_.El(root_).flags |= XML_EL_DOC_ERROR;
    // From the top down, each closed element shrinks to its start tag. An XML_EL_HAS_ERROR it held
    // moves to its parent, which receives its children, and the note names the innermost element
    // if no note exists yet.
    for (size_t i = stack_.size(); i-- > from;) {
        const OpenTag& open = stack_[i];
        tagXmlElement& e = doc_.El(open.element);
        e.length = e.startTagLength;
        e.endTagLength = 0;
        e.flags |= XML_EL_NOT_ENDED;
        if ((e.flags & XML_EL_HAS_ERROR) != 0) {
            e.flags &= ~XML_EL_HAS_ERROR;
            doc_.El(e.parent).flags |= XML_EL_HAS_ERROR;
        }
        if (doc_.m_result.empty()) {
            const plat::WString name(text + open.nameStart, static_cast<size_t>(open.nameLength));
            if (endName == nullptr) {
                doc_.m_result = u"Element '" + name + u"' at offset " + mls::xml::Decimal(e.start) +
                                u" not ended";
            } else {
                doc_.m_result = u"End tag '" + *endName + u"' at offset " +
                                mls::xml::Decimal(endSlash) + u" does not match start tag '" +
                                name + u"' at offset " + mls::xml::Decimal(e.start);
            }
        }
    }
    // The closed elements and their children, in document order, become the
    // tail of the children of the lowest one's parent.
    const int32_t parent = doc_.El(stack_[from].element).parent;
    // The lowest closed element is still its parent's last child, so splicing after it keeps
    // document order. Example: a (at `from`) has children x and b, and b has child y; the parent's
    // list then ends a, x, b, y, all reparented.
    int32_t tail = stack_[from].element;
    for (size_t i = from; i < stack_.size(); ++i) {
        tagXmlElement& e = doc_.El(stack_[i].element);
        const int32_t first = e.firstChild;
        if (first == 0) {
            continue;
        }
        // The first child's prev holds the list's last child.
        const int32_t last = doc_.El(first).prev;
        e.firstChild = 0;
        doc_.El(first).flags &= ~XML_EL_FIRST_CHILD;
        for (int32_t child = first; child != 0; child = doc_.El(child).next) {
            doc_.El(child).parent = parent;
        }
        doc_.El(tail).next = first;
        doc_.El(first).prev = tail;
        tail = last;
        moved_ = true;
    }
    doc_.El(tail).next = 0;
    // The list ends at the last spliced element, and the parent's first child gets that element as
    // its prev.
    doc_.El(doc_.El(parent).firstChild).prev = tail;
    stack_.resize(from);
}

// Elements lifted out of unclosed ones take the level of their new place.
void CXmlDoc::Parser::Relevel() {
    // Walks root_'s whole subtree with an explicit stack instead of recursion. Children of root_
    // take root_'s own level, and every deeper element takes its parent's level plus one.
    const int32_t rootLevel = doc_.El(root_).level;
    std::vector<int32_t> pending;
    for (int32_t child = doc_.El(root_).firstChild; child != 0; child = doc_.El(child).next) {
        doc_.El(child).level = rootLevel;
        pending.push_back(child);
    }
    while (!pending.empty()) {
        const int32_t element = pending.back();
        pending.pop_back();
        const int32_t level = doc_.El(element).level + 1;
        for (int32_t child = doc_.El(element).firstChild; child != 0; child = doc_.El(child).next) {
            doc_.El(child).level = level;
            pending.push_back(child);
        }
    }
}

void CXmlDoc::ParseDocument() {
    // Offsets are int32_t, so a longer text is refused before parsing.
    if (m_document.size() > static_cast<size_t>(INT32_MAX)) {
        throw std::length_error("CXmlDoc: text too long");
    }
    // m_result may hold an earlier note, which Run would clear; it is moved aside and later put in
    // front of the parse's note.
    const plat::WString fileNote = std::move(m_result);
    m_result.clear();
    ClearPosition();
    // Saved positions refer to record indices, which the parse rebuilds from 1, and record 0
    // becomes a fresh document record.
    m_savedPosMaps.clear();
    m_inUse = 1;
    GrowTable(TextLength() / 64 + 8);
    m_released = 0;
    El(0) = tagXmlElement{};
    if (m_document.empty()) {
        m_result = u"Empty document";
    } else {
        const int32_t first = Parser(*this, 0, m_document.c_str(), TextLength()).Run();
        El(0).length = TextLength();
        // These checks overwrite any note Run left; exactly one root element, with no sibling, is
        // required.
        if (first == 0) {
            m_result = u"No root element";
        } else if (El(first).next != 0) {
            m_result = u"Root element has sibling";
        }
    }
    ClearPosition();
    if (!fileNote.empty()) {
        m_result = m_result.empty() ? fileNote : fileNote + u" " + m_result;
    }
}
