// Editing of a CXmlDoc: every edit writes markup into the text at a computed
// place, corrects the records after it, and moves the position.
#include <stdexcept>
#include <vector>

#include "mls/xml/xml_doc.h"
#include "xml_doc_lexer.h"
#include "xml_doc_markup.h"
#include "xml_doc_parser.h"

// Where and how markup goes in, and what the insertion found.
struct CXmlDoc::Insertion {
    // The element whose content receives the markup. 0 means the document level; for it
    // InsertMarkup builds a record from the text length instead of reading one.
    int32_t parent = 0;
    // In: the reference element (0: none). Out: the sibling after which the
    // new element is linked (0: as first child).
    int32_t sibling = 0;
    // PrepareInsertion sets this only outside child mode. A nonzero nodeLength makes InsertMarkup
    // put the markup right before or after this node rather than relative to an element.
    int32_t nodeOffset = 0;  // the current node; length 0 when none
    int32_t nodeLength = 0;
    // XML_ADD_* bits; BEFORE, REPLACE and NO_LINES decide where InsertMarkup writes and whether it
    // adds line breaks.
    uint32_t flags = 0;
    // This differs from the write position when a line break or a reopened start tag comes first.
    // NewInsertedElement takes it as the new element's start.
    int32_t place = 0;  // out: where the markup itself begins in the text
};

// Replaces `replaced` characters at `offset` with `text`. The new length is checked in 64 bits so
// the sum cannot wrap, and an over-long result throws before the text is touched. Capacity grows
// by half again plus 128, so repeated small edits do not reallocate each time. Element records are
// left to the caller.
void CXmlDoc::ReplaceRange(int32_t offset, int32_t replaced, plat::WStringView text) {
    const int64_t length =
        static_cast<int64_t>(m_document.size()) + static_cast<int64_t>(text.size()) - replaced;
    if (length > INT32_MAX) {
        throw std::length_error("CXmlDoc: text too long");
    }
    if (static_cast<size_t>(length) > m_document.capacity()) {
        m_document.reserve(static_cast<size_t>(length + length / 2 + 128));
    }
    m_document.replace(static_cast<size_t>(offset), static_cast<size_t>(replaced), text);
    // A current node after the change keeps pointing at its characters.
    if (IsNodeCurrent() && m_nodeOffset >= offset + replaced) {
        // Example: replacing 5 characters at offset 10 with 8 moves a node at 20 to 23. A node
        // starting inside the replaced range keeps its offset.
        m_nodeOffset += static_cast<int32_t>(text.size()) - replaced;
    }
}

// Adds delta to the start of the element and of every descendant, using an explicit stack instead
// of recursion. Lengths stay, and the element's own siblings are not followed, since only the
// children of each popped record are pushed.
void CXmlDoc::ShiftSubtree(int32_t element, int32_t delta) {
    std::vector<int32_t> pending{element};
    while (!pending.empty()) {
        const int32_t e = pending.back();
        pending.pop_back();
        El(e).start += delta;
        for (int32_t child = El(e).firstChild; child != 0; child = El(child).next) {
            pending.push_back(child);
        }
    }
}

// The text changed by `delta` after `element` (whose own extent is already
// right): its following siblings move, its ancestors grow.
void CXmlDoc::CorrectAfter(int32_t element, int32_t delta) {
    // Each pass shifts the subtrees of e's later siblings, then steps to the parent and grows it.
    // Example, delta +5 after element 7 under top-level element 3: siblings after 7 move by 5, 3
    // grows by 5, siblings after 3 move by 5. The loop then stops at record 0, which grows once
    // below.
    for (int32_t e = element;;) {
        for (int32_t s = El(e).next; s != 0; s = El(s).next) {
            ShiftSubtree(s, delta);
        }
        e = El(e).parent;
        if (e == 0) {
            break;
        }
        El(e).length += delta;
    }
    El(0).length += delta;
}

