// The debug log beside the host's program, switched on by a setting, and
// the timing tools of the paint code.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace glintcast {

// The library-wide debug-log switch (0 until a child window reads it).
void SetDebugLogSwitch(int32_t value);
int32_t DebugLogSwitch();

// Appends "<local time>\t<message>\r\n" to "<host folder><logName>.log"
// when the switch is set. The message is formatted by printf rules into a
// line of at most kDebugLogLineBytes bytes; a longer message is cut so the
// line still ends with CR LF. Failures are silent.
inline constexpr size_t kDebugLogLineBytes = 65536;
void WriteDebugLog(const char* logName, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Local time formatted by strftime rules, at most 127 characters; empty
// when it cannot be formatted.
std::string FormatTime(std::time_t time, const char* format);

// Seconds since Start, from the monotonic clock.
class CStopwatch {
public:
    void Start();
    double Elapsed() const;

private:
    int64_t m_start = 0;  // nanoseconds
};

}  // namespace glintcast
