#include "name_index.h"

#include <dirent.h>
#include <sys/stat.h>

#include <mutex>
#include <string_view>
#include <unordered_map>

#include "platform/text_case.h"

namespace plat::detail {
namespace {

// Indexes kept at most; past this all are dropped (they are rebuilt on use).
constexpr size_t kMaxFolders = 256;

std::string Folded(std::string_view name) {
    return LowerCaseUtf8(name);
}

struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    timespec changed{};
    bool operator==(const Stamp& o) const {
        return device == o.device && inode == o.inode && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec;
    }
};

std::optional<Stamp> StampOf(const std::string& folder) {
    struct stat info {};
    if (stat(folder.empty() ? "." : folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return std::nullopt;
    }
    return Stamp{info.st_dev, info.st_ino, info.st_ctim};
}

struct Entry {
    std::string name;    // the first entry of this folded name, as the folder lists it
    uint32_t count = 0;  // entries with this folded name
};

struct FolderIndex {
    Stamp stamp;
    std::unordered_map<std::string, Entry> names;
};

struct Indexes {
    std::mutex mutex;
    std::unordered_map<std::string, FolderIndex> folders;
};

Indexes& All() {
    static Indexes* indexes = new Indexes;  // used by threads that outlive statics
    return *indexes;
}

std::optional<FolderIndex> Scan(const std::string& folder) {
    const std::optional<Stamp> before = StampOf(folder);
    DIR* d = before ? opendir(folder.empty() ? "." : folder.c_str()) : nullptr;
    if (d == nullptr) {
        return std::nullopt;
    }
    FolderIndex index;
    index.stamp = *before;
    while (dirent* e = readdir(d)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        Entry& entry = index.names[Folded(name)];
        if (entry.count++ == 0) {
            entry.name = name;
        }
    }
    closedir(d);
    return index;
}

// Folder and last component of a path the layer resolved.
std::pair<std::string, std::string> Split(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {"", path};
    }
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The index of `folder` if it was current until the layer's own change just
// now: restamped, else dropped. Called with the lock held.
FolderIndex* Restamped(Indexes& all, const std::string& folder) {
    const auto it = all.folders.find(folder);
    if (it == all.folders.end()) {
        return nullptr;
    }
    const std::optional<Stamp> now = StampOf(folder);
    if (!now || now->device != it->second.stamp.device || now->inode != it->second.stamp.inode) {
        all.folders.erase(it);
        return nullptr;
    }
    it->second.stamp = *now;
    return &it->second;
}

// Runs `change` on the index of the folder of `path` (restamped after the
// layer's own change to it), under the lock; nothing when there is none.
template <typename Change>
void WithRestampedIndex(const std::string& path, Change change) {
    const auto [folder, name] = Split(path);
    Indexes& all = All();
    std::lock_guard<std::mutex> lock(all.mutex);
    if (FolderIndex* index = Restamped(all, folder)) {
        change(all, folder, *index, name);
    }
}

}  // namespace

std::optional<std::string> FindEntryNoCase(const std::string& folder,
                                           const std::string& component) {
    Indexes& all = All();
    const std::optional<Stamp> stamp = StampOf(folder);
    if (!stamp) {
        return std::nullopt;
    }
    std::lock_guard<std::mutex> lock(all.mutex);
    auto it = all.folders.find(folder);
    if (it == all.folders.end() || !(it->second.stamp == *stamp)) {
        std::optional<FolderIndex> fresh = Scan(folder);
        if (!fresh) {
            return std::nullopt;
        }
        if (all.folders.size() >= kMaxFolders) {
            all.folders.clear();
        }
        it = all.folders.insert_or_assign(folder, std::move(*fresh)).first;
    }
    const auto found = it->second.names.find(Folded(component));
    if (found == it->second.names.end()) {
        return std::nullopt;
    }
    return found->second.name;
}

void NoteEntryCreated(const std::string& path) {
    WithRestampedIndex(path, [](Indexes& all, const std::string& folder, FolderIndex& index,
                                const std::string& name) {
        Entry& entry = index.names[Folded(name)];
        if (entry.count == 0) {
            entry.name = name;
            entry.count = 1;
        } else if (entry.name != name) {
            all.folders.erase(folder);  // a second spelling, or the same one again: unsure
        }
    });
}

void NoteEntryRemoved(const std::string& path) {
    WithRestampedIndex(path, [](Indexes& all, const std::string& folder, FolderIndex& index,
                                const std::string& name) {
        const auto it = index.names.find(Folded(name));
        if (it == index.names.end()) {
            return;
        }
        if (it->second.count == 1 && it->second.name == name) {
            index.names.erase(it);
        } else {
            all.folders.erase(folder);  // another spelling remains: read the folder again
        }
    });
}

void NoteEntryMoved(const std::string& from, const std::string& to) {
    NoteEntryRemoved(from);
    NoteEntryCreated(to);
}

}  // namespace plat::detail
