#include "eight_bit_text.h"

#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>

#include "platform/strict_codepage.h"

namespace wmvcore {
namespace {

bool IsAscii(std::string_view bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

bool HasLongUtf8Sequence(std::string_view bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0xE0) {
            return true;  // the lead of a sequence of three or four bytes
        }
    }
    return false;
}

TagLib::String ToTagLib(const plat::WString& text) {
    return TagLib::String(plat::Utf16ToUtf8(text), TagLib::String::UTF8);
}

class AnsiId3v1Text : public TagLib::ID3v1::StringHandler {
public:
    TagLib::String parse(const TagLib::ByteVector& data) const override {
        return ToTagLib(DecodeEightBitTagText(std::string_view(data.data(), data.size())))
            .stripWhiteSpace();
    }
};

class AnsiId3v2Text : public TagLib::ID3v2::Latin1StringHandler {
public:
    TagLib::String parse(const TagLib::ByteVector& data) const override {
        return ToTagLib(DecodeEightBitTagText(std::string_view(data.data(), data.size())));
    }
};

}  // namespace

plat::WString DecodeEightBitTagText(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\0'));
    if (IsAscii(bytes)) {
        return plat::WString(bytes.begin(), bytes.end());
    }
    const bool utf8 = plat::IsUtf8(bytes);
    if (utf8 && HasLongUtf8Sequence(bytes)) {
        return plat::Utf8ToUtf16(bytes);
    }
    if (auto ansi = plat::AnsiToUtf16Exact(bytes)) {
        return std::move(*ansi);
    }
    if (utf8) {
        return plat::Utf8ToUtf16(bytes);
    }
    // What does not decode is passed through by the lenient conversion and
    // then, as invalid UTF-8, becomes U+FFFD: visible, never Latin-1.
    return plat::Utf8ToUtf16(plat::AnsiToUtf8(bytes));
}

void UseAnsiForEightBitTags() {
    static const bool installed = [] {
        // Process-wide in TagLib; never freed, as TagLib may use them to the end.
        TagLib::ID3v1::Tag::setStringHandler(new AnsiId3v1Text);
        TagLib::ID3v2::Tag::setLatin1StringHandler(new AnsiId3v2Text);
        return true;
    }();
    (void)installed;
}

}  // namespace wmvcore
