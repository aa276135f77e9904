// The process-wide text log "./AutoUpdateLog.log": one time-stamped line per
// call, a level filter, and one older generation "./AutoUpdateLog.old.log"
// once the log grows past 10 MiB. Lines end in CR LF. Safe from any thread.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

inline constexpr int32_t LOG_DEBUG = 0;
inline constexpr int32_t LOG_INFO = 1;
inline constexpr int32_t LOG_NOTICE = 2;
inline constexpr int32_t LOG_WARNING = 3;
inline constexpr int32_t LOG_ERROR = 4;
inline constexpr int32_t LOG_SEVERE = 5;
inline constexpr int32_t LOG_FATAL = 6;
inline constexpr int32_t LOG_NONE = 7;

// Lines below this level are dropped. Set by assignment before logging starts.
extern int32_t g_logThreshold;

// Writes one line; 0 when written or filtered out, -1 when the log cannot be
// opened or written (the next call tries again).
int WriteLog(int32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Closes the log file; the next WriteLog opens it again and appends.
void CloseLog();

// Tests fix the time stamp: the hook fills the broken-down local time and
// returns false when there is none. An empty hook restores the real clock.
using LogClock = std::function<bool(std::tm& localTime)>;
void SetLogClockForTesting(LogClock clock);
