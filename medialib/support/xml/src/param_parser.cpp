// The separator text splitter.
#include "mls/xml/param_parser.h"

#include <climits>
#include <cstdlib>
#include <cstring>

// A null separator falls back to CR LF.
CParamParser::CParamParser(const char* separator)
    : m_separator(separator != nullptr ? separator : "\r\n") {}

// Cleared before the null test so a null text leaves no items from an earlier parse.
void CParamParser::Parse(const char* text) {
    m_items.clear();
    if (text != nullptr) {
        Parse(std::string_view(text, std::strlen(text)));
    }
}

void CParamParser::Parse(const uint8_t* bytes, size_t length) {
    m_items.clear();
    if (bytes != nullptr && length != 0) {
        Parse(std::string_view(reinterpret_cast<const char*>(bytes), length));
    }
}

// Empty items between adjacent separators are kept, but a trailing empty item is not: "a,,b,"
// split on "," gives "a", "", "b" (after the last ',' from is 5, the text's length). An empty
// separator yields the whole text as one item; empty text yields none.
void CParamParser::Parse(std::string_view text) {
    m_items.clear();
    size_t from = 0;
    if (!m_separator.empty()) {
        for (size_t at; (at = text.find(m_separator, from)) != std::string_view::npos;
             from = at + m_separator.size()) {
            m_items.emplace_back(text.substr(from, at - from));
        }
    }
    if (from < text.size()) {
        m_items.emplace_back(text.substr(from));
    }
}

std::string CParamParser::GetAt(int index) const {
    return index >= 0 && static_cast<size_t>(index) < m_items.size() ? m_items[index]
                                                                     : std::string();
}

// A missing or non-numeric item gives 0; a long outside int's range is clamped to INT_MAX or
// INT_MIN.
int CParamParser::GetInt(int index) const {
    const std::string item = GetAt(index);
    const long value = std::strtol(item.c_str(), nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    return value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

void CParamParser::SetAt(int index, std::string_view text) {
    if (index < 0) {
        return;
    }
    // An index past the end appends rather than placing the text there: SetAt(5, …) over two items
    // makes item 2. Call EnsureCount first to place it exactly.
    if (static_cast<size_t>(index) < m_items.size()) {
        m_items[index].assign(text);
    } else {
        m_items.emplace_back(text);
    }
}

void CParamParser::SetAt(int index, int value) {
    SetAt(index, std::to_string(value));
}

void CParamParser::EnsureCount(int count) {
    if (count > 0 && static_cast<size_t>(count) > m_items.size()) {
        m_items.resize(static_cast<size_t>(count));
    }
}

// Separators go only between items; an index at or past the end gives an empty string.
std::string CParamParser::JoinFrom(int index) const {
    std::string joined;
    if (index < 0) {
        return joined;
    }
    for (size_t i = static_cast<size_t>(index); i < m_items.size(); ++i) {
        if (i != static_cast<size_t>(index)) {
            joined += m_separator;
        }
        joined += m_items[i];
    }
    return joined;
}

// Each item before `index` is followed by the separator, so the result ends with one: index 2 over
// "a", "b", "c" with "," gives "a,b,".
std::string CParamParser::JoinTo(int index) const {
    std::string joined;
    for (size_t i = 0; index > 0 && i < static_cast<size_t>(index) && i < m_items.size(); ++i) {
        joined += m_items[i];
        joined += m_separator;
    }
    return joined;
}
