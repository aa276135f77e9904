// Where a write lands, and what it may do there: the one rule every write of
// the layer follows (saves, copies, appends, files opened for writing, new
// files and folders, renames, removals, mode changes). Each finds the folder
// that holds its entry through one walk, holds that folder open, and works
// relative to it with the *at calls, never through a path again.
//
// Which links: a symbolic link on the way (a folder of the path, the entry
// itself, every link of a chain) is followed only when it belongs to this
// process's user, or to root and has a single name: a link of anyone else,
// or a root link hard-linked into a second place (possible where the kernel
// lets users hard-link files they do not own), fails the whole write with
// EACCES and nothing is written. In a folder other users may write, a link
// they planted would otherwise carry our write onto a file of ours. Writes
// that name an entry itself (rename, remove, exclusive create, a new folder)
// never follow a link at its name: they act on, or fail at, the link.
//
// Descriptor paths: the links of /proc (/proc/self/fd/N, and so /dev/fd/N
// and /dev/stdout) are the kernel's, not text: their text names no path
// ("pipe:[12]", "/memfd:x (deleted)"). They are opened by the kernel, never
// read, and what they lead to is the entry: a write lands in the open file
// under the rule below; an atomic save or a copy never replaces it (a
// character device is written into, anything else fails with ENOTSUP).
//
// Which entries: a write lands in a regular file, or in a character device
// that is already there (only root makes one; /dev/null or a terminal),
// which is written into as it is and never replaced. A FIFO, socket, block
// device or anything else is refused at once with ENOTSUP, a folder with
// EISDIR: opens never block (O_NONBLOCK, then the descriptor is checked); a
// device that is not there answers ENXIO, as the kernel does. Exclusive
// creation fails with EEXIST at any entry, a link included, even a dangling
// one. A path that ends in a separator names a folder: a file there fails as
// the kernel's open would (EISDIR, or ENOTDIR for an existing file).
//
// Whose file: in a sticky folder that others may write (as /tmp), a file is
// trusted only when it has a single name and belongs to this user or the
// folder's owner, as the kernel's protected_regular asks of its opens; any
// other (one planted there, or a hard link another user made to a file of
// ours) is refused with EACCES before anything is written, emptied, or its
// mode changed.
//
// Replacements: an atomic save, and a copy, never write into the file they
// replace. The new content goes to a temporary file beside it (a short name
// of its own where the entry's name leaves no room), which stays this
// process's and private (0600) until it is whole and synced; then the owner,
// group and mode are decided once, on the entry as it is at that moment (an
// old file's are kept, so a root-run program keeps a user's own file the
// user's; a new file is this user's), given, and the file renamed over the
// entry. Where no entry is, the new file has no name at all (O_TMPFILE)
// until it is whole: it is then linked in at the name, only where nothing
// is. A copy that must not replace never leaves a part of itself at the
// name.
//
// What a failure leaves: the entry as it was, and nothing beside it. The
// temporary file is emptied and closed before it is removed (a full disk,
// or a file system that will not remove a file still open, would keep it
// otherwise), and one that still cannot be removed is named in the log.
//
// Disks whose file system decides owners and modes itself (exFAT or FAT
// mounted for a user or group, SMB mounted with uid=): every file shows the
// mount's owner and mode, and only that owner may change a mode, so the
// mode change of the process's own new file is refused (EPERM) although the
// process made it. There a write takes the owner and mode the file system
// gives and goes on, as cp does; where the file system keeps what it is
// given, private and kept modes are given exactly as above. Nothing the
// rule refuses is let through by this: links, devices, FIFOs and the
// several-names rule are checked before any mode is given.
//
// Moves to another file system (a copy, then the source removed): the copy
// is synced before the source goes, and keeps what the source had, as mv
// does: owner and group where the process may give them (root always; a
// user keeps its own file its own, with the group where it is a member;
// without set-id bits where the owner cannot be kept), the mode, and the
// access and modification times to the precision both file systems keep. A
// move that cannot keep the owner still moves the file and keeps the rest.
//
// Modes in the user's profile are private (private_modes.h), whether its path
// is reached through links or not.
//
// Reads keep following any link, and never block either (open_regular.h).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/codepage.h"