// The text changed by `delta` inside `parent`, before its first child.
void CXmlDoc::CorrectInside(int32_t parent, int32_t delta) {
    // The change lies before every child, so all of them move. Then the parent grows, and
    // CorrectAfter handles its later siblings and ancestors.
    for (int32_t c = El(parent).firstChild; c != 0; c = El(c).next) {
        ShiftSubtree(c, delta);
    }
    // Record 0 has no siblings or parent, so only its length changes.
    if (parent == 0) {
        El(0).length += delta;
        return;
    }
    El(parent).length += delta;
    CorrectAfter(parent, delta);
}

// The current node changed by `delta`: the element before it, or the parent.
void CXmlDoc::CorrectAfterNode(int32_t delta) {
    if (m_current != 0) {
        CorrectAfter(m_current, delta);
    } else {
        // No element precedes the node, so the change counts as lying in m_parent's content before
        // its first child.
        CorrectInside(m_parent, delta);
    }
}

// Picks the text position and turns in.sibling into the element the new one is linked after. It
// then writes the markup, reopening a self-closed or unended parent when needed, and corrects
// every record after the write. Afterwards in.place holds where the markup proper starts, which
// callers use for new records.
void CXmlDoc::InsertMarkup(Insertion& in, plat::WString markup) {
    const int32_t p = in.parent;
    // For p 0 no record is read; one is built from the text length, so the code below treats the
    // whole document as the parent.
    const tagXmlElement parent = p != 0 ? El(p) : tagXmlElement{0, TextLength(), 0, 0};
    // Closed means no content and no end tag: "<a/>" has length 4 and startTagLength 4. A start
    // tag marked XML_EL_NOT_ENDED also counts.
    const bool closed = p != 0 && parent.length == parent.startTagLength;
    // Empty means tags with nothing between them: "<a></a>" gives 7 - 4 == 3.
    const bool empty = p != 0 && parent.length - parent.endTagLength == parent.startTagLength;
    const bool notEnded = (parent.flags & XML_EL_NOT_ENDED) != 0;
    const bool noLines = (in.flags & XML_ADD_NO_LINES) != 0;
    const bool replace = (in.flags & XML_ADD_REPLACE) != 0;
    const bool before = (in.flags & XML_ADD_BEFORE) != 0;
    const bool atNode = in.nodeLength != 0;
    const int32_t contentStart = parent.start + parent.startTagLength;

    int32_t place;
    // The choices are: beside the current node; before or after the reference sibling; at the
    // content start for REPLACE or BEFORE; otherwise just before the parent's end tag, so the
    // markup becomes the last child.
    if (atNode) {
        place = before ? in.nodeOffset : in.nodeOffset + in.nodeLength;
    } else if (in.sibling != 0) {
        const tagXmlElement& s = El(in.sibling);
        place = before ? s.start : s.start + s.length;
    } else if (closed) {
        place = notEnded ? contentStart : contentStart - 1;
    } else if (replace || before) {
        place = contentStart;
    } else {
        place = parent.start + parent.length - parent.endTagLength;
    }
    if (!noLines && !replace && !closed) {
        // Outside REPLACE, NO_LINES and a closed parent, the place moves by SpaceUpToTag.
        // RemoveAndRelease uses the same call to reach the end of the white space running up to
        // the next tag.
        place = SpaceUpToTag(place);
    }
    // LinkElement needs the element to link after. With BEFORE that is the reference's previous
    // sibling, or 0 when the reference is a first child. Appending with no reference takes the
    // parent's last child. Beside a node the reference stays, as it is already the element before
    // the node.
    if (!atNode) {
        if (in.sibling != 0 && before) {
            const tagXmlElement& s = El(in.sibling);
            in.sibling = (s.flags & XML_EL_FIRST_CHILD) != 0 ? 0 : s.prev;
        } else if (in.sibling == 0 && !before) {
            in.sibling = LastChild(p);
        }
    }
    // The line break follows the markup, so whatever came after it starts on a new line.
    if (!noLines) {
        markup += u"\r\n";
    }

    int32_t writeAt = place;
    int32_t replaced = 0;
    in.place = place;
    // Example: "<a/>" at 10 has contentStart 14. Writing at 12 replaces the "/" with ">\r\n", the
    // markup, "\r\n" and "</a", and the old ">" closes the end tag. The result is
    // "<a>\r\nM\r\n</a>" with startTagLength 3, endTagLength 4 and in.place 15. An unended "<a>"
    // at 10 is written at 12, before its ">", and keeps startTagLength 3.
    if (closed) {
        // The start tag opens, the markup follows, and the old start tag's
        // final ">" closes the new end tag.
        const plat::WString name = GetTagName(p);
        markup = (noLines ? u">" : u">\r\n") + markup + u"</" + name;
        tagXmlElement& e = El(p);
        if (notEnded) {
            writeAt = contentStart - 1;
            e.flags &= ~XML_EL_NOT_ENDED;
        } else {
            writeAt = contentStart - 2;  // the "/" of "/>"
            replaced = 1;
            e.startTagLength -= 1;
        }
        // The new end tag is "</" + name + ">", so its length is the name length plus 3.
        e.endTagLength = static_cast<int32_t>(name.size()) + 3;
        in.place = writeAt + (noLines ? 1 : 3);
    } else if (replace) {
        writeAt = contentStart;
        replaced = parent.length - parent.endTagLength - parent.startTagLength;
        in.place = writeAt;
    } else if (empty) {
        if (!noLines) {
            markup.insert(0, u"\r\n");
        }
        writeAt = contentStart;
        in.place = writeAt + (noLines ? 0 : 2);
    }
    ReplaceRange(writeAt, replaced, markup);
    const int32_t delta = static_cast<int32_t>(markup.size()) - replaced;
    // When linked after a sibling, only that sibling's later siblings and the ancestors move. As
    // first child, the change lies in p's content before all its children.
    if (in.sibling != 0) {
        CorrectAfter(in.sibling, delta);
    } else {
        CorrectInside(p, delta);
    }
}

