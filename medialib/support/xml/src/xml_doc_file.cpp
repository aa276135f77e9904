// Files of a CXmlDoc: byte-order marks, declared encodings, conversion to
// and from UTF-16, and the result note that tells what was found.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "mls/xml/xml_doc.h"
#include "platform/files.h"
#include "xml_doc_encoding.h"
#include "xml_doc_markup.h"

namespace {

// One known byte-order mark: its bytes, the encoding name given in notes, and the document flag it
// sets when found on reading or that asks for it on writing.
struct ByteOrderMark {
    std::string_view bytes;
    const char16_t* name;
    uint32_t flag;
};

// In this order for detection and for writing.
constexpr ByteOrderMark kMarks[] = {
    {"\xEF\xBB\xBF", u"UTF-8", XML_DOC_UTF8_MARK},
    {"\xFF\xFE", u"UTF-16LE", XML_DOC_UTF16LE},
    {"\xFE\xFF", u"UTF-16BE", XML_DOC_UTF16BE},
};

// Cleared before a non-empty file is examined, so the returned flags name only the mark that file
// has; an empty file keeps the mark flags the caller passed.
constexpr uint32_t kMarkFlags = XML_DOC_UTF8_MARK | XML_DOC_UTF16LE | XML_DOC_UTF16BE;
// Stripped from the flags handed back by both file calls, so read, write and append hold for one
// call only and append must be asked for again each time.
constexpr uint32_t kTransientFlags = XML_DOC_READ | XML_DOC_WRITE | XML_DOC_APPEND;
constexpr size_t kExamined = 1024;  // bytes looked at for a mark and a declaration

// The system's text for an error, up to its first line break.
plat::WString ErrorMessage(const std::error_code& error) {
    std::string text = error.message();
    // With no line break find gives npos, and substr then keeps the whole message.
    text = text.substr(0, text.find('\n'));
    return plat::Utf8ToUtf16(text);
}

plat::WString SystemMessage(int error) {
    return ErrorMessage(std::error_code(error, std::generic_category()));
}

// The encoding part of a note: "UTF-8" with a mark gives "UTF-8 BOM + ", without one "UTF-8 "; an
// empty name gives nothing, which lets ReadTextFile fall back to "ANSI ".
plat::WString FileNote(const plat::WString& encoding, bool mark) {
    if (encoding.empty()) {
        return {};
    }
    return encoding + (mark ? u" BOM +" : u"") + u" ";
}

plat::WString Length(size_t count) {
    return u"length " + mls::xml::Decimal(static_cast<int64_t>(count)) + u" ";
}

// Nothing for 0, "(3 nulls removed) " for 3.
plat::WString NullsRemoved(size_t count) {
    return count == 0 ? plat::WString()
                      : u"(" + mls::xml::Decimal(static_cast<int64_t>(count)) + u" nulls removed) ";
}

// A forced encoding replaces the one found when it differs.
void ApplyWanted(const char16_t* wanted, int width, plat::WString& encoding, plat::WString& note) {
    // Only byte encodings (width 1) can be forced; UTF-16 found by a mark or by a leading "<"
    // stays. The comparison is exact, so a found "utf-8" with "UTF-8" wanted still notes "forced
    // UTF-8 ".
    if (wanted != nullptr && *wanted != u'\0' && width == 1 && encoding != wanted) {
        encoding = wanted;
        note += u"forced " + encoding + u" ";
    }
}

enum class Utf16Form { None, LittleEndian, BigEndian };

// A text without a mark whose first character is "<" in two bytes is UTF-16,
// as the system that wrote it stores its own form.
Utf16Form UnmarkedUtf16(std::string_view head) {
    if (head.size() >= 2 && head[0] == '<' && head[1] == '\0') {
        return Utf16Form::LittleEndian;
    }
    if (head.size() >= 2 && head[0] == '\0' && head[1] == '<') {
        return Utf16Form::BigEndian;
    }
    return Utf16Form::None;
}

plat::WString FromUtf16Bytes(std::string_view bytes, bool bigEndian) {
    // An odd last byte is dropped: 5 bytes give 2 units. Little-endian "<" is 0x3C 0x00, giving
    // low 0x3C and high 0.
    plat::WString text(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        const auto low = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 1 : 0)]);
        const auto high = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 0 : 1)]);
        text[i] = static_cast<char16_t>(low | (high << 8));
    }
    return text;
}

