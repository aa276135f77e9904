/*
 * Builds the UTF-16, backslash-separated path of a file inside the application folder.
 */
#include "suite/app_file.h"

#include <algorithm>

plat::WString AppFilePath(std::string_view appFolder, std::string_view relative) {
    plat::WString path = plat::Utf8ToUtf16(std::string(appFolder) + "/" + std::string(relative));
    std::replace(path.begin(), path.end(), u'/', u'\\');
    return path;
}