// Beside the current node or element, or (`child`) under the current
// element relative to the child. False when XML_ADD_REPLACE would take away
// child elements whose records would then point at nothing.
bool CXmlDoc::PrepareInsertion(bool child, uint32_t flags, Insertion& in) const {
    // In child mode the current element is the parent and m_child the reference. Otherwise
    // m_parent and m_current are, and a current node makes the insertion happen at that node.
    in.parent = child ? m_current : m_parent;
    in.sibling = child ? m_child : m_current;
    in.flags = flags;
    if (!child && IsNodeCurrent()) {
        in.nodeOffset = m_nodeOffset;
        in.nodeLength = m_nodeLength;
    }
    return (flags & XML_ADD_REPLACE) == 0 || El(in.parent).firstChild == 0;
}

// The record of an element just written by InsertMarkup, linked in place.
int32_t CXmlDoc::NewInsertedElement(const Insertion& in, int32_t length, int32_t startTagLength) {
    // Must follow InsertMarkup, since in.sibling and in.place are its outputs. The length passed
    // is the markup without the added line break.
    const int32_t element = NewElement();
    LinkElement(element, in.parent, in.sibling);
    tagXmlElement& e = El(element);
    e.start = in.place;
    e.length = length;
    e.startTagLength = startTagLength;
    return element;
}

