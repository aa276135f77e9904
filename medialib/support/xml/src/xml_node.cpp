// Elements of the object XML tree: parsing, writing and editing. Parsing and
// writing walk the tree with an explicit stack, so a document's depth never
// becomes the program's stack depth.
#include <new>
#include <utility>

#include "mls/xml/xml_tree.h"
#include "xml_tree_scan.h"

namespace {

// Characters trimmed from both ends of a text value; '-' is among them.
constexpr char kTextValueTrim[] = "\r\n\t -";

// For example, "\r\n -5 -\t" trims to "5". Text made only of these characters gives an empty view.
std::string_view TrimTextValue(std::string_view text) {
    const size_t first = text.find_first_not_of(kTextValueTrim);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kTextValueTrim) - first + 1);
}

// "</name>" with optional blanks before ">" at `at`; `after` is then the
// index after ">".
bool IsEndTagOf(std::string_view text, size_t at, const std::string& name, size_t& after) {
    // The caller has already seen "</" at at. Only a name prefix is compared, so for name "a" the
    // input "</ab>" matches "a" but then finds 'b' instead of '>' and fails.
    const std::string_view rest = text.substr(at + 2);
    if (rest.substr(0, name.size()) != name) {
        return false;
    }
    const size_t close = SkipXMLBlanks(text, at + 2 + name.size());
    if (close == text.size() || text[close] != '>') {
        return false;
    }
    after = close + 1;
    return true;
}

// An iterative depth-first walk over top and all its descendants. It returns true at the first
// object whose error is not XML_OK.
bool HasErrorBelow(const CXMLObjectBase& top) {
    std::vector<const CXMLObjectBase*> pending{&top};
    while (!pending.empty()) {
        const CXMLObjectBase* object = pending.back();
        pending.pop_back();
        if (object->GetError() != XML_OK) {
            return true;
        }
        if (object->GetType() == XML_NODE) {
            for (const auto& child : static_cast<const CXMLNode*>(object)->GetChildren()) {
                pending.push_back(child.get());
            }
        }
    }
    return false;
}

// An empty element is closed with "/>" on its start line. Every written line ends with "\r\n".
void WriteStartTag(const CXMLNode& node, const std::string& indentation, std::string& out) {
    out += indentation;
    out += '<';
    out += node.GetName();
    node.GetAttributes().Write(out);
    out += node.IsEmptyElement() ? "/>\r\n" : ">\r\n";
}

void WriteLine(const std::string& indentation, std::string_view before, std::string_view text,
               std::string_view after, std::string& out) {
    out += indentation;
    out += before;
    out += text;
    out += after;
    out += "\r\n";
}

}  // namespace

CXMLNode::CXMLNode(std::string_view name) : CXMLObjectBase(XML_NODE), m_name(name) {}

// The children are handed to FreeObjects so a deep tree is destroyed without recursive destructor
// calls.
CXMLNode::~CXMLNode() {
    FreeObjects(std::move(m_children));
}

// Each popped element's children are moved onto the same list before the element is destroyed. Its
// destructor then sees an empty child list, so destruction never nests more than one level.
void CXMLNode::FreeObjects(CXMLObjectList objects) {
    while (!objects.empty()) {
        std::unique_ptr<CXMLObjectBase> object = std::move(objects.back());
        objects.pop_back();
        if (object->GetType() == XML_NODE) {
            CXMLObjectList& children = static_cast<CXMLNode*>(object.get())->m_children;
            for (auto& child : children) {
                objects.push_back(std::move(child));
            }
            children.clear();
        }
    }
}

// Resets the element to the unparsed state, with position -1 and no name, attributes or children.
void CXMLNode::Clear() {
    m_position = -1;
    m_error = XML_OK;
    m_name.clear();
    m_emptyElement = 0;
    m_attributes.Clear();
    // The clear() after the move is needed because a moved-from vector is valid but unspecified;
    // clear() guarantees it is empty.
    FreeObjects(std::move(m_children));
    m_children.clear();
}

// Adding a child element or a text value clears the empty-element flag, so the element is later
// written with an end tag.
CXMLNode* CXMLNode::AddChild(std::string_view name) {
    m_emptyElement = 0;
    return AppendXMLObject<CXMLNode>(m_children, name);
}

CXMLNodeValue* CXMLNode::AddValue(std::string_view text) {
    m_emptyElement = 0;
    return AppendXMLObject<CXMLNodeValue>(m_children, text);
}

CXMLComment* CXMLNode::AddComment(std::string_view text) {
    return AppendXMLObject<CXMLComment>(m_children, text);
}

// Searches from the last child, so among same-named child elements the last one is returned.
// Returns nullptr when there is none.
CXMLNode* CXMLNode::FindChild(std::string_view name) const {
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        if ((*it)->GetType() == XML_NODE) {
            auto* node = static_cast<CXMLNode*>(it->get());
            if (node->m_name == name) {
                return node;
            }
        }
    }
    return nullptr;
}

