/*
 * Provides ASCII case-insensitive search, replace and splitting over string_views. FindNoCase and
 * RFindNoCase find candidate starts with memchr or memrchr on both spellings of the needle's first
 * character, then confirm each candidate with a folded comparison. ReplaceNoCase, ContainsNoCase
 * and SplitStr build on FindNoCase, while ReplaceExact and Contains use the exact std::string_view
 * search. SplitStr enforces the piece-count and piece-size limits from the header and reports
 * overflow through Fail. SplitItems cuts its result at the first empty piece.
 */
#include "text_ops.h"

#include <algorithm>
#include <cstring>

#include <string.h>

#include "resolver_state.h"

namespace linkprobe {
namespace {

// Folds only A-Z; bytes of 128 and above stay as they are, so non-ASCII letters compare exactly.
inline unsigned char Fold(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// The caller guarantees pos + needle.size() <= text.size(); no bounds are checked here.
inline bool EqualNoCaseAt(std::string_view text, size_t pos, std::string_view needle) {
    for (size_t i = 0; i < needle.size(); ++i) {
        if (Fold(static_cast<unsigned char>(text[pos + i])) !=
            Fold(static_cast<unsigned char>(needle[i]))) {
            return false;
        }
    }
    return true;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The two spellings of a needle's first character, scanned for separately;
// `upper` equals `lower` when it is no letter.
struct FirstCharCases {
    char lower;
    char upper;
    bool letter;
};

// The needle must not be empty. "Abc" gives lower 'a', upper 'A' and letter true; "1bc" gives '1'
// for both and letter false, so callers skip the second scan.
FirstCharCases CasesOfFirstChar(std::string_view needle) {
    const unsigned char first = Fold(static_cast<unsigned char>(needle[0]));
    const bool letter = first >= 'a' && first <= 'z';
    return {static_cast<char>(first), static_cast<char>(letter ? first - ('a' - 'A') : first),
            letter};
}

// Every non-overlapping occurrence of `search`, as `find(text, search, from)`
// locates it, replaced.
template <typename Find>
std::string ReplaceAll(std::string_view text, std::string_view search, std::string_view replacement,
                       Find find) {
    // An empty search would match at every position without advancing, so the text is returned
    // unchanged. Scanning resumes after each hit, so replacing "aa" by "b" in "aaa" gives "ba".
    if (search.empty())
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    for (;;) {
        const size_t hit = find(text, search, pos);
        if (hit == std::string_view::npos)
            break;
        out.append(text.substr(pos, hit - pos));
        out.append(replacement);
        pos = hit + search.size();
    }
    out.append(text.substr(pos));
    return out;
}

}  // namespace

size_t FindNoCase(std::string_view text, std::string_view needle, size_t from) {
    // An empty needle matches at from itself, as std::string_view::find does.
    if (needle.empty())
        return from <= text.size() ? from : std::string_view::npos;
    // The size check comes before the subtraction, so a needle longer than the text cannot wrap
    // around to a huge limit.
    if (text.size() < needle.size() || from > text.size() - needle.size()) {
        return std::string_view::npos;
    }
    const auto [lower, upper, letter] = CasesOfFirstChar(needle);
    const char* base = text.data();
    const size_t end = text.size() - needle.size() + 1;  // candidate starts: [from, end)
    // Next candidate of each letter case, found with memchr and kept until
    // passed, so a rare case never makes the scan quadratic.
    auto next = [&](char c, size_t pos) -> size_t {
        if (pos >= end)
            return end;
        const void* hit = std::memchr(base + pos, c, end - pos);
        return hit == nullptr ? end : static_cast<size_t>(static_cast<const char*>(hit) - base);
    };
    size_t nextLower = next(lower, from);
    size_t nextUpper = letter ? next(upper, from) : end;
    for (;;) {
        // The smaller of the two pending candidates is tried first. After a failed comparison,
        // only the candidate or candidates at that position advance, so each memchr result is
        // reused until the scan passes it.
        const size_t pos = nextLower < nextUpper ? nextLower : nextUpper;
        if (pos >= end)
            return std::string_view::npos;
        if (EqualNoCaseAt(text, pos, needle))
            return pos;
        if (pos == nextLower)
            nextLower = next(lower, pos + 1);
        if (pos == nextUpper)
            nextUpper = next(upper, pos + 1);
    }
}

size_t RFindNoCase(std::string_view text, std::string_view needle) {
    // Unlike FindNoCase, an empty needle gives npos here.
    if (needle.empty() || text.size() < needle.size())
        return std::string_view::npos;
    const auto [lower, upper, letter] = CasesOfFirstChar(needle);
    const char* base = text.data();
    // Candidate starts lie in [0, limit); memrchr finds the last of each case.
    auto previous = [&](char c, size_t limit) -> size_t {
        if (limit == 0)
            return std::string_view::npos;
        // memrchr is a GNU extension declared in <string.h>; it scans the first limit bytes
        // backwards.
        const void* hit = memrchr(base, c, limit);
        return hit == nullptr ? std::string_view::npos
                              : static_cast<size_t>(static_cast<const char*>(hit) - base);
    };
    // For text "xABab" and needle "ab", limit is 4, so candidates lie at 0..3. The last 'a' (3) is
    // larger than the last 'A' (1), so 3 is tried first and matches.
    const size_t limit = text.size() - needle.size() + 1;
    size_t prevLower = previous(lower, limit);
    size_t prevUpper = letter ? previous(upper, limit) : std::string_view::npos;
    for (;;) {
        size_t pos;
        if (prevLower == std::string_view::npos) {
            pos = prevUpper;
        } else if (prevUpper == std::string_view::npos) {
            pos = prevLower;
        } else {
            pos = prevLower > prevUpper ? prevLower : prevUpper;
        }
        if (pos == std::string_view::npos)
            return pos;
        if (EqualNoCaseAt(text, pos, needle))
            return pos;
        // Searching only below pos excludes the failed candidate, so each case moves strictly
        // leftwards and the loop ends at npos.
        if (pos == prevLower)
            prevLower = previous(lower, pos);
        if (pos == prevUpper)
            prevUpper = previous(upper, pos);
    }
}

bool ContainsNoCase(std::string_view text, std::string_view needle) {
    return FindNoCase(text, needle) != std::string_view::npos;
}

bool Contains(std::string_view text, std::string_view needle) {
    return text.find(needle) != std::string_view::npos;
}

std::string ReplaceNoCase(std::string_view text, std::string_view search,
                          std::string_view replacement) {
    return ReplaceAll(
        text, search, replacement,
        [](std::string_view t, std::string_view n, size_t from) { return FindNoCase(t, n, from); });
}

std::string ReplaceExact(std::string_view text, std::string_view search,
                         std::string_view replacement) {
    return ReplaceAll(
        text, search, replacement,
        [](std::string_view t, std::string_view n, size_t from) { return t.find(n, from); });
}

std::vector<std::string> SplitStr(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    if (separator.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    // Work is the text followed by the separator; `start` marks what has been
    // consumed from its front, so the usual case copies nothing.
    std::string work;
    // Appending one separator makes the last piece end with a separator too. "a,b" yields "a" and
    // "b", and "a,,b" yields "a", "" and "b".
    work.reserve(text.size() + separator.size());
    work.append(text).append(separator);
    size_t start = 0;
    for (;;) {
        const std::string_view rest(work.data() + start, work.size() - start);
        const size_t hit = FindNoCase(rest, separator);
        if (hit == std::string_view::npos)
            break;
        const std::string_view piece = rest.substr(0, hit);
        if (pieces.size() >= kSplitMaxPieces) {
            // An empty piece past the last slot ends the table anyway, so a
            // full list that ends with its separator is accepted.
            if (piece.empty())
                break;
            Fail("SplitStr's resIndex >=SPLIT_RES_X! ", kErrScript, kLogError);
            return {};
        }
        // The length is checked for each piece, after the count check; either failure discards
        // every piece gathered so far.
        if (piece.size() > kSplitMaxPieceBytes) {
            Fail("SplitStr's tmpLen>SPLIT_RES_Y!", kErrScript, kLogError);
            return {};
        }
        pieces.emplace_back(piece);
        // Remove the first exact occurrence of piece + separator.
        std::string matched(piece);
        matched.append(separator);
        // Usually the separator was found in the same case as the argument, so the piece and
        // separator are consumed just by moving start. When the found separator differs in case,
        // the first exact copy of piece plus separator at or after start is erased from work
        // instead.
        if (rest.compare(0, matched.size(), matched) == 0) {
            start += matched.size();
        } else {
            const size_t at = work.find(matched, start);
            if (at != std::string::npos)
                work.erase(at, matched.size());
        }
    }
    return pieces;
}

std::vector<std::string> SplitItems(std::string_view text, std::string_view separator) {
    // For "a@@b", SplitStr gives "a", "" and "b", and only "a" is kept. An empty text gives a
    // single empty piece and therefore no items.
    std::vector<std::string> pieces = SplitStr(text, separator);
    const auto firstEmpty =
        std::find_if(pieces.begin(), pieces.end(), [](const std::string& p) { return p.empty(); });
    pieces.erase(firstEmpty, pieces.end());
    return pieces;
}

std::string RightTrim(std::string_view text) {
    size_t end = text.size();
    // Only space, carriage return, line feed and tab are trimmed. IsBlank is wider and also counts
    // vertical tab and form feed.
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\r' || text[end - 1] == '\n' ||
                       text[end - 1] == '\t')) {
        --end;
    }
    return std::string(text.substr(0, end));
}

std::string_view FirstWord(std::string_view text) {
    size_t begin = 0;
    // Leading white space is skipped first; an empty or all-blank text gives an empty view.
    while (begin < text.size() && IsBlank(text[begin]))
        ++begin;
    size_t end = begin;
    while (end < text.size() && !IsBlank(text[end]))
        ++end;
    return text.substr(begin, end - begin);
}

}  // namespace linkprobe
