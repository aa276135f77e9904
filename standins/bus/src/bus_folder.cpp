/*
 * Manages the shared bus folder and its module links. Path creates or checks the folder, and
 * Publish and Withdraw add and remove the m-<name> link to a process's socket. Resolve turns a
 * module name back into a socket path. Links hold only a bare socket file name, so Resolve builds
 * the full path inside the folder and accepts nothing else.
 */
#include "bus_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>

#include "platform/folders.h"

namespace {

constexpr size_t kMaxPublishedName = 100;

std::string ReadLink(const std::string& path) {
    char buffer[PATH_MAX];
    // An error or an empty target gives an empty string, which matches no socket name.
    const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// Links may name only a socket file of the folder itself.
bool IsSocketName(const std::string& name) {
    // The minimum of 8 characters is "p-", one digit and ".sock", so "p-7.sock" passes and
    // "p-.sock" fails.
    if (name.size() < 8 || name.compare(0, 2, "p-") != 0 ||
        name.compare(name.size() - 5, 5, ".sock") != 0) {
        return false;
    }
    for (size_t i = 2; i < name.size() - 5; ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string BusFolder::Path() {
    const std::string runtime = plat::NativeRuntimeFolder();
    if (runtime.empty()) {
        return {};
    }
    const std::string folder = runtime + "/bus";
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return {};
    }
    // Inside the user's private runtime folder only this user makes
    // entries; still, use nothing but a real folder of ours.
    struct stat info {};
    // lstat does not follow links, so a symlink named bus is refused, as is anything not owned by
    // the effective user.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
        return {};
    }
    return folder;
}

bool BusFolder::IsPublishableName(const std::string& name) {
    if (name.empty() || name.size() > kMaxPublishedName || name[0] == '.') {
        return false;
    }
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!ok) {
            return false;
        }
    }
    return true;
}

std::string BusFolder::SocketName(long pid) {
    return "p-" + std::to_string(pid) + ".sock";
}

bool BusFolder::Publish(const std::string& folder, const std::string& name,
                        const std::string& socketName) {
    // The process id plus a per-process counter keep the temporary names of concurrent publishers
    // apart.
    static std::atomic<unsigned> counter{0};
    const std::string temporary =
        folder + "/t-" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
    unlink(temporary.c_str());
    if (symlink(socketName.c_str(), temporary.c_str()) != 0) {
        return false;
    }
    // rename replaces an existing link in one step, so a reader sees either the old target or the
    // new one and never a missing link.
    if (rename(temporary.c_str(), (folder + "/m-" + name).c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

void BusFolder::Withdraw(const std::string& folder, const std::string& name,
                         const std::string& socketName) {
    const std::string link = folder + "/m-" + name;
    // Leaves alone a link that another process has since pointed at its own socket.
    if (ReadLink(link) == socketName) {
        unlink(link.c_str());
    }
}

std::string BusFolder::Resolve(const std::string& folder, const std::string& name) {
    if (folder.empty() || !IsPublishableName(name)) {
        return {};
    }
    const std::string target = ReadLink(folder + "/m-" + name);
    return IsSocketName(target) ? folder + "/" + target : std::string();
}
