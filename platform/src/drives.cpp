/*
 * Maps drive letters to Linux mounts to answer Windows drive queries. A letter is present when
 * DriveRoot gives a path that resolves to an existing folder. The mount holding that folder
 * decides the drive type: by file system name, or for block devices by the sysfs removable flag.
 * The resolved sysfs device path decides the bus type. The query sources are kept under a mutex,
 * with a generation counter that each SetDriveQuerySources advances.
 */
#include "platform/drives.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <atomic>
#include <fstream>
#include <mutex>

#include "drive_sources.h"
#include "mount_table.h"
#include "platform/paths.h"

namespace plat {
namespace detail {
namespace {

std::mutex g_sourcesMutex;
DriveQuerySources g_sources;
// Advanced only after the new sources are stored, so a reader that sees the new number also gets
// the new sources.
std::atomic<uint64_t> g_generation{0};

}  // namespace

DriveQuerySources CurrentDriveSources() {
    std::lock_guard<std::mutex> lock(g_sourcesMutex);
    return g_sources;
}

uint64_t DriveSourcesGeneration() {
    return g_generation.load();
}

}  // namespace detail

namespace {

// Accepts a letter of either case followed by a colon and returns it in upper case; anything after
// the colon is ignored.
std::optional<char> LetterOf(WStringView text) {
    if (text.size() < 2 || text[1] != u':') {
        return std::nullopt;
    }
    const char16_t c = text[0];
    if (c >= u'a' && c <= u'z') {
        return static_cast<char>(c - u'a' + 'A');
    }
    if (c >= u'A' && c <= u'Z') {
        return static_cast<char>(c);
    }
    return std::nullopt;
}

// Gives the real path behind the letter, with links resolved, or nullopt when it is missing or not
// a folder.
std::optional<std::string> RealFolderOf(char letter) {
    const auto root = DriveRoot(letter);
    char real[PATH_MAX];
    if (!root || realpath(root->c_str(), real) == nullptr) {
        return std::nullopt;
    }
    struct stat st {};
    if (stat(real, &st) != 0 || !S_ISDIR(st.st_mode)) {
        return std::nullopt;
    }
    return std::string(real);
}

bool IsRemote(const std::string& fs) {
    // rfind from position 0 is a prefix test, so every type name beginning with fuse.sshfs counts
    // as remote.
    return fs == "nfs" || fs == "nfs4" || fs == "cifs" || fs == "smb3" || fs == "smbfs" ||
           fs == "9p" || fs == "afs" || fs == "ceph" || fs == "glusterfs" ||
           fs.rfind("fuse.sshfs", 0) == 0;
}

// The sysfs folder of the block device behind a mount, resolved; nullopt
// when the mount has no device sysfs knows.
std::optional<std::string> DeviceFolder(const detail::Mount& mount) {
    unsigned major = mount.major;
    unsigned minor = mount.minor;
    if (major == 0 && mount.source.rfind("/dev/", 0) == 0) {
        // Some file systems (btrfs) show an anonymous number; the source
        // device names the real one.
        struct stat st {};
        if (stat(mount.source.c_str(), &st) == 0 && S_ISBLK(st.st_mode)) {
            major = ::major(st.st_rdev);
            minor = ::minor(st.st_rdev);
        }
    }
    if (major == 0) {
        return std::nullopt;
    }
    // For example, device 8:1 gives <sysfs>/dev/block/8:1, which realpath turns into the device's
    // own folder.
    const std::string link =
        detail::SysfsRoot() + "/dev/block/" + std::to_string(major) + ":" + std::to_string(minor);
    char real[PATH_MAX];
    if (realpath(link.c_str(), real) == nullptr) {
        return std::nullopt;
    }
    std::string folder = real;
    // A partition's flags live with its disk, one folder up.
    struct stat st {};
    // The partition file marks the folder as a partition's, whose removable flag lives one folder
    // up.
    if (stat((folder + "/partition").c_str(), &st) == 0) {
        const size_t cut = folder.rfind('/');
        // cut > 0 keeps a path directly under the root from shrinking to an empty string.
        if (cut != std::string::npos && cut > 0) {
            folder.resize(cut);
        }
    }
    return folder;
}

std::optional<detail::Mount> MountOfLetter(char letter) {
    const auto folder = RealFolderOf(letter);
    if (!folder) {
        return std::nullopt;
    }
    // The mount table is read anew on each call, so nothing here goes stale.
    const std::vector<detail::Mount> mounts = detail::ReadMounts();
    const detail::Mount* mount = detail::MountOf(mounts, *folder);
    if (mount == nullptr) {
        return std::nullopt;
    }
    return *mount;
}

}  // namespace

std::vector<WString> GetLogicalDriveStrings() {
    std::vector<WString> roots;
    // Each letter is checked on its own, so gaps are allowed; roots are spelled like C:\.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (RealFolderOf(letter)) {
            roots.push_back(WString{static_cast<char16_t>(letter), u':', u'\\'});
        }
    }
    return roots;
}

