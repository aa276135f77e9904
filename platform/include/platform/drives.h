// The drives of the drive table as the Windows storage queries describe
// them: which letters exist, what kind of drive each is, and on which bus
// its disk hangs.
//
// A letter's kind comes from the mount its folder lies on (mountinfo): a
// network file system is remote, an optical one a CD drive, tmpfs a RAM
// disk, a block device fixed or, when its disk's sysfs flag says so,
// removable; anything else (an overlay without a device, the kernel's own
// file systems) is of unknown kind. The bus is read from the disk's sysfs
// path ("/usb" in it means USB).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/codepage.h"

namespace plat {

// Drive kinds, with the Windows values.
enum class DriveType : uint32_t {
    Unknown = 0,
    NoRootDir = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6,
};

// Storage bus types, with the Windows values (those this layer reports).
inline constexpr uint32_t kBusTypeUnknown = 0;
inline constexpr uint32_t kBusTypeScsi = 1;
inline constexpr uint32_t kBusTypeUsb = 7;
inline constexpr uint32_t kBusTypeSata = 11;
inline constexpr uint32_t kBusTypeSd = 12;
inline constexpr uint32_t kBusTypeFileBackedVirtual = 15;
inline constexpr uint32_t kBusTypeNvme = 17;

// Roots ("C:\") of the letters the drive table maps to an existing folder,
// A to Z.
std::vector<WString> GetLogicalDriveStrings();

// The kind of the drive of a root ("C:\" or "C:"); NoRootDir for a letter
// without a folder.
DriveType GetDriveType(WStringView root);

// The bus of the disk behind a volume ("\\.\C:"): nullopt when the volume
// cannot be opened (no block device behind it) or its disk is unknown to
// sysfs.
std::optional<uint32_t> QueryVolumeBusType(WStringView volume);

// Where the queries read the mounts and the devices; tests point them at
// files of their own.
struct DriveQuerySources {
    std::string mountInfo = "/proc/self/mountinfo";
    std::string sysfs = "/sys";
};
void SetDriveQuerySources(const DriveQuerySources& sources);

}  // namespace plat
