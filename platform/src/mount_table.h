// The mounts of the process's view of the file system, read from mountinfo,
// shared by the drive queries and the folder search. The sources can be
// swapped for tests (drives.h).
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

namespace plat::detail {

struct Mount {
    unsigned major = 0;
    unsigned minor = 0;
    std::string mountPoint;  // native, with the kernel's escapes undone
    std::string fsType;
    std::string source;
};

std::vector<Mount> ReadMounts();
std::string SysfsRoot();

// The mount a native path lies on: the one with the longest mount point
// that is a prefix of the path (the last such line wins, as later mounts
// cover earlier ones). nullptr when there is none.
const Mount* MountOf(const std::vector<Mount>& mounts, const std::string& nativePath);

// True for the kernel's own file systems (proc, sysfs, devtmpfs, ...).
bool IsKernelFileSystem(const std::string& fsType);

// Mount points of kernel file systems, read again at most every two seconds.
bool IsKernelMountPoint(const std::string& nativePath);

}  // namespace plat::detail
