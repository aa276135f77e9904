// Little-endian fields of the layer's own file formats (hives, shell links):
// appending them to a byte string, and reading them back with every read
// checked against the end, so damaged input fails instead of overrunning.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/codepage.h"

namespace plat::le {

inline void AppendU16(std::string& out, uint16_t v) {
    const char bytes[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    out.append(bytes, 2);
}

inline void AppendU32(std::string& out, uint32_t v) {
    const char bytes[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    out.append(bytes, 4);
}

// UTF-16 units as UTF-16LE bytes (no length, no terminator).
inline void AppendUnits(std::string& out, WStringView units) {
    if constexpr (std::endian::native == std::endian::little) {
        out.append(reinterpret_cast<const char*>(units.data()), units.size() * 2);
    } else {
        for (char16_t unit : units) {
            AppendU16(out, unit);
        }
    }
}

inline void PutU32(std::string& out, size_t offset, uint32_t v) {
    std::string field;
    AppendU32(field, v);
    out.replace(offset, 4, field);
}

// Reads fields front to back; a read past the end fails and leaves the
// reader failed for every later read.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    bool ok() const { return ok_; }
    size_t remaining() const { return ok_ ? bytes_.size() - pos_ : 0; }

    uint16_t U16() {
        const unsigned char* p = Take(2);
        return p == nullptr ? 0 : static_cast<uint16_t>(p[0] | (p[1] << 8));
    }
    uint32_t U32() {
        const unsigned char* p = Take(4);
        return p == nullptr
                   ? 0
                   : static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    std::string_view Bytes(size_t count) {
        const unsigned char* p = Take(count);
        return p == nullptr ? std::string_view()
                            : std::string_view(reinterpret_cast<const char*>(p), count);
    }
    WString Units(size_t count) {
        if (count > remaining() / 2) {
            ok_ = false;
            return {};
        }
        const std::string_view raw = Bytes(count * 2);
        if (raw.empty()) {
            return {};  // no units, or a failed read: nothing to copy from
        }
        WString units(count, u'\0');
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(units.data(), raw.data(), raw.size());
        } else {
            for (size_t i = 0; i < count; ++i) {
                units[i] = static_cast<char16_t>(static_cast<unsigned char>(raw[2 * i]) |
                                                 (static_cast<unsigned char>(raw[2 * i + 1]) << 8));
            }
        }
        return units;
    }

private:
    const unsigned char* Take(size_t count) {
        if (!ok_ || count > bytes_.size() - pos_) {
            ok_ = false;
            return nullptr;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + pos_);
        pos_ += count;
        return p;
    }

    std::string_view bytes_;
    size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace plat::le
