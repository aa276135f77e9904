// Copying one regular file, for the file API's copy and its move across
// file systems.
#pragma once

#include <string>
#include <system_error>

namespace plat::detail {

// How CopyNativeFile copies.
struct CopyOptions {
    // Any entry at the target (a link included) fails with EEXIST, and the
    // copy appears only where nothing is.
    bool failIfExists = false;
    // The copy stands for its source, which the caller removes next (a move
    // to another file system): it is synced before it appears, and keeps the
    // source's owner, group, mode and times as save_spot.h says. Only with
    // failIfExists.
    bool asMove = false;
    // When given, gets a descriptor of the new file (the caller closes it;
    // -1 when a device was written into).
    int* kept = nullptr;
};

// Copies the regular file `source` (native path, read through any link) to
// `target`, which is replaced as every replacement is (save_spot.h): whole
// or not at all, keeping an old file's owner and mode, a new one taking the
// source's mode. Copying a file onto itself fails with EINVAL.
bool CopyNativeFile(const std::string& source, const std::string& target, const CopyOptions& how,
                    std::error_code& error);

}  // namespace plat::detail
