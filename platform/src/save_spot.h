// Where a write lands: the folder that holds the entry, held open, and the
// entry's name in it. Every write of the file API (saves, copies, files
// opened for writing) finds its spot here and then works relative to the
// folder, opening the entry without following a link.
//
// The rule: a symbolic link on the way (a folder of the path, the entry
// itself, every link of a chain) is followed only when it belongs to this
// process's user or to root. A link of anyone else fails the whole write
// with EACCES and nothing is written: in a folder other users may write, a
// link they planted would otherwise send our write onto one of our own
// files. This is the kernel's rule for links in sticky folders, applied to
// every folder. Reads keep following any link.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <system_error>

namespace plat::detail {

class SaveSpot {
public:
    SaveSpot(int folder, std::string name, std::string path, std::optional<struct stat> entry);
    ~SaveSpot();
    SaveSpot(SaveSpot&& other) noexcept;
    SaveSpot(const SaveSpot&) = delete;
    SaveSpot& operator=(const SaveSpot&) = delete;
    SaveSpot& operator=(SaveSpot&&) = delete;

    // An O_PATH descriptor of the folder, for the *at calls.
    int folder() const { return folder_; }
    // The entry's name in the folder (it may not exist yet).
    const std::string& name() const { return name_; }
    // The same place as a path, through the links followed: for the name
    // index and the profile's modes only, never to open anything.
    const std::string& path() const { return path_; }
    // What the walk found there (never a link), or null when nothing was.
    const struct stat* entry() const { return entry_ ? &*entry_ : nullptr; }

private:
    int folder_;
    std::string name_;
    std::string path_;
    std::optional<struct stat> entry_;
};

// The spot of `nativePath`, or nullopt with `error` set: EACCES for another
// user's link, ELOOP past 40 links, and what a lookup of the path gives
// otherwise (ENOENT for a missing folder, ENOTDIR, EISDIR for a path that
// names no entry, such as "/").
std::optional<SaveSpot> FindSaveSpot(const std::string& nativePath, std::error_code& error);

// Opens the spot's entry with `flags` (O_NOFOLLOW added: a link put there
// after the walk is refused); -1 with errno on failure.
int OpenSpot(const SaveSpot& spot, int flags, mode_t mode);

}  // namespace plat::detail
