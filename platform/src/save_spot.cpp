#include "save_spot.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <deque>
#include <utility>

#include "errno_code.h"
#include "unique_fd.h"

namespace plat::detail {
namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit

// A root link with a second name may have been hard-linked into a folder
// of another user's (where the kernel allows it): only its single name
// shows that root put it where it is.
bool Trusted(const struct stat& link) {
    return link.st_uid == 0 ? link.st_nlink == 1 : link.st_uid == geteuid();
}

std::deque<std::string> Components(const std::string& path) {
    std::deque<std::string> parts;
    size_t start = 0;
    while (start < path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        if (end > start) {
            parts.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

int OpenTop(bool absolute) {
    return open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// The folder opened in one call when no symbolic link lies on its path;
// -1 otherwise (and on a kernel without openat2): the walk then looks.
int OpenFolderWithoutLinks(const std::string& folder) {
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    return static_cast<int>(syscall(SYS_openat2, AT_FDCWD, folder.c_str(), &how, sizeof(how)));
}

// Whether the links of `folder` are the kernel's: those of /proc name open
// files, folders and namespaces, and their text is no path to walk.
bool HoldsKernelLinks(int folder) {
    struct statfs fs {};
    return fstatfs(folder, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// `where` (a folder path ending in "/", or empty for the current folder)
// with the folder `name` added: "." adds nothing and ".." takes the last
// folder off. Exact here, for every folder in `where` is a real one: the
// walk puts a link's text in the link's place.
void AddComponent(std::string& where, const std::string& name) {
    if (name == ".") {
        return;
    }
    if (name == "..") {
        if (where == "/") {
            return;  // above the root is the root
        }
        const size_t cut =
            where.size() < 2 ? std::string::npos : where.rfind('/', where.size() - 2);
        const size_t start = cut == std::string::npos ? 0 : cut + 1;
        if (!where.empty() && where.compare(start, std::string::npos, "../") != 0) {
            where.resize(start);
            return;
        }
    }
    where += name + "/";
}

// A folder path as the fast path opens it (no link on it): "." and ".."
// folded, separators single.
std::string Folded(const std::string& folder) {
    if (folder.find("/.") == std::string::npos && folder.find("//") == std::string::npos &&
        folder.rfind("./", 0) != 0 && folder.rfind("../", 0) != 0) {
        return folder;
    }
    std::string where = folder.front() == '/' ? "/" : "";
    for (const std::string& part : Components(folder)) {
        AddComponent(where, part);
    }
    return where;
}

// Reads the link `entry` holds open: the owner just checked and the text
// read are those of one link, whatever replaces it meanwhile.
bool ReadLink(int entry, std::string& text, std::error_code& error) {
    text.assign(PATH_MAX, '\0');
    const ssize_t n = readlinkat(entry, "", text.data(), text.size());
    if (n <= 0 || static_cast<size_t>(n) >= text.size()) {
        error = Errno(n < 0 ? errno : n == 0 ? ENOENT : ENAMETOOLONG);
        return false;
    }
    text.resize(static_cast<size_t>(n));
    return true;
}

// Walks `rest` from the folder `top` (owned) one component at a time, each
// looked at without following it. `where` is the folder as a path, ending
// in "/" (or empty for the current folder).
std::optional<SaveSpot> Walk(int top, std::string where, std::deque<std::string> rest,
                             LastLink lastLink, bool namedAsFolder, std::error_code& error) {
    UniqueFd folder(top);
    int links = 0;
    while (!rest.empty()) {
        std::string name = std::move(rest.front());
        rest.pop_front();
        const bool last = rest.empty();
        struct stat st {};
        if (fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (last && errno == ENOENT) {
                std::string path = where + name;
                return SaveSpot(folder.Release(), std::move(name), std::move(path), std::nullopt,
                                namedAsFolder);
            }
            error = Errno(errno);
            return std::nullopt;
        }
        // A trailing separator resolves a link at the end, as the kernel does.
        const bool followLink = !last || lastLink == LastLink::Follow || namedAsFolder;
        if (S_ISLNK(st.st_mode) && followLink) {
            // Held open, the link whose owner is checked is the one read.
            const UniqueFd link(
                openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            if (link.get() < 0 || fstat(link.get(), &st) != 0) {
                error = Errno(errno);
                return std::nullopt;
            }
            if (!S_ISLNK(st.st_mode) || !Trusted(st)) {
                error = Errno(EACCES);  // another user's, or swapped for something else meanwhile
                return std::nullopt;
            }
            if (++links > kMaxLinks) {
                error = Errno(ELOOP);
                return std::nullopt;
            }
            std::string text;
            if (!ReadLink(link.get(), text, error)) {
                return std::nullopt;
            }
            if (HoldsKernelLinks(folder.get())) {
                // The kernel follows it; its text serves the path alone.
                if (last) {
                    struct stat target {};
                    if (fstatat(folder.get(), name.c_str(), &target, 0) != 0) {
                        error = Errno(errno);
                        return std::nullopt;
                    }
                    if (namedAsFolder && !S_ISDIR(target.st_mode)) {
                        error = Errno(ENOTDIR);
                        return std::nullopt;
                    }
                    std::string path = where + name;
                    return SaveSpot(folder.Release(), std::move(name), std::move(path), target,
                                    namedAsFolder, true);
                }
                const int next =
                    openat(folder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (next < 0) {
                    error = Errno(errno);
                    return std::nullopt;
                }
                folder.Reset(next);
                if (text.front() == '/') {
                    where.assign(1, '/');
                }
                for (const std::string& part : Components(text)) {
                    AddComponent(where, part);
                }
                continue;
            }
            const std::deque<std::string> parts = Components(text);
            rest.insert(rest.begin(), parts.begin(), parts.end());
            if (text.front() == '/') {
                const int root = OpenTop(true);
                if (root < 0) {
                    error = Errno(errno);
                    return std::nullopt;
                }
                folder.Reset(root);
                where.assign(1, '/');  // (not = "/": a false -Wrestrict of GCC 12)
            }
            continue;
        }
        if (last) {
            if (namedAsFolder && !S_ISDIR(st.st_mode)) {
                error = Errno(ENOTDIR);
                return std::nullopt;
            }
            std::string path = where + name;
            return SaveSpot(folder.Release(), std::move(name), std::move(path), st, namedAsFolder);
        }
        if (!S_ISDIR(st.st_mode)) {
            error = Errno(ENOTDIR);
            return std::nullopt;
        }
        // O_NOFOLLOW: a link put in the folder's place meanwhile is refused.
        const int next =
            openat(folder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            error = Errno(errno);
            return std::nullopt;
        }
        folder.Reset(next);
        AddComponent(where, name);
    }
    error = Errno(EISDIR);  // the path names a folder and no entry in it
    return std::nullopt;
}

}  // namespace

SaveSpot::SaveSpot(int folder, std::string name, std::string path, std::optional<struct stat> entry,
                   bool namedAsFolder, bool kernelLink)
    : folder_(folder),
      name_(std::move(name)),
      path_(std::move(path)),
      entry_(entry),
      namedAsFolder_(namedAsFolder),
      kernelLink_(kernelLink) {}

SaveSpot::~SaveSpot() {
    if (folder_ >= 0) {
        close(folder_);
    }
}

SaveSpot::SaveSpot(SaveSpot&& other) noexcept
    : folder_(std::exchange(other.folder_, -1)),
      name_(std::move(other.name_)),
      path_(std::move(other.path_)),
      entry_(other.entry_),
      namedAsFolder_(other.namedAsFolder_),
      kernelLink_(other.kernelLink_) {}

int SaveSpot::OpenEntry(int flags, mode_t mode) const {
    const int follow = kernelLink_ ? 0 : O_NOFOLLOW;
    return openat(folder_, name_.c_str(), flags | O_NONBLOCK | O_NOCTTY | follow, mode);
}

int SaveSpot::FolderNameError(bool create) const {
    if (entry_) {
        return S_ISDIR(entry_->st_mode) ? EISDIR : ENOTDIR;
    }
    return create ? EISDIR : ENOENT;
}

void ClearNonBlocking(int fd, int flags) {
    fcntl(fd, F_SETFL, flags & (O_APPEND | O_DIRECT | O_NOATIME));
}

std::optional<SaveSpot> FindSaveSpot(const std::string& nativePath, std::error_code& error,
                                     LastLink last) {
    if (nativePath.empty()) {
        error = Errno(ENOENT);
        return std::nullopt;
    }
    const bool namedAsFolder = nativePath.size() > 1 && nativePath.back() == '/';
    // Most writes meet no link at all: their folder opens in one call.
    const size_t slash = nativePath.rfind('/');
    if (slash != std::string::npos && slash + 1 < nativePath.size()) {
        const int folder = OpenFolderWithoutLinks(slash == 0 ? "/" : nativePath.substr(0, slash));
        if (folder >= 0) {
            return Walk(folder, Folded(nativePath.substr(0, slash + 1)),
                        {nativePath.substr(slash + 1)}, last, false, error);
        }
    }
    const bool absolute = nativePath.front() == '/';
    const int top = OpenTop(absolute);
    if (top < 0) {
        error = Errno(errno);
        return std::nullopt;
    }
    return Walk(top, absolute ? "/" : "", Components(nativePath), last, namedAsFolder, error);
}

namespace {

template <typename Text>
std::string KeepSeparator(std::string native, const Text& asked) {
    const bool separator = !asked.empty() && (asked.back() == '/' || asked.back() == '\\');
    if (separator && !native.empty() && native.back() != '/') {
        native += '/';
    }
    return native;
}

}  // namespace

std::string KeepTrailingSeparator(std::string native, std::string_view asked) {
    if (!asked.empty() && asked.back() == '\\') {
        // In a double-byte code page that byte may end a character instead.
        return KeepSeparator(std::move(native), AnsiToUtf8(asked));
    }
    return KeepSeparator(std::move(native), asked);
}

std::string KeepTrailingSeparator(std::string native, WStringView asked) {
    return KeepSeparator(std::move(native), asked);
}

int LandingError(const SaveSpot& spot, const struct stat& entry) {
    if (S_ISDIR(entry.st_mode)) {
        return EISDIR;
    }
    if (!S_ISREG(entry.st_mode) && !S_ISCHR(entry.st_mode)) {
        return ENOTSUP;
    }
    const uid_t self = geteuid();
    if (entry.st_uid == self && entry.st_nlink == 1) {
        return 0;  // the usual case: the folder need not be looked at
    }
    struct stat folder {};
    if (fstat(spot.folder(), &folder) != 0) {
        return errno;
    }
    const bool othersWrite = (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if ((folder.st_mode & S_ISVTX) == 0 || !othersWrite) {
        return 0;
    }
    // In a folder all may write, another user's name for a file, or a
    // second name for one of ours, may have been put there to catch us.
    const bool trustedOwner = entry.st_uid == self || entry.st_uid == folder.st_uid;
    return trustedOwner && entry.st_nlink == 1 ? 0 : EACCES;
}

}  // namespace plat::detail