DriveType GetDriveType(WStringView root) {
    const auto letter = LetterOf(root);
    // A letter with no usable folder behind it counts as having no root.
    if (!letter || !RealFolderOf(*letter)) {
        return DriveType::NoRootDir;
    }
    const auto mount = MountOfLetter(*letter);
    if (!mount) {
        return DriveType::Unknown;
    }
    const std::string& fs = mount->fsType;
    // Remote, optical and RAM file systems are told apart by name alone, before any device lookup.
    if (IsRemote(fs)) {
        return DriveType::Remote;
    }
    if (fs == "iso9660" || fs == "udf") {
        return DriveType::CdRom;
    }
    if (fs == "tmpfs" || fs == "ramfs") {
        return DriveType::RamDisk;
    }
    // Kernel file systems that reach this point have no drive type to report.
    if (detail::IsKernelFileSystem(fs)) {
        return DriveType::Unknown;
    }
    const auto device = DeviceFolder(*mount);
    if (!device) {
        return DriveType::Unknown;
    }
    // A missing or unreadable removable file leaves flag at 0, so such a drive counts as fixed.
    std::ifstream removable(*device + "/removable");
    int flag = 0;
    removable >> flag;
    return flag != 0 ? DriveType::Removable : DriveType::Fixed;
}

// Takes a device path of exactly six characters, like \\.\C:, and infers the bus from names in the
// resolved sysfs device path.
std::optional<uint32_t> QueryVolumeBusType(WStringView volume) {
    // "\\.\C:"
    if (volume.size() != 6 || volume.substr(0, 4) != u"\\\\.\\") {
        return std::nullopt;
    }
    const auto letter = LetterOf(volume.substr(4));
    if (!letter) {
        return std::nullopt;
    }
    const auto mount = MountOfLetter(*letter);
    const auto device = mount ? DeviceFolder(*mount) : std::nullopt;
    if (!device) {
        return std::nullopt;
    }
    const std::string& path = *device;
    // The tests run in a fixed order and the first match wins. For example, a path containing both
    // /usb and /host answers USB.
    if (path.find("/usb") != std::string::npos) {
        return kBusTypeUsb;
    }
    if (path.find("/nvme") != std::string::npos) {
        return kBusTypeNvme;
    }
    if (path.find("/ata") != std::string::npos) {
        return kBusTypeSata;
    }
    if (path.find("/mmc") != std::string::npos) {
        return kBusTypeSd;
    }
    if (path.find("/loop") != std::string::npos) {
        return kBusTypeFileBackedVirtual;
    }
    // Paths with a virtio or SCSI host part, and no earlier match, are reported as SCSI.
    if (path.find("/virtio") != std::string::npos || path.find("/host") != std::string::npos) {
        return kBusTypeScsi;
    }
    return kBusTypeUnknown;
}

void SetDriveQuerySources(const DriveQuerySources& sources) {
    {
        std::lock_guard<std::mutex> lock(detail::g_sourcesMutex);
        detail::g_sources = sources;
    }
    detail::g_generation.fetch_add(1);
}

}  // namespace plat
