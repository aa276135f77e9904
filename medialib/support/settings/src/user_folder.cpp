// The vendor's per-user folder, looked up once it can be.
#include "mls/settings/user_folder.h"

#include <algorithm>
#include <mutex>

#include "platform/folders.h"
#include "platform/os_version.h"
#include "vendor_folder.h"

namespace {

// Guards folderCache, so concurrent callers never read it while it is being assigned.
std::mutex folderLock;
plat::WString folderCache;  // empty until a lookup succeeds

}  // namespace

bool IsVistaOrLater() {
    const auto version = plat::GetOsVersion();
    // A failed version query counts as major version 6, so it takes the Vista-and-later placement.
    return (version ? version->major : 6) > 5;
}

namespace mls_detail {

plat::WString UserDataFolder() {
    std::lock_guard<std::mutex> hold(folderLock);
    if (folderCache.empty()) {
        const plat::WString appData = plat::GetAppDataFolderW();
        plat::WString folder = appData.empty() ? plat::WString() : appData + kVendorFolder;
        // Only a folder shorter than 260 characters is cached, which leaves room for the
        // terminator. A failed or too-long lookup leaves the cache empty, and the lookup is tried
        // again on the next call.
        if (folder.size() < kFolderCapacity) {
            folderCache = std::move(folder);
        }
    }
    return folderCache;
}

}  // namespace mls_detail

void GetUserDataFolder(char16_t* buffer, uint32_t capacity) {
    if (buffer == nullptr || capacity < mls_detail::kFolderCapacity) {
        return;
    }
    const plat::WString folder = mls_detail::UserDataFolder();
    // The cached folder is always shorter than kFolderCapacity, so with a capacity of at least
    // that the whole folder is copied and the fill writes at least one terminator.
    const size_t copied = std::min<size_t>(folder.size(), capacity);
    std::copy_n(folder.begin(), copied, buffer);
    std::fill(buffer + copied, buffer + capacity, u'\0');
}