// Writes a new element, with optional text, beside the current element or, with XML_ADD_CHILD,
// under it. Child mode needs a current element, and XML_ADD_START_ONLY cannot carry text.
bool CXmlDoc::AddElement(const char16_t* name, const char16_t* text, uint32_t flags) {
    const bool child = (flags & XML_ADD_CHILD) != 0;
    const bool hasText = text != nullptr && *text != u'\0';
    if (name == nullptr || !mls::xml::IsElementName(name) || (child && m_current == 0) ||
        ((flags & XML_ADD_START_ONLY) != 0 && hasText)) {
        return false;
    }
    Insertion in;
    if (!PrepareInsertion(child, flags, in)) {
        return false;
    }
    const plat::WString tag(name);
    const int32_t nameLength = static_cast<int32_t>(tag.size());
    plat::WString markup;
    int32_t startTagLength;
    int32_t endTagLength = 0;
    // Tag lengths for the name "item": "<item>" is 6 (name + 2), "</item>" is 7 (name + 3), "<item
    // />" is 8 (name + 4), "<item/>" is 7 (name + 3). Only the text form has an end tag length;
    // the others keep 0.
    if (hasText) {
        markup = u"<" + tag + u">" +
                 ((flags & XML_ADD_CDATA) != 0 ? mls::xml::CDataSection(text)
                                               : mls::xml::Escape(text, flags)) +
                 u"</" + tag + u">";
        startTagLength = nameLength + 2;
        endTagLength = nameLength + 3;
    } else if ((flags & XML_ADD_START_ONLY) != 0) {
        markup = u"<" + tag + u">";
        startTagLength = nameLength + 2;
    } else if ((flags & XML_ADD_SPACE_SLASH) != 0) {
        markup = u"<" + tag + u" />";
        startTagLength = nameLength + 4;
    } else {
        markup = u"<" + tag + u"/>";
        startTagLength = nameLength + 3;
    }
    // Taken before InsertMarkup appends the line break and rewrites the string, so the length
    // covers the element alone.
    const int32_t length = static_cast<int32_t>(markup.size());
    InsertMarkup(in, std::move(markup));
    const int32_t element = NewInsertedElement(in, length, startTagLength);
    El(element).endTagLength = endTagLength;
    // A start-only element is marked unended, so a later child insertion treats it as closed and
    // writes its end tag.
    if ((flags & XML_ADD_START_ONLY) != 0) {
        El(element).flags |= XML_EL_NOT_ENDED;
    }
    // In child mode the position stays on the current element, and the new element becomes its
    // current child.
    if (child) {
        m_child = element;
        m_nodeKind = XML_NODE_ELEMENT;
        m_nodeOffset = 0;
        m_nodeLength = 0;
    } else {
        MoveToCurrent(element);
    }
    return true;
}

bool CXmlDoc::AddElement(const char16_t* name, int value, uint32_t flags) {
    return AddElement(name, mls::xml::Decimal(value).c_str(), flags);
}

// Sets or adds an attribute in an element's start tag, or in the current processing instruction
// when the position is on one.
bool CXmlDoc::SetAttributeAt(int32_t element, const char16_t* name, const char16_t* value,
                             uint32_t flags) {
    if (name == nullptr || *name == u'\0') {
        return false;
    }
    // Anything other than a live element in element position is tried as an instruction. The
    // instruction must be the current node, `element` must be m_current, and the node must be at
    // least 4 characters long.
    const bool onInstruction = !(m_nodeKind == XML_NODE_ELEMENT && IsLive(element));
    tagXmlToken cursor;
    if (!onInstruction) {
        cursor = StartTagCursor(element);
    } else if (m_nodeKind == XML_NODE_PI && element == m_current && m_nodeLength >= 4) {
        cursor = InstructionCursor();
    } else {
        return false;
    }
    const auto found = mls::xml::FindAttribute(cursor, name, 0);
    const plat::WString quoted =
        u"\"" + mls::xml::Escape(value != nullptr ? value : u"", flags | XML_ESCAPE_QUOTES) + u"\"";
    // There are three cases. A value is replaced together with its quotes, with cursor.start - 1
    // taking in the opening quote. A name written alone gets "=" and the value after it. A missing
    // attribute is appended at cursor.next with a leading space.
    int32_t at;
    int32_t replaced = 0;
    plat::WString text;
    if (found.found && found.hasValue) {
        at = (cursor.flags & kTokenQuoted) != 0 ? cursor.start - 1 : cursor.start;
        replaced = cursor.next - at;
        text = quoted;
    } else if (found.found) {
        // Written without a value: the value goes after the name, which stays.
        at = found.nameStart + found.nameLength;
        text = u"=" + quoted;
    } else {
        at = cursor.next;
        text = u" " + plat::WString(name) + u"=" + quoted;
    }
    ReplaceRange(at, replaced, text);
    const int32_t delta = static_cast<int32_t>(text.size()) - replaced;
    // An instruction grows as a node. For an element the start tag grows, which lies before its
    // first child, hence CorrectInside.
    if (onInstruction) {
        m_nodeLength += delta;
        CorrectAfterNode(delta);
    } else {
        El(element).startTagLength += delta;
        CorrectInside(element, delta);
    }
    return true;
}

