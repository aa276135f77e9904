// Navigation and reading of a CXmlDoc: moving the position among elements
// and nodes, and reading names, attributes, data and markup in place.
#include <algorithm>
#include <string>
#include <vector>

#include "mls/xml/xml_doc.h"
#include "xml_doc_lexer.h"
#include "xml_doc_markup.h"
#include "xml_doc_saved_pos.h"

// Record 0 is the document record, and indices at or above m_inUse are unused, so neither counts
// as live; released records do not either.
bool CXmlDoc::IsLive(int32_t element) const {
    return element > 0 && element < m_inUse && (El(element).flags & XML_EL_RELEASED) == 0;
}

// A cursor just after the element's "<" that never reads past its start tag.
tagXmlToken CXmlDoc::StartTagCursor(int32_t element) const {
    // The bound e.start + startTagLength - 1 leaves out the closing ">". For "<a x='1'>" at offset
    // 10 (length 9), reading starts at 11 and stops before index 18.
    const tagXmlElement& e = El(element);
    return tagXmlToken(m_document.data(), e.start + e.startTagLength - 1, m_docFlags, e.start + 1);
}

// A cursor over the current non-element node, `skip` characters in.
tagXmlToken CXmlDoc::NodeCursor(int32_t skip) const {
    // The bound is the node's end, so a scan cannot run into the markup that follows.
    return tagXmlToken(m_document.data(), m_nodeOffset + m_nodeLength, m_docFlags,
                       m_nodeOffset + skip);
}

// A cursor over the current processing instruction's target and pairs,
// without its closing "?>".
tagXmlToken CXmlDoc::InstructionCursor() const {
    // Skips "<?" and takes 2 off the bound to leave out "?>".
    tagXmlToken cursor = NodeCursor(2);
    cursor.length -= 2;
    return cursor;
}

// Returns an empty string when `to` is not after `from`, which covers delimiter offsets that cross
// on a short node.
plat::WString CXmlDoc::Range(int32_t from, int32_t to) const {
    return to > from ? m_document.substr(static_cast<size_t>(from), static_cast<size_t>(to - from))
                     : plat::WString();
}

// The first token of the start tag is the element name.
bool CXmlDoc::NameMatches(int32_t element, const char16_t* name) const {
    tagXmlToken cursor = StartTagCursor(element);
    mls::xml::ReadToken(cursor);
    return mls::xml::NameMatch(cursor, name);
}

void CXmlDoc::ResetPos() {
    ClearPosition();
}

void CXmlDoc::MoveToCurrent(int32_t element) {
    m_current = element;
    m_child = 0;
    m_nodeKind = XML_NODE_ELEMENT;
    m_nodeOffset = 0;
    m_nodeLength = 0;
}

// With no table (m_pages null) there is nothing to find. The search starts after the current
// element, or at the parent's first child, so repeated calls step through the matching siblings; a
// null or empty name matches any element.
bool CXmlDoc::FindElement(const char16_t* name) {
    if (m_pages == nullptr) {
        return false;
    }
    const bool any = name == nullptr || *name == u'\0';
    int32_t element = m_current != 0 ? El(m_current).next : El(m_parent).firstChild;
    for (; element != 0; element = El(element).next) {
        if (any || NameMatches(element, name)) {
            MoveToCurrent(element);
            return true;
        }
    }
    return false;
}

bool CXmlDoc::FindChildElement(const char16_t* name) {
    // With no current element, the first element at this level is made current before its children
    // are searched.
    if (m_current == 0 && !FindElement(nullptr)) {
        return false;
    }
    const bool any = name == nullptr || *name == u'\0';
    // Works like FindElement one level down: the search resumes after m_child.
    int32_t element = m_child != 0 ? El(m_child).next : El(m_current).firstChild;
    for (; element != 0; element = El(element).next) {
        if (any || NameMatches(element, name)) {
            m_child = element;
            m_nodeKind = XML_NODE_ELEMENT;
            m_nodeOffset = 0;
            m_nodeLength = 0;
            return true;
        }
    }
    return false;
}

bool CXmlDoc::EnterElement() {
    // Refused while a non-element node is current. With no child selected, m_current and the kind
    // both become 0, which leaves the position before the entered element's first child.
    if (m_current == 0 || IsNodeCurrent()) {
        return false;
    }
    m_parent = m_current;
    m_current = m_child;
    m_child = 0;
    m_nodeOffset = 0;
    m_nodeLength = 0;
    m_nodeKind = m_current != 0 ? XML_NODE_ELEMENT : 0;
    return true;
}

