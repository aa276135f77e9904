/*
 * When VXT_RECORD_STARTS names a file, RecordStartIfAsked appends one tab-separated line to it
 * (kind, first and, with hasSecond, second) and returns true, so the caller treats the start as
 * done without running it. ReadRecordedStarts returns the recorded lines without their line ends.
 */
#include "platform/start_recording.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "save_spot.h"

namespace plat {

bool RecordStartIfAsked(std::string_view kind, std::string_view first, std::string_view second,
                        bool hasSecond) {
    const char* file = std::getenv("VXT_RECORD_STARTS");
    if (file == nullptr || *file == '\0') {
        return false;
    }
    std::string line(kind);
    line += '\t';
    line += first;
    if (hasSecond) {
        line += '\t';
        line += second;
    }
    line += '\n';
    // One write per line with O_APPEND keeps lines whole when several
    // threads or processes record at once.
    std::error_code error;
    // The log is opened under the layer's write rule, and a new log is made private (0600).
    const auto target =
        detail::OpenWriteTarget(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600, error);
    // A failed append is only reported on stderr: the start still counts as recorded.
    if (!target ||
        write(target->fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        std::fprintf(stderr, "start recording: cannot append to %s\n", file);
    }
    if (target) {
        close(target->fd);
    }
    return true;
}

std::vector<std::string> ReadRecordedStarts(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace plat
