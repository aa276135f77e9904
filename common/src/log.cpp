#include "common/log.h"

#include <sys/types.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>

#include "common/text_string.h"
#include "platform/files.h"

int32_t g_logThreshold = 0;

namespace {

constexpr int64_t kRolloverSize = 10 * 1024 * 1024;
constexpr size_t kKeptLineCapacity = 64 * 1024;
const char* const kLevelNames[] = {"DEBUG", "INFO",   "NOTICE", "WARNING",
                                   "ERROR", "SEVERE", "FATAL",  "NONE"};

struct LogState {
    std::mutex mutex;
    CTextString folder = ".";
    CTextString path = folder + "/AutoUpdateLog.log";
    CTextString oldPath = folder + "/AutoUpdateLog.old.log";
    FILE* file = nullptr;
    // Bytes in the file when opened plus the lines written since, each line
    // end counted as one byte although the file stores two.
    int64_t writtenSize = 0;
    LogClock clock;
    std::string stored;  // the line as written, kept to save an allocation per line
};

LogState& State() {
    static LogState state;
    return state;
}

bool RealLocalTime(std::tm& out) {
    const std::time_t now = std::time(nullptr);
    return localtime_r(&now, &out) != nullptr;
}

// Opens the log for appending and takes its size; false when it cannot.
bool OpenLog(LogState& state) {
    // Close-on-exec: programs the updater starts must not inherit the log.
    state.file = plat::fs::Open(state.path, "abe");
    if (state.file == nullptr) {
        return false;
    }
    std::fseek(state.file, 0, SEEK_END);
    const off_t size = ftello(state.file);
    state.writtenSize = size < 0 ? 0 : static_cast<int64_t>(size);
    return true;
}

// Moves the full log aside and starts a new one. When the move fails the old
// content is kept and appended to, rather than lost.
bool RollOver(LogState& state) {
    std::fclose(state.file);
    state.file = nullptr;
    state.writtenSize = 0;
    if (plat::fs::Exists(state.path)) {
        plat::fs::Rename(state.path, state.oldPath);
    }
    return OpenLog(state);
}

CTextString LevelName(int32_t level) {
    if (level >= 0 && level < static_cast<int32_t>(std::size(kLevelNames))) {
        return kLevelNames[level];
    }
    CTextString number;
    number.Format("%d", level);
    return number;
}

// The line as the written size counts it: header, tab, message, line feed.
int64_t LineLength(const char* header, const CTextString& message) {
    return static_cast<int64_t>(std::strlen(header) + 1 + std::strlen(message.c_str()) + 1);
}

// The line as stored: the file is written as text, so every line feed (the
// one that ends the line and any inside the message) becomes CR LF.
void StoredLine(const char* header, const CTextString& message, std::string& stored) {
    stored.assign(header);
    stored.push_back('\t');
    for (const char* c = message.c_str(); *c != '\0'; ++c) {
        if (*c == '\n') {
            stored.push_back('\r');
        }
        stored.push_back(*c);
    }
    stored.append("\r\n");
}

}  // namespace

int WriteLog(int32_t level, const char* format, ...) {
    // The threshold is set before logging starts; the message is formatted
    // before taking the lock so that threads do not queue behind formatting.
    if (level < g_logThreshold) {
        return 0;
    }
    CTextString message;
    va_list args;
    va_start(args, format);
    message.FormatV(format, args);
    va_end(args);

    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);

    std::tm now{};
    if (!(state.clock ? state.clock(now) : RealLocalTime(now))) {
        return -1;
    }
    if (state.file == nullptr && !OpenLog(state)) {
        return -1;
    }
    if (state.writtenSize > kRolloverSize && !RollOver(state)) {
        return -1;
    }
    char header[64];
    std::snprintf(header, sizeof(header), " %04d%02d%02d#%02d:%02d:%02d %7s: ", now.tm_year + 1900,
                  now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec,
                  LevelName(level).c_str());
    StoredLine(header, message, state.stored);
    state.writtenSize += LineLength(header, message);
    const bool written = std::fwrite(state.stored.data(), 1, state.stored.size(), state.file) ==
                             state.stored.size() &&
                         std::fflush(state.file) == 0;
    if (state.stored.capacity() > kKeptLineCapacity) {
        std::string().swap(state.stored);  // do not hold on to one huge line
    }
    return written ? 0 : -1;
}

void CloseLog() {
    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.file != nullptr) {
        std::fclose(state.file);
        state.file = nullptr;
    }
}

void SetLogClockForTesting(LogClock clock) {
    LogState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.clock = std::move(clock);
}
