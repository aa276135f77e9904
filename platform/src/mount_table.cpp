/*
 * Reads the mount table from the mountinfo file named by the current drive sources and answers two
 * questions about it: which mount a native path lies on, and whether a path is the mount point of
 * a kernel file system. ReadMounts reads the file afresh on every call and skips lines that do not
 * parse. IsKernelMountPoint keeps its own set of kernel mount points behind a mutex and rebuilds
 * it from ReadMounts when it is over two seconds old or when the drive sources have changed
 * generation.
 */
#include "mount_table.h"

#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

#include "drive_sources.h"
#include "platform/clock.h"

namespace plat::detail {
namespace {

// mountinfo writes space, tab, newline and backslash as \ooo.
std::string Unescape(const std::string& field) {
    // Only a backslash followed by three octal digits is decoded, so "a\040b" becomes "a b". Any
    // other backslash is copied as it stands.
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

bool ParseLine(const std::string& line, Mount* mount) {
    std::istringstream in(line);
    std::string id, parent, devices, root, point;
    // The first five fields are the mount id, parent id, major:minor, root and mount point.
    // Optional fields of varying count follow, so the loop below skips up to the "-" separator.
    if (!(in >> id >> parent >> devices >> root >> point)) {
        return false;
    }
    std::string field;
    while (in >> field && field != "-") {
    }
    // A line with no "-" or no file system type after it is rejected. A missing source is not, and
    // leaves source empty.
    if (field != "-" || !(in >> mount->fsType)) {
        return false;
    }
    in >> mount->source;
    // The device field reads like "8:1", giving major 8 and minor 1. Without both numbers the line
    // is dropped.
    if (std::sscanf(devices.c_str(), "%u:%u", &mount->major, &mount->minor) != 2) {
        return false;
    }
    mount->mountPoint = Unescape(point);
    mount->source = Unescape(mount->source);
    return true;
}

}  // namespace

std::vector<Mount> ReadMounts() {
    std::vector<Mount> mounts;
    std::ifstream in(CurrentDriveSources().mountInfo);
    std::string line;
    while (std::getline(in, line)) {
        Mount mount;
        if (ParseLine(line, &mount)) {
            mounts.push_back(std::move(mount));
        }
    }
    return mounts;
}

std::string SysfsRoot() {
    return CurrentDriveSources().sysfs;
}

const Mount* MountOf(const std::vector<Mount>& mounts, const std::string& nativePath) {
    const Mount* best = nullptr;
    for (const Mount& m : mounts) {
        const std::string& p = m.mountPoint;
        // "/" covers every path. Otherwise the path must equal the mount point or continue it with
        // a '/', so "/mnt" covers "/mnt/a" but not "/mntx".
        const bool covers =
            p == "/" || nativePath == p ||
            (nativePath.size() > p.size() && nativePath.compare(0, p.size(), p) == 0 &&
             nativePath[p.size()] == '/');
        // The ">=" lets a later line with an equally long mount point replace an earlier one, so
        // the last of several stacked mounts wins.
        if (covers && (best == nullptr || p.size() >= best->mountPoint.size())) {
            best = &m;
        }
    }
    return best;
}

bool IsKernelFileSystem(const std::string& fsType) {
    static const std::unordered_set<std::string> kKernel = {
        "proc",       "sysfs",   "devtmpfs",  "devpts",      "cgroup",  "cgroup2",
        "securityfs", "debugfs", "tracefs",   "configfs",    "fusectl", "mqueue",
        "hugetlbfs",  "pstore",  "bpf",       "binfmt_misc", "autofs",  "efivarfs",
        "rpc_pipefs", "nsfs",    "selinuxfs", "nfsd"};
    return kKernel.count(fsType) != 0;
}

bool IsKernelMountPoint(const std::string& nativePath) {
    static std::mutex mutex;
    static std::unordered_set<std::string>* points = nullptr;
    static uint64_t readAt = 0;
    static uint64_t sourcesGeneration = 0;
    std::lock_guard<std::mutex> lock(mutex);
    const uint64_t now = GetTickCount64();
    // The unsigned difference holds as long as the tick count only grows. A new generation of
    // drive sources forces a reread even within the two seconds.
    if (points == nullptr || now - readAt > 2000 || sourcesGeneration != DriveSourcesGeneration()) {
        if (points == nullptr) {
            points = new std::unordered_set<std::string>;  // threads may outlive statics
        }
        points->clear();
        for (const Mount& m : ReadMounts()) {
            if (IsKernelFileSystem(m.fsType)) {
                points->insert(m.mountPoint);
            }
        }
        readAt = now;
        sourcesGeneration = DriveSourcesGeneration();
    }
    // Matching is by exact string, so the path must be spelled as the kernel lists the mount point
    // after unescaping.
    return points->count(nativePath) != 0;
}

}  // namespace plat::detail
