// The INI readers and the rule for bare file names.
#include "mls/settings/profile_read.h"

#include "mls/settings/user_folder.h"
#include "platform/profile.h"
#include "vendor_folder.h"

namespace mls_detail {
// Null, a name with a backslash, or a version before Vista passes through unchanged. Otherwise the
// placed path is built in the caller's storage, so the pointer returned is valid only while that
// storage lives; a placed path of kPathCapacity characters or more yields null.
const char16_t* ProfileFileName(const char16_t* fileName, plat::WString& storage) {
    if (fileName == nullptr || plat::WStringView(fileName).find(u'\\') != plat::WStringView::npos ||
        !IsVistaOrLater()) {
        return fileName;
    }
    // A failed lookup leaves "\name", as the folder part is then empty.
    storage = UserDataFolder() + u"\\" + fileName;
    return storage.size() < kPathCapacity ? storage.c_str() : nullptr;
}

}  // namespace mls_detail

void ReadProfileString(const char16_t* section, const char16_t* key, const char16_t* defaultValue,
                       char16_t* out, uint32_t size, const char16_t* fileName) {
    // Declared here so that the pointer ProfileFileName returns stays valid for the whole call.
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
