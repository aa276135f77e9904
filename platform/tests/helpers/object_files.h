// Where the named objects of the current test root live on disk.
#pragma once

#include <filesystem>
#include <string>

#include "helpers/fork_helpers.h"
#include "platform/folders.h"

inline std::filesystem::path ObjectFile(const std::string& kind, const std::string& name) {
    return std::filesystem::path(plat::NativeRuntimeFolder()) / "objects" / (kind + "." + name);
}
