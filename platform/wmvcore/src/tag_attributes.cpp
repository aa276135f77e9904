/*
 * Reads one media file's attributes with TagLib into a list of named, typed byte values.
 * ReadAttributes first installs the ANSI decoding of 8-bit ID3 text, then picks the ASF or MPEG
 * reader from the file's first 16 bytes and rewinds the stream before handing it over. Both
 * readers map tag fields to attribute names through AddText, AddNumber and AddBytes. These store
 * numbers as little-endian bytes and texts as zero-terminated UTF-16LE, and cap every value at
 * kMaxValueBytes so its length fits the 16-bit counts the editor reports. Empty texts are left
 * out, and the duration is added last when TagLib reports audio properties.
 */
#include "tag_attributes.h"

#include <taglib/asffile.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/mpegfile.h>
#include <taglib/tfilestream.h>

#include "eight_bit_text.h"
#include "media_sniff.h"

namespace wmvcore {
namespace {

using plat::wmf::WmtAttrDataType;

// Values are counted in 16-bit lengths of bytes.
constexpr size_t kMaxValueBytes = 0xFFFE;

// Cuts rather than drops a long value, so a later cast of its size to uint16_t cannot wrap: a
// 70000-byte binary value keeps its first 65534 bytes.
void AddBytes(std::vector<Attribute>& out, std::u16string name, WmtAttrDataType type,
              std::vector<uint8_t> value) {
    if (value.size() > kMaxValueBytes) {
        value.resize(kMaxValueBytes);
    }
    out.push_back({std::move(name), type, std::move(value)});
}

// An empty text adds no attribute at all, so the editor answers ASF_E_NOTFOUND for it.
void AddText(std::vector<Attribute>& out, std::u16string name, const TagLib::String& text) {
    if (text.isEmpty()) {
        return;
    }
    const TagLib::ByteVector utf16 = text.data(TagLib::String::UTF16LE);
    std::vector<uint8_t> bytes(utf16.begin(), utf16.end());
    // The cut keeps whole 16-bit units and leaves two bytes for the terminator: a 70000-byte text
    // becomes 0xFFFC (65532) bytes, plus 2 zero bytes, which is 65534, so AddBytes has nothing
    // left to cut.
    if (bytes.size() > kMaxValueBytes - 2) {
        bytes.resize((kMaxValueBytes - 2) & ~size_t{1});
    }
    bytes.push_back(0);
    bytes.push_back(0);
    AddBytes(out, std::move(name), plat::wmf::WMT_TYPE_STRING, std::move(bytes));
}

// Writes the low sizeof(Number) bytes, least significant first, whatever the host's byte order:
// the DWORD 0x01020304 becomes 04 03 02 01.
template <typename Number>
void AddNumber(std::vector<Attribute>& out, std::u16string name, WmtAttrDataType type,
               Number number) {
    std::vector<uint8_t> bytes(sizeof(Number));
    for (size_t i = 0; i < sizeof(Number); ++i) {
        bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(number) >> (8 * i));
    }
    AddBytes(out, std::move(name), type, std::move(bytes));
}

// Milliseconds times 10000 gives 100-nanosecond units, so 250 ms becomes 2500000. Without
// properties, no Duration is added.
void AddDuration(std::vector<Attribute>& out, const TagLib::AudioProperties* properties) {
    if (properties != nullptr) {
        const uint64_t hundredNs =
            static_cast<uint64_t>(properties->lengthInMilliseconds()) * 10000;
        AddNumber(out, u"Duration", plat::wmf::WMT_TYPE_QWORD, hundredNs);
    }
}

// Rebuilds each UTF-16 unit from its low byte and its high byte, in that order, from the
// little-endian bytes.
std::u16string Name(const TagLib::String& name) {
    const TagLib::ByteVector utf16 = name.data(TagLib::String::UTF16LE);
    std::u16string out(utf16.size() / 2, u'\0');
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<char16_t>(static_cast<uint8_t>(utf16[2 * i]) |
                                       (static_cast<uint8_t>(utf16[2 * i + 1]) << 8));
    }
    return out;
}

