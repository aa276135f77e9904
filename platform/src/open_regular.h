// Opening a file to read it: any link is followed, the open never blocks (a
// FIFO put in a file's place opens at once and is refused), and only a
// regular file is taken.
#pragma once

#include <sys/stat.h>

#include <string>

namespace plat::detail {

// The regular file at `nativePath` opened read-only, with `flags` added (as
// O_CLOEXEC), and what fstat tells of it in `st`. -1 with errno otherwise: a
// folder gives EISDIR and any other entry that is no regular file ENOTSUP,
// with `st` telling what it was (st_mode 0 when nothing could be opened).
int OpenRegularForReading(const std::string& nativePath, int flags, struct stat& st);

}  // namespace plat::detail
