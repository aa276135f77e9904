#include "platform/user_names.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/folders.h"

namespace plat {
namespace {

constexpr size_t kPartDigits = 32;

bool IsPart(std::string_view text) {
    if (text.size() != kPartDigits) {
        return false;
    }
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

// The part stored at `path`, when the file is a regular file of ours that
// no one else can read or write.
std::string ReadPart(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    struct stat info {};
    char buffer[kPartDigits + 1] = {};
    ssize_t n = -1;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
        (info.st_mode & 077) == 0) {
        n = read(fd, buffer, sizeof(buffer));
    }
    close(fd);
    const std::string text = n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    return IsPart(text) ? text : std::string();
}

std::string RandomPart() {
    unsigned char bytes[kPartDigits / 2];
    size_t got = 0;
    while (got < sizeof(bytes)) {
        const ssize_t n = getrandom(bytes + got, sizeof(bytes) - got, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return {};
        }
        got += static_cast<size_t>(n);
    }
    std::string text;
    for (const unsigned char b : bytes) {
        char hex[3];
        std::snprintf(hex, sizeof(hex), "%02x", b);
        text += hex;
    }
    return text;
}

// Writes a new part beside `path` and puts it in place: a part another
// process of the user put there first wins (link), a damaged file is
// replaced (rename).
std::string StorePart(const std::string& path, bool replace) {
    const std::string part = RandomPart();
    if (part.empty()) {
        return {};
    }
    const std::string temporary = path + "." + std::to_string(getpid()) + ".new";
    const int fd =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return {};
    }
    const bool written = write(fd, part.data(), part.size()) == static_cast<ssize_t>(part.size());
    close(fd);
    bool placed = false;
    if (written) {
        placed = replace ? rename(temporary.c_str(), path.c_str()) == 0
                         : link(temporary.c_str(), path.c_str()) == 0;
    }
    unlink(temporary.c_str());
    return placed ? part : std::string();
}

}  // namespace

std::string PerUserNamePart() {
    static std::mutex mutex;
    static std::string folder;
    static std::string part;
    std::lock_guard<std::mutex> lock(mutex);
    const std::string runtime = NativeRuntimeFolder();
    if (!part.empty() && folder == runtime) {
        return part;
    }
    const std::string path = runtime + "/names.key";
    std::string found = ReadPart(path);
    if (found.empty()) {
        found = StorePart(path, false);
    }
    if (found.empty()) {
        found = ReadPart(path);  // another process stored it meanwhile
    }
    if (found.empty()) {
        found = StorePart(path, true);  // missing or damaged: a new one
    }
    if (found.empty()) {
        // Only this process will know the names: still nobody else's.
        std::fprintf(stderr, "vextora: cannot keep %s, names are private to this process\n",
                     path.c_str());
        found = RandomPart();
    }
    folder = runtime;
    part = found;
    return part;
}

std::string PerUserObjectName(std::string_view word) {
    std::string name = "vxt-" + std::to_string(geteuid()) + "-" + PerUserNamePart() + "-";
    for (const char c : word) {
        name += (c == '/' || c == '\\') ? '_' : c;
    }
    return name;
}

}  // namespace plat