bool CXmlDoc::LeaveElement() {
    // m_parent 0 means the position is already at the top level.
    if (m_parent == 0) {
        return false;
    }
    m_child = m_current;
    m_current = m_parent;
    m_parent = El(m_parent).parent;
    m_nodeKind = XML_NODE_ELEMENT;
    m_nodeOffset = 0;
    m_nodeLength = 0;
    return true;
}

plat::WString CXmlDoc::GetTagName(int32_t element) const {
    if (!IsLive(element)) {
        return {};
    }
    tagXmlToken cursor = StartTagCursor(element);
    mls::xml::ReadToken(cursor);
    return plat::WString(cursor.Token());
}

// The attribute `name` (or, with a null name, the name of attribute
// `number`) of the element, or of the current processing instruction.
plat::WString CXmlDoc::FindAttribute(int32_t element, const char16_t* name, int number) const {
    tagXmlToken cursor;
    // A processing instruction is searched only when it is current in this slot and has at least 4
    // characters, enough for "<?" and "?>".
    if (m_nodeKind == XML_NODE_ELEMENT && IsLive(element)) {
        cursor = StartTagCursor(element);
    } else if (m_nodeKind == XML_NODE_PI && element == m_current && m_nodeLength >= 4) {
        cursor = InstructionCursor();
    } else {
        return {};
    }
    if (!mls::xml::FindAttribute(cursor, name, number).found) {
        return {};
    }
    // Looked up by number, the attribute's name comes back raw; looked up by name, its value comes
    // back with references decoded.
    if (name == nullptr) {
        return plat::WString(cursor.Token());
    }
    return mls::xml::DecodeReferences(m_document.data() + cursor.start,
                                      std::max(cursor.TokenLength(), 0));
}

plat::WString CXmlDoc::GetAttributeAt(int32_t element, const char16_t* name) const {
    // A null name would make FindAttribute search by number, so it is turned away here.
    return name != nullptr ? FindAttribute(element, name, 0) : plat::WString();
}

plat::WString CXmlDoc::GetAttribute(const char16_t* name) const {
    return GetAttributeAt(m_current, name);
}

plat::WString CXmlDoc::GetAttributeName(int number) const {
    return number >= 0 ? FindAttribute(m_current, nullptr, number) : plat::WString();
}

plat::WString CXmlDoc::NodeData() const {
    const int32_t start = m_nodeOffset;
    const int32_t end = m_nodeOffset + m_nodeLength;
    // Each case strips its delimiters: "<!--" (4) and "-->" (3), "<?" and "?>", "<![CDATA[" (9)
    // and "]]>" (3), or "</" and ">". Only text has its references decoded.
    switch (m_nodeKind) {
        case XML_NODE_COMMENT:
            return Range(start + 4, end - 3);
        case XML_NODE_PI:
            return Range(start + 2, end - 2);
        case XML_NODE_CDATA:
            return Range(start + 9, end - 3);
        case XML_NODE_TEXT:
            return mls::xml::DecodeReferences(m_document.data() + start, m_nodeLength);
        case XML_NODE_LONE_END_TAG:
            return Range(start + 2, end - 1);
        default:
            return Range(start, end);
    }
}

plat::WString CXmlDoc::GetDataAt(int32_t element) const {
    // A non-element node that is current in this slot answers with its own data; an element with
    // child elements has no data.
    if (element == m_current && IsNodeCurrent()) {
        return NodeData();
    }
    if (!IsLive(element) || El(element).firstChild != 0) {
        return {};
    }
    const tagXmlElement& e = El(element);
    const int32_t contentStart = e.start + e.startTagLength;
    const int32_t contentEnd = e.start + e.length - e.endTagLength;
    // This also covers an element with no end tag, whose length equals its start tag.
    if (contentEnd <= contentStart) {
        return {};
    }
    const plat::WStringView content(m_document.data() + contentStart,
                                    static_cast<size_t>(contentEnd - contentStart));
    if (content.find(u'<') == plat::WStringView::npos) {
        return mls::xml::DecodeReferences(content.data(), static_cast<int32_t>(content.size()));
    }
    // Text and CDATA sections joined; comments, instructions and white space left out.
    plat::WString data;
    // Bounding the cursor at contentEnd keeps the scan off the end tag.
    tagXmlToken cursor(m_document.data(), contentEnd, m_docFlags, contentStart);
    tagXmlNode node;
    for (int32_t kind; (kind = mls::xml::ScanNode(cursor, node)) != kScanEnd;) {
        if (kind == static_cast<int32_t>(XML_NODE_TEXT)) {
            data += mls::xml::DecodeReferences(m_document.data() + node.start, node.length);
        } else if (kind == static_cast<int32_t>(XML_NODE_CDATA)) {
            data += Range(node.start + 9, node.start + node.length - 3);
        }
    }
    return data;
}

