// Attributes, text values, comments and declarations of the object XML tree.
#include <algorithm>

#include "mls/xml/xml_tree.h"
#include "xml_tree_scan.h"

// Add does not look for an existing name. Set checks first and calls Add only for new names.
void CXMLAttributes::Add(std::string_view name, std::string_view value) {
    m_order.emplace_back(name);
    m_values.emplace(std::string(name), std::string(value));
}

// An existing name keeps its place in m_order and only its value changes. A new name goes last.
void CXMLAttributes::Set(std::string_view name, std::string_view value) {
    if (const auto it = m_values.find(name); it != m_values.end()) {
        it->second.assign(value);
    } else {
        Add(name, value);
    }
}

// A missing name and an empty value both give an empty string.
std::string CXMLAttributes::Get(std::string_view name) const {
    const auto it = m_values.find(name);
    return it != m_values.end() ? it->second : std::string();
}

// std::erase removes every entry equal to name from m_order, not just the first.
bool CXMLAttributes::Remove(std::string_view name) {
    const auto it = m_values.find(name);
    if (it == m_values.end()) {
        return false;
    }
    m_values.erase(it);
    std::erase(m_order, name);
    return true;
}

void CXMLAttributes::Clear() {
    m_values.clear();
    m_order.clear();
}

// Writes ` name="value"` for each name in m_order, in insertion order. A name with no stored value
// is written as an empty pair of quotes.
void CXMLAttributes::Write(std::string& out) const {
    for (const std::string& name : m_order) {
        out += ' ';
        out += name;
        out += "=\"";
        if (const auto it = m_values.find(name); it != m_values.end()) {
            out += it->second;
        }
        out += '"';
    }
}

CXMLNodeValue::CXMLNodeValue(std::string_view text)
    : CXMLObjectBase(XML_NODE_VALUE), m_text(text) {}

CXMLComment::CXMLComment(std::string_view text) : CXMLObjectBase(XML_COMMENT), m_text(text) {}

// A negative start or text over kXMLMaxTextLength skips the search and fails. A comment whose body
// contains "<!--" is also rejected. On failure, end is left untouched.
bool CXMLComment::Parse(std::string_view text, int32_t start, int32_t& end) {
    m_position = start;
    m_text.clear();
    const auto match = start >= 0 && text.size() <= kXMLMaxTextLength
                           ? FindXMLSpan(text, static_cast<size_t>(start), "<!--", "-->")
                           : std::nullopt;
    if (!match || text.substr(match->inner, match->length).find("<!--") != std::string_view::npos) {
        m_error = XML_ERR_COMMENT;
        return false;
    }
    m_text.assign(text.substr(match->inner, match->length));
    m_error = XML_OK;
    end = static_cast<int32_t>(match->after);
    return true;
}

CXMLDeclare::CXMLDeclare(std::string_view name) : CXMLObjectBase(XML_DECLARE), m_name(name) {}

// The name is the first blank-delimited word inside "<?" and "?>", for example "xml". The
// attributes are parsed from the rest.
bool CXMLDeclare::Parse(std::string_view text, int32_t start, int32_t& end) {
    m_position = start;
    m_name.clear();
    m_attributes.Clear();
    const auto match = start >= 0 && text.size() <= kXMLMaxTextLength
                           ? FindXMLSpan(text, static_cast<size_t>(start), "<?", "?>")
                           : std::nullopt;
    const std::string_view inside =
        match ? text.substr(match->inner, match->length) : std::string_view();
    const size_t nameStart = SkipXMLBlanks(inside, 0);
    // When no span was found, inside is empty and this test fails, so match is always set where
    // match->after is read below.
    if (nameStart == inside.size()) {
        m_error = XML_ERR_DECLARE;
        return false;
    }
    size_t nameEnd = nameStart;
    while (nameEnd < inside.size() && !IsXMLBlank(inside[nameEnd])) {
        ++nameEnd;
    }
    m_name.assign(inside.substr(nameStart, nameEnd - nameStart));
    if (!ParseXMLAttributes(inside, nameEnd, false, m_attributes)) {
        m_error = XML_ERR_DECLARE_ATTR;
        return false;
    }
    m_error = XML_OK;
    end = static_cast<int32_t>(match->after);
    return true;
}
