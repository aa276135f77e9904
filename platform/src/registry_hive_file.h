// The hive file format, version 1 (docs/architecture.md describes it):
// a 24-byte header with a CRC-32 of the body, then the key tree depth first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/error_codes.h"
#include "registry_hive.h"

namespace plat::reg {

inline constexpr char kHiveMagic[8] = {'V', 'X', 'T', 'H', 'I', 'V', 'E', '\0'};
inline constexpr uint16_t kHiveFormatVersion = 1;
inline constexpr size_t kHiveHeaderSize = 24;
// Larger files are refused as damaged rather than read into memory.
inline constexpr size_t kMaxHiveFileBytes = 256u << 20;

// The file for a tree; `sizeHint`, the size of the last file, saves growing
// the buffer step by step.
std::string EncodeHive(const HiveKey& root, size_t sizeHint = 0);

// The tree of a whole hive file; ERROR_BADDB for anything but a well-formed
// file of this version (wrong magic or version, checksum, counts, limits,
// names, duplicate names, bytes left over).
LStatus DecodeHive(std::string_view file, std::unique_ptr<HiveKey>* root);

// The CRC-32 the header carries for `body`.
uint32_t HiveChecksum(std::string_view body);

}  // namespace plat::reg
