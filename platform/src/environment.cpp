/*
 * Reads environment variables as UTF-16, with special rules for TMP and TEMP. When unset or empty,
 * they fall back to the temp folder, trimmed of trailing backslashes. A value starting with / is
 * turned into a Windows path.
 */
#include "platform/environment.h"

#include <cstdlib>

#include "platform/folders.h"
#include "platform/paths.h"

namespace plat {

std::optional<WString> GetEnvironmentVariableW(WStringView name) {
    const std::string key = Utf16ToUtf8(name);
    const char* value = std::getenv(key.c_str());
    const bool tempFolder = key == "TMP" || key == "TEMP";
    if (tempFolder) {
        if (value == nullptr || *value == '\0') {
            WString folder = GetTempPathW();
            // Stopping at size 3 keeps the backslash of a bare root such as C:\.
            while (folder.size() > 3 && folder.back() == u'\\') {
                folder.pop_back();
            }
            return folder;
        }
        if (value[0] == '/') {
            return ToWindowsPathW(value);
        }
    }
    if (value == nullptr) {
        return std::nullopt;
    }
    return Utf8ToUtf16(value);
}

}  // namespace plat