bool CXmlDoc::SetAttributeAt(int32_t element, const char16_t* name, int value, uint32_t flags) {
    return SetAttributeAt(element, name, mls::xml::Decimal(value).c_str(), flags);
}

// Replaces the current non-element node's whole markup with NodeMarkup for its kind. Otherwise it
// replaces an element's content with escaped text or a CDATA section.
bool CXmlDoc::SetDataAt(int32_t element, const char16_t* text, uint32_t flags) {
    const plat::WStringView data = text != nullptr ? text : u"";
    if (element == m_current && IsNodeCurrent()) {
        const auto markup = mls::xml::NodeMarkup(m_nodeKind, data);
        if (!markup || markup->empty()) {
            return false;  // an empty node would leave the position on nothing
        }
        const int32_t old = m_nodeLength;
        ReplaceRange(m_nodeOffset, old, *markup);
        m_nodeLength = static_cast<int32_t>(markup->size());
        CorrectAfterNode(m_nodeLength - old);
        return true;
    }
    // An element with child elements is refused, because their records would point into replaced
    // text.
    if (!IsLive(element) || El(element).firstChild != 0) {
        return false;
    }
    Insertion in;
    in.parent = element;
    // REPLACE writes over the content, but a self-closed element takes the closed path instead, so
    // "<a/>" becomes "<a>text</a>". NO_LINES keeps line breaks out of the data.
    in.flags = flags | XML_ADD_REPLACE | XML_ADD_NO_LINES;
    InsertMarkup(in, (flags & XML_ADD_CDATA) != 0 ? mls::xml::CDataSection(data)
                                                  : mls::xml::Escape(data, flags));
    // The content is now plain text, so any error mark on the element no longer applies.
    El(element).flags &= ~XML_EL_HAS_ERROR;
    return true;
}

bool CXmlDoc::SetDataAt(int32_t element, int value) {
    return SetDataAt(element, mls::xml::Decimal(value).c_str(), 0);
}

// Deletes the element with the white space after it that runs up to the
// next tag, and releases its records. Returns its previous sibling.
int32_t CXmlDoc::RemoveAndRelease(int32_t element) {
    // The negative correction runs before UnlinkElement, because CorrectAfter walks the element's
    // sibling and parent links. Saved positions into released records are dropped last.
    const int32_t start = El(element).start;
    const int32_t end = SpaceUpToTag(start + El(element).length);
    ReplaceRange(start, end - start, {});
    CorrectAfter(element, start - end);
    const int32_t previous = UnlinkElement(element);
    ReleaseSubtree(element);
    DropSavedPositionsOfReleased();
    return previous;
}

bool CXmlDoc::RemoveElement() {
    if (m_current == 0 || IsNodeCurrent()) {
        return false;
    }
    // The position moves to the previous sibling that RemoveAndRelease returns. When there is
    // none, it rests on no element and the kind becomes 0.
    m_current = RemoveAndRelease(m_current);
    m_child = 0;
    m_nodeOffset = 0;
    m_nodeLength = 0;
    m_nodeKind = m_current != 0 ? XML_NODE_ELEMENT : 0;
    return true;
}

