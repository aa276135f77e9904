// The INI writer with the readers' placement of bare names.
#include "mls/settings/profile_write.h"

#include "platform/profile_write.h"
#include "vendor_folder.h"

bool WriteProfileString(const char16_t* section, const char16_t* key, const char16_t* value,
                        const char16_t* fileName) {
    plat::WString storage;
    const char16_t* placed = mls_detail::ProfileFileName(fileName, storage);
    return placed != nullptr && plat::WritePrivateProfileStringW(section, key, value, placed);
}
