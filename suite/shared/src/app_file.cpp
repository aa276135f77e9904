#include "suite/app_file.h"

#include <algorithm>

#include "platform/codepage.h"

std::string AppFilePath(std::string_view appFolder, std::string_view relative) {
    std::string path = std::string(appFolder) + "/" + std::string(relative);
    std::replace(path.begin(), path.end(), '/', '\\');
    return plat::Utf8ToAnsi(path);
}
