// The civil fields of a UTC second count, and its text both ways.
#include "civil_time.h"

#include <chrono>
#include <cstdio>

namespace modem {
namespace {

using namespace std::chrono;

constexpr int64_t kMjdOf1970 = 40587;  // 01-01-1970 is MJD 40587
constexpr int64_t kSecondsPerMinute = 60;

}  // namespace

int64_t DayOf(int64_t utc_count) {
    return utc_count >= 0 ? utc_count / kSecondsPerDay : -((-utc_count + kSecondsPerDay - 1) / kSecondsPerDay);
}

Civil CivilOf(UtcSecond utc) {
    const int64_t days_since_1970 = DayOf(utc.count);
    const int64_t second_of_day = utc.count - days_since_1970 * kSecondsPerDay;  // [0, 86399]
    const sys_days day{days{days_since_1970}};
    const year_month_day date{day};
    Civil civil{};
    civil.mjd = days_since_1970 + kMjdOf1970;
    civil.year = static_cast<int>(date.year());
    civil.month = static_cast<int>(static_cast<unsigned>(date.month()));
    civil.day = static_cast<int>(static_cast<unsigned>(date.day()));
    civil.day_of_year = static_cast<int>((day - sys_days{date.year() / January / 1}).count()) + 1;
    civil.hour = static_cast<int>(second_of_day / kSecondsPerHour);
    civil.minute = static_cast<int>(second_of_day / kSecondsPerMinute % 60);
    civil.second = static_cast<int>(second_of_day % kSecondsPerMinute) + (utc.sixtieth ? 1 : 0);
    return civil;
}

std::string UtcText(UtcSecond utc) {
    const Civil civil = CivilOf(utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", civil.year, civil.month, civil.day, civil.hour,
                  civil.minute, civil.second);
    return text;
}

int64_t ParseUtc(const std::string& text) {
    int year_number = 0, month_number = 0, day_number = 0, hour = 0, minute = 0, second = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year_number, &month_number, &day_number, &hour,
                    &minute, &second, &tail) != 6) {
        return -1;
    }
    const year_month_day date{year{year_number}, month{static_cast<unsigned>(month_number)},
                              day{static_cast<unsigned>(day_number)}};
    if (!date.ok() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return -1;
    return sys_days{date}.time_since_epoch().count() * kSecondsPerDay + hour * kSecondsPerHour +
           minute * kSecondsPerMinute + second;
}

}  // namespace modem