plat::WString CXmlDoc::GetData() const {
    return GetDataAt(m_current);
}

plat::WString CXmlDoc::GetElementContent(int32_t element) const {
    if (!IsLive(element)) {
        return {};
    }
    const tagXmlElement& e = El(element);
    return Range(e.start + e.startTagLength, e.start + e.length - e.endTagLength);
}

// End of the white space from `offset` when it runs up to a "<" or the end
// of the text; else `offset`.
int32_t CXmlDoc::SpaceUpToTag(int32_t offset) const {
    // For an element ending at 20 followed by "\n  <b>", the result is 23; followed by "\n x", it
    // is 20.
    int32_t i = offset;
    while (i < TextLength() && mls::xml::IsSpace(m_document[static_cast<size_t>(i)])) {
        ++i;
    }
    return i == TextLength() || m_document[static_cast<size_t>(i)] == u'<' ? i : offset;
}

plat::WString CXmlDoc::GetSubDocument(int32_t element) const {
    if (!IsLive(element)) {
        return {};
    }
    const tagXmlElement& e = El(element);
    // Trailing white space is included only when a tag or the end of the text follows it.
    return Range(e.start, SpaceUpToTag(e.start + e.length));
}

// Walks up to record 0, building one "/name" step per level. A step gets "[n]" only when n > 1,
// where n counts the same-named siblings up to and including the element: the third <item> gives
// "/item[3]", and the first gets no index.
plat::WString CXmlDoc::GetElementPath(int32_t element) const {
    if (!IsLive(element)) {
        return {};
    }
    std::vector<plat::WString> steps;  // from the element upwards
    for (int32_t e = element; e != 0; e = El(e).parent) {
        plat::WString step = u"/" + GetTagName(e);
        const char16_t* name = step.c_str() + 1;
        int32_t position = 0;
        // For a top element the parent is record 0, whose first child begins the document's top
        // level.
        for (int32_t sibling = El(El(e).parent).firstChild; sibling != 0;
             sibling = El(sibling).next) {
            if (NameMatches(sibling, name)) {
                ++position;
            }
            if (sibling == e) {
                break;
            }
        }
        if (position > 1) {
            step += u"[" + mls::xml::Decimal(position) + u"]";
        }
        steps.push_back(std::move(step));
    }
    plat::WString path;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        path += *it;
    }
    return path;
}

uint32_t CXmlDoc::FindNode(uint32_t kinds) {
    if (m_pages == nullptr) {
        return 0;
    }
    // The scan starts after the current node or element, or else after the parent's start tag;
    // with neither a parent nor a current element, it starts at offset 0.
    int32_t offset = 0;
    int32_t passed = 0;  // the last element passed
    if (IsNodeCurrent()) {
        offset = m_nodeOffset + m_nodeLength;
        passed = m_current;
    } else if (m_current != 0) {
        offset = El(m_current).start + El(m_current).length;
        passed = m_current;
    } else if (m_parent != 0) {
        const tagXmlElement& p = El(m_parent);
        if (p.length == p.startTagLength) {
            return 0;  // no end tag, so no content
        }
        offset = p.start + p.startTagLength;
    }
    // Reaching the parent's own end tag ends the search at this level; -1 at the top level matches
    // no end tag.
    int32_t parentEndTag = -1;
    if (m_parent != 0) {
        const tagXmlElement& p = El(m_parent);
        parentEndTag = p.start + p.length - p.endTagLength;
    }
    tagXmlToken cursor(m_document.data(), TextLength(), m_docFlags, offset);
    tagXmlNode node;
    for (;;) {
        int32_t kind = mls::xml::ScanNode(cursor, node);
        if (kind == kScanEnd || (kind == kScanEndTag && node.start == parentEndTag)) {
            return 0;
        }
        // Any other end tag is reported as a lone end tag, and a scan error as XML_NODE_ERROR.
        if (kind == kScanEndTag) {
            kind = XML_NODE_LONE_END_TAG;
        } else if (kind == kScanError) {
            kind = XML_NODE_ERROR;
        }
        if (kind == static_cast<int32_t>(XML_NODE_ELEMENT)) {
            // A start tag is matched to its record as the next sibling of the last element passed,
            // not by offset. An element that is not wanted is skipped whole, so nothing inside it
            // is reported.
            const int32_t element = passed != 0 ? El(passed).next : El(m_parent).firstChild;
            if (element == 0) {
                return 0;
            }
            if (kinds == 0 || (kinds & XML_NODE_ELEMENT) != 0) {
                MoveToCurrent(element);
                return XML_NODE_ELEMENT;
            }
            cursor.next = El(element).start + El(element).length;
            passed = element;
            continue;
        }
        // kinds is a bit mask, and 0 accepts every kind.
        if (kinds != 0 && (kinds & static_cast<uint32_t>(kind)) == 0) {
            continue;
        }
        m_nodeOffset = node.start;
        m_nodeLength = node.length;
        m_nodeKind = static_cast<uint32_t>(kind);
        // m_current keeps the last element passed (0 if none), so element searches resume after
        // it.
        m_current = passed;
        m_child = 0;
        return m_nodeKind;
    }
}

