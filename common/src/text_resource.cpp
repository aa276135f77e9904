// String resources of the program, loaded into the text classes.
#include <cstring>

#include "common/text_string.h"
#include "platform/resources.h"

// Grows the string to the resource's block size so the loader has room, then trims at the first
// zero. A missing resource (block size 0) leaves the text unchanged and returns false.
bool CTextString::Load(uint32_t id) {
    const uint32_t blockBytes = plat::StringBlockSize(id);
    if (blockBytes == 0) {
        return false;
    }
    if (size() < blockBytes) {
        resize(blockBytes);
    }
    const int length = plat::LoadStringA(id, data(), static_cast<int>(size()));
    resize(std::strlen(c_str()));
    return length != 0;
}

bool CTextStringW::Load(uint32_t id) {
    const uint32_t blockBytes = plat::StringBlockSize(id);
    if (blockBytes <= 1) {
        return false;
    }
    // The block size is in bytes and each UTF-16 unit takes two, so 40 bytes give 20 units. A size
    // of 0 or 1 holds no whole unit.
    const size_t units = blockBytes / 2;
    if (size() < units) {
        resize(units);
    }
    const int length = plat::LoadStringW(id, data(), static_cast<int>(size()));
    resize(std::char_traits<char16_t>::length(c_str()));
    return length != 0;
}