bool CXmlDoc::RemoveChildElement() {
    if (m_child == 0) {
        return false;
    }
    // Child mode is kept: the previous sibling, or 0, becomes the current child.
    m_child = RemoveAndRelease(m_child);
    m_nodeKind = XML_NODE_ELEMENT;
    m_nodeOffset = 0;
    m_nodeLength = 0;
    return true;
}

// Writes a node beside the current position, never as a child. Only processing instructions,
// comments and doctypes get a line break after them.
bool CXmlDoc::AddNode(uint32_t kind, const char16_t* text, uint32_t flags) {
    const auto markup = mls::xml::NodeMarkup(kind, text != nullptr ? text : u"");
    if (!markup || markup->empty()) {
        return false;
    }
    flags &= ~XML_ADD_CHILD;
    if (kind != XML_NODE_PI && kind != XML_NODE_COMMENT && kind != XML_NODE_DOCTYPE) {
        flags |= XML_ADD_NO_LINES;
    }
    Insertion in;
    if (!PrepareInsertion(false, flags, in)) {
        return false;
    }
    const int32_t length = static_cast<int32_t>(markup->size());
    InsertMarkup(in, *markup);
    // Element markup from NodeMarkup becomes a record whose start tag is the whole markup, the
    // closed form InsertMarkup expects, as for "<a/>".
    if (kind == XML_NODE_ELEMENT) {
        MoveToCurrent(NewInsertedElement(in, length, length));
        return true;
    }
    // The new node is tracked by the element it follows, the same reference that RemoveNode and
    // CorrectAfterNode use.
    m_current = in.sibling;
    m_child = 0;
    m_nodeKind = kind;
    m_nodeOffset = in.place;
    m_nodeLength = length;
    return true;
}

// Removes the current element with its subtree, or the current non-element node, and moves the
// position back.
bool CXmlDoc::RemoveNode() {
    const bool element = !IsNodeCurrent();
    if (element && m_current == 0) {
        return false;
    }
    int32_t start;
    int32_t length;
    int32_t reference;
    const uint32_t removedKind = m_nodeKind;
    if (element) {
        const tagXmlElement& e = El(m_current);
        start = e.start;
        length = e.length;
        // A removed element's reference is its previous sibling, or 0 for a first child. A node's
        // reference is the element it follows.
        reference = (e.flags & XML_EL_FIRST_CHILD) != 0 ? 0 : e.prev;
    } else {
        start = m_nodeOffset;
        length = m_nodeLength;
        reference = m_current;
    }

    // The last node between the reference element and what goes.
    int32_t from = 0;
    // The scan starts after the reference, at the parent's content start, or at 0 on the document
    // level. It ends at `start`, and an element met on the way stops it.
    if (reference != 0) {
        from = El(reference).start + El(reference).length;
    } else if (m_parent != 0) {
        from = El(m_parent).start + El(m_parent).startTagLength;
    }
    tagXmlToken cursor(m_document.data(), start, m_docFlags, from);
    tagXmlNode node;
    int32_t found = 0;
    int32_t foundOffset = 0;
    int32_t foundLength = 0;
    for (int32_t kind; (kind = mls::xml::ScanNode(cursor, node)) != kScanEnd;) {
        if (kind == static_cast<int32_t>(XML_NODE_ELEMENT)) {
            break;
        }
        found = kind == kScanEndTag  ? static_cast<int32_t>(XML_NODE_LONE_END_TAG)
                : kind == kScanError ? static_cast<int32_t>(XML_NODE_ERROR)
                                     : kind;
        foundOffset = node.start;
        foundLength = node.length;
    }

    // Offsets found before `start` stay valid, since the removal only moves text at and after it.
    ReplaceRange(start, length, {});
    // As in RemoveAndRelease, the correction needs the links, so it runs before UnlinkElement.
    if (element) {
        CorrectAfter(m_current, -length);
        UnlinkElement(m_current);
        ReleaseSubtree(m_current);
        DropSavedPositionsOfReleased();
    } else {
        CorrectAfterNode(-length);
    }
    // A lone end tag may have been the parent's only error.
    if (removedKind == XML_NODE_LONE_END_TAG) {
        ClearErrorWhenContentIsClean(m_parent);
    }
    m_current = reference;
    m_child = 0;
    if (found != 0) {
        m_nodeKind = static_cast<uint32_t>(found);
        m_nodeOffset = foundOffset;
        m_nodeLength = foundLength;
    } else {
        m_nodeKind = reference != 0 ? XML_NODE_ELEMENT : 0;
        m_nodeOffset = 0;
        m_nodeLength = 0;
    }
    return true;
}

