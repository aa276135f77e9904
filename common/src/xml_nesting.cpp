/*
 * Walks a zero-terminated XML text once, keeping a stack of open element names instead of
 * recursing, and measures how deeply its elements nest. CheckXmlNesting first asks
 * SequencesHideMarkup whether TinyXML's UTF-8 steps could jump over markup bytes. NestingScan::Run
 * then reads the top-level nodes. Node reads one element with all of its content: StartTag pushes
 * a name, a matching end tag pops it, and Step, TextUpTo and Attribute move through text one
 * TinyXML character at a time. A top-level declaration may switch the scan to UTF-8, which brings
 * the hidden-markup answer back into play.
 */
#include "xml_nesting.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool IsBlank(unsigned char c) {
    return std::isspace(c) != 0;
}
// Every byte from 127 up counts as a name byte, so UTF-8 names and any other high bytes pass
// without being decoded.
bool IsNameStart(unsigned char c) {
    return c >= 127 || std::isalpha(c) != 0 || c == '_';
}
bool IsNameChar(unsigned char c) {
    return c >= 127 || std::isalnum(c) != 0 || c == '_' || c == '-' || c == '.' || c == ':';
}
// Only the text's bytes are folded, so `tag` must be written in lower case. A zero byte in the
// text gives false, so reading never passes the terminator.
bool StartsWithNoCase(const char* p, const char* tag) {
    for (; *tag != '\0'; ++p, ++tag) {
        if (*p == '\0' || std::tolower(static_cast<unsigned char>(*p)) != *tag) {
            return false;
        }
    }
    return true;
}
bool StartsWith(const char* p, const char* tag) {
    return std::strncmp(p, tag, std::strlen(tag)) == 0;
}

// TinyXML steps over a UTF-8 lead byte by the length its own table gives
// (1 for C0, C1 and F5 to FF). When no such sequence hides a byte that ends
// a text or a value ('<', quotes), starts an entity or ends the document,
// stepping byte by byte stops at the same places, and the scan below holds
// for UTF-8 documents too.
bool SequencesHideMarkup(std::string_view text) {
    // Every byte position is tried as a lead, including continuation bytes the walk would step
    // over, so this can only answer true more often than an exact walk.
    for (size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const auto length = static_cast<size_t>(TiXmlBase::utf8ByteTable[lead]);
        for (size_t j = 1; j < length; ++j) {
            // A sequence that would reach the text's end would make TinyXML step over the
            // terminator.
            if (i + j >= text.size()) {
                return true;
            }
            const char c = text[i + j];
            if (c == '<' || c == '"' || c == '\'' || c == '&') {
                return true;
            }
        }
    }
    return false;
}

class NestingScan {
public:
    NestingScan(const char* text, TiXmlEncoding encoding, int maxDepth, bool sequencesHideMarkup)
        : p_(text), maxDepth_(maxDepth), sequencesHideMarkup_(sequencesHideMarkup) {
        // With an unknown encoding, only a leading EF BB BF mark means UTF-8. u[1] and u[2] are
        // read only after the bytes before them matched non-zero values, so the reads stay within
        // the terminated text.
        const auto* u = reinterpret_cast<const unsigned char*>(text);
        utf8_ = encoding == TIXML_ENCODING_UTF8 || (encoding == TIXML_ENCODING_UNKNOWN &&
                                                    u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF);
        // known_ is false only for an unknown encoding without the mark; a leading declaration can
        // still decide it in Run.
        known_ = encoding != TIXML_ENCODING_UNKNOWN || utf8_;
    }

    XmlNesting Run() {
        // The hidden-markup answer matters only while the scan reads the text as UTF-8. It is
        // tested here and again after a declaration switches to UTF-8.
        if (!Utf8Holds()) {
            return XmlNesting::Unsure;
        }
        SkipBlanks();
        while (*p_ == '<') {  // anything else ends the document's top level
            // Taken before Node moves p_, which afterwards points past the declaration.
            const bool declaration = StartsWithNoCase(p_, "<?xml");
            if (!Node()) {
                return result_;
            }
            if (declaration && !known_) {
                // The first declaration fixes the encoding of what follows.
                if (encodingHasEntity_) {
                    return XmlNesting::Unsure;
                }
                // A declaration without an encoding attribute leaves encoding_ empty, and that
                // means UTF-8. The names are matched as prefixes without case, so "UTF-8" counts.
                utf8_ = encoding_.empty() || StartsWithNoCase(encoding_.c_str(), "utf-8") ||
                        StartsWithNoCase(encoding_.c_str(), "utf8");
                known_ = true;
                if (!Utf8Holds()) {
                    return XmlNesting::Unsure;
                }
            }
            SkipBlanks();
        }
        return XmlNesting::Within;
    }

private:
    bool Utf8Holds() const { return !utf8_ || !sequencesHideMarkup_; }

    // Stores the answer that Run will return and gives false, so callers can write return Fail().
    // The default answer is Unsure.
    bool Fail(XmlNesting why = XmlNesting::Unsure) {
        result_ = why;
        return false;
    }