// Follows last children downward and may end on a text value or comment. An element with no
// children returns itself.
CXMLObjectBase* CXMLNode::GetLastDescendant() {
    CXMLObjectBase* current = this;
    while (current->GetType() == XML_NODE) {
        const CXMLObjectList& children = static_cast<CXMLNode*>(current)->m_children;
        if (children.empty()) {
            break;
        }
        current = children.back().get();
    }
    return current;
}

// Searches all descendants iteratively. The element itself does not count as contained.
bool CXMLNode::Contains(const CXMLObjectBase* object) const {
    std::vector<const CXMLNode*> pending{this};
    while (!pending.empty()) {
        const CXMLNode* node = pending.back();
        pending.pop_back();
        for (const auto& child : node->m_children) {
            if (child.get() == object) {
                return true;
            }
            if (child->GetType() == XML_NODE) {
                pending.push_back(static_cast<const CXMLNode*>(child.get()));
            }
        }
    }
    return false;
}

// Moves this element's name, flag, attributes and children into target, replacing target's own
// content. Target keeps its place in its parent. Self, nullptr, and either element containing the
// other are refused, since such a move would make an element own itself.
bool CXMLNode::MoveTo(CXMLNode* target) {
    if (target == nullptr || target == this || Contains(target) || target->Contains(this)) {
        return false;
    }
    CXMLObjectList formerChildren = std::move(target->m_children);
    target->m_name = std::move(m_name);
    target->m_emptyElement = m_emptyElement;
    target->m_attributes = std::move(m_attributes);
    target->m_children = std::move(m_children);
    m_name.clear();
    m_emptyElement = 0;
    m_attributes.Clear();
    m_children.clear();
    // The target's former children are freed only after the new content is in place.
    FreeObjects(std::move(formerChildren));
    return true;
}

// Skips blanks from start and requires "<" followed by something other than "?", "!" or "/". The
// error stays XML_ERR_NO_ELEMENT until the tag is understood.
bool CXMLNode::ParseStartTag(std::string_view text, size_t start, size_t& after) {
    Clear();
    m_position = static_cast<int32_t>(start);
    m_error = XML_ERR_NO_ELEMENT;
    const size_t open = SkipXMLBlanks(text, start);
    if (open + 1 >= text.size() || text[open] != '<' || text[open + 1] == '?' ||
        text[open + 1] == '!' || text[open + 1] == '/') {
        return false;
    }
    const auto match = FindXMLSpan(text, open, "<", ">");
    if (!match) {
        return false;
    }
    const std::string_view tag = text.substr(match->inner, match->length);
    if (tag.back() == '/') {
        m_emptyElement = 1;
    }
    const size_t nameStart = SkipXMLBlanks(tag, 0);
    if (nameStart == tag.size()) {
        m_error = XML_ERR_BLANK_TAG;
        return false;
    }
    size_t nameEnd = nameStart;
    while (nameEnd < tag.size() && !IsXMLBlank(tag[nameEnd]) && tag[nameEnd] != '/') {
        ++nameEnd;
    }
    // The name may not be empty or start with a digit, so "<1a>" fails with XML_ERR_NAME.
    if (nameEnd == nameStart || (tag[nameStart] >= '0' && tag[nameStart] <= '9')) {
        m_error = XML_ERR_NAME;
        return false;
    }
    m_name.assign(tag.substr(nameStart, nameEnd - nameStart));
    if (!ParseXMLAttributes(tag, nameEnd, true, m_attributes)) {
        m_error = XML_ERR_ATTRIBUTE;
        return false;
    }
    after = match->after;
    return true;
}

// On allocation failure the partly built tree is kept and false is returned.
bool CXMLNode::Parse(std::string_view text, int32_t start, int32_t& end) {
    try {
        return ParseElement(text, start, end);
    } catch (const std::bad_alloc&) {
        return false;  // the element keeps its error code
    }
}