// The UTF-16 form a declared name asks for when no mark says it: "utf-16"
// and "unicode" little-endian, "unicodefffe" big-endian.
Utf16Form DeclaredUtf16(const plat::WString& encoding) {
    switch (mls::xml::CodePageOfName(encoding)) {
        case mls::xml::kCodePageUtf16:
            return Utf16Form::LittleEndian;
        // 1201, one past the UTF-16 page, is the big-endian form.
        case mls::xml::kCodePageUtf16 + 1:
            return Utf16Form::BigEndian;
        default:
            return Utf16Form::None;
    }
}

int CodePageOrAnsi(const plat::WString& encoding) {
    const int codePage = mls::xml::CodePageOfName(encoding);
    // An unknown name (-1) falls back to the ANSI page; an empty name already gives 0.
    return codePage < 0 ? mls::xml::kCodePageAnsi : codePage;
}

plat::WString NameOrAnsi(const plat::WString& encoding) {
    return encoding.empty() ? plat::WString(u"ANSI") : encoding;
}

}  // namespace

// Reads the whole file, finds its encoding from a mark, a leading "<" in two bytes, a declaration
// or UTF-8 detection, then decodes it to UTF-16 with NUL characters dropped. The note joins an
// encoding part and a read part, e.g. "UTF-8 BOM + length 10 (2 nulls removed) to 8 wide chars ".
bool CXmlDoc::ReadTextFile(const char16_t* path, plat::WString& text, plat::WString* note,
                           uint32_t* flags, const char16_t* encodingWanted) {
    uint32_t use = (flags != nullptr ? *flags : 0) | XML_DOC_READ;
    // Cleared first, so every failure leaves the text empty.
    text.clear();
    // Every return goes through here, so flags and note are written back on failure as well.
    auto giveBack = [&](const plat::WString& result, bool ok) {
        if (flags != nullptr) {
            *flags = use & ~kTransientFlags;
        }
        if (note != nullptr) {
            *note = result;
        }
        return ok;
    };
    if (path == nullptr) {
        return giveBack(SystemMessage(EINVAL), false);
    }
    // Only a regular file within the cap: a FIFO or a device named like a
    // store file is refused at once instead of stalling or filling memory.
    std::error_code readError;
    std::optional<std::string> content = plat::fs::ReadFile(plat::WStringView(path), &readError);
    if (!content) {
        return giveBack(ErrorMessage(readError), false);
    }
    const std::string& bytes = *content;

    plat::WString encoding;
    // Width 2 means the body is UTF-16 and no wanted encoding applies; offset skips a mark.
    int width = 1;
    size_t offset = 0;
    Utf16Form utf16 = Utf16Form::None;
    plat::WString fileNote;
    // An empty file skips detection and has no encoding, so unless one is wanted the note becomes
    // "ANSI 0 length ".
    if (!bytes.empty()) {
        use &= ~kMarkFlags;
        const std::string_view head = std::string_view(bytes).substr(0, kExamined);
        bool marked = false;
        for (const ByteOrderMark& mark : kMarks) {
            if (head.substr(0, mark.bytes.size()) == mark.bytes) {
                offset = mark.bytes.size();
                use |= mark.flag;
                encoding = mark.name;
                width = mark.bytes.size() == 2 ? 2 : 1;
                if (width == 2) {
                    utf16 = mark.flag == XML_DOC_UTF16LE ? Utf16Form::LittleEndian
                                                         : Utf16Form::BigEndian;
                }
                marked = true;
                break;
            }
        }
        // The declaration is read from the head decoded in the form found (1024 bytes give 512
        // units); a declared name replaces "UTF-16LE" or "UTF-16BE" in the note only, since utf16
        // stays set and the body is still decoded as UTF-16.
        if (!marked && (utf16 = UnmarkedUtf16(head)) != Utf16Form::None) {
            const plat::WString declared =
                mls::xml::DeclaredEncoding(FromUtf16Bytes(head, utf16 == Utf16Form::BigEndian));
            encoding = !declared.empty()                  ? declared
                       : utf16 == Utf16Form::LittleEndian ? plat::WString(u"UTF-16LE")
                                                          : plat::WString(u"UTF-16BE");
            width = 2;
        } else if (!marked) {
            encoding = mls::xml::DeclaredEncoding(plat::Utf8ToUtf16(head));
            // head is not empty here because bytes is not. A text that begins with "<" but
            // declares nothing is taken as UTF-8; any other stays without an encoding for
            // detection below.
            if (encoding.empty() && head[0] == '<') {
                encoding = u"UTF-8";
            }
        }
        fileNote = FileNote(encoding, marked);
    }
    plat::WString result = fileNote;
    ApplyWanted(encodingWanted, width, encoding, result);

    bool ok = true;
    plat::WString readNote;
    // A file that is only a mark has an empty body and reads as "0 length ".
    std::string_view body = std::string_view(bytes).substr(offset);
    if (body.empty()) {
        readNote = u"0 length ";
    } else if (utf16 != Utf16Form::None) {
        const bool bigEndian = utf16 == Utf16Form::BigEndian;
        // An odd final byte is dropped. Zero units are skipped but counted: little-endian bytes
        // "<\0a\0\0\0" give 3 units, text "<a" and "length 3 (1 nulls removed) ".
        const size_t units = body.size() / 2;
        readNote = Length(units);
        text.reserve(units);
        size_t nulls = 0;
        for (size_t i = 0; i < units; ++i) {
            const auto low = static_cast<unsigned char>(body[2 * i + (bigEndian ? 1 : 0)]);
            const auto high = static_cast<unsigned char>(body[2 * i + (bigEndian ? 0 : 1)]);
            const auto unit = static_cast<char16_t>(low | (high << 8));
            if (unit == u'\0') {
                ++nulls;
            } else {
                text.push_back(unit);
            }
        }
        readNote += NullsRemoved(nulls);
        if (bigEndian) {
            readNote += u"endian swap ";
        }
    } else if (mls::xml::CodePageOfName(encoding) == mls::xml::kCodePageUtf8) {
        // The common case, a store file: decoded straight from the bytes read.
        size_t nulls = 0;
        text = mls::xml::Utf8FileText(body, &nulls);
        readNote = Length(body.size()) + NullsRemoved(nulls) + u"to " +
                   mls::xml::Decimal(static_cast<int64_t>(text.size())) + u" wide chars ";
    } else {
        readNote = Length(body.size());
        // NULs are removed before conversion and their count goes into the note.
        std::string clean;
        clean.reserve(body.size());
        for (char c : body) {
            if (c != '\0') {
                clean.push_back(c);
            }
        }
        readNote += NullsRemoved(body.size() - clean.size());
        if (encoding.empty()) {
            // Only the NUL-free bytes are tested; when they fail, the encoding stays empty and the
            // ANSI page is used. The note says detection ran either way.
            if (mls::xml::IsUtf8(clean)) {
                encoding = u"UTF-8";
            }
            readNote += u"(used UTF-8 detection) ";
        }
        auto wide = mls::xml::ToWide(CodePageOrAnsi(encoding), clean);
        if (wide) {
            text = std::move(*wide);
            readNote +=
                u"to " + mls::xml::Decimal(static_cast<int64_t>(text.size())) + u" wide chars ";
        } else {
            // A code page this system cannot convert: no text rather than a wrong one.
            readNote += u"(no conversion from " + NameOrAnsi(encoding) + u") ";
            ok = false;
        }
    }
    // Empty when nothing was found or forced, so the note still names what decoded the text: "ANSI
    // " or the name detection chose.
    if (result.empty()) {
        result = encoding.empty() ? plat::WString(u"ANSI ") : encoding + u" ";
    }
    return giveBack(result + readNote, ok);
}

