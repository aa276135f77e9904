// The INI readers and the rule for bare file names.
#include "mls/settings/profile_read.h"

#include "platform/folders.h"
#include "platform/os_version.h"
#include "platform/profile.h"
#include "vendor_folder.h"

namespace mls_detail {
namespace {

// Windows Vista is version 6; a failed query counts as 6.
bool HasPerUserProfiles() {
    const auto version = plat::GetOsVersion();
    return (version ? version->major : 6) > 5;
}

}  // namespace

const char16_t* ProfileFileName(const char16_t* fileName, plat::WString& storage) {
    if (fileName == nullptr || plat::WStringView(fileName).find(u'\\') != plat::WStringView::npos ||
        !HasPerUserProfiles()) {
        return fileName;
    }
    storage = plat::GetAppDataFolderW() + kVendorFolder + u"\\" + fileName;
    return storage.c_str();
}

}  // namespace mls_detail

void ReadProfileString(const char16_t* section, const char16_t* key, const char16_t* defaultValue,
                       char16_t* out, uint32_t size, const char16_t* fileName) {
    plat::WString storage;
    plat::GetPrivateProfileStringW(section, key, defaultValue, out, size,
                                   mls_detail::ProfileFileName(fileName, storage));
}

int32_t ReadProfileInt(const char16_t* section, const char16_t* key, int32_t defaultValue,
                       const char16_t* fileName) {
    plat::WString storage;
    return static_cast<int32_t>(plat::GetPrivateProfileIntW(
        section, key, defaultValue, mls_detail::ProfileFileName(fileName, storage)));
}