bool CXMLNode::ParseElement(std::string_view text, int32_t start, int32_t& end) {
    if (start < 0 || text.size() > kXMLMaxTextLength) {
        Clear();
        m_position = start;
        m_error = XML_ERR_NO_ELEMENT;
        return false;
    }
    size_t after = 0;
    if (!ParseStartTag(text, static_cast<size_t>(start), after)) {
        return false;
    }
    if (m_emptyElement) {
        m_error = XML_OK;
        end = static_cast<int32_t>(after);
        return true;
    }
    // The root, like each element opened below, keeps XML_ERR_CONTENT until its end tag is read. A
    // failure anywhere therefore leaves it marked.
    m_error = XML_ERR_CONTENT;

    // The open elements, innermost last, each with the index where its
    // content goes on. An element keeps XML_ERR_CONTENT until its end tag.
    struct Open {
        CXMLNode* node;
        size_t next;
    };
    std::vector<Open> open{{this, after}};
    const size_t size = text.size();
    while (!open.empty()) {
        CXMLNode& node = *open.back().node;
        const size_t at = SkipXMLBlanks(text, open.back().next);
        if (at == size) {
            return false;
        }
        // The text up to the next "<" becomes a trimmed value child, even when trimming leaves it
        // empty. The value's position is recorded as the index of that "<". If no "<" follows, the
        // value is still added and parsing fails.
        if (text[at] != '<') {
            const size_t stop = text.find('<', at);
            CXMLNodeValue* value = node.AddValue(TrimTextValue(text.substr(at, stop - at)));
            if (stop == std::string_view::npos) {
                return false;
            }
            value->m_position = static_cast<int32_t>(stop);
            open.back().next = stop;
            continue;
        }
        const char second = at + 1 < size ? text[at + 1] : '\0';
        if (second == '/') {
            // The end tag must name the innermost open element. On a mismatch that element keeps
            // XML_ERR_CONTENT.
            if (!IsEndTagOf(text, at, node.m_name, after)) {
                return false;
            }
            node.m_error = XML_OK;
            open.pop_back();
            if (open.empty()) {
                end = static_cast<int32_t>(after);
                return true;
            }
            open.back().next = after;
            continue;
        }
        // Inside an element, "<?" and any "<!" not followed by "-" fail.
        if (second == '?' || (second == '!' && (at + 2 >= size || text[at + 2] != '-'))) {
            return false;
        }
        if (second == '!') {
            int32_t commentEnd = 0;
            // The comment is parsed in place as a new child. When parsing fails, that child keeps
            // its comment error.
            if (!node.AddComment({})->Parse(text, static_cast<int32_t>(at), commentEnd)) {
                return false;
            }
            open.back().next = static_cast<size_t>(commentEnd);
            continue;
        }
        // open holds the current element and every open ancestor. Once kXMLMaxDepth elements are
        // open, a further child fails.
        if (open.size() >= static_cast<size_t>(kXMLMaxDepth)) {
            return false;
        }
        CXMLNode* child = node.AddChild({});
        if (!child->ParseStartTag(text, at, after)) {
            return false;
        }
        if (child->m_emptyElement) {
            child->m_error = XML_OK;
            open.back().next = after;
        } else {
            child->m_error = XML_ERR_CONTENT;
            open.push_back({child, after});
        }
    }
    // Not reached: open becomes empty only at the end tag above, which returns.
    return false;
}

// On allocation failure out is left as it was, because the text is built separately.
bool CXMLNode::ToString(std::string& out, std::string_view indentation) const {
    try {
        return WriteElement(out, indentation);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CXMLNode::WriteElement(std::string& out, std::string_view indentation) const {
    // Refuses to write an element that has an error anywhere below it, such as one that was only
    // partly parsed.
    if (HasErrorBelow(*this)) {
        return false;
    }
    std::string text;
    std::string indent(indentation);  // the indentation of the innermost open element
    WriteStartTag(*this, indent, text);

    // The elements being written, innermost last, each with its next child.
    struct Writing {
        const CXMLNode* node;
        size_t nextChild;
    };
    // Each pass either closes the innermost element or writes one of its children. For <a><b/></a>
    // with indentation "", the output is "<a>", then "\t<b/>" with no end tag for b, then "</a>",
    // each line ending "\r\n".
    std::vector<Writing> writing{{this, 0}};
    while (!writing.empty()) {
        Writing& top = writing.back();
        if (top.nextChild == top.node->m_children.size()) {
            if (!top.node->m_emptyElement) {
                WriteLine(indent, "</", top.node->m_name, ">", text);
            }
            writing.pop_back();
            // A tab is removed only when a parent remains, so the root's end tag uses the starting
            // indentation.
            if (!writing.empty()) {
                indent.pop_back();
            }
            continue;
        }
        const CXMLObjectBase& child = *top.node->m_children[top.nextChild++];
        // One tab is added for each child. Text and comment lines drop it again right after
        // writing, and an element drops it when it closes.
        indent += '\t';
        if (child.GetType() == XML_NODE) {
            const auto& element = static_cast<const CXMLNode&>(child);
            WriteStartTag(element, indent, text);
            writing.push_back({&element, 0});
            continue;
        }
        if (child.GetType() == XML_COMMENT) {
            WriteLine(indent, "<!--", static_cast<const CXMLComment&>(child).GetText(), "-->",
                      text);
        } else if (child.GetType() == XML_NODE_VALUE) {
            WriteLine(indent, "", static_cast<const CXMLNodeValue&>(child).GetText(), "", text);
        }
        indent.pop_back();
    }
    // out is replaced, not appended to, and only on success.
    out = std::move(text);
    return true;
}
