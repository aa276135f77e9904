// The text between two markers, such as "<" and ">" or "<!--" and "-->".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CXMLSpan {
public:
    CXMLSpan(std::string_view begin, std::string_view end) : m_begin(begin), m_end(end) {}

    // The text between the first begin marker at or after `start` and the
    // first end marker after it; `end` is then the index after the end
    // marker. An empty string and -1 when a marker is missing, nothing lies
    // between, or `start` is outside the text.
    std::string GetBetween(std::string_view text, int32_t start, int32_t& end) const;
    // The same over `length` bytes; an empty string and -1 for a null
    // pointer or length 0.
    std::string GetBetween(const uint8_t* bytes, size_t length, int32_t start, int32_t& end) const;

private:
    std::string m_begin;
    std::string m_end;
};
