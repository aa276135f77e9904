/*
 * Parses INI bytes into a Document of Line records. Each record keeps the line's original text
 * along with its kind, name and value. The stored encoding and first line ending are recorded too.
 * Lookups compare names without regard to ASCII case, and a section spans from its header to the
 * next header. FindSection, FindEntry and KeyNames all take the line indexes that these ranges
 * produce.
 */
#include "platform/ini_document.h"

#include "platform/codepage.h"

namespace plat::ini {
namespace {

// Line ends are missing from the list because lines are split at CR and LF before trimming.
constexpr std::string_view kBlanks = " \t\v\f";

std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The text of the file as UTF-8, and how it was stored.
std::string Decode(std::string_view bytes, TextEncoding* encoding) {
    // After the BOM, each two bytes form one little-endian unit; for example, 0x41 0x00 gives 'A'.
    // An odd trailing byte is dropped.
    if (StartsWith(bytes, "\xFF\xFE")) {
        *encoding = TextEncoding::Utf16LeBom;
        WString wide;
        wide.reserve(bytes.size() / 2);
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            wide += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          static_cast<unsigned char>(bytes[i + 1]) << 8);
        }
        return Utf16ToUtf8(wide);
    }
    if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        *encoding = TextEncoding::Utf8Bom;
        // The UTF-8 BOM is removed, and the rest is used as it stands.
        return std::string(bytes.substr(3));
    }
    *encoding = TextEncoding::Ansi;
    return AnsiToUtf8(bytes);
}

char LowerAscii(char c) {
    // Only ASCII letters are folded, so NamesEqual compares all other bytes exactly.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
}

// Keeps the first spelling of each name and drops later ones that differ only in ASCII case. Every
// name is compared with all kept names.
std::vector<std::string> UniqueNames(const std::vector<Line>& lines, size_t from, size_t to,
                                     LineKind kind) {
    std::vector<std::string> names;
    for (size_t i = from; i < to; ++i) {
        if (lines[i].kind != kind) {
            continue;
        }
        bool seen = false;
        for (const std::string& name : names) {
            seen = seen || NamesEqual(name, lines[i].name);
        }
        if (!seen) {
            names.push_back(lines[i].name);
        }
    }
    return names;
}

}  // namespace

bool NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

std::string CleanValue(std::string_view raw) {
    std::string_view value = Trim(raw);
    // Quotes are removed only as a matching pair around the trimmed value. For example, "a b" in
    // double quotes gives a b, while a double quote paired with a single quote is kept as it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

Line ParseLine(std::string_view text) {
    Line line;
    line.text = std::string(text);
    const std::string_view content = Trim(text);
    if (content.empty()) {
        line.kind = LineKind::Blank;
    } else if (content.front() == ';') {
        line.kind = LineKind::Comment;
    } else if (content.front() == '[') {
        line.kind = LineKind::Section;
        const std::string_view inside = content.substr(1);
        // The name runs up to the first ']', or to the end when there is none. For example, "[
        // Main ]x" gives "Main".
        line.name = std::string(Trim(inside.substr(0, inside.find(']'))));
    } else {
        line.kind = LineKind::Entry;
        const size_t equals = content.find('=');
        // A line without '=' becomes an entry whose whole trimmed text is the name, with hasValue
        // left false.
        line.name = std::string(Trim(content.substr(0, equals)));
        if (equals != std::string_view::npos) {
            line.hasValue = true;
            line.value = CleanValue(content.substr(equals + 1));
        }
    }
    return line;
}

Document Parse(std::string_view bytes) {
    Document document;
    const std::string text = Decode(bytes, &document.encoding);
    bool lineEndSeen = false;
    size_t start = 0;
    while (start < text.size()) {
        // CR, LF and CRLF each end a line. Text that ends with a line end gives no empty last
        // line, because the loop stops when start reaches the size.
        const size_t end = text.find_first_of("\r\n", start);
        document.lines.push_back(ParseLine(std::string_view(text).substr(
            start, end == std::string::npos ? std::string::npos : end - start)));
        if (end == std::string::npos) {
            break;
        }
        // For example, in "a\r\nb" the end is at 1 with length 2, so the next line starts at 3.
        const size_t endLength = text.compare(end, 2, "\r\n") == 0 ? 2 : 1;
        if (!lineEndSeen) {
            // Only the first line ending is kept.
            document.lineEnd = text.substr(end, endLength);
            lineEndSeen = true;
        }
        start = end + endLength;
    }
    return document;
}

// Returns the first header that matches, or kNoLine.
size_t Document::FindSection(std::string_view name) const {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == LineKind::Section && NamesEqual(lines[i].name, name)) {
            return i;
        }
    }
    return kNoLine;
}

size_t Document::SectionEnd(size_t section) const {
    size_t i = section + 1;
    // Returns the index of the next section header, or lines.size() when the section is the last
    // one.
    while (i < lines.size() && lines[i].kind != LineKind::Section) {
        ++i;
    }
    return i;
}

// Only the section's own lines are searched, and the first matching entry wins.
size_t Document::FindEntry(size_t section, std::string_view key) const {
    const size_t end = SectionEnd(section);
    for (size_t i = section + 1; i < end; ++i) {
        if (lines[i].kind == LineKind::Entry && NamesEqual(lines[i].name, key)) {
            return i;
        }
    }
    return kNoLine;
}

std::vector<std::string> Document::SectionNames() const {
    return UniqueNames(lines, 0, lines.size(), LineKind::Section);
}

std::vector<std::string> Document::KeyNames(size_t section) const {
    return UniqueNames(lines, section + 1, SectionEnd(section), LineKind::Entry);
}

}  // namespace plat::ini
