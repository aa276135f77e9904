// The attributes of one media file as the editor answers them: read once
// with TagLib when the file is opened.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/wmf/metadata_editor.h"

namespace wmvcore {

struct Attribute {
    std::u16string name;
    plat::wmf::WmtAttrDataType type = plat::wmf::WMT_TYPE_STRING;
    std::vector<uint8_t> value;  // texts: UTF-16LE with a zero unit
};

// Reads the file at a native path read-only; nullopt when it holds no ASF
// or MPEG audio by its content, or TagLib cannot read it.
std::optional<std::vector<Attribute>> ReadAttributes(const std::string& nativePath);

}  // namespace wmvcore
