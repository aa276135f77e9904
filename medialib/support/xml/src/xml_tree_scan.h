// Scanning pieces shared by the object XML tree's parsers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

#include "mls/xml/xml_tree.h"

// Texts longer than this cannot be parsed: positions are signed 32-bit.
inline constexpr size_t kXMLMaxTextLength = std::numeric_limits<int32_t>::max();

inline bool IsXMLBlank(char c) {
    return c == '\r' || c == '\n' || c == '\t' || c == ' ';
}

// The first index at or after `from` that holds no blank (the text's length
// when only blanks remain).
size_t SkipXMLBlanks(std::string_view text, size_t from);

// Where the text between two markers lies.
struct XMLSpanMatch {
    size_t inner;   // first character after the begin marker
    size_t length;  // characters between the markers, at least 1
    size_t after;   // first character after the end marker
};

// The first begin marker at or after `start` and the first end marker after
// it, when both are there with something between them.
std::optional<XMLSpanMatch> FindXMLSpan(std::string_view text, size_t start, std::string_view begin,
                                        std::string_view end);

// Reads `name="value"` or `name='value'` pairs from `tag` from index `from`
// to its end, with blanks (and "/" when `skipSlashes`) allowed before each
// name and blanks around "="; adds each to `attributes`. False on the first
// malformed pair.
bool ParseXMLAttributes(std::string_view tag, size_t from, bool skipSlashes,
                        CXMLAttributes& attributes);

// A new object made from `text` (a name or a text), appended to `objects`.
template <typename Object>
Object* AppendXMLObject(CXMLObjectList& objects, std::string_view text) {
    auto object = std::make_unique<Object>(text);
    Object* added = object.get();
    objects.push_back(std::move(object));
    return added;
}
