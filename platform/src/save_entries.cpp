// Writes that change entries rather than content: new folders, removals,
// renames and mode changes, each relative to the folder the walk holds
// (save_spot.h has the rule).
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "errno_code.h"
#include "save_spot.h"
#include "unique_fd.h"

namespace plat::detail {
namespace {

// Callers may pass an empty note, and it is then skipped.
void Note(const EntryNote& note, const std::string& path) {
    if (note) {
        note(path);
    }
}

// Makes the spot's folder with exactly `mode` (the umask would narrow it).
bool MakeAt(const SaveSpot& spot, mode_t mode, std::error_code& error) {
    // Relative to the folder the walk holds, so the path is not resolved again here.
    if (mkdirat(spot.folder(), spot.name().c_str(), mode) != 0) {
        return Fail(error, errno);
    }
    if (mode != 0777) {
        fchmodat(spot.folder(), spot.name().c_str(), mode, AT_SYMLINK_NOFOLLOW);
    }
    error.clear();
    return true;
}

// The folder above a native path ("" above a single relative name).
std::string ParentOf(std::string path) {
    // Examples: "a/b/" gives "a", "/a" gives "/", "a" gives "", and "/" gives "/".
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The spot of an entry that must exist (ENOENT otherwise).
std::optional<SaveSpot> ExistingSpot(const std::string& nativePath, LastLink last,
                                     std::error_code& error) {
    // FindSaveSpot returns a spot with no entry when the name is absent; this turns that case into
    // ENOENT.
    std::optional<SaveSpot> spot = FindSaveSpot(nativePath, error, last);
    if (spot && spot->entry() == nullptr) {
        error = Errno(ENOENT);
        return std::nullopt;
    }
    return spot;
}

// Whether the spot's entry, a link, leads (as the rule allows) to a folder.
bool LeadsToFolder(const std::string& nativePath) {
    std::error_code ignored;
    // Errors are ignored: a link that cannot be followed counts as not leading to a folder.
    const std::optional<SaveSpot> target = FindSaveSpot(nativePath, ignored, LastLink::Follow);
    return target && target->entry() != nullptr && S_ISDIR(target->entry()->st_mode);
}

// Removes what the folder `parent` holds under `name` (a folder: its content
// first); adds the entries removed to `count`.
bool RemoveUnder(int parent, const std::string& name, bool isFolder, int64_t& count) {
    if (isFolder) {
        const int fd =
            openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        DIR* listing = fd >= 0 ? fdopendir(fd) : nullptr;
        if (listing == nullptr) {
            if (fd >= 0) {
                close(fd);
            }
            return false;
        }
        // The whole listing is read before anything is removed, so readdir never runs while its
        // folder is changing.
        std::vector<std::pair<std::string, bool>> entries;
        while (const dirent* entry = readdir(listing)) {
            const std::string child = entry->d_name;
            if (child == "." || child == "..") {
                continue;
            }
            bool childIsFolder = entry->d_type == DT_DIR;
            // When a file system reports no type, lstat-style fstatat decides; a link is never
            // taken as a folder, so the link itself is removed and not its target.
            if (entry->d_type == DT_UNKNOWN) {
                struct stat st {};
                childIsFolder = fstatat(fd, child.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                                S_ISDIR(st.st_mode);
            }
            entries.emplace_back(child, childIsFolder);
        }
        bool ok = true;
        for (const auto& [child, childIsFolder] : entries) {
            // Stops at the first child that fails; the children after it are left in place.
            ok = ok && RemoveUnder(fd, child, childIsFolder, count);
        }
        // Saved before closedir so that the close cannot overwrite the error of the failed
        // removal.
        const int listError = errno;
        closedir(listing);
        if (!ok) {
            errno = listError;
            return false;
        }
    }
    if (unlinkat(parent, name.c_str(), isFolder ? AT_REMOVEDIR : 0) != 0) {
        // An entry already gone counts as success but is not added to the count.
        return errno == ENOENT;  // gone meanwhile: nothing left to remove
    }
    ++count;
    return true;
}

}  // namespace

bool MakeFolder(const std::string& nativePath,
                const std::function<mode_t(const std::string&)>& modeOf, std::error_code& error,
                const EntryNote& done) {
    const std::optional<SaveSpot> spot = FindSaveSpot(nativePath, error, LastLink::Keep);
    if (!spot) {
        return false;
    }
    if (spot->entry() != nullptr) {
        // With LastLink::Keep, anything already at that name, even a link, gives EEXIST.
        return Fail(error, EEXIST);
    }
    if (!MakeAt(*spot, modeOf(spot->path()), error)) {
        return false;
    }
    Note(done, spot->path());
    return true;
}

bool MakeFolders(const std::string& nativePath,
                 const std::function<mode_t(const std::string&)>& modeOf, std::error_code& error,
                 const EntryNote& made) {
    // A path made only of slashes is the root and always exists; an empty path goes on to the
    // walk.
    if (nativePath.find_first_not_of('/') == std::string::npos && !nativePath.empty()) {
        error.clear();
        return true;  // the root
    }
    // Two attempts: if the first walk fails because a folder above is missing, the parents are
    // made and the walk is tried once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::optional<SaveSpot> spot = FindSaveSpot(nativePath, error, LastLink::Keep);
        if (!spot) {
            const std::string parent = ParentOf(nativePath);
            // Only ENOENT on the first attempt leads to making the parent; a parent of "" or equal
            // to the path itself ends the recursion.
            if (error != std::errc::no_such_file_or_directory || attempt > 0 || parent.empty() ||
                parent == nativePath || !MakeFolders(parent, modeOf, error, made)) {
                return false;
            }
            continue;  // its parent is there now
        }
        if (const struct stat* entry = spot->entry(); entry != nullptr) {
            const bool folder =
                S_ISDIR(entry->st_mode) || (S_ISLNK(entry->st_mode) && LeadsToFolder(nativePath));
            if (!folder) {
                return Fail(error, ENOTDIR);
            }
            error.clear();
            return true;
        }
        if (!MakeAt(*spot, modeOf(spot->path()), error)) {
            // A folder made by another process between the walk and mkdirat still counts as
            // success.
            if (error == std::errc::file_exists && LeadsToFolder(nativePath)) {
                error.clear();
                return true;  // made by another meanwhile
            }
            return false;
        }
        Note(made, spot->path());
        return true;
    }
    return false;
}

bool RemoveEntry(const std::string& nativePath, RemoveKind kind, std::error_code& error,
                 const EntryNote& done) {
    const std::optional<SaveSpot> spot = ExistingSpot(nativePath, LastLink::Keep, error);
    if (!spot) {
        return false;
    }
    // A link or any other non-folder is unlinked itself; a folder is removed only when it is
    // empty, as rmdir requires.
    const bool folder = S_ISDIR(spot->entry()->st_mode);
    if (kind == RemoveKind::File && folder) {
        return Fail(error, EISDIR);
    }
    if (kind == RemoveKind::Folder && !folder) {
        return Fail(error, ENOTDIR);
    }
    if (unlinkat(spot->folder(), spot->name().c_str(), folder ? AT_REMOVEDIR : 0) != 0) {
        return Fail(error, errno);
    }
    Note(done, spot->path());
    error.clear();
    return true;
}

int64_t RemoveTree(const std::string& nativePath, std::error_code& error, const EntryNote& done) {
    const std::optional<SaveSpot> spot = FindSaveSpot(nativePath, error, LastLink::Keep);
    // A missing entry or missing parents give 0 with no error; any other walk failure gives -1.
    if (!spot || spot->entry() == nullptr) {
        if (spot || error == std::errc::no_such_file_or_directory) {
            error.clear();
            return 0;  // nothing there
        }
        return -1;
    }
    int64_t count = 0;
    const bool ok =
        RemoveUnder(spot->folder(), spot->name(), S_ISDIR(spot->entry()->st_mode), count);
    // Saved before the note runs, since the callback may change errno.
    const int removeError = errno;
    // Reported even after a partial failure, so callers learn of what was removed.
    if (count > 0) {
        Note(done, spot->path());
    }
    if (!ok) {
        error = Errno(removeError);
        return -1;
    }
    error.clear();
    return count;
}

bool RenameEntry(const std::string& from, const std::string& to, bool noReplace,
                 std::error_code& error,
                 const std::function<void(const std::string&, const std::string&)>& moved) {
    const std::optional<SaveSpot> source = ExistingSpot(from, LastLink::Keep, error);
    if (!source) {
        return false;
    }
    // The target may be absent; only its folder must be reachable.
    const std::optional<SaveSpot> target = FindSaveSpot(to, error, LastLink::Keep);
    if (!target) {
        return false;
    }
    // RenameAt returns 0 or an errno value, never -1.
    if (const int failed = RenameAt(source->folder(), source->name().c_str(), target->folder(),
                                    target->name().c_str(), noReplace);
        failed != 0) {
        return Fail(error, failed);
    }
    if (moved) {
        moved(source->path(), target->path());
    }
    error.clear();
    return true;
}

int RenameAt(int fromFolder, const char* from, int toFolder, const char* to, bool noReplace) {
    if (!noReplace) {
        return renameat(fromFolder, from, toFolder, to) == 0 ? 0 : errno;
    }
    if (renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // EINVAL here stands for a file system that lacks the flag; any other error is final.
    if (errno != EINVAL) {
        return errno;
    }
    // A file system without the no-replace flag: look, then rename.
    struct stat st {};
    // Not following links, so even a dangling link at the target counts as taken.
    if (fstatat(toFolder, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        return EEXIST;
    }
    return renameat(fromFolder, from, toFolder, to) == 0 ? 0 : errno;
}

bool ChangeMode(const std::string& nativePath, const std::function<mode_t(mode_t)>& modeOf,
                std::error_code& error) {
    // The walk follows a final link, so the mode is set on what the link leads to.
    const std::optional<SaveSpot> spot = ExistingSpot(nativePath, LastLink::Follow, error);
    if (!spot) {
        return false;
    }
    const struct stat* entry = spot->entry();
    if (!S_ISDIR(entry->st_mode)) {
        // A folder is never refused here; a regular file is refused when LandingError gives a
        // nonzero value, and any other type with ENOTSUP.
        const int refused = S_ISREG(entry->st_mode) ? LandingError(*spot, *entry) : ENOTSUP;
        if (refused != 0) {
            return Fail(error, refused);
        }
    }
    // No link is followed here: one put in its place since the walk fails.
    // A kernel link is, to the file it stands for.
    const int follow = spot->kernelLink() ? 0 : AT_SYMLINK_NOFOLLOW;
    // modeOf gets only the permission bits (07777) of the current mode, without the file type.
    if (fchmodat(spot->folder(), spot->name().c_str(), modeOf(entry->st_mode & 07777), follow) !=
        0) {
        return Fail(error, errno);
    }
    error.clear();
    return true;
}

}  // namespace plat::detail
