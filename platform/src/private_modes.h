// Modes of what the file calls create: in the user's profile folder only the
// user may read it (folders 0700, files 0600); elsewhere the asked mode.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/folders.h"

namespace plat::detail {

inline mode_t NewFolderMode(const std::string& native) {
    return IsInUserProfile(native) ? 0700 : 0777;
}

inline mode_t NewFileMode(const std::string& native, mode_t asked) {
    return IsInUserProfile(native) ? (asked & 0700) : asked;
}

}  // namespace plat::detail
