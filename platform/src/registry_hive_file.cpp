/*
 * Turns a hive's key tree into a byte file and back. The file is a 24-byte header followed by a
 * body holding every key record depth first: a key's name, its values, then its subkeys in order.
 * The header carries the magic, the version, zero flags, the key count, the body size and a CRC-32
 * of the body. EncodeHive writes the header as zeros, appends the tree, then fills in the count,
 * size and checksum. DecodeHive checks the header before the Decoder rebuilds the tree, and it
 * accepts the tree only when every body byte is used and the number of keys read matches the
 * header.
 */
#include "registry_hive_file.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "le_bytes.h"
#include "platform/registry.h"

namespace plat::reg {
namespace {

// Smallest records: a key with a one-unit name and no values or subkeys,
// and a value with the empty name and no data.
constexpr size_t kMinKeyRecord = 2 + 2 + 4 + 4;
// Used to bound counts read from the file: a count that would need more bytes than remain cannot
// be met, so it is refused before anything is reserved for it.
constexpr size_t kMinValueRecord = 2 + 4 + 4;

// Appends the key's record; returns the number of keys written.
uint32_t EncodeKey(const HiveKey& key, std::string& out) {
    // Record layout: u16 name length in units, the units, u32 value count, then each value as u16
    // name length, units, u32 type, u32 data size and the bytes; after that a u32 subkey count and
    // each subkey's record.
    le::AppendU16(out, static_cast<uint16_t>(key.name.size()));
    le::AppendUnits(out, key.name);
    le::AppendU32(out, static_cast<uint32_t>(key.values.size()));
    for (const HiveValue& value : key.values) {
        le::AppendU16(out, static_cast<uint16_t>(value.name.size()));
        le::AppendUnits(out, value.name);
        le::AppendU32(out, value.type);
        le::AppendU32(out, static_cast<uint32_t>(value.data.size()));
        out += value.data;
    }
    le::AppendU32(out, static_cast<uint32_t>(key.subkeys.size()));
    // Counts this key plus every key below it. A root with two leaf subkeys returns 3, the count
    // the header stores.
    uint32_t keys = 1;
    for (const auto& subkey : key.subkeys) {
        keys += EncodeKey(*subkey, out);
    }
    return keys;
}

// The subkey order: folded names compared unit by unit, the same order HiveKey keeps its subkeys
// in.
bool FoldedLess(const std::unique_ptr<HiveKey>& a, const std::unique_ptr<HiveKey>& b) {
    return a->folded < b->folded;
}

class Decoder {
public:
    explicit Decoder(std::string_view body) : in_(body) {}

    // Reads one key record (the root when depth is 0) into `key`.
    bool Key(HiveKey& key, size_t depth) {
        // Counted before any check, so keys() includes a record that fails part way.
        ++keys_;
        const uint16_t nameLength = in_.U16();
        key.name = in_.Units(nameLength);
        // The root's name must be empty and every other name must pass IsValidKeyName; in_.ok() is
        // false once a read has run past the end.
        if (!in_.ok() || (depth == 0 ? !key.name.empty() : !IsValidKeyName(key.name))) {
            return false;
        }
        if (!Values(key)) {
            return false;
        }
        const uint32_t subkeyCount = in_.U32();
        // At depth kMaxKeyDepth a key may still be read, but only if it has no subkeys.
        if (!in_.ok() || subkeyCount > in_.remaining() / kMinKeyRecord ||
            (subkeyCount > 0 && depth >= kMaxKeyDepth)) {
            return false;
        }
        key.subkeys.reserve(subkeyCount);
        for (uint32_t i = 0; i < subkeyCount; ++i) {
            auto subkey = std::make_unique<HiveKey>();
            if (!Key(*subkey, depth + 1)) {
                return false;
            }
            // The folded name is not in the file, so it is rebuilt here for the sort and for later
            // lookups.
            subkey->folded = FoldName(subkey->name);
            key.subkeys.push_back(std::move(subkey));
        }
        // Written in order; sorted here in case the case rules of another
        // system ordered them otherwise.
        if (!std::is_sorted(key.subkeys.begin(), key.subkeys.end(), FoldedLess)) {
            std::sort(key.subkeys.begin(), key.subkeys.end(), FoldedLess);
        }
        // After the sort, names that fold alike sit next to each other, so one adjacent pass finds
        // any duplicate.
        const auto twice =
            std::adjacent_find(key.subkeys.begin(), key.subkeys.end(),
                               [](const auto& a, const auto& b) { return a->folded == b->folded; });
        return twice == key.subkeys.end();  // never two subkeys of one name
    }

