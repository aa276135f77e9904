// Free space of the drives of the drive table (drives.h), as the storage
// query for a root answers it: the bytes the caller may still use, the
// volume's size and its free bytes.
//
// The answer comes from the file system of the folder the letter maps to.
// Tests fix the answer per letter, so a choice among several drives can be
// checked on a machine with one disk.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/codepage.h"

namespace plat {

struct DiskFreeSpace {
    uint64_t availableToCaller = 0;
    uint64_t totalBytes = 0;
    uint64_t totalFreeBytes = 0;
};

// The space of the volume of `root` ("C:\", "C:" or a folder on it); false
// for a letter without a folder or a failed query.
bool GetDiskFreeSpaceEx(WStringView root, DiskFreeSpace* space);

// Test seam: every later query of `letter` answers `space`; nullopt gives
// the letter back to its file system. Letters are A-Z in either case.
void SetDiskFreeSpaceOverride(char letter, std::optional<DiskFreeSpace> space);
void ClearDiskFreeSpaceOverrides();

}  // namespace plat
