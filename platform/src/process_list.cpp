// The process list from /proc, and ending a process.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "platform/process.h"

namespace plat {
namespace {

// Reads up to `size` bytes of a small /proc file; -1 when it cannot be read.
ssize_t ReadSmallFile(const char* path, char* buffer, size_t size) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    ssize_t total = 0;
    while (static_cast<size_t>(total) < size) {
        const ssize_t n = read(fd, buffer + total, size - static_cast<size_t>(total));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        total += n;
    }
    close(fd);
    return total;
}

// A zombie (or a process being torn down) has ended already: it only waits
// for its parent to collect it and must not count as running.
bool HasEnded(const char* pidText) {
    char path[300];
    std::snprintf(path, sizeof(path), "/proc/%s/stat", pidText);
    char buffer[512];
    const ssize_t n = ReadSmallFile(path, buffer, sizeof(buffer));
    if (n <= 0) {
        return true;
    }
    // "pid (comm) S ...": the name may hold ')' itself, so take the last one.
    const std::string_view stat(buffer, static_cast<size_t>(n));
    const size_t close = stat.rfind(')');
    if (close == std::string_view::npos || close + 2 >= stat.size()) {
        return true;
    }
    const char state = stat[close + 2];
    return state == 'Z' || state == 'X' || state == 'x';
}

std::string_view FileNameOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Executable path from /proc/PID/exe; an executable replaced or removed
// since the start shows as "PATH (deleted)" and still counts under PATH.
std::string ExecutableName(const char* pidText) {
    char path[300];
    std::snprintf(path, sizeof(path), "/proc/%s/exe", pidText);
    char target[PATH_MAX];
    const ssize_t n = readlink(path, target, sizeof(target) - 1);
    if (n > 0) {
        std::string_view link(target, static_cast<size_t>(n));
        constexpr std::string_view kDeleted = " (deleted)";
        if (link.size() > kDeleted.size() && link.ends_with(kDeleted)) {
            link.remove_suffix(kDeleted.size());
        }
        return std::string(FileNameOf(link));  // a zombie has no executable link
    }
    if (HasEnded(pidText)) {
        return {};
    }
    // A process whose executable link cannot be read (not dumpable): its
    // command line still can.
    std::snprintf(path, sizeof(path), "/proc/%s/cmdline", pidText);
    char buffer[PATH_MAX];
    const ssize_t m = ReadSmallFile(path, buffer, sizeof(buffer));
    if (m <= 0) {
        return {};  // kernel thread, or gone meanwhile
    }
    const std::string_view argv0(buffer, strnlen(buffer, static_cast<size_t>(m)));
    return std::string(FileNameOf(argv0));
}

// A process is the caller's when it runs with the caller's user: Linux has
// no session boundary between users as Windows has, so the user is the
// boundary. /proc/PID belongs to the process's effective user, except that a
// process that is not dumpable shows as root's: so for root, whose own
// processes look the same, the status file decides (real and effective user
// both root).
bool IsCallersProcess(const char* pidText) {
    const uid_t me = geteuid();
    char path[300];
    std::snprintf(path, sizeof(path), "/proc/%s", pidText);
    struct stat info {};
    if (stat(path, &info) != 0 || info.st_uid != me) {
        return false;
    }
    if (me != 0) {
        return true;
    }
    std::snprintf(path, sizeof(path), "/proc/%s/status", pidText);
    char buffer[4096];
    const ssize_t n = ReadSmallFile(path, buffer, sizeof(buffer) - 1);
    if (n <= 0) {
        return false;
    }
    buffer[n] = '\0';
    const char* uid = std::strstr(buffer, "\nUid:");
    unsigned long real = 1;
    unsigned long effective = 1;
    return uid != nullptr && std::sscanf(uid, "\nUid: %lu %lu", &real, &effective) == 2 &&
           real == 0 && effective == 0;
}

bool IsPidText(const char* name) {
    if (*name == '\0') {
        return false;
    }
    for (const char* p = name; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') {
            return false;
        }
    }
    return true;
}

bool IsAscii(std::string_view text) {
    for (const unsigned char c : text) {
        if (c >= 0x80) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::vector<ProcessEntry>> ListProcesses(ProcessScope scope) {
    DIR* proc = opendir("/proc");
    if (proc == nullptr) {
        return std::nullopt;
    }
    std::vector<ProcessEntry> entries;
    while (dirent* entry = readdir(proc)) {
        if (!IsPidText(entry->d_name) ||
            (scope == ProcessScope::Caller && !IsCallersProcess(entry->d_name))) {
            continue;
        }
        std::string name = ExecutableName(entry->d_name);
        if (name.empty()) {
            continue;
        }
        ProcessEntry process;
        process.pid = static_cast<ProcessId>(std::strtoul(entry->d_name, nullptr, 10));
        // File names on disk are UTF-8; callers compare in the ANSI code page.
        process.exeFile = IsAscii(name) ? std::move(name) : Utf8ToAnsi(name);
        entries.push_back(std::move(process));
    }
    closedir(proc);
    return entries;
}

bool TerminateProcess(ProcessId pid) {
    if (pid == 0 || pid > static_cast<ProcessId>(INT_MAX)) {
        return false;  // 0 and negative values would signal process groups
    }
    if (!IsCallersProcess(std::to_string(pid).c_str())) {
        return false;
    }
    return kill(static_cast<pid_t>(pid), SIGKILL) == 0;
}

}  // namespace plat
