/*
 * Answers free-space queries for drive letters. It first looks at per-letter overrides held under
 * a mutex, and otherwise runs statvfs on the folder that DriveRoot gives for the letter. Overrides
 * are set one letter at a time and cleared all at once.
 */
#include "platform/disk_free_space.h"

#include <sys/statvfs.h>

#include <array>
#include <mutex>

#include "platform/paths.h"

namespace plat {
namespace {

std::mutex g_overrideMutex;
// One slot per letter, A to Z at indexes 0 to 25, whatever the case.
std::array<std::optional<DiskFreeSpace>, 26> g_overrides;

std::optional<int> LetterIndex(char letter) {
    if (letter >= 'a' && letter <= 'z') {
        return letter - 'a';
    }
    if (letter >= 'A' && letter <= 'Z') {
        return letter - 'A';
    }
    return std::nullopt;
}

}  // namespace

bool GetDiskFreeSpaceEx(WStringView root, DiskFreeSpace* space) {
    // Only a root that starts with an ASCII letter and a colon is accepted. The 0x7f check stops a
    // wide character such as U+0141 from narrowing to 'A'.
    if (root.size() < 2 || root[1] != u':' || root[0] > 0x7f) {
        return false;
    }
    const auto index = LetterIndex(static_cast<char>(root[0]));
    if (!index) {
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(g_overrideMutex);
        // An override answers even when the letter maps to no folder.
        if (g_overrides[*index]) {
            if (space != nullptr) {
                *space = *g_overrides[*index];
            }
            return true;
        }
    }
    const auto folder = DriveRoot(static_cast<char>('A' + *index));
    struct statvfs st {};
    if (!folder || statvfs(folder->c_str(), &st) != 0) {
        return false;
    }
    if (space != nullptr) {
        // Block counts are in units of f_frsize, and f_bsize is used only when that is zero. For
        // example, 1000 available blocks of 4096 bytes give 4096000 bytes.
        const uint64_t unit = st.f_frsize != 0 ? st.f_frsize : st.f_bsize;
        // f_bavail leaves out blocks reserved for the superuser, so availableToCaller can be lower
        // than totalFreeBytes.
        space->availableToCaller = static_cast<uint64_t>(st.f_bavail) * unit;
        space->totalBytes = static_cast<uint64_t>(st.f_blocks) * unit;
        space->totalFreeBytes = static_cast<uint64_t>(st.f_bfree) * unit;
    }
    return true;
}

void SetDiskFreeSpaceOverride(char letter, std::optional<DiskFreeSpace> space) {
    const auto index = LetterIndex(letter);
    // Characters other than letters are ignored and set nothing.
    if (!index) {
        return;
    }
    std::lock_guard<std::mutex> lock(g_overrideMutex);
    g_overrides[*index] = space;
}

void ClearDiskFreeSpaceOverrides() {
    std::lock_guard<std::mutex> lock(g_overrideMutex);
    g_overrides.fill(std::nullopt);
}

}  // namespace plat