// Each ASF type maps onto one WMT type. A bool is stored as a four-byte 0 or 1, and a type not
// listed here adds nothing.
void AddAsfAttribute(std::vector<Attribute>& out, const std::u16string& name,
                     const TagLib::ASF::Attribute& a) {
    switch (a.type()) {
        case TagLib::ASF::Attribute::UnicodeType:
            AddText(out, name, a.toString());
            break;
        case TagLib::ASF::Attribute::DWordType:
            AddNumber(out, name, plat::wmf::WMT_TYPE_DWORD, a.toUInt());
            break;
        case TagLib::ASF::Attribute::QWordType:
            AddNumber(out, name, plat::wmf::WMT_TYPE_QWORD, a.toULongLong());
            break;
        case TagLib::ASF::Attribute::WordType:
            AddNumber(out, name, plat::wmf::WMT_TYPE_WORD, a.toUShort());
            break;
        case TagLib::ASF::Attribute::BoolType:
            AddNumber(out, name, plat::wmf::WMT_TYPE_BOOL, static_cast<uint32_t>(a.toBool()));
            break;
        case TagLib::ASF::Attribute::BytesType:
        case TagLib::ASF::Attribute::GuidType: {
            const TagLib::ByteVector v = a.toByteVector();
            AddBytes(out, name,
                     a.type() == TagLib::ASF::Attribute::GuidType ? plat::wmf::WMT_TYPE_GUID
                                                                  : plat::wmf::WMT_TYPE_BINARY,
                     std::vector<uint8_t>(v.begin(), v.end()));
            break;
        }
    }
}

std::optional<std::vector<Attribute>> ReadAsf(TagLib::FileStream& stream) {
    // The true asks TagLib to read the audio properties that AddDuration needs.
    TagLib::ASF::File file(&stream, true);
    if (!file.isValid()) {
        return std::nullopt;
    }
    std::vector<Attribute> out;
    if (const TagLib::ASF::Tag* tag = file.tag()) {
        AddText(out, u"Title", tag->title());
        AddText(out, u"Author", tag->artist());
        AddText(out, u"Copyright", tag->copyright());
        AddText(out, u"Description", tag->comment());
        AddText(out, u"Rating", tag->rating());
        // Only the first value under each name is kept, so an attribute with several values
        // answers with one.
        for (const auto& [name, list] : tag->attributeListMap()) {
            if (!list.isEmpty()) {
                AddAsfAttribute(out, Name(name), list.front());
            }
        }
    }
    AddDuration(out, file.audioProperties());
    return out;
}

std::optional<std::vector<Attribute>> ReadMpeg(TagLib::FileStream& stream) {
    // Text in ID3 tags is decoded here through the handlers that ReadAttributes installs before
    // any read.
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), true);
    if (!file.isValid()) {
        return std::nullopt;
    }
    std::vector<Attribute> out;
    if (const TagLib::Tag* tag = file.tag()) {
        AddText(out, u"Title", tag->title());
        AddText(out, u"Author", tag->artist());
        AddText(out, u"WM/AlbumTitle", tag->album());
        AddText(out, u"WM/Genre", tag->genre());
        // TagLib reports a missing year or track as 0, so neither is added then. The year becomes
        // decimal text (1999 gives "1999"), while the track is a DWORD.
        if (tag->year() != 0) {
            AddText(out, u"WM/Year", TagLib::String::number(static_cast<int>(tag->year())));
        }
        if (tag->track() != 0) {
            AddNumber(out, u"WM/TrackNumber", plat::wmf::WMT_TYPE_DWORD,
                      static_cast<uint32_t>(tag->track()));
        }
    }
    AddDuration(out, file.audioProperties());
    return out;
}

}  // namespace

std::optional<std::vector<Attribute>> ReadAttributes(const std::string& nativePath) {
    // Must come before any TagLib read, or 8-bit ID3 text would not go through
    // DecodeEightBitTagText. Only the first call in the process does anything.
    UseAnsiForEightBitTags();
    try {
        TagLib::FileStream stream(nativePath.c_str(), true);
        if (!stream.isOpen()) {
            return std::nullopt;
        }
        // 16 bytes cover the ASF id, the 10-byte ID3 header and a 4-byte frame header. A shorter
        // file yields fewer bytes, and SniffMedia rejects any that is too short for each check.
        const TagLib::ByteVector head = stream.readBlock(16);
        // The reader must parse from the start, not from byte 16.
        stream.seek(0);
        const MediaKind kind =
            SniffMedia(reinterpret_cast<const uint8_t*>(head.data()), head.size());
        if (kind == MediaKind::None) {
            return std::nullopt;
        }
        // Any kind that is not Asf at this point is MpegAudio.
        return kind == MediaKind::Asf ? ReadAsf(stream) : ReadMpeg(stream);
    } catch (...) {
        return std::nullopt;  // nothing TagLib throws leaves the runtime
    }
}

}  // namespace wmvcore