// After a lone end tag went: the parent loses its error mark when its
// content, child elements skipped, holds no other end tag or error.
void CXmlDoc::ClearErrorWhenContentIsClean(int32_t parent) {
    // Scans the parent's content node by node, skipping each child element whole by its record. It
    // stops at an end tag, an error or the end of the text. Only a scan that lands exactly on the
    // end tag offset clears the mark; for parent 0 that offset is the text length.
    const tagXmlElement& p = El(parent);
    const int32_t contentStart = p.start + p.startTagLength;
    const int32_t endTag = parent != 0 ? p.start + p.length - p.endTagLength : TextLength();
    int32_t position = contentStart;
    int32_t child = p.firstChild;
    tagXmlNode node;
    while (position < endTag) {
        tagXmlToken cursor(m_document.data(), TextLength(), m_docFlags, position);
        const int32_t kind = mls::xml::ScanNode(cursor, node);
        if (kind == kScanEnd || kind == kScanEndTag || kind == kScanError) {
            break;
        }
        position = cursor.next;
        if (kind == static_cast<int32_t>(XML_NODE_ELEMENT)) {
            // Records are in text order, so the child list is walked forward only. A scanned
            // element with no record at its offset is passed over by the cursor alone.
            while (child != 0 && El(child).start < node.start) {
                child = El(child).next;
            }
            if (child != 0 && El(child).start == node.start) {
                position = El(child).start + El(child).length;
                child = El(child).next;
            }
        }
    }
    if (position == endTag) {
        El(parent).flags &= ~XML_EL_HAS_ERROR;
    }
}

// Gets a record from NewElement with only its level set. SetElementContent and AddSubDocument pass
// the level that the parsed top elements must have.
int32_t CXmlDoc::NewTemporaryRecord(int32_t level) {
    const int32_t record = NewElement();
    El(record).level = level;
    return record;
}

// Puts the record on the released list through its next link. Clearing firstChild drops any claim
// on children already taken.
void CXmlDoc::ReleaseRecord(int32_t element) {
    tagXmlElement& e = El(element);
    e.firstChild = 0;
    e.flags |= XML_EL_RELEASED;
    e.next = m_released;
    m_released = element;
}

// Only the parent's link is cleared; the children keep their own next links until the caller
// relinks them.
std::vector<int32_t> CXmlDoc::TakeChildren(int32_t parent) {
    std::vector<int32_t> children;
    for (int32_t c = El(parent).firstChild; c != 0; c = El(c).next) {
        children.push_back(c);
    }
    El(parent).firstChild = 0;
    return children;
}

