/*
 * Implements the script pattern commands: SubString picks the text between a prefix and a suffix
 * that surround the extraction marker, after optionally rewriting the pattern with a
 * regular-expression constraint. It then hands single-marker patterns to ExtractOne and
 * multi-marker ones to ExtractMany. SubStringMulPattern tries alternatives in turn, MultiSubstring
 * repeats SubString and deletes each hit from the text to collect a list, Format fills numbered
 * placeholders, and ResetOrder reverses list slots. RegexSearch wraps boost::regex and turns its
 * exceptions into PatternError.
 */
#include "pattern_commands.h"

#include <boost/regex.hpp>

#include <vector>

#include "resolver_state.h"
#include "text_ops.h"

namespace linkprobe {
namespace {

// MultiSubstring gives up once more than this many items were collected, that is on the 101st.
constexpr size_t kMaxItems = 100;
// Any occurrence in a MultiSubstring pattern switches it to FieldMode, ignoring the rest of the
// pattern.
constexpr std::string_view kFieldMarker = "|||";

// Rewrites a pattern holding "{^...^}" with the last sub-match of the
// expression between them; empty when the expression does not match.
std::string ApplyConstraint(std::string_view text, const std::string& pattern) {
    // Both markers are taken at their first occurrence; when the end marker comes before the start
    // marker the expression stays empty.
    const size_t open = pattern.find(kConstraintStart);
    const size_t close = pattern.find(kConstraintEnd);
    std::string expression;
    if (close > open) {
        expression =
            pattern.substr(open + kConstraintStart.size(), close - open - kConstraintStart.size());
    }
    std::vector<std::string> groups;
    // A non-matching expression makes the whole pattern empty, which SubString then rejects for
    // lacking an extraction marker.
    if (!RegexSearch(text, expression, &groups))
        return {};
    // Without capture groups this is the whole match (index 0).
    const std::string& last = groups.back();
    const size_t marker = pattern.find(kExtractionMarker);
    // A constraint before the marker replaces itself and everything before it, so
    // "{^a(\d)^}x%$$%y" on "a7" becomes "7x%$$%y". A constraint after the marker replaces itself
    // and the rest, so "x%$$%{^(\d)^}" becomes "x%$$%7".
    if (marker == std::string::npos || open < marker) {
        return last + pattern.substr(close + kConstraintEnd.size());
    }
    return pattern.substr(0, open) + last;
}

// Single-marker extraction: after the last prefix, up to the next suffix.
std::string ExtractOne(std::string_view text, std::string_view prefix, std::string_view suffix) {
    // The prefix is searched at its last occurrence, and the suffix only after it.
    const size_t at = RFindNoCase(text, prefix);
    if (at == std::string_view::npos)
        return {};
    const std::string_view rest = text.substr(at + prefix.size());
    if (suffix.empty())
        return std::string(rest);
    const size_t end = FindNoCase(rest, suffix);
    // A suffix that never follows yields the whole rest of the text.
    return std::string(end == std::string_view::npos ? rest : rest.substr(0, end));
}

// Several markers: the values of the innermost markers are found first and
// fill the tails of the outer ones; the values are joined with "/". Written
// as a loop from the last marker back, so a long pattern cannot exhaust the
// stack.
std::string ExtractMany(std::string_view text, const std::string& pattern) {
    std::vector<size_t> markers;
    for (size_t at = pattern.find(kExtractionMarker); at != std::string::npos;
         at = pattern.find(kExtractionMarker, at + kExtractionMarker.size())) {
        markers.push_back(at);
    }
    // Level j works on the pattern from segment j on: head = segment j,
    // tail = everything after marker j.
    const size_t levels = markers.size();
    std::string inner;  // result of level j + 1
    // Trace "a%$$%b%$$%c" on "xa1b2c": level 1 cuts before "c", takes after the last "b" and gives
    // "2". Level 0's tail "b%$$%c" becomes "b2c", the cut gives "xa1", after "a" comes "1", and
    // the result is "1/2".
    for (size_t j = levels; j-- > 0;) {
        const size_t headStart = j == 0 ? 0 : markers[j - 1] + kExtractionMarker.size();
        const std::string_view head(pattern.data() + headStart, markers[j] - headStart);
        std::string tail = pattern.substr(markers[j] + kExtractionMarker.size());
        std::string suffixValue;
        if (j + 1 < levels) {
            // A deeper level that found nothing empties the whole result.
            if (inner.empty())
                return {};
            const size_t first = tail.find(kExtractionMarker);
            // Level j's tail always holds marker j + 1, so the find cannot miss here.
            tail.replace(first, kExtractionMarker.size(), inner);
            suffixValue = std::string(kPathJoiner) + inner;
        }
        std::string_view cut = text;
        if (!tail.empty()) {
            // A tail missing from the text leaves the whole text to search for the head.
            const size_t end = FindNoCase(text, tail);
            if (end != std::string_view::npos)
                cut = text.substr(0, end);
        }
        const size_t at = RFindNoCase(cut, head);
        if (at == std::string_view::npos)
            return {};
        inner = std::string(cut.substr(at + head.size())) + suffixValue;
    }
    return inner;
}

std::string FieldMode(std::string_view text) {
    std::string result;
    for (const std::string& line : SplitItems(text, kListSeparator)) {
        for (const std::string& field : SplitItems(line, "|")) {
            // Keeps only fields longer than 18 characters that contain no slash, each followed by
            // the list separator.
            if (field.size() > 18 && field.find('/') == std::string::npos) {
                result.append(field).append(kListSeparator);
            }
        }
    }
    return result;
}

}  // namespace

bool RegexSearch(std::string_view text, const std::string& expression,
                 std::vector<std::string>* groups, size_t* matchEnd) {
    try {
        // The expression is compiled anew on every call.
        const boost::regex re(expression, boost::regex::perl);
        boost::match_results<std::string_view::const_iterator> match;
        if (!boost::regex_search(text.begin(), text.end(), match, re,
                                 boost::match_default | boost::match_not_dot_newline)) {
            return false;
        }
        if (groups != nullptr) {
            groups->clear();
            for (size_t i = 0; i < match.size(); ++i) {
                // Unmatched groups still take a slot, so the indices match the group numbers.
                groups->push_back(match[i].matched ? match[i].str() : std::string());
            }
        }
        if (matchEnd != nullptr)
            *matchEnd = static_cast<size_t>(match[0].second - text.begin());
        return true;
    } catch (const std::exception& e) {
        throw PatternError(e.what());
    }
}

// A tilde in the pattern stands for a comma.
std::string SubString(std::string_view text, std::string pattern) {
    pattern = ReplaceExact(pattern, "~", ",");
    // Both constraint markers must be present; one alone stays literal text.
    if (Contains(pattern, kConstraintStart) && Contains(pattern, kConstraintEnd)) {
        pattern = ApplyConstraint(text, pattern);
    }
    const size_t marker = pattern.find(kExtractionMarker);
    if (marker == std::string::npos) {
        throw PatternError("pattern without an extraction marker");
    }
    if (pattern.find(kExtractionMarker, marker + kExtractionMarker.size()) != std::string::npos) {
        return ExtractMany(text, pattern);
    }
    const std::string_view view(pattern);
    return ExtractOne(text, view.substr(0, marker), view.substr(marker + kExtractionMarker.size()));
}

// Alternatives are split on "@" and tried in order, and the first non-empty result wins. A
// PatternError from any one of them ends the loop.
std::string SubStringMulPattern(std::string_view text, std::string_view patterns) {
    for (const std::string& pattern : SplitItems(ReplaceExact(patterns, "~", ","), "@")) {
        std::string found = SubString(text, pattern);
        if (!found.empty())
            return found;
    }
    return {};
}

std::string MultiSubstring(std::string text, std::string_view start, std::string pattern) {
    // A start text that is absent empties the text, so no item is found; otherwise the text begins
    // at that start.
    if (!start.empty()) {
        const size_t at = FindNoCase(text, start);
        if (at == std::string::npos) {
            text.clear();
        } else {
            text.erase(0, at);
        }
    }

    std::string keep;
    bool keepBefore = true;
    if (Contains(pattern, kKeepMarker)) {
        const size_t first = FindNoCase(pattern, kKeepMarker);
        const size_t last = RFindNoCase(pattern, kKeepMarker);
        const size_t firstEnd = first + kKeepMarker.size();
        // The keep text lies between the first and the last "&*". It goes before each item when it
        // starts at or before the last extraction marker, and after it otherwise.
        if (firstEnd < last) {
            keep = pattern.substr(firstEnd, last - firstEnd);
            const size_t lastMarker = pattern.rfind(kExtractionMarker);
            keepBefore = lastMarker != std::string::npos && firstEnd <= lastMarker;
        }
        // Only the "&*" markers are removed; the keep text stays in the pattern and must match
        // around the item too.
        pattern = ReplaceExact(pattern, kKeepMarker, "");
    }
    if (Contains(pattern, kFieldMarker))
        return FieldMode(text);

    std::string result;
    size_t count = 0;
    std::string item = SubString(text, pattern);
    while (!item.empty()) {
        if (keepBefore) {
            result.append(keep).append(item);
        } else {
            result.append(item).append(keep);
        }
        result.append(kListSeparator);
        ++count;
        std::string matched = pattern;
        // The found item is put in place of the first marker, and that literal is cut from the
        // text so the next search finds a new item. When it is not found the text stays unchanged,
        // and the same item repeats until the cap.
        matched.replace(matched.find(kExtractionMarker), kExtractionMarker.size(), item);
        if (const size_t at = text.find(matched); at != std::string::npos) {
            text.erase(at, matched.size());
        }
        if (count > kMaxItems) {
            // The items gathered so far are discarded along with the error.
            Fail("MultiSubstring while > 100 !", kErrNoResult, kLogFetch);
            return {};
        }
        item = SubString(text, pattern);
    }
    return result;
}

std::string Format(std::string tmpl, std::string_view values) {
    const std::vector<std::string> items = SplitItems(values, ",");
    for (size_t i = 0; i < items.size(); ++i) {
        // "a%0%b%1%" with "x,y" gives "axby"; placeholders beyond the value count stay as they
        // are.
        tmpl = ReplaceExact(tmpl, "%" + std::to_string(i) + "%", items[i]);
    }
    return tmpl;
}

std::string ResetOrder(std::string_view list) {
    const std::vector<std::string> slots = SplitStr(list, kListSeparator);
    auto slot = [&](size_t i) -> const std::string& {
        static const std::string empty;
        return i < slots.size() ? slots[i] : empty;
    };
    // k is the first empty even slot up to 98, or 99 when none is empty. Slots "a", "b", "c" give
    // k = 4 and the output "c", "b", "a"; slots past k are dropped.
    size_t k = 99;
    for (size_t i = 0; i <= 98; i += 2) {
        if (slot(i).empty()) {
            k = i;
            break;
        }
    }
    std::string result;
    for (size_t i = k + 1; i-- > 0;) {
        if (!slot(i).empty())
            result.append(slot(i)).append(kListSeparator);
    }
    return result;
}

}  // namespace linkprobe
