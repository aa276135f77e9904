// Scanning pieces of the object XML tree, and CXMLSpan over them.
#include "xml_tree_scan.h"

#include "mls/xml/xml_span.h"

size_t SkipXMLBlanks(std::string_view text, size_t from) {
    while (from < text.size() && IsXMLBlank(text[from])) {
        ++from;
    }
    return from;
}

std::optional<XMLSpanMatch> FindXMLSpan(std::string_view text, size_t start, std::string_view begin,
                                        std::string_view end) {
    // A start equal to the length is allowed; the search then finds nothing.
    if (start > text.size()) {
        return std::nullopt;
    }
    const size_t open = text.find(begin, start);
    if (open == std::string_view::npos) {
        return std::nullopt;
    }
    const size_t inner = open + begin.size();
    // The end marker is searched from just after the begin marker, so the two never overlap.
    // Example: "x[ab]y" with "[" and "]" from 0 gives open 1, inner 2, close 4, and so {2, 2, 5}.
    const size_t close = text.find(end, inner);
    // An empty span counts as not found: "<a></a>" with the markers "<a>" and "</a>" gives
    // nothing.
    if (close == std::string_view::npos || close == inner) {
        return std::nullopt;
    }
    return XMLSpanMatch{inner, close - inner, close + end.size()};
}

bool ParseXMLAttributes(std::string_view tag, size_t from, bool skipSlashes,
                        CXMLAttributes& attributes) {
    const size_t size = tag.size();
    size_t i = from;
    while (i < size) {
        while (i < size && (IsXMLBlank(tag[i]) || (skipSlashes && tag[i] == '/'))) {
            ++i;
        }
        if (i == size) {
            return true;
        }
        const size_t nameStart = i;
        // A name runs up to a blank or "=", so "k = 'v'" and "k='v'" give the same pair.
        while (i < size && !IsXMLBlank(tag[i]) && tag[i] != '=') {
            ++i;
        }
        const std::string_view name = tag.substr(nameStart, i - nameStart);
        i = SkipXMLBlanks(tag, i);
        if (i == size || tag[i] != '=') {
            return false;
        }
        i = SkipXMLBlanks(tag, i + 1);
        if (i == size || (tag[i] != '"' && tag[i] != '\'')) {
            return false;
        }
        const size_t valueStart = i + 1;
        // The value ends at the next quote of the same kind that opened it, so a value in double
        // quotes may hold single quotes. Entities in the value are left as they are.
        const size_t valueEnd = tag.find(tag[i], valueStart);
        if (valueEnd == std::string_view::npos) {
            return false;
        }
        // Pairs already added stay in `attributes` when a later pair fails.
        attributes.Add(name, tag.substr(valueStart, valueEnd - valueStart));
        i = valueEnd + 1;
    }
    return true;
}

std::string CXMLSpan::GetBetween(std::string_view text, int32_t start, int32_t& end) const {
    // `end` is set to -1 first so that every early return reports failure through it.
    end = -1;
    // The length limit keeps `match->after`, which is at most the text's length, inside int32_t.
    if (start < 0 || text.size() > kXMLMaxTextLength) {
        return {};
    }
    const auto match = FindXMLSpan(text, static_cast<size_t>(start), m_begin, m_end);
    if (!match) {
        return {};
    }
    // On success `end` is the first position after the end marker, where a following call can
    // start.
    end = static_cast<int32_t>(match->after);
    return std::string(text.substr(match->inner, match->length));
}

std::string CXMLSpan::GetBetween(const uint8_t* bytes, size_t length, int32_t start,
                                 int32_t& end) const {
    // A null or empty buffer gives an empty result with `end` at -1; otherwise the bytes are read
    // as chars.
    if (bytes == nullptr || length == 0) {
        end = -1;
        return {};
    }
    return GetBetween(std::string_view(reinterpret_cast<const char*>(bytes), length), start, end);
}
