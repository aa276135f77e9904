/*
 * Implements the narrow and wide text classes on top of their standard string bases. Each pointer
 * constructor treats null as empty and small values that IsResourceId accepts as string-resource
 * numbers, loaded through Load. Other pointers are real text: the narrow class narrows it from
 * UTF-16 and the wide class widens it from bytes. The remaining methods add printf formatting,
 * substring, case and replace helpers, and assign and append paths that handle text pointing into
 * the string itself.
 */
#include "common/text_string.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "text_resource_id.h"

namespace {

constexpr size_t kFormatStartSize = 2048;

}  // namespace

CTextString::CTextString(const char* text) {
    if (text == nullptr) {
        return;
    }
    if (IsResourceId(text)) {
        Load(ResourceIdOf(text));
        return;
    }
    AssignText(text);
}

CTextString::CTextString(const char16_t* text) {
    if (text == nullptr) {
        return;
    }
    if (IsResourceId(text)) {
        Load(ResourceIdOf(text));
        return;
    }
    WideToNarrow(text, *this);
}

void CTextString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CTextString::FormatV(const char* format, va_list args) {
    // Starts with 2048 bytes and doubles until the output fits. A 3000-character result overflows
    // 2048, then fits in 4096. On any error the string keeps its old value.
    size_t size = kFormatStartSize;
    char* buffer = static_cast<char*>(std::malloc(size));
    if (buffer == nullptr) {
        return;
    }
    for (;;) {
        va_list copy;
        // vsnprintf uses up the va_list it is given, so every pass formats from a fresh copy.
        va_copy(copy, args);
        const int written = std::vsnprintf(buffer, size, format, copy);
        va_end(copy);
        if (written < 0) {
            // The C library rejected the format; growing would never help.
            std::free(buffer);
            return;
        }
        if (static_cast<size_t>(written) < size) {
            assign(buffer, static_cast<size_t>(written));
            std::free(buffer);
            return;
        }
        size *= 2;
        char* grown = static_cast<char*>(std::realloc(buffer, size));
        if (grown == nullptr) {
            std::free(buffer);
            return;
        }
        buffer = grown;
    }
}

void CTextString::ReleaseBuffer() {
    resize(std::strlen(c_str()));
}

CTextString& CTextString::ToLower() {
    for (char& c : *this) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return *this;
}

CTextString CTextString::Mid(int32_t position) const {
    // The rest is computed in 64 bits so a negative position cannot wrap. For example, size 10 and
    // position 4 give a count of 6.
    const int64_t rest = static_cast<int64_t>(size()) - position;
    return Mid(position, rest > INT32_MAX ? INT32_MAX : static_cast<int32_t>(rest));
}

CTextString CTextString::Mid(int32_t position, int32_t count) const {
    // A negative position or count clamps to 0, and substr clamps a count past the end, so Mid(8,
    // 5) on a 10-character text gives 2 characters.
    const size_t from = position < 0 ? 0 : static_cast<size_t>(position);
    const size_t n = count < 0 ? 0 : static_cast<size_t>(count);
    if (from >= size()) {
        return CTextString();
    }
    return CTextString(substr(from, n));
}

CTextString CTextString::Left(int32_t count) const {
    if (count <= 0) {
        return CTextString();
    }
    return CTextString(substr(0, static_cast<size_t>(count)));
}

int32_t CTextString::Replace(const char* oldText, const char* newText) {
    if (oldText == nullptr || *oldText == '\0') {
        return 0;
    }
    // Copies, so that texts taken from this string itself stay valid.
    const std::string from(oldText);
    const std::string to(newText == nullptr ? "" : newText);
    // Matches are counted only when the string grows, so one reserve covers all replacements.
    // Three matches of "a" replaced by "abc" reserve 6 more bytes.
    if (to.size() > from.size()) {
        size_t occurrences = 0;
        for (size_t at = find(from); at != npos; at = find(from, at + from.size())) {
            ++occurrences;
        }
        reserve(size() + occurrences * (to.size() - from.size()));
    }
    int32_t count = 0;
    size_t position = 0;
    while (position < size()) {
        const size_t at = find(from, position);
        if (at == npos) {
            break;
        }
        replace(at, from.size(), to);
        // Searching resumes after the inserted text, so replacing "a" by "aa" in "a" gives "aa"
        // with count 1, not an endless loop.
        position = at + to.size();
        ++count;
    }
    return count;
}

int32_t CTextString::Replace(char oldChar, char newChar) {
    int32_t count = 0;
    for (char& c : *this) {
        if (c == oldChar) {
            c = newChar;
            ++count;
        }
    }
    return count;
}

bool CTextString::EqualsNoCase(const char* text) const {
    return CompareNoCase(c_str(), text) == 0;
}

void CTextString::Assign(const std::string& other) {
    // Clearing before appending would wipe a string assigned to itself, so the same-buffer case
    // returns early.
    if (other.data() == data()) {
        return;
    }
    clear();
    append(other);
}

void CTextString::AssignText(const char* text) {
    if (text == nullptr) {
        clear();
        return;
    }
    // A pointer into this string's own text, including its terminating zero, marks a suffix of it.
    // Erasing the prefix gives the same result as assigning, e.g. data() + 3 on "abcdef" leaves
    // "def".
    if (text >= data() && text <= data() + size()) {
        erase(0, static_cast<size_t>(text - data()));
        return;
    }
    assign(text);
}

void CTextString::Append(const char* text) {
    if (text == nullptr) {
        return;
    }
    if (text >= data() && text <= data() + size()) {
        const std::string copy(text);  // growing may move the text away
        append(copy);
        return;
    }
    append(text);
}

CTextStringW::CTextStringW(const char* text) {
    if (text == nullptr) {
        return;
    }
    if (IsResourceId(text)) {
        Load(ResourceIdOf(text));
        return;
    }
    NarrowToWide(text, *this);
}

CTextStringW::CTextStringW(const char16_t* text) {
    if (text == nullptr) {
        return;
    }
    if (IsResourceId(text)) {
        Load(ResourceIdOf(text));
        return;
    }
    assign(text);
}

bool CTextStringW::EqualsNoCase(const char16_t* text) const {
    return CompareNoCaseW(c_str(), text) == 0;
}