namespace plat::detail {

// Whether a link at the entry's own name is followed (a write into the file
// it names) or is itself the entry (rename, remove, exclusive create).
enum class LastLink { Follow, Keep };

class SaveSpot {
public:
    SaveSpot(int folder, std::string name, std::string path, std::optional<struct stat> entry,
             bool namedAsFolder, bool kernelLink = false);
    ~SaveSpot();
    SaveSpot(SaveSpot&& other) noexcept;
    SaveSpot(const SaveSpot&) = delete;
    SaveSpot& operator=(const SaveSpot&) = delete;
    SaveSpot& operator=(SaveSpot&&) = delete;

    // An O_PATH descriptor of the folder, for the *at calls.
    int folder() const { return folder_; }
    // The entry's name in the folder (it may not exist yet).
    const std::string& name() const { return name_; }
    // The same place as a path, through the links followed, with "." and
    // ".." folded: for the name index and the profile's modes only, never
    // to open anything.
    const std::string& path() const { return path_; }
    // What the walk found there (with LastLink::Follow never a link), or null
    // when nothing was.
    const struct stat* entry() const { return entry_ ? &*entry_ : nullptr; }
    // The path ended in a separator: only a folder may be there.
    bool namedAsFolder() const { return namedAsFolder_; }
    // The name is a link of /proc that the kernel resolves (a descriptor
    // path): it is opened by following it, and entry() is what it leads to.
    bool kernelLink() const { return kernelLink_; }

