/*
 * Splits UTF-16 XML text held by a tagXmlToken cursor (text, length, and start, end, next
 * positions, end inclusive) into nodes, words and attributes. Each ScanNode call classifies the
 * node that begins at cursor.next, fills a tagXmlNode and moves cursor.next past it, so repeated
 * calls walk the text until kScanEnd; malformed markup becomes a kScanError node named with its
 * message instead of stopping the walk. ReadToken and FindAttribute reuse the same cursor inside
 * one tag, leaving start and end on the word or value found, and NameMatch and CompareNoCase
 * decide whether such a word is a wanted name.
 */
#include "xml_doc_lexer.h"
#include "xml_doc_markup.h"

#include <cstring>

#include "mls/xml/xml_doc.h"

namespace mls::xml {
namespace {

// Each of these is a token of one character in ReadToken: "a=b" reads as "a", "=", "b".
bool IsDelimiter(char16_t c) {
    switch (c) {
        case u'<':
        case u'>':
        case u'=':
        case u'\\':
        case u'/':
        case u'?':
        case u'!':
        case u'"':
        case u'\'':
        case u';':
            return true;
        default:
            return false;
    }
}

bool IsQuote(char16_t c) {
    return c == u'"' || c == u'\'';
}

char16_t ToLowerAscii(char16_t c) {
    // 'A' (65) gives 'a' (97); anything outside A-Z is unchanged.
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

// The first index at or after `from` of a ">" preceded by `closer` (one or
// two characters that may overlap the node's opening), or -1.
int32_t FindCloser(const char16_t* text, int32_t length, int32_t from, char16_t closer,
                   int closerCount) {
    // Reads text[i - 1] (and i - 2) from `from` on, so callers start past the node's "<" and first
    // characters. With "<?>" scanned from p + 2 the ">" follows the "?" of the opening, so it
    // closes; likewise "<!-->" closes at p + 4.
    for (int32_t i = from; i < length; ++i) {
        if (text[i] == u'>' && text[i - 1] == closer &&
            (closerCount == 1 || text[i - 2] == closer)) {
            return i;
        }
    }
    return -1;
}

// Index of the next `c` at or after `from`, or -1.
int32_t FindChar(const char16_t* text, int32_t length, int32_t from, char16_t c) {
    for (int32_t i = from; i < length; ++i) {
        if (text[i] == c) {
            return i;
        }
    }
    return -1;
}

// Scans the one node that starts at cursor.next; t_, n_ and p_ hold the cursor's text, length and
// that start, and the result goes into node_ and cursor_.next.
class NodeScanner {
public:
    NodeScanner(tagXmlToken& cursor, tagXmlNode& node)
        : cursor_(cursor), node_(node), t_(cursor.text), n_(cursor.length), p_(cursor.next) {}

    int32_t Scan() {
        // Every field is reset first, so a name or flag from the previous node never remains.
        node_.start = p_;
        node_.flags = 0;
        node_.nameStart = 0;
        node_.nameLength = 0;
        node_.name.clear();
        // At the end the node has length 0 and kind kScanEnd, and later calls return the same.
        if (p_ >= n_) {
            node_.length = 0;
            node_.kind = kScanEnd;
            cursor_.next = n_;
            return kScanEnd;
        }
        if (t_[p_] != u'<') {
            return ScanText();
        }
        // A "<" as the last character.
        if (p_ + 1 >= n_) {
            return Unterminated(u"tag");
        }
        const char16_t c = t_[p_ + 1];
        if (IsNameStart(c)) {
            return ScanStartTag();
        }
        switch (c) {
            case u'/':
                return ScanEndTag();
            case u'?':
                return ScanClosedBy(XML_NODE_PI, p_ + 2, u'?', 1, u"Processing instruction");
            case u'!':
                return ScanBang();
            default:
                return Error(u"tag name character");
        }
    }

private:
    int32_t Finish(int32_t kind, int32_t end) {
        // The length runs from p_ to `end`, exclusive.
        node_.kind = kind;
        node_.length = end - p_;
        cursor_.next = end;
        return kind;
    }

    int32_t ScanText() {
        // Runs to the next "<" or the end; the node stays white space only if every character is
        // space: "  \n" is white space, " a " is text.
        int32_t kind = static_cast<int32_t>(XML_NODE_WHITESPACE);
        int32_t i = p_;
        for (; i < n_ && t_[i] != u'<'; ++i) {
            if (!IsSpace(t_[i])) {
                kind = static_cast<int32_t>(XML_NODE_TEXT);
            }
        }
        return Finish(kind, i);
    }

    // Follows "=" and the quoted value after it (white space may come
    // between): at `i` it steps over a value that a quote opens. False when
    // that value is never closed.
    bool StepOverValue(int32_t& i, bool& afterEquals) const {
        const char16_t c = t_[i];
        if (c == u'=') {
            afterEquals = true;
        } else if (afterEquals && IsQuote(c)) {
            // A quote counts only after "=", so `<a b="x>y">` ends at its last ">". An unclosed
            // value makes the whole tag unterminated.
            const int32_t close = FindChar(t_, n_, i + 1, c);
            if (close < 0) {
                return false;
            }
            i = close;
            afterEquals = false;
        } else if (!IsSpace(c)) {
            afterEquals = false;
        }
        return true;
    }

    int32_t ScanStartTag() {
        int32_t i = p_ + 1;
        // The name ends at white space, "/" or ">".
        while (i < n_ && !IsSpace(t_[i]) && t_[i] != u'/' && t_[i] != u'>') {
            ++i;
        }
        const int32_t nameEnd = i;
        node_.nameStart = p_ + 1;
        node_.nameLength = nameEnd - node_.nameStart;
        bool afterEquals = false;
        for (; i < n_; ++i) {
            const char16_t c = t_[i];
            if (c == u'>') {
                const int32_t slash = i - 1;
                // "/>" marks an empty element only after the name, white space or a quote: "<br/>"
                // and "<a x='1'/>" do, but in "<a x=1/>" the slash belongs to the unquoted value.
                if (t_[slash] == u'/' &&
                    (slash == nameEnd || IsSpace(t_[slash - 1]) || IsQuote(t_[slash - 1]))) {
                    node_.flags |= kNodeEmptyElement;
                }
                return Finish(XML_NODE_ELEMENT, i + 1);
            }
            if (!StepOverValue(i, afterEquals)) {
                break;
            }
        }
        // Reached at the end of the text or at a value that is never closed.
        return Unterminated(u"Element tag");
    }

    int32_t ScanEndTag() {
        int32_t i = p_ + 2;
        while (i < n_ && !IsSpace(t_[i]) && t_[i] != u'/' && t_[i] != u'>') {
            ++i;
        }
        // The end tag's name goes into the cursor (end inclusive), not into the node: "</a >"
        // gives start = end = p + 2. Anything after the name is skipped up to ">".
        cursor_.start = p_ + 2;
        cursor_.end = i - 1;
        const int32_t close = FindChar(t_, n_, i, u'>');
        if (close < 0) {
            return Unterminated(u"Element end tag");
        }
        return Finish(kScanEndTag, close + 1);
    }

    int32_t ScanClosedBy(uint32_t kind, int32_t from, char16_t closer, int closerCount,
                         const char16_t* description) {
        const int32_t close = FindCloser(t_, n_, from, closer, closerCount);
        if (close < 0) {
            return Unterminated(description);
        }
        return Finish(static_cast<int32_t>(kind), close + 1);
    }

    // "<!-" must go on with "-", "<![" with "C"; the node then runs to its
    // two closing characters and ">".
    int32_t ScanOpenedBy(char16_t third, const char16_t* error, uint32_t kind, char16_t closer,
                         const char16_t* description) {
        // Only the fourth character is checked: "<![C" opens a CDATA node without the rest of
        // "CDATA[" being looked at.
        if (p_ + 3 >= n_) {
            return Unterminated(u"tag");
        }
        if (t_[p_ + 3] != third) {
            return Error(error);
        }
        return ScanClosedBy(kind, p_ + 4, closer, 2, description);
    }

    int32_t ScanBang() {
        // After "<!", "D" starts a doctype and "E", "A" or "N" a declaration that runs to its
        // first ">", quotes not honoured.
        if (p_ + 2 >= n_) {
            return Unterminated(u"tag");
        }
        switch (t_[p_ + 2]) {
            case u'-':
                return ScanOpenedBy(u'-', u"comment tag", XML_NODE_COMMENT, u'-', u"Comment");
            case u'[':
                return ScanOpenedBy(u'C', u"tag", XML_NODE_CDATA, u']', u"CDATA Section");
            case u'D':
                return ScanDoctype();
            case u'E':
            case u'A':
            case u'N': {
                const int32_t close = FindChar(t_, n_, p_ + 3, u'>');
                if (close < 0) {
                    return Unterminated(u"Doctype");
                }
                return Finish(XML_NODE_DOCTYPE, close + 1);
            }
            default:
                return Error(u"! tag");
        }
    }

    // Runs to the first ">" outside the nested declarations, comments and
    // processing instructions of an internal subset.
    int32_t ScanDoctype() {
        // Starts after "<!D". In `<!DOCTYPE a [<!ENTITY e "x>y">]>` the nested declaration with
        // its quoted ">" is skipped whole, and the final ">" ends the node.
        int32_t i = p_ + 3;
        while (i < n_) {
            const char16_t c = t_[i];
            if (c == u'>') {
                return Finish(XML_NODE_DOCTYPE, i + 1);
            }
            // i + 2 < n_ lets NestedEnd read the two characters after "<"; a "<" with no nested
            // item after it counts as an ordinary character.
            if (c == u'<' && i + 2 < n_) {
                const int32_t nestedEnd = NestedEnd(i);
                if (nestedEnd == -2) {
                    break;  // an unterminated nested item
                }
                if (nestedEnd >= 0) {
                    i = nestedEnd;
                    continue;
                }
            }
            ++i;
        }
        return Unterminated(u"Doctype");
    }

    // End (exclusive) of the nested item at `i`, -1 when there is none there,
    // -2 when it is not terminated.
    int32_t NestedEnd(int32_t i) const {
        int32_t close = -1;
        // "<?" runs to "?>".
        if (t_[i + 1] == u'?') {
            close = FindCloser(t_, n_, i + 2, u'?', 1);
        } else if (t_[i + 1] != u'!') {
            return -1;
        } else if (t_[i + 2] == u'-' && i + 3 < n_ && t_[i + 3] == u'-') {
            close = FindCloser(t_, n_, i + 4, u'-', 2);
        } else if (t_[i + 2] == u'E' || t_[i + 2] == u'A' || t_[i + 2] == u'N') {
            // A declaration runs to the first ">" outside quotes; an unclosed quote leaves close
            // at -1 and so gives -2.
            for (int32_t j = i + 3; j < n_; ++j) {
                if (IsQuote(t_[j])) {
                    j = FindChar(t_, n_, j + 1, t_[j]);
                    if (j < 0) {
                        break;
                    }
                } else if (t_[j] == u'>') {
                    close = j;
                    break;
                }
            }
        } else {
            return -1;
        }
        return close < 0 ? -2 : close + 1;
    }

    // An error node runs to the next ">" (quoted values honoured) or to just
    // before the next "<".
    int32_t Error(const char16_t* what) {
        // The node ends after the next ">" or just before the next "<", so the following scan
        // starts at that tag; "<1a>" gives "Incorrect tag name character at offset " and the
        // position, the node taking all of "<1a>".
        node_.name = plat::WString(u"Incorrect ") + what + u" at offset " + Decimal(p_);
        bool afterEquals = false;
        int32_t i = p_ + 1;
        for (; i < n_; ++i) {
            const char16_t c = t_[i];
            if (c == u'>') {
                return Finish(kScanError, i + 1);
            }
            if (c == u'<') {
                return Finish(kScanError, i);
            }
            if (!StepOverValue(i, afterEquals)) {
                break;
            }
        }
        return Finish(kScanError, n_);
    }

    int32_t Unterminated(const char16_t* description) {
        // The node runs to the end of the text, so the next scan returns kScanEnd.
        node_.name = plat::WString(description) + u" at offset " + Decimal(p_) + u" unterminated";
        return Finish(kScanError, n_);
    }

    tagXmlToken& cursor_;
    tagXmlNode& node_;
    const char16_t* t_;
    const int32_t n_;
    const int32_t p_;
};

}  // namespace

bool ReadToken(tagXmlToken& cursor) {
    // Skips white space, then takes a run of characters that are neither space nor delimiter, or a
    // single delimiter: `  id="x"` gives "id", "=", then the quote alone.
    const char16_t* t = cursor.text;
    const int32_t n = cursor.length;
    int32_t i = cursor.next;
    while (i < n && IsSpace(t[i])) {
        ++i;
    }
    cursor.start = i;
    // No token: end is start - 1, so the token is empty.
    if (i >= n) {
        cursor.end = i - 1;
        cursor.next = i;
        return false;
    }
    int32_t j = i;
    while (j < n && !IsSpace(t[j]) && !IsDelimiter(t[j])) {
        ++j;
    }
    if (j == i) {
        j = i + 1;
    }
    cursor.end = j - 1;
    cursor.next = j;
    return true;
}

int CompareNoCase(const char16_t* a, const char16_t* b, int32_t count) {
    // ASCII letters match in any case until a non-ASCII character has matched; from then on only
    // exact characters match. Returns the difference of the first unequal units: "Ab" against "aB"
    // gives 0, "éA" against "éa" gives 'A' - 'a' = -32.
    bool exactOnly = false;
    for (int32_t i = 0; i < count; ++i) {
        const char16_t ca = a[i];
        const char16_t cb = b[i];
        if (ca == cb) {
            exactOnly = exactOnly || ca >= 128;
            continue;
        }
        if (!exactOnly && ca < 128 && cb < 128 && IsAsciiLetter(ca) &&
            ToLowerAscii(ca) == ToLowerAscii(cb)) {
            continue;
        }
        return static_cast<int>(ca) - static_cast<int>(cb);
    }
    return 0;
}

bool NameMatch(const tagXmlToken& cursor, plat::WStringView name) {
    // The token must be all of the name or a prefix that the name continues with " ", "=", "/" or
    // "[": token "item" matches "item" and "item id" but not "items". A token of no length
    // (negative lengths count as 0) matches an empty name or one that begins with those
    // characters. Case is ignored only when the cursor's flags carry XML_DOC_IGNORE_CASE.
    const int32_t length = cursor.TokenLength() > 0 ? cursor.TokenLength() : 0;
    if (static_cast<size_t>(length) > name.size()) {
        return false;
    }
    const char16_t* token = cursor.text + cursor.start;
    const bool equal =
        length == 0 || ((cursor.flags & XML_DOC_IGNORE_CASE) != 0
                            ? CompareNoCase(token, name.data(), length) == 0
                            : std::memcmp(token, name.data(), sizeof(char16_t) * length) == 0);
    if (!equal) {
        return false;
    }
    if (static_cast<size_t>(length) == name.size()) {
        return true;
    }
    const char16_t after = name[length];
    return after == u' ' || after == u'=' || after == u'/' || after == u'[';
}

bool NameMatch(const tagXmlToken& cursor, const char16_t* name) {
    // A null name is treated as empty.
    return NameMatch(cursor, name != nullptr ? plat::WStringView(name) : plat::WStringView());
}

// Skips the tag name, then walks the attributes: by name when `name` is given, else the `number`th
// name, counted from 0. Found with a value, the cursor covers the value (inside its quotes,
// kTokenQuoted set); found without one, it covers the name; not found, cursor.next is where a new
// attribute would go.
AttributeFound FindAttribute(tagXmlToken& cursor, const char16_t* name, int number) {
    AttributeFound result;
    if (!ReadToken(cursor)) {
        return result;  // not even a tag name
    }
    const char16_t* t = cursor.text;
    const int32_t n = cursor.length;
    bool afterEquals = false;
    bool remembered = false;
    int count = 0;
    // Used when the wanted name has no value: the cursor is put back on the name.
    auto answerName = [&]() {
        result.found = true;
        result.hasValue = false;
        cursor.start = result.nameStart;
        cursor.end = result.nameStart + result.nameLength - 1;
        return result;
    };
    for (;;) {
        const int32_t spaceStart = cursor.next;
        int32_t i = spaceStart;
        while (i < n && IsSpace(t[i])) {
            ++i;
        }
        // At the end of the text next goes back before the trailing white space.
        if (i >= n) {
            cursor.next = spaceStart;
            return remembered ? answerName() : result;
        }
        const char16_t c = t[i];
        // A quoted token is a value even without "=" before it; an unclosed quote runs to the end
        // of the text.
        if (IsQuote(c)) {
            int32_t close = FindChar(t, n, i + 1, c);
            if (close < 0) {
                close = n;
            }
            cursor.start = i + 1;
            cursor.end = close - 1;
            cursor.next = close < n ? close + 1 : n;
            cursor.flags |= kTokenQuoted;
            afterEquals = false;
            if (remembered) {
                result.found = true;
                result.hasValue = true;
                return result;
            }
            continue;
        }
        // An unquoted value runs to white space or ">", so in `a=b/>` it is "b/".
        if (afterEquals) {
            int32_t j = i;
            while (j < n && !IsSpace(t[j]) && t[j] != u'>') {
                ++j;
            }
            if (j > i) {
                cursor.start = i;
                cursor.end = j - 1;
                cursor.next = j;
                cursor.flags &= ~kTokenQuoted;
                afterEquals = false;
                if (remembered) {
                    result.found = true;
                    result.hasValue = true;
                    return result;
                }
                continue;
            }
        }
        int32_t j = i;
        // A name stops at white space, "=", ">", "/" or "?"; a lone such character is a token of
        // its own.
        while (j < n && !IsSpace(t[j]) && t[j] != u'=' && t[j] != u'>' && t[j] != u'/' &&
               t[j] != u'?') {
            ++j;
        }
        if (j == i) {
            j = i + 1;
        }
        cursor.start = i;
        cursor.end = j - 1;
        cursor.next = j;
        // The tag ends here; a remembered name reaching it has no value.
        if (c == u'/' || c == u'>' || c == u'?') {
            cursor.next = spaceStart;  // where a new attribute would be written
            return remembered ? answerName() : result;
        }
        if (c == u'=') {
            afterEquals = true;
            continue;
        }
        // Another name follows the remembered one: in `<input checked id="x">` asked for
        // "checked", that attribute has no value.
        if (remembered) {
            return answerName();  // the remembered name has no value
        }
        afterEquals = false;
        if (name != nullptr) {
            if (NameMatch(cursor, name)) {
                remembered = true;
                result.nameStart = i;
                result.nameLength = j - i;
            }
        } else if (count == number) {
            result.found = true;
            result.nameStart = i;
            result.nameLength = j - i;
            return result;
        }
        ++count;
    }
}

int32_t ScanNode(tagXmlToken& cursor, tagXmlNode& node) {
    // A new scanner per call, taking the cursor's current next.
    return NodeScanner(cursor, node).Scan();
}

}  // namespace mls::xml
