// Local-time fields of CTime.
#include "platform/framework/fw_time.h"

#include <ctime>

namespace plat::fw {

namespace {

// The last second the original C library converts: 3000-12-31 23:59:59 UTC.
constexpr int64_t kLastConvertible = 32535215999;

// Times before the epoch or past the limit give false, as does a failed conversion. localtime_r
// fills the caller's tm rather than a shared one.
bool Local(int64_t time, std::tm* out) {
    if (time < 0 || time > kLastConvertible) {
        return false;
    }
    const std::time_t t = static_cast<std::time_t>(time);
    return localtime_r(&t, out) != nullptr;
}

template <typename Field>
int Read(int64_t time, Field field, int failure) {
    std::tm tm{};
    // On failure the field reader is skipped and the caller's failure value is returned: 0 for
    // year, month and day, and -1 for the rest.
    return Local(time, &tm) ? field(tm) : failure;
}

}  // namespace

CTime::CTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // -1 lets mktime decide daylight saving itself. mktime also normalises out-of-range fields, so
    // month 13 of one year becomes January of the next.
    tm.tm_isdst = -1;
    // If mktime fails, its -1 lands here as a negative time, which Local rejects, so every getter
    // then returns its failure value.
    time_ = static_cast<int64_t>(mktime(&tm));
}

CTime CTime::GetCurrentTime() {
    return CTime(static_cast<int64_t>(std::time(nullptr)));
}

int CTime::GetYear() const {
    return Read(
        time_, [](const std::tm& t) { return t.tm_year + 1900; }, 0);
}
int CTime::GetMonth() const {
    return Read(
        time_, [](const std::tm& t) { return t.tm_mon + 1; }, 0);
}
int CTime::GetDay() const {
    return Read(
        time_, [](const std::tm& t) { return t.tm_mday; }, 0);
}
int CTime::GetHour() const {
    return Read(
        time_, [](const std::tm& t) { return t.tm_hour; }, -1);
}
int CTime::GetMinute() const {
    return Read(
        time_, [](const std::tm& t) { return t.tm_min; }, -1);
}
int CTime::GetSecond() const {
    return Read(
        time_, [](const std::tm& t) { return t.tm_sec; }, -1);
}
int CTime::GetDayOfWeek() const {
    // 1 is Sunday and 7 is Saturday.
    return Read(
        time_, [](const std::tm& t) { return t.tm_wday + 1; }, -1);
}

}  // namespace plat::fw