    // Opens the entry itself, with open(2) `flags` (and `mode` for O_CREAT)
    // and O_NONBLOCK, O_NOCTTY and O_NOFOLLOW added (but for a kernel link,
    // which is followed): the descriptor, or -1 with errno.
    int OpenEntry(int flags, mode_t mode = 0) const;
    // Why a file may not be written at a path named with a trailing
    // separator (as the kernel's open answers, `create` or not).
    int FolderNameError(bool create) const;

private:
    int folder_;
    std::string name_;
    std::string path_;
    std::optional<struct stat> entry_;
    bool namedAsFolder_;
    bool kernelLink_;
};

// The spot of `nativePath`, or nullopt with `error` set: EACCES for a link
// the rule does not trust, ELOOP past 40 links, ENOTDIR for an existing
// non-folder named with a trailing separator, and what a lookup of the path
// gives otherwise (ENOENT for a missing folder, EISDIR for a path that names
// no entry, such as "/").
std::optional<SaveSpot> FindSaveSpot(const std::string& nativePath, std::error_code& error,
                                     LastLink last = LastLink::Follow);

// A native path that keeps the trailing separator of the caller's `asked`
// path, which the conversion to a native path drops.
std::string KeepTrailingSeparator(std::string native, std::string_view asked);
std::string KeepTrailingSeparator(std::string native, WStringView asked);

// The rule on an existing entry of the spot's folder: 0 when a write may land
// in it (or its mode change), else EISDIR, ENOTSUP or EACCES as above.
int LandingError(const SaveSpot& spot, const struct stat& entry);

// Clears O_NONBLOCK on `fd`, opened with `flags`, once it is known to hold
// a file or device: its reads and writes wait as usual.
void ClearNonBlocking(int fd, int flags);

// A file opened for writing where the rule lets it land.
struct WriteTarget {
    int fd = -1;        // the caller closes it
    struct stat st {};  // what was opened: a regular file or a character device
    bool created = false;
    std::string path;  // as SaveSpot::path()
    // It has a single name and belongs to this user or to the owner of the
    // folder that holds it: no other user can open it through a name of theirs.
    bool ownerTrusted = false;
};

// Opens `nativePath` with open(2) `flags` (O_WRONLY or O_RDWR, O_CREAT,
// O_EXCL, O_TRUNC, O_APPEND, O_CLOEXEC ...) and `mode` for a new file
// (narrowed in the user's profile, private_modes.h). The open never
// blocks; O_TRUNC empties a regular file only once the rule has let the
// write land. nullopt with `error` set on failure.
std::optional<WriteTarget> OpenWriteTarget(const std::string& nativePath, int flags, mode_t mode,
                                           std::error_code& error);

// The writes below find their spot themselves. Paths are native; on success
// the path of the entry touched (SaveSpot::path()) goes to `done` when given.
using EntryNote = std::function<void(const std::string& path)>;

// Writes a replacement's whole content into `fd`, a new empty regular file
// (or the character device a replacement writes into); false with errno set
// when it could not.
using ContentWriter = std::function<bool(int fd)>;

// How ReplaceEntry replaces.
struct Replacement {
    // The mode of a new file (narrowed in the user's profile); a file that
    // is replaced keeps its own.
    mode_t newFileMode = 0644;
    // Any entry at the name (a link included) fails with EEXIST, and the
    // new file is renamed in only where nothing is.
    bool noReplace = false;
    // Whether a new file is synced before it is renamed in; a file that
    // replaces another always is, so a crash never costs the old content.
    bool syncNewFile = true;
    // The file a copy reads: replacing that very file fails with EINVAL.
    const struct stat* source = nullptr;
    // A move (with noReplace): the new file takes this file's owner, group,
    // mode and times as the rule above says, rather than being this user's
    // with newFileMode (still narrowed in the user's profile).
    const struct stat* keep = nullptr;
    // When given, gets a descriptor of the file now at the name (the caller
    // closes it; -1 when a device was written into).
    int* kept = nullptr;
};

// Replaces the entry at `nativePath` by a file holding what `fill` writes,
// the atomic way (a temporary file beside it, then renamed over it; the
// rule above); a character device there is written into instead. On failure
// the entry is as it was and nothing is left beside it.
bool ReplaceEntry(const std::string& nativePath, const ContentWriter& fill, const Replacement& how,
                  std::error_code& error, const EntryNote& done = {});

// ReplaceEntry with `content` and `newFileMode`, synced; `kept` as there.
bool SaveAtomically(const std::string& nativePath, std::string_view content, mode_t newFileMode,
                    std::error_code& error, const EntryNote& done = {}, int* kept = nullptr);

// One new folder (its parent must exist), made with `modeOf` its path;
// EEXIST for any entry there.
bool MakeFolder(const std::string& nativePath,
                const std::function<mode_t(const std::string&)>& modeOf, std::error_code& error,
                const EntryNote& done = {});
// The folder and every missing level above it, each made with `modeOf` its
// path; a folder (or a trusted link to one) already there is success.
bool MakeFolders(const std::string& nativePath,
                 const std::function<mode_t(const std::string&)>& modeOf, std::error_code& error,
                 const EntryNote& made = {});

enum class RemoveKind { File, Folder, Either };
// Removes a file or link (File), an empty folder (Folder), or either.
bool RemoveEntry(const std::string& nativePath, RemoveKind kind, std::error_code& error,
                 const EntryNote& done = {});
// Removes an entry and, for a folder, everything in it (links are removed,
// never followed); the number of entries removed (0 when nothing was there),
// or -1 (what was removed stays removed).
int64_t RemoveTree(const std::string& nativePath, std::error_code& error,
                   const EntryNote& done = {});

// Renames an entry (a link itself, never its target). With `noReplace` an
// entry at `to` fails with EEXIST. `moved` gets both paths on success.
bool RenameEntry(const std::string& from, const std::string& to, bool noReplace,
                 std::error_code& error,
                 const std::function<void(const std::string&, const std::string&)>& moved = {});

// renameat(2) of `from` in the folder `fromFolder` to `to` in `toFolder`;
// with `noReplace` only where nothing is at `to` (EEXIST otherwise), on file
// systems without RENAME_NOREPLACE too. 0, or the errno.
int RenameAt(int fromFolder, const char* from, int toFolder, const char* to, bool noReplace);

// Whether the file system holding the folder of `nativePath` decides owners
// and modes itself: a new file of this process's there shows another owner,
// or does not take the mode it is given. A probe file is made and removed.
bool DecidesOwnersAndModes(const std::string& nativePath);

// Sets the mode of the file or folder at `nativePath` (a trusted link is
// followed, as chmod does) to `modeOf` its present mode.
bool ChangeMode(const std::string& nativePath, const std::function<mode_t(mode_t)>& modeOf,
                std::error_code& error);

}  // namespace plat::detail
