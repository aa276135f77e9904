/*
 * Writes and reads the link file's byte layout through the le helpers. The layout is an 8-byte
 * magic, a 16-bit version and a 16-bit field count, then per field a 16-bit tag, a 32-bit byte
 * length and that many bytes of UTF-16 units. EncodeLink always writes the four known fields in
 * tag order. DecodeLink accepts fields in any order, skips unknown tags, and fills the caller's
 * result only when the whole file checks out.
 */
#include "shell_link_format.h"

#include <cstring>
#include <set>

#include "le_bytes.h"
#include "platform/com/shell_link.h"

namespace plat::link {
namespace {

// A field's fixed part: a 2-byte tag and a 4-byte byte length.
constexpr size_t kFieldHeaderSize = 2 + 4;

// Maps a tag to the LinkTexts member it fills; null marks a tag this version does not know.
WString* TextOf(LinkTexts& texts, uint16_t tag) {
    switch (tag) {
        case kFieldPath:
            return &texts.path;
        case kFieldWorkingDirectory:
            return &texts.workingDirectory;
        case kFieldDescription:
            return &texts.description;
        case kFieldArguments:
            return &texts.arguments;
        default:
            return nullptr;
    }
}

}  // namespace

std::string EncodeLink(const LinkTexts& texts) {
    const std::pair<LinkField, const WString*> fields[] = {
        {kFieldPath, &texts.path},
        {kFieldWorkingDirectory, &texts.workingDirectory},
        {kFieldDescription, &texts.description},
        {kFieldArguments, &texts.arguments},
    };
    std::string file(kLinkMagic, sizeof(kLinkMagic));
    le::AppendU16(file, kLinkFormatVersion);
    le::AppendU16(file, static_cast<uint16_t>(std::size(fields)));
    for (const auto& [tag, text] : fields) {
        le::AppendU16(file, tag);
        // The length is in bytes, two per UTF-16 unit: a path "ab" is stored as tag 1, length 4,
        // then four bytes of text.
        le::AppendU32(file, static_cast<uint32_t>(text->size() * 2));
        le::AppendUnits(file, *text);
    }
    return file;
}

bool DecodeLink(std::string_view file, LinkTexts* texts) {
    if (file.size() < kLinkHeaderSize || file.size() > kMaxLinkFileBytes ||
        std::memcmp(file.data(), kLinkMagic, sizeof(kLinkMagic)) != 0) {
        return false;
    }
    le::Reader in(file.substr(sizeof(kLinkMagic)));
    const uint16_t version = in.U16();
    const uint16_t count = in.U16();
    // Every field needs at least six bytes, so a count above remaining / 6 cannot fit. A 12-byte
    // file has nothing left after its header, so only a count of 0 passes.
    if (version != kLinkFormatVersion || count > in.remaining() / kFieldHeaderSize) {
        return false;
    }
    LinkTexts read;
    std::set<uint16_t> seen;
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t tag = in.U16();
        const uint32_t bytes = in.U32();
        // A tag seen twice rejects the file, unknown tags included.
        if (!in.ok() || !seen.insert(tag).second) {
            return false;
        }
        WString* text = TextOf(read, tag);
        if (text == nullptr) {
            in.Bytes(bytes);  // a field of a later writer
            continue;
        }
        // An odd byte count cannot hold whole UTF-16 units, and more than kMaxShellLinkText units
        // would exceed what the setters accept.
        if (bytes % 2 != 0 || bytes / 2 > kMaxShellLinkText) {
            return false;
        }
        *text = in.Units(bytes / 2);
    }
    // Reads that ran past the end, or bytes left after the last field, reject the file. Only then
    // are the caller's texts replaced, and fields absent from the file stay empty.
    if (!in.ok() || in.remaining() != 0) {
        return false;
    }
    *texts = std::move(read);
    return true;
}

}  // namespace plat::link
