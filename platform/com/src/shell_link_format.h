// The shell-link file format, version 1 (docs/architecture.md describes it):
// a 12-byte header, then tagged UTF-16 text fields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace plat::link {

inline constexpr char kLinkMagic[8] = {'V', 'X', 'T', 'L', 'I', 'N', 'K', '\0'};
inline constexpr uint16_t kLinkFormatVersion = 1;
inline constexpr size_t kLinkHeaderSize = 12;
inline constexpr size_t kMaxLinkFileBytes = 1u << 20;

enum LinkField : uint16_t {
    kFieldPath = 1,
    kFieldWorkingDirectory = 2,
    kFieldDescription = 3,
    kFieldArguments = 4,
};

struct LinkTexts {
    WString path;
    WString workingDirectory;
    WString description;
    WString arguments;
};

std::string EncodeLink(const LinkTexts& texts);

// False for anything but a well-formed file of this version: wrong magic or
// version, a field past the end or over the text limit, a field twice, bytes
// left over. Fields of unknown tags are skipped.
bool DecodeLink(std::string_view file, LinkTexts* texts);

}  // namespace plat::link
