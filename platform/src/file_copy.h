// Copying one regular file, for the file API's copy and its move across
// file systems.
#pragma once

#include <string>
#include <system_error>

namespace plat::detail {

// Copies the regular file `source` (native path, read through any link) to
// `target`, which is replaced as every replacement is (save_spot.h): whole
// or not at all, keeping an old file's owner and mode, a new one taking the
// source's. With `failIfExists` any entry there fails with EEXIST, and the
// copy appears only where nothing is; copying a file onto itself fails with
// EINVAL. `kept`, when given, gets a descriptor of the new file (the caller
// closes it; -1 when a device was written into).
bool CopyNativeFile(const std::string& source, const std::string& target, bool failIfExists,
                    std::error_code& error, int* kept = nullptr);

}  // namespace plat::detail