    void SkipBlanks() {
        for (;;) {
            const auto* u = reinterpret_cast<const unsigned char*>(p_);
            // u[1] and u[2] are read only after the byte before each matched a non-zero value, so
            // the reads stay within the terminated text.
            if (utf8_ && u[0] == 0xEF &&
                ((u[1] == 0xBB && u[2] == 0xBF) ||
                 (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF)))) {
                p_ += 3;  // byte-order marks count as blanks in UTF-8
            } else if (*p_ != '\0' && IsBlank(static_cast<unsigned char>(*p_))) {
                ++p_;
            } else {
                return;
            }
        }
    }

    // On false, p_ is left where it was; on true, p_ is past the last name byte.
    bool Name() {
        if (!IsNameStart(static_cast<unsigned char>(*p_))) {
            return false;
        }
        while (*p_ != '\0' && IsNameChar(static_cast<unsigned char>(*p_))) {
            ++p_;
        }
        return true;
    }

    // One character step of a text or a value; an entity is one step.
    bool Step() {
        if (*p_ != '&') {
            ++p_;
            return true;
        }
        // A character reference is one step from '&' through the first ';' after it. E.g. "&#65;":
        // end is p_+4, the loop checks '5' and then '6', stops at '#', and p_ moves past ';'.
        // "&#x;" passes with no digits, because the loop starts on the 'x'.
        if (p_[1] == '#' && p_[2] != '\0') {
            const bool hex = p_[2] == 'x';
            if (hex && p_[3] == '\0') {
                return false;
            }
            const char* end = std::strchr(p_ + (hex ? 3 : 2), ';');
            if (end == nullptr) {
                return false;
            }
            // Digits are read backwards from ';' up to the nearest 'x'/'#'.
            for (const char* q = end - 1; *q != (hex ? 'x' : '#'); --q) {
                if (!(hex ? std::isxdigit(static_cast<unsigned char>(*q))
                          : std::isdigit(static_cast<unsigned char>(*q)))) {
                    return false;
                }
            }
            p_ = end + 1;
            return true;
        }
        // Only these five names count as one step. Any other '&' is a single byte, as in plain
        // text.
        for (const char* entity : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
            if (StartsWith(p_, entity)) {
                p_ += std::strlen(entity);
                return true;
            }
        }
        ++p_;
        return true;
    }

    // A text or quoted value up to `end`; false at the document's end.
    bool TextUpTo(char end, std::string* value = nullptr) {
        // Stops on `end` without consuming it. With `value`, the raw bytes of each step are
        // collected with entities left undecoded, and hadEntity_ records that an entity was
        // present.
        while (*p_ != end) {
            if (*p_ == '\0') {
                return false;
            }
            if (*p_ == '&' && value != nullptr) {
                hadEntity_ = true;
            }
            const char* from = p_;
            if (!Step()) {
                return false;
            }
            if (value != nullptr) {
                value->append(from, p_);
            }
        }
        return true;
    }

    // name = "value" | name = 'value'
    bool Attribute(std::string* value = nullptr) {
        SkipBlanks();
        if (!Name()) {
            return false;
        }
        SkipBlanks();
        if (*p_ != '=') {
            return false;
        }
        ++p_;
        SkipBlanks();
        if (*p_ != '"' && *p_ != '\'') {
            return false;  // unquoted values: not XML, and read loosely by TinyXML
        }
        const char quote = *p_++;
        if (!TextUpTo(quote, value)) {
            return false;
        }
        // Steps over the closing quote. A value that ends right at the terminator fails, because
        // the tag is then unfinished.
        ++p_;
        return *p_ != '\0';
    }

    bool Declaration() {
        // Skips the five bytes of "<?xml". Node calls this only after StartsWithNoCase has matched
        // them.
        p_ += 5;
        while (*p_ != '\0') {
            if (*p_ == '>') {
                ++p_;
                return true;
            }
            SkipBlanks();
            // This is a prefix match without case, and Attribute then reads the attribute's name
            // itself. A repeated encoding attribute clears encoding_ again, so the last one
            // decides.
            if (StartsWithNoCase(p_, "encoding")) {
                encoding_.clear();
                hadEntity_ = false;
                if (!Attribute(&encoding_)) {
                    return false;
                }
                encodingHasEntity_ = hadEntity_;
            } else if (StartsWithNoCase(p_, "version") || StartsWithNoCase(p_, "standalone")) {
                if (!Attribute()) {
                    return false;
                }
            } else {
                // Any other word, such as the closing '?', is skipped up to a blank or '>' without
                // being read as an attribute.
                while (*p_ != '\0' && *p_ != '>' && !IsBlank(static_cast<unsigned char>(*p_))) {
                    ++p_;
                }
            }
        }
        // The terminator came before '>'.
        return false;
    }

    // Skips to after `end`, or to the document's end.
    void SkipPast(const char* end) {
        const char* found = std::strstr(p_, end);
        p_ = found != nullptr ? found + std::strlen(end) : p_ + std::strlen(p_);
    }

    // The start tag of an element; opens it unless it is empty ("/>").
    bool StartTag() {
        // Steps over '<'. Blanks are allowed before the name.
        ++p_;
        SkipBlanks();
        const char* name = p_;
        if (!Name()) {
            return false;
        }
        // A view into the caller's text, which the scan never copies.
        const std::string_view tagName(name, static_cast<size_t>(p_ - name));
        for (;;) {
            SkipBlanks();
            if (*p_ == '\0') {
                return false;
            }
            // An empty element tag "/>" opens nothing, so it adds no depth.
            if (*p_ == '/') {
                ++p_;
                if (*p_ != '>') {
                    return false;
                }
                ++p_;
                return true;
            }
            if (*p_ == '>') {
                ++p_;
                open_.push_back(tagName);
                // E.g. with maxDepth_ 2, a third nested open element makes the size 3 and ends the
                // scan with TooDeep.
                if (static_cast<int>(open_.size()) > maxDepth_) {
                    return Fail(XmlNesting::TooDeep);
                }
                return true;
            }
            if (!Attribute()) {
                return false;
            }
        }
    }

    // One node at p_ ('<'): an element with everything inside it, or one
    // of the nodes that hold no others.
    bool Node() {
        // A declaration that fails gives Unsure. Comments, CDATA and unknown nodes never fail;
        // when their closing mark is missing they run to the terminator.
        if (StartsWithNoCase(p_, "<?xml")) {
            return Declaration() || Fail();
        }
        if (StartsWith(p_, "<!--")) {
            p_ += 4;
            SkipPast("-->");
            return true;
        }
        if (StartsWith(p_, "<![CDATA[")) {
            p_ += 9;
            SkipPast("]]>");
            return true;
        }
        // Covers "<!DOCTYPE", and also end tags and "<?" nodes met where no element is open,
        // because neither '/' nor '?' can start a name.
        if (p_[1] == '!' || !IsNameStart(static_cast<unsigned char>(p_[1]))) {
            SkipPast(">");  // an unknown node ends at the first '>'
            return true;
        }
        // outer is the depth before this element, so the loop ends exactly when this element's own
        // end tag is popped. Nested elements are pushed here rather than recursed into.
        const size_t outer = open_.size();
        if (!StartTag()) {
            // StartTag has already set TooDeep; any other failure becomes Unsure.
            return result_ == XmlNesting::TooDeep ? false : Fail();
        }
        while (open_.size() > outer) {
            SkipBlanks();
            if (*p_ == '\0') {
                return Fail();  // TinyXML misses the end tag
            }
            if (*p_ != '<') {
                if (!TextUpTo('<')) {
                    return Fail();
                }
                continue;
            }
            if (p_[1] == '/') {
                const std::string_view name = open_.back();
                p_ += 2;
                // Only the innermost open name may close. "</a >" closes "a", while "</ab>" or
                // "</b>" fails, because only blanks may come between the name and '>'.
                if (std::strncmp(p_, name.data(), name.size()) != 0) {
                    return Fail();
                }
                p_ += name.size();
                SkipBlanks();
                if (*p_ != '>') {
                    return Fail();
                }
                ++p_;
                open_.pop_back();
                continue;
            }
            // Elements are opened inline. Everything else goes to Node, which for these nodes
            // never reaches its element branch, so recursion goes at most one level deep.
            const bool element = !StartsWith(p_, "<!") && !StartsWithNoCase(p_, "<?xml") &&
                                 IsNameStart(static_cast<unsigned char>(p_[1]));
            if (element) {
                if (!StartTag()) {
                    return result_ == XmlNesting::TooDeep ? false : Fail();
                }
            } else if (!Node()) {
                return false;
            }
        }
        return true;
    }

    // Cursor into the caller's zero-terminated text; it only ever moves forward.
    const char* p_;
    int maxDepth_;
    bool sequencesHideMarkup_;
    bool utf8_ = false;
    bool known_ = false;
    // Names of the currently open elements, innermost last; the size is the current depth.
    std::vector<std::string_view> open_;
    // Raw value, with entities undecoded, of the last encoding attribute that any declaration
    // read.
    std::string encoding_;
    bool hadEntity_ = false;
    // Set when that value held an entity. Run then answers Unsure, because the name cannot be read
    // literally.
    bool encodingHasEntity_ = false;
    // Returned by Run when Node gives false; it stays Unsure unless a push went past maxDepth_.
    XmlNesting result_ = XmlNesting::Unsure;
};

}  // namespace

XmlNesting CheckXmlNesting(const char* text, TiXmlEncoding encoding, int maxDepth) {
    // The hidden-markup test runs once over the text up to its first zero byte. Run may need its
    // answer at the start and again after a declaration.
    const std::string_view terminated(text);
    return NestingScan(text, encoding, maxDepth, SequencesHideMarkup(terminated)).Run();
}
