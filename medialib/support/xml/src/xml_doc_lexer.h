// The lexical routines of CXmlDoc: they read the document text (or a text
// about to be inserted) in place, without building tokens beyond the one
// under the cursor.
#pragma once

#include <cstdint>

#include "platform/codepage.h"

// A reading position over `length` characters of `text`.
struct tagXmlToken {
    int32_t start = 0;  // first character of the token
    int32_t end = -1;   // last character of the token (inclusive)
    int32_t next = 0;   // where reading resumes
    const char16_t* text = nullptr;
    int32_t length = 0;
    uint32_t flags = 0;  // document flags; kTokenQuoted after a quoted value

    tagXmlToken() = default;
    tagXmlToken(const char16_t* t, int32_t len, uint32_t docFlags, int32_t at = 0)
        : next(at), text(t), length(len), flags(docFlags) {}

    int32_t TokenLength() const { return end - start + 1; }
    plat::WStringView Token() const {
        return TokenLength() > 0 ? plat::WStringView(text + start, TokenLength())
                                 : plat::WStringView();
    }
};

inline constexpr uint32_t kTokenQuoted = 0x8000;

// Scan results besides the node kinds.
inline constexpr int32_t kScanEndTag = 0;
inline constexpr int32_t kScanError = -1;
inline constexpr int32_t kScanEnd = -2;
// Node flag: the start tag ends with "/>".
inline constexpr uint32_t kNodeEmptyElement = 0x10000;

// One node read by the scanner.
struct tagXmlNode {
    int32_t kind = 0;  // a node kind, kScanEndTag, kScanError or kScanEnd
    int32_t start = 0;
    int32_t length = 0;
    uint32_t flags = 0;
    int32_t nameStart = 0;  // the tag name of a start tag
    int32_t nameLength = 0;
    plat::WString name;  // the message of an error node
};

namespace mls::xml {

inline bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

inline bool IsAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// What may follow "<" in a start tag.
inline bool IsNameStart(char16_t c) {
    return IsAsciiLetter(c) || c >= 123 || c == u':' || c == u'_';
}

// Skips white space from `next` and reads one token; false at the end.
bool ReadToken(tagXmlToken& cursor);

// The token just read equals the start of `name`, and `name` ends there or
// goes on with a space, "=", "/" or "[".
bool NameMatch(const tagXmlToken& cursor, const char16_t* name);
bool NameMatch(const tagXmlToken& cursor, plat::WStringView name);

// Compares `count` characters; ASCII letters match their other case until
// a matching character of 128 or more has been seen.
int CompareNoCase(const char16_t* a, const char16_t* b, int32_t count);

// With the cursor just after "<" (or "<?"), finds the attribute `name`, or
// when `name` is null the attribute `number`. Found: the cursor's token is
// the value (or, by number, the name) and the result true. Either way, when
// the end of the tag was reached, `next` is where a new attribute goes.
struct AttributeFound {
    bool found = false;
    bool hasValue = false;  // false: written without a value
    int32_t nameStart = 0;
    int32_t nameLength = 0;
};
AttributeFound FindAttribute(tagXmlToken& cursor, const char16_t* name, int number);

// Reads the node that begins at the cursor's `next` and moves `next` past it.
// For an end tag the cursor's token is its name.
int32_t ScanNode(tagXmlToken& cursor, tagXmlNode& node);

// The text with its character and entity references replaced.
plat::WString DecodeReferences(const char16_t* text, int32_t length);

}  // namespace mls::xml
