// Copying one regular file, for the file API's copy and its move across
// file systems.
#pragma once

#include <string>
#include <system_error>

namespace plat::detail {

// Copies the regular file `source` (native path, read through any link) to
// `target`, found as every write finds its place (save_spot.h). With
// `failIfExists` an entry there fails with EEXIST; otherwise an existing
// file is overwritten in place and keeps its mode, and copying a file onto
// itself fails with EINVAL. A new file takes the source's mode.
bool CopyNativeFile(const std::string& source, const std::string& target, bool failIfExists,
                    std::error_code& error);

}  // namespace plat::detail
