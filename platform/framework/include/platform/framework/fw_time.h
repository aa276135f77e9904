// `CTime`: a point in time as 64-bit seconds since 1970 (UTC), read in
// local time. Times the C library of the original platform could not turn
// into local time (before 1970 or after the year 3000) make the getters
// answer their failure values: 0 for year, month and day, -1 for hour,
// minute and second, -1 for the day of the week.
#pragma once

#include <compare>
#include <cstdint>

namespace plat::fw {

class CTime {
public:
    CTime() = default;
    explicit CTime(int64_t time) : time_(time) {}
    // From local date and time fields (as mktime normalises them); -1 when
    // they give no time.
    CTime(int year, int month, int day, int hour, int minute, int second);

    static CTime GetCurrentTime();
    int64_t GetTime() const { return time_; }

    int GetYear() const;       // 0 on failure
    int GetMonth() const;      // 1 .. 12, 0 on failure
    int GetDay() const;        // 1 .. 31, 0 on failure
    int GetHour() const;       // 0 .. 23, -1 on failure
    int GetMinute() const;     // -1 on failure
    int GetSecond() const;     // -1 on failure
    int GetDayOfWeek() const;  // 1 (Sunday) .. 7, -1 on failure

    friend bool operator==(CTime a, CTime b) { return a.time_ == b.time_; }
    friend auto operator<=>(CTime a, CTime b) { return a.time_ <=> b.time_; }
    // Seconds between two times.
    friend int64_t operator-(CTime a, CTime b) { return a.time_ - b.time_; }

private:
    int64_t time_ = 0;
};

}  // namespace plat::fw
