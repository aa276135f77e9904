// Windows attributes of a native (UTF-8) path, shared by the attribute query
// and the folder search.
#pragma once

#include <cstdint>
#include <string>

namespace plat::fs {

// The entry itself is examined (lstat): see GetAttributes in files.h.
uint32_t NativeAttributes(const std::string& nativePath, uint64_t* size = nullptr);

}  // namespace plat::fs
