/*
 * Text helpers for tag values and file names. CleanTagText edits a title or album in place, in a
 * fixed order: it removes bracketed parts, then a dash run, then web addresses near the start, and
 * finally trims stray punctuation and blanks from the ends, using the bounded erase helpers below.
 * FileNameOf cuts a path after its last backslash, and FormatDuration writes a count of seconds as
 * a clock time.
 */
#include "tag_text.h"

#include <cstdio>

namespace mlsv::media {
namespace {

using plat::WString;
using plat::WStringView;

// Deletes `count` characters at `at`, never past the end.
void EraseClipped(WString& text, size_t at, size_t count) {
    // A start at or past the end does nothing. The count is clipped, so a count that reaches past
    // the end erases only up to the end.
    if (at < text.size()) {
        text.erase(at, std::min(count, text.size() - at));
    }
}

// From the first `open` on, when a `close` follows: deletes through the
// close and `extra` characters after it.
void DeleteBracketed(WString& text, WStringView open, WStringView close, size_t extra) {
    // Only the first opening text is handled. The close is searched from there, so a close that
    // comes before it is ignored. Example: "Song [Live] x" has open at 5 and close at 10, so
    // 10-5+1+1 = 7 characters are erased, leaving "Song x".
    const size_t start = text.find(open);
    if (start == WString::npos) {
        return;
    }
    const size_t end = text.find(close, start);
    if (end == WString::npos) {
        return;
    }
    EraseClipped(text, start, end - start + close.size() + extra);
}

// Web addresses are looked for only in the first 259 characters.
constexpr size_t kAddressWindow = 259;

void DeleteAddress(WString& text, WStringView suffix) {
    // Works on a copy of at most 259 characters. An address that starts later, or whose suffix
    // falls outside the window, stays.
    const WString window = text.substr(0, kAddressWindow);
    const size_t start = window.find(u"www.");
    if (start == WString::npos) {
        return;
    }
    const size_t end = window.find(suffix, start);
    if (end == WString::npos) {
        return;
    }
    EraseClipped(text, start, end - start + suffix.size());
}

}  // namespace

bool IsBlank(char16_t c) {
    // Besides the ASCII white space, this counts the ideographic space (0x3000) and the no-break
    // space (0x00A0).
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' ||
           c == 0x3000 || c == 0x00A0;
}

WString FileNameOf(const WString& path) {
    const size_t cut = path.rfind(u'\\');
    // Example: "D:\\m\\x.wma" gives "x.wma". The extension is kept.
    return cut == WString::npos ? path : path.substr(cut + 1);
}

void CleanTagText(WString& text) {
    DeleteBracketed(text, u"[", u"]", 1);
    DeleteBracketed(text, u"(", u")", 1);
    DeleteBracketed(text, u"（", u"）", 0);
    // A dash, then a second one: through one character past the second.
    if (const size_t first = text.find(u'-'); first != WString::npos) {
        if (const size_t second = text.find(u'-', first + 1); second != WString::npos) {
            EraseClipped(text, first, second - first + 2);
        }
    }
    for (WStringView suffix : {u".cn", u".com", u".net", u".org"}) {
        DeleteAddress(text, suffix);
    }
    TrimIf(text, [](char16_t c) { return c == u'-' || c == u'?'; });
    std::erase(text, u'_');
    TrimIf(text, [](char16_t c) { return c == u'.'; });
    TrimIf(text, IsBlank);
}

// Whole days are dropped from the hours. Example: 90061 seconds gives hours 25-24 = 1, minutes
// 1501-1500 = 1 and seconds 1, written "1:01:01" in the Windows Media style or "1:1:01" in the
// RealMedia style. 86400 gives "0:00".
WString FormatDuration(uint32_t seconds, DurationStyle style) {
    const uint32_t hours = seconds / 3600 - 24 * (seconds / 86400);
    const uint32_t minutes = seconds / 60 - 60 * (seconds / 3600);
    const uint32_t secs = seconds - 60 * (seconds / 60);
    char text[32];
    if (hours > 0) {
        std::snprintf(text, sizeof(text),
                      style == DurationStyle::WindowsMedia ? "%u:%02u:%02u" : "%u:%u:%02u", hours,
                      minutes, secs);
    } else {
        std::snprintf(text, sizeof(text), "%u:%02u", minutes, secs);
    }
    // The formatted text is plain ASCII digits and colons, converted to UTF-16 for the caller.
    return plat::Utf8ToUtf16(text);
}

}  // namespace mlsv::media
