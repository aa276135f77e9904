// The object XML tree: the top-level objects of a document.
#include <cstring>
#include <new>

#include "mls/xml/xml_tree.h"
#include "xml_tree_scan.h"

namespace {

// The index after the ">" that closes the "<!" at `at`, counting nested "<"
// and ">"; nullopt when there is none.
std::optional<size_t> SkipDoctype(std::string_view text, size_t at) {
    // Counts "<" and ">" so that nested declarations inside "<!...>" are skipped. In "<!DOCTYPE a
    // [<!ENTITY b 'c'>]>", depth rises to 2 at "<!ENTITY", falls to 1 at its ">", and reaches 0 at
    // the last ">".
    int depth = 0;
    for (size_t i = at; i < text.size(); ++i) {
        if (text[i] == '<') {
            ++depth;
        } else if (text[i] == '>' && --depth == 0) {
            return i + 1;
        }
    }
    return std::nullopt;
}

}  // namespace

CXMLTree::~CXMLTree() {
    Clear();
}

// m_root is cleared before the objects it points into are freed. The freeing runs without
// recursion.
void CXMLTree::Clear() {
    m_root = nullptr;
    CXMLNode::FreeObjects(std::move(m_objects));
    m_objects.clear();
}

// Only one root can be created; later calls return nullptr. The root goes after any objects
// already added.
CXMLNode* CXMLTree::CreateRoot(std::string_view name) {
    if (m_root != nullptr) {
        return nullptr;
    }
    m_root = AppendXMLObject<CXMLNode>(m_objects, name);
    return m_root;
}

CXMLDeclare* CXMLTree::AddDeclare(std::string_view name) {
    return AppendXMLObject<CXMLDeclare>(m_objects, name);
}

CXMLComment* CXMLTree::AddComment(std::string_view text) {
    return AppendXMLObject<CXMLComment>(m_objects, text);
}

// A null text clears the tree and fails.
bool CXMLTree::Parse(const char* text, bool severalRoots) {
    if (text == nullptr) {
        Clear();
        return false;
    }
    return Parse(std::string_view(text, std::strlen(text)), severalRoots);
}

// The tree is cleared first. After a failure, the objects parsed so far stay in the tree with
// their error codes.
bool CXMLTree::Parse(std::string_view text, bool severalRoots) {
    Clear();
    try {
        return ParseObjects(text, severalRoots);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CXMLTree::ParseObjects(std::string_view text, bool severalRoots) {
    // Empty text succeeds with an empty tree. Text of blanks only fails, because no element is
    // parsed.
    if (text.empty()) {
        return true;
    }
    if (text.size() > kXMLMaxTextLength) {
        return false;
    }
    const size_t size = text.size();
    bool elementParsed = false;
    size_t next = 0;
    for (;;) {
        const size_t at = SkipXMLBlanks(text, next);
        if (at == size) {
            return elementParsed;
        }
        if (text[at] != '<') {
            return false;
        }
        const char second = at + 1 < size ? text[at + 1] : '\0';
        const auto start = static_cast<int32_t>(at);
        int32_t end = 0;
        // A declaration after an element fails, although it has already been appended.
        if (second == '?') {
            if (!AppendXMLObject<CXMLDeclare>(m_objects, {})->Parse(text, start, end) ||
                elementParsed) {
                return false;
            }
        } else if (second == '!' && at + 2 < size && text[at + 2] == '-') {
            if (!AppendXMLObject<CXMLComment>(m_objects, {})->Parse(text, start, end)) {
                return false;
            }
        } else if (second == '!') {
            const auto after = elementParsed ? std::nullopt : SkipDoctype(text, at);
            if (!after) {
                return false;
            }
            end = static_cast<int32_t>(*after);
        } else {
            // A second top-level element is allowed only with severalRoots. m_root stays the first
            // element.
            if (elementParsed && !severalRoots) {
                return false;
            }
            CXMLNode* node = AppendXMLObject<CXMLNode>(m_objects, {});
            // m_root is set before parsing, so it points to the first element even when that
            // element fails to parse.
            if (m_root == nullptr) {
                m_root = node;
            }
            if (!node->Parse(text, start, end)) {
                return false;
            }
            elementParsed = true;
        }
        // Parsing ends successfully once an object's end reaches the end of the text.
        if (static_cast<size_t>(end) >= size) {
            return true;
        }
        next = static_cast<size_t>(end);
    }
}

bool CXMLTree::ToString(std::string& out) const {
    try {
        return WriteObjects(out);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Appends to out instead of replacing it, so after a false return out may hold some objects
// already written. Objects are written in order, and any object with an error stops the writing.
// Elements start with no indentation.
bool CXMLTree::WriteObjects(std::string& out) const {
    for (const auto& object : m_objects) {
        if (object->GetError() != XML_OK) {
            return false;
        }
        switch (object->GetType()) {
            case XML_NODE: {
                std::string element;
                if (!static_cast<const CXMLNode&>(*object).ToString(element, "")) {
                    return false;
                }
                out += element;
                break;
            }
            case XML_DECLARE: {
                const auto& declare = static_cast<const CXMLDeclare&>(*object);
                out += "<?";
                out += declare.GetName();
                declare.GetAttributes().Write(out);
                out += "?>\r\n";
                break;
            }
            case XML_COMMENT:
                out += "<!--";
                out += static_cast<const CXMLComment&>(*object).GetText();
                out += "-->\r\n";
                break;
            case XML_NODE_VALUE:
                out += static_cast<const CXMLNodeValue&>(*object).GetText();
                out += "\r\n";
                break;
            default:
                break;
        }
    }
    return true;
}