plat::WString CXmlDoc::GetNodeName() const {
    if (!IsNodeCurrent()) {
        return GetTagName(m_current);
    }
    // Skipping 2 characters passes "<?", "</" or "<!", so the first token is the target, the end
    // tag's name or "DOCTYPE".
    tagXmlToken cursor = NodeCursor(2);
    switch (m_nodeKind) {
        case XML_NODE_TEXT:
        case XML_NODE_WHITESPACE:
            return u"#text";
        case XML_NODE_CDATA:
            return u"#cdata-section";
        case XML_NODE_COMMENT:
            return u"#comment";
        case XML_NODE_DOCTYPE:
            mls::xml::ReadToken(cursor);  // "DOCTYPE"; the name follows
            [[fallthrough]];
        case XML_NODE_PI:
        case XML_NODE_LONE_END_TAG:
            mls::xml::ReadToken(cursor);
            return plat::WString(cursor.Token());
        default:
            return {};
    }
}

bool CXmlDoc::SavePos(const char16_t* name, int map) {
    if (name == nullptr || map < 0) {
        return false;
    }
    while (m_savedPosMaps.size() <= static_cast<size_t>(map)) {
        m_savedPosMaps.push_back(std::make_unique<SavedPosMap>());
    }
    // The most specific slot is stored: the child if set, else the current element, else the
    // parent with flags 0. Maps are created up to `map` on demand, and a name already in its
    // bucket is overwritten.
    SavedPosMap::Entry entry{name, m_parent, 0};
    if (m_child != 0) {
        entry = {name, m_child, SavedPosMap::kChild};
    } else if (m_current != 0) {
        entry = {name, m_current, SavedPosMap::kCurrent};
    }
    auto& bucket = m_savedPosMaps[static_cast<size_t>(map)]->BucketOf(name);
    for (auto& existing : bucket) {
        if (existing.name == entry.name) {
            existing = std::move(entry);
            return true;
        }
    }
    if (bucket.size() == bucket.capacity()) {
        bucket.reserve(bucket.empty() ? 2 : 2 * bucket.size() + 10);
    }
    bucket.push_back(std::move(entry));
    return true;
}

bool CXmlDoc::RestorePos(const char16_t* name, int map) {
    if (name == nullptr || map < 0 || static_cast<size_t>(map) >= m_savedPosMaps.size()) {
        return false;
    }
    const auto& bucket = m_savedPosMaps[static_cast<size_t>(map)]->BucketOf(name);
    const auto it = std::find_if(bucket.begin(), bucket.end(),
                                 [&](const SavedPosMap::Entry& e) { return e.name == name; });
    if (it == bucket.end()) {
        return false;
    }
    // The stored element's parent links rebuild the rest of the position, and the node position is
    // cleared.
    if (it->flags == SavedPosMap::kChild) {
        m_child = it->element;
        m_current = El(m_child).parent;
        m_parent = El(m_current).parent;
    } else if (it->flags == SavedPosMap::kCurrent) {
        m_current = it->element;
        m_parent = El(m_current).parent;
        m_child = 0;
    } else {
        m_parent = it->element;
        m_current = 0;
        m_child = 0;
    }
    m_nodeKind = m_current != 0 ? XML_NODE_ELEMENT : 0;
    m_nodeOffset = 0;
    m_nodeLength = 0;
    return true;
}

// Entries pointing at released records are removed; an entry whose element is 0 (the top level)
// stays.
void CXmlDoc::DropSavedPositionsOfReleased() {
    for (auto& map : m_savedPosMaps) {
        for (auto& bucket : map->buckets) {
            std::erase_if(bucket, [&](const SavedPosMap::Entry& e) {
                return e.element != 0 && (El(e.element).flags & XML_EL_RELEASED) != 0;
            });
        }
    }
}