bool CXmlDoc::WriteTextFile(const char16_t* path, const plat::WString& text, plat::WString* note,
                            uint32_t* flags, const char16_t* encodingWanted) {
    // Mark flags stay as the caller gave them; only the transient ones are removed on return.
    const uint32_t use = (flags != nullptr ? *flags : 0) | XML_DOC_WRITE;
    const bool append = (use & XML_DOC_APPEND) != 0;
    auto giveBack = [&](const plat::WString& result, bool ok) {
        if (flags != nullptr) {
            *flags = use & ~kTransientFlags;
        }
        if (note != nullptr) {
            *note = result;
        }
        return ok;
    };
    if (path == nullptr) {
        return giveBack(SystemMessage(EINVAL), false);
    }
    // A file that cannot be stat'ed counts as empty, so it gets a mark.
    uint64_t existing = 0;
    if (append) {
        if (const auto info = plat::fs::Stat(plat::WStringView(path))) {
            existing = info->size;
        }
    }

    std::string out;
    plat::WString encoding;
    int width = 1;
    bool marked = false;
    // A mark is written only at the start of a file, never when appending to one that has bytes.
    if (existing == 0) {
        for (const ByteOrderMark& mark : kMarks) {
            // The first flag set in table order wins, so the UTF-8 mark comes before either UTF-16
            // one; only a UTF-16 mark fixes the encoding and width, the UTF-8 mark leaves the
            // encoding to the text's declaration.
            if ((use & mark.flag) != 0) {
                out.assign(mark.bytes);
                if (mark.bytes.size() == 2) {
                    width = 2;
                    encoding = mark.name;
                    marked = true;
                }
                break;
            }
        }
    }
    plat::WString result = FileNote(encoding, marked);
    // Without a declaration a text that starts with "<" is written as UTF-8; any other gets no
    // name and so the ANSI page.
    if (encoding.empty() && !text.empty()) {
        encoding = mls::xml::DeclaredEncoding(text);
        if (encoding.empty() && text[0] == u'<') {
            encoding = u"UTF-8";
        }
        if (!encoding.empty()) {
            result += encoding + u" ";
        }
    }
    ApplyWanted(encodingWanted, width, encoding, result);

    plat::WString writeNote;
    // Only the mark, if any, is written, so rewriting with empty text leaves a file of just that
    // mark or nothing.
    if (text.empty()) {
        writeNote = u"0 length ";
    } else if ((use & (XML_DOC_UTF16LE | XML_DOC_UTF16BE)) != 0 ||
               DeclaredUtf16(encoding) != Utf16Form::None) {
        // A mark flag, or a declared UTF-16 name without one (written as it came).
        const bool bigEndian = (use & (XML_DOC_UTF16LE | XML_DOC_UTF16BE)) != 0
                                   ? (use & XML_DOC_UTF16LE) == 0
                                   : DeclaredUtf16(encoding) == Utf16Form::BigEndian;
        if (bigEndian) {
            writeNote = u"endian swap ";
        }
        out.reserve(out.size() + 2 * text.size());
        for (char16_t unit : text) {
            // "<" (0x003C) becomes 3C 00 little-endian, 00 3C big-endian; the note's length counts
            // units, not bytes.
            const char low = static_cast<char>(unit & 0xFF);
            const char high = static_cast<char>(unit >> 8);
            out.push_back(bigEndian ? high : low);
            out.push_back(bigEndian ? low : high);
        }
        writeNote += Length(text.size());
    } else {
        bool lost = false;
        auto bytes = mls::xml::FromWide(CodePageOrAnsi(encoding), text, &lost);
        if (!bytes) {
            // Writing nothing would empty the file: the old file stays.
            return giveBack(result + u"(no conversion to " + NameOrAnsi(encoding) + u") ", false);
        }
        out += *bytes;
        // "aé€" (3 units) in UTF-8 gives "length 6 from wide length 3 ".
        writeNote = Length(bytes->size()) + u"from wide length " +
                    mls::xml::Decimal(static_cast<int64_t>(text.size())) + u" ";
        if (lost) {
            writeNote += u"(chars lost in conversion!) ";
        }
    }

    if (append) {
        // "ab" writes at the end and creates the file when it does not exist.
        FILE* file = plat::fs::Open(plat::WStringView(path), "ab");
        if (file == nullptr) {
            return giveBack(SystemMessage(errno), false);
        }
        const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
        // Taken before fclose, which may set errno itself; when the write went through, fclose's
        // own error is reported instead.
        const int writeError = errno;
        if (std::fclose(file) != 0 || !written) {
            // A failed note carries no write part.
            return giveBack(result + SystemMessage(written ? errno : writeError), false);
        }
    } else {
        // A new file beside the old one, renamed over it: a failed save
        // leaves the old file whole.
        std::error_code error;
        if (!plat::fs::WriteFileAtomic(plat::WStringView(path), out, &error)) {
            return giveBack(ErrorMessage(error), false);
        }
    }
    return giveBack(result + writeNote, true);
}

bool CXmlDoc::Load(const char16_t* path) {
    plat::WString text;
    plat::WString note;
    // The document's flags go in and come back, so a mark found on loading stays set for Save,
    // which writes it again.
    uint32_t flags = m_docFlags;
    const bool read = ReadTextFile(path, text, &note, &flags, nullptr);
    m_docFlags = flags;
    // On failure the document is emptied and parsed, so no tree of the previous file is left; the
    // read note is set after parsing, so it is what m_result holds on return.
    if (!read) {
        m_document.clear();
        m_result.clear();
        ParseDocument();
        m_result = note;
        return false;
    }
    m_document = std::move(text);
    m_result = std::move(note);
    ParseDocument();
    // A file that reads but is not well-formed keeps its text and still gives false.
    return IsWellFormed();
}

bool CXmlDoc::Save(const char16_t* path) {
    // Writes m_document with the document's own flags, and the write note replaces m_result.
    return WriteTextFile(path, m_document, &m_result, &m_docFlags, nullptr);
}
