// Cuts a narrow text into items at every occurrence of a separator (CR LF
// unless another is given, so a text becomes its lines), reads and replaces
// items by index and joins runs of them back together. Indices count from 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CParamParser {
public:
    // A null separator means "\r\n". With an empty separator a text stays
    // one item.
    explicit CParamParser(const char* separator = nullptr);
    virtual ~CParamParser() = default;

    // Empties the items, then splits the text: the text before each
    // separator is an item (empty where two separators touch or the text
    // begins with one); the rest after the last separator is a last item
    // unless it is empty. A null text leaves no items.
    void Parse(const char* text);
    void Parse(std::string_view text);
    // The same over bytes; a null pointer or length 0 leaves no items.
    void Parse(const uint8_t* bytes, size_t length);

    size_t GetCount() const { return m_items.size(); }

    // The item, or an empty string when there is none at the index.
    std::string GetAt(int index) const;
    // The item read as a decimal number (leading blanks and a sign allowed,
    // reading stops at the first non-digit, clamped to the int range); 0 when
    // there is no item at the index.
    int GetInt(int index) const;

    // Replaces the item at the index; an index past the last item appends a
    // new last item instead, a negative one changes nothing.
    void SetAt(int index, std::string_view text);
    void SetAt(int index, int value);

    // Appends empty items until there are at least `count`.
    void EnsureCount(int count);

    // The items from the index to the last, with the separator between each
    // two; empty for a negative index or one past the last item.
    std::string JoinFrom(int index) const;
    // The items before the index, each followed by the separator; empty for
    // an index of 0 or less.
    std::string JoinTo(int index) const;

private:
    std::string m_separator;
    std::vector<std::string> m_items;
};
