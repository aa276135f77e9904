/*
 * Keeps a process-wide switch that gates WriteDebugLog, which appends a time-stamped line to a log
 * file in the host program's folder. It also provides the local-time formatter and the monotonic
 * stopwatch used by the paint code.
 */
#include "debug_log.h"

#include <time.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "settings_tools.h"

namespace glintcast {
namespace {

int32_t g_debugLogSwitch = 0;

int64_t NowNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Whole seconds are scaled to nanoseconds in 64 bits before the nanosecond part is added.
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

}  // namespace

void SetDebugLogSwitch(int32_t value) {
    g_debugLogSwitch = value;
}

int32_t DebugLogSwitch() {
    return g_debugLogSwitch;
}

void WriteDebugLog(const char* logName, const char* format, ...) {
    if (g_debugLogSwitch == 0 || logName == nullptr || format == nullptr) {
        return;
    }
    const std::string stamp = FormatTime(std::time(nullptr), "%Y-%m-%d %H:%M:%S");
    // The stamp, a tab, the message and CR LF fit one line buffer.
    const size_t room = kDebugLogLineBytes - 1 - stamp.size() - 1 - 2;
    // With a 19-character stamp, room is 65536 - 1 - 19 - 1 - 2 = 65513, so the finished line is
    // 65535 bytes; the buffer keeps one more byte for vsnprintf's terminator.
    std::string message(room + 1, '\0');
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(message.data(), message.size(), format, args);
    va_end(args);
    if (length < 0) {
        return;
    }
    // vsnprintf returns the full would-be length, so a longer message is cut back to room.
    message.resize(std::min<size_t>(static_cast<size_t>(length), room));
    std::string folder;
    if (!GetHostExeFolder(&folder)) {
        return;
    }
    const std::string line = stamp + "\t" + message + "\r\n";
    if (FILE* file = plat::fs::Open(folder + logName + ".log", "ab")) {
        std::fwrite(line.data(), 1, line.size(), file);
        std::fclose(file);
    }
}

std::string FormatTime(std::time_t time, const char* format) {
    std::tm local{};
    char text[128];
    if (format == nullptr || localtime_r(&time, &local) == nullptr) {
        return {};
    }
    // strftime returns 0 when the text does not fit the 128 bytes, which gives an empty string.
    const size_t n = std::strftime(text, sizeof(text), format, &local);
    return std::string(text, n);
}

void CStopwatch::Start() {
    m_start = NowNanoseconds();
}

double CStopwatch::Elapsed() const {
    return static_cast<double>(NowNanoseconds() - m_start) / 1e9;
}

}  // namespace glintcast