    // Leftover bytes after the root record make DecodeHive refuse the file.
    bool AtEnd() const { return in_.ok() && in_.remaining() == 0; }
    uint32_t keys() const { return keys_; }

private:
    bool Values(HiveKey& key) {
        const uint32_t count = in_.U32();
        // For example, with 30 bytes left a count of 4 needs at least 40 bytes and fails here.
        if (!in_.ok() || count > in_.remaining() / kMinValueRecord) {
            return false;
        }
        key.values.reserve(count);
        // Value names are compared folded, so "Path" and "PATH" in one key fail the file; the
        // spelling kept is the one read.
        std::set<WString> names;
        for (uint32_t i = 0; i < count; ++i) {
            HiveValue value;
            const uint16_t nameLength = in_.U16();
            value.name = in_.Units(nameLength);
            value.type = in_.U32();
            const uint32_t size = in_.U32();
            // Checked only after the whole fixed part is read; a short input leaves in_.ok() false
            // and is caught by the same test.
            if (!in_.ok() || nameLength > kMaxValueNameLength || size > kMaxValueBytes) {
                return false;
            }
            value.data = std::string(in_.Bytes(size));
            if (!in_.ok() || !names.insert(FoldName(value.name)).second) {
                return false;
            }
            key.values.push_back(std::move(value));
        }
        return true;
    }

    le::Reader in_;
    uint32_t keys_ = 0;
};

}  // namespace

uint32_t HiveChecksum(std::string_view body) {
    // A null buffer gives zlib's starting CRC value.
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes lengths as 32-bit values: feed it in slices.
    while (!body.empty()) {
        // For example, a 3 GiB body is fed in three slices of 1 GiB.
        const size_t slice = std::min<size_t>(body.size(), 1u << 30);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(slice));
        body.remove_prefix(slice);
    }
    return static_cast<uint32_t>(crc);
}

std::string EncodeHive(const HiveKey& root, size_t sizeHint) {
    std::string file;
    // The hint plus an eighth plus 64 bytes for the header. A hint of 8000 reserves 9064 bytes.
    file.reserve(sizeHint + sizeHint / 8 + 64);
    file.append(kHiveMagic, sizeof(kHiveMagic));
    le::AppendU16(file, kHiveFormatVersion);
    le::AppendU16(file, 0);  // flags
    // The header holds the 8-byte magic, the version at 8, the flags at 10, the count at 12, the
    // body size at 16 and the checksum at 20, 24 bytes in all.
    le::AppendU32(file, 0);  // key count, body size and checksum: below
    le::AppendU32(file, 0);
    le::AppendU32(file, 0);
    const uint32_t keys = EncodeKey(root, file);
    le::PutU32(file, 12, keys);
    le::PutU32(file, 16, static_cast<uint32_t>(file.size() - kHiveHeaderSize));
    // Written last; it covers only the body, so patching the header fields does not change it.
    le::PutU32(file, 20, HiveChecksum(std::string_view(file).substr(kHiveHeaderSize)));
    return file;
}

LStatus DecodeHive(std::string_view file, std::unique_ptr<HiveKey>* root) {
    // The size is checked first so that the magic comparison stays inside the file.
    if (file.size() < kHiveHeaderSize || file.size() > kMaxHiveFileBytes ||
        std::memcmp(file.data(), kHiveMagic, sizeof(kHiveMagic)) != 0) {
        return ERROR_BADDB;
    }
    // Reads bytes 8 to 23, the header fields after the magic.
    le::Reader header(file.substr(sizeof(kHiveMagic), kHiveHeaderSize - sizeof(kHiveMagic)));
    const uint16_t version = header.U16();
    const uint16_t flags = header.U16();
    const uint32_t keyCount = header.U32();
    const uint32_t bodySize = header.U32();
    const uint32_t checksum = header.U32();
    const std::string_view body = file.substr(kHiveHeaderSize);
    if (version != kHiveFormatVersion || flags != 0 || bodySize != body.size() ||
        checksum != HiveChecksum(body)) {
        return ERROR_BADDB;
    }
    auto tree = std::make_unique<HiveKey>();
    Decoder decoder(body);
    // The key count must match the number of records the decoder actually read.
    if (!decoder.Key(*tree, 0) || !decoder.AtEnd() || decoder.keys() != keyCount) {
        return ERROR_BADDB;
    }
    *root = std::move(tree);
    return ERROR_SUCCESS;
}

}  // namespace plat::reg