// Replaces the current element's content with raw markup. Old child records are released, and the
// text is parsed on its own under a temporary record with offsets from 0. The text is then written
// over the content, and the parsed children are linked in order. The text is written even when
// parsing reports a document error; only the result is false then.
bool CXmlDoc::SetElementContent(const char16_t* text) {
    if (m_current == 0 || IsNodeCurrent()) {
        return false;
    }
    const int32_t current = m_current;
    for (int32_t child : TakeChildren(current)) {
        ReleaseSubtree(child);
    }
    DropSavedPositionsOfReleased();

    const plat::WString content(text != nullptr ? text : u"");
    if (content.size() > static_cast<size_t>(INT32_MAX)) {
        throw std::length_error("CXmlDoc: text too long");
    }
    const int32_t temporary = NewTemporaryRecord(El(current).level + 1);
    Parser(*this, temporary, content.c_str(), static_cast<int32_t>(content.size())).Run();
    const uint32_t parsed = El(temporary).flags;
    if ((parsed & XML_EL_HAS_ERROR) != 0) {
        El(current).flags |= XML_EL_HAS_ERROR;
    } else {
        El(current).flags &= ~XML_EL_HAS_ERROR;
    }

    Insertion in;
    in.parent = current;
    in.flags = XML_ADD_REPLACE | XML_ADD_NO_LINES;
    InsertMarkup(in, content);
    int32_t after = 0;
    for (int32_t child : TakeChildren(temporary)) {
        // Parsed offsets count from the start of the content, so adding in.place, where the
        // content now begins, makes them absolute.
        ShiftSubtree(child, in.place);
        LinkElement(child, current, after);
        after = child;
    }
    ReleaseRecord(temporary);
    m_child = 0;
    m_nodeKind = XML_NODE_ELEMENT;
    m_nodeOffset = 0;
    m_nodeLength = 0;
    return (parsed & XML_EL_DOC_ERROR) == 0;
}

// Parses text and writes it beside or under the current element. On success only the span from the
// first to the last top-level element is written, and the result is true only for exactly one
// element. On failure the whole text is written without line breaks.
bool CXmlDoc::AddSubDocument(const char16_t* text, uint32_t flags) {
    const bool child = (flags & XML_ADD_CHILD) != 0;
    Insertion in;
    if ((child && m_current == 0) || !PrepareInsertion(child, flags, in)) {
        return false;
    }
    const int32_t target = in.parent;
    const plat::WString content(text != nullptr ? text : u"");
    if (content.size() > static_cast<size_t>(INT32_MAX)) {
        throw std::length_error("CXmlDoc: text too long");
    }
    // Top-level elements of the document have level 0, children of an
    // element one more than it.
    const int32_t temporary = NewTemporaryRecord(target != 0 ? El(target).level + 1 : 0);
    const int32_t first =
        Parser(*this, temporary, content.c_str(), static_cast<int32_t>(content.size())).Run();
    const uint32_t parsed = El(temporary).flags;
    if ((parsed & XML_EL_HAS_ERROR) != 0) {
        // The error mark is only added here, never cleared.
        El(target).flags |= XML_EL_HAS_ERROR;
    }
    const std::vector<int32_t> elements = TakeChildren(temporary);
    bool result = first != 0 && (parsed & XML_EL_DOC_ERROR) == 0;
    // Example: "  <a/><b/> " parses to elements at 2 and 6, so "<a/><b/>" (offsets 2 to 10) is
    // written, and the result is false because there are two elements.
    int32_t spanStart = 0;
    int32_t spanEnd = static_cast<int32_t>(content.size());
    if (result) {
        spanStart = El(elements.front()).start;
        spanEnd = El(elements.back()).start + El(elements.back()).length;
        result = elements.size() == 1;
    } else {
        in.flags |= XML_ADD_NO_LINES;
    }
    InsertMarkup(in, content.substr(static_cast<size_t>(spanStart),
                                    static_cast<size_t>(spanEnd - spanStart)));
    int32_t after = in.sibling;
    for (int32_t element : elements) {
        // An element at spanStart in the parsed text lands at in.place.
        ShiftSubtree(element, in.place - spanStart);
        LinkElement(element, target, after);
        after = element;
    }
    ReleaseRecord(temporary);
    m_nodeOffset = 0;
    m_nodeLength = 0;
    // With no elements parsed the position stays where it was, reduced to an element or nothing.
    if (elements.empty()) {
        m_nodeKind = m_current != 0 ? XML_NODE_ELEMENT : 0;
    } else if (child) {
        m_child = elements.front();
        m_nodeKind = XML_NODE_ELEMENT;
    } else {
        MoveToCurrent(elements.front());
    }
    return result;
}
