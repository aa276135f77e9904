/*
 * Builds the markup that edits write into the document. Escape turns special characters into
 * entity references, and on request lets through references already in the text, using
 * ReferenceEnd to find where each one stops. CDataSection wraps text in CDATA, and NodeMarkup
 * gives the text of one node of a given kind. IsElementName vets a name, and Decimal writes
 * integers as UTF-16 digits; none of these keeps state.
 */
#include "xml_doc_markup.h"

#include <string>

#include "mls/xml/xml_doc.h"
#include "xml_doc_lexer.h"

namespace mls::xml {
namespace {

// An "&" that starts a reference: a letter, "#", "_", ":" or a character of
// 128 or more, then name characters up to a ";". Returns the index of the
// ";", or npos.
size_t ReferenceEnd(plat::WStringView text, size_t amp) {
    // An "&" in the last position has nothing after it, so it starts no reference.
    if (amp + 1 >= text.size()) {
        return plat::WStringView::npos;
    }
    const char16_t first = text[amp + 1];
    if (!(IsAsciiLetter(first) || first == u'#' || first == u'_' || first == u':' ||
          first >= 128)) {
        return plat::WStringView::npos;
    }
    // Scanning runs from the second character after "&" to the first ";": for "&amp;" at index 0
    // it passes "m" and "p" and returns 4, while "&a b;" stops at the space with npos.
    for (size_t i = amp + 2; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u';') {
            return i;
        }
        const bool nameChar = IsAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'-' ||
                              c == u'.' || c == u':' || c == u'_' || c >= 128;
        if (!nameChar) {
            return plat::WStringView::npos;
        }
    }
    return plat::WStringView::npos;
}

}  // namespace

plat::WString Escape(plat::WStringView text, uint32_t flags) {
    plat::WString out;
    out.reserve(text.size() + text.size() / 10 + 7);
    const bool quotes = (flags & XML_ESCAPE_QUOTES) != 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        switch (c) {
            case u'<':
                out += u"&lt;";
                break;
            case u'&': {
                // Only with XML_ADD_KEEP_REFS is a complete reference copied as it is, with i
                // moved to its ";"; so "a&amp;b" stays unchanged, while "a & b" (or any "&"
                // without that flag) gets "&amp;".
                const size_t end = (flags & XML_ADD_KEEP_REFS) != 0 ? ReferenceEnd(text, i)
                                                                    : plat::WStringView::npos;
                if (end == plat::WStringView::npos) {
                    out += u"&amp;";
                } else {
                    out.append(text.substr(i, end - i + 1));
                    i = end;
                }
                break;
            }
            case u'>':
                out += u"&gt;";
                break;
            // Quote characters stay literal unless XML_ESCAPE_QUOTES is set.
            case u'\'':
                out += quotes ? u"&apos;" : u"'";
                break;
            case u'"':
                out += quotes ? u"&quot;" : u"\"";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

plat::WString CDataSection(plat::WStringView text) {
    plat::WString out = u"<![CDATA[";
    size_t from = 0;
    // Each "]]>" is cut after "]]": one section ends and the next begins with ">", so "a]]>b"
    // becomes "<![CDATA[a]]]]><![CDATA[>b]]>".
    for (size_t at; (at = text.find(u"]]>", from)) != plat::WStringView::npos; from = at + 3) {
        out.append(text.substr(from, at - from));
        out += u"]]]]><![CDATA[>";
    }
    out.append(text.substr(from));
    out += u"]]>";
    return out;
}

std::optional<plat::WString> NodeMarkup(uint32_t kind, plat::WStringView text) {
    switch (kind) {
        case XML_NODE_ELEMENT:
            // Only the first character is checked; the rest of the text is copied unchecked into a
            // self-closing tag.
            if (text.empty() || !IsNameStart(text[0])) {
                return std::nullopt;
            }
            return u"<" + plat::WString(text) + u"/>";
        case XML_NODE_TEXT:
        case XML_NODE_WHITESPACE:
            return Escape(text, 0);
        case XML_NODE_CDATA:
            // Unlike CDataSection, a "]]>" here is refused rather than split.
            if (text.find(u"]]>") != plat::WStringView::npos) {
                return std::nullopt;
            }
            return u"<![CDATA[" + plat::WString(text) + u"]]>";
        case XML_NODE_PI:
            return u"<?" + plat::WString(text) + u"?>";
        case XML_NODE_COMMENT:
            return u"<!--" + plat::WString(text) + u"-->";
        case XML_NODE_DOCTYPE:
            return plat::WString(text);
        default:
            return std::nullopt;
    }
}

bool IsElementName(plat::WStringView name) {
    if (name.empty() || !IsNameStart(name[0])) {
        return false;
    }
    for (char16_t c : name) {
        if (IsSpace(c) || c == u'<' || c == u'>' || c == u'/' || c == u'"' || c == u'\'' ||
            c == u'=') {
            return false;
        }
    }
    return true;
}

plat::WString Decimal(int64_t value) {
    // std::to_string yields ASCII digits and a possible minus sign, which are widened one by one
    // to UTF-16.
    const std::string digits = std::to_string(value);
    return plat::WString(digits.begin(), digits.end());
}

}  // namespace mls::xml
