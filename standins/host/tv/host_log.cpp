/*
 * Keeps a log file per executable, shared by every host process started from it. Each call to
 * Append opens the file, takes an exclusive flock, writes, and releases the lock, so lines from
 * concurrent hosts do not interleave. LogStart also counts the earlier start lines under the same
 * lock to number this start.
 */
#include "host_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>

namespace host {
namespace {

// Time of day only, in local time, with the milliseconds taken from the same clock reading.
std::string Stamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min,
                  local.tm_sec, static_cast<int>(millis));
    return text;
}

// Appends a line under an exclusive lock; `count` (when given) receives the
// number of start lines written before it.
void Append(const std::string& line, int* count) {
    const int fd = open(HostLogPath().c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    flock(fd, LOCK_EX);
    if (count != nullptr) {
        *count = 0;
        std::string text;
        char buffer[4096];
        ssize_t n;
        // O_APPEND still sends the write to the end, so reading from the start here does not move
        // where the new line lands.
        lseek(fd, 0, SEEK_SET);
        while ((n = read(fd, buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<size_t>(n));
        }
        // Lines "<time> <pid> start <n>": the third word is "start".
        size_t lineStart = 0;
        while (lineStart < text.size()) {
            size_t lineEnd = text.find('\n', lineStart);
            if (lineEnd == std::string::npos) {
                lineEnd = text.size();
            }
            const std::string line = text.substr(lineStart, lineEnd - lineStart);
            // A line with fewer than two blanks never matches.
            const size_t second = line.find(' ', line.find(' ') + 1);
            if (second != std::string::npos && line.compare(second + 1, 6, "start ") == 0) {
                ++*count;
            }
            lineStart = lineEnd + 1;
        }
    }
    // With two earlier start lines this writes "... start 3" and LogStart returns 3; counting and
    // writing under one lock keeps two hosts from taking the same number.
    const std::string full = count != nullptr ? line + std::to_string(*count + 1) + "\n" : line;
    ssize_t written = write(fd, full.data(), full.size());
    (void)written;
    flock(fd, LOCK_UN);
    close(fd);
}

std::string Prefix() {
    return Stamp() + " " + std::to_string(getpid()) + " ";
}

}  // namespace

std::string HostLogPath() {
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    // If readlink fails, the path becomes ".log" in the current directory.
    return std::string(self, n > 0 ? static_cast<size_t>(n) : 0) + ".log";
}

int LogStart() {
    int before = 0;
    Append(Prefix() + "start ", &before);
    return before + 1;
}

void LogEvent(std::string_view event) {
    Append(Prefix() + std::string(event) + "\n", nullptr);
}

}  // namespace host
