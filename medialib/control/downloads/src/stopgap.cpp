/*
 * Formats byte counts for messages and reports the free space of a drive letter. Tests fill a
 * process-wide override map, which is checked first. Without an override, the letter is mapped to
 * a folder and statvfs is called on it.
 */
#include "stopgap.h"
#include <sys/statvfs.h>
#include <cstdio>
#include "platform/paths.h"
namespace {
std::map<char, int64_t>& Overrides() {
    static std::map<char, int64_t> m;
    return m;
}
}  // namespace
std::string FormatFileSize(int64_t n) {
    char buf[64];
    // Integer division picks the largest unit that holds at least one whole step: 5·2^30 prints
    // "5.00GB" and 1023 prints "1023.00Byte".
    if (n / (1LL << 30) != 0)
        std::snprintf(buf, sizeof buf, "%2.2fGB", n / double(1LL << 30));
    else if (n / (1LL << 20) != 0)
        std::snprintf(buf, sizeof buf, "%2.2fMB", n / double(1LL << 20));
    else if (n / (1LL << 10) != 0)
        std::snprintf(buf, sizeof buf, "%2.2fKB", n / double(1LL << 10));
    else
        std::snprintf(buf, sizeof buf, "%2.2fByte", double(n));
    return buf;
}
namespace plat {
void SetDriveFreeSpaceForTest(char letter, int64_t bytes) {
    // Clearing bit 0x20 upper-cases an ASCII letter, so 'd' and 'D' share one entry.
    Overrides()[letter & ~0x20] = bytes;
}
bool GetDiskFreeSpaceExW(WStringView root, uint64_t* freeForCaller, uint64_t*, uint64_t*) {
    if (root.empty())
        return false;
    char letter = static_cast<char>(root[0]) & ~0x20;
    if (auto it = Overrides().find(letter); it != Overrides().end()) {
        *freeForCaller = it->second;
        return true;
    }
    auto folder = DriveRoot(letter);
    struct statvfs st;
    if (!folder || statvfs(folder->c_str(), &st) != 0)
        return false;
    *freeForCaller = uint64_t(st.f_bavail) * st.f_frsize;
    return true;
}
}  // namespace plat
