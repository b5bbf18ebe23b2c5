// Civil dates through std::chrono's calendar.
#include "civil_date.h"

namespace civil {

using namespace std::chrono;

int32_t MjdOf(sys_days day) { return static_cast<int32_t>(day.time_since_epoch().count()) + kMjdOf1970; }

year_month_day DateOfMjd(int32_t mjd) { return year_month_day{sys_days{days{mjd - kMjdOf1970}}}; }

int DayOfYear(year_month_day date) {
    return static_cast<int>((sys_days{date} - sys_days{date.year() / January / 1}).count()) + 1;
}

int IsoWeek(sys_days day) {
    const unsigned iso_weekday = weekday{day}.iso_encoding();  // [1, 7], 1 Monday
    const sys_days thursday = day + days{4 - static_cast<int>(iso_weekday)};
    return (DayOfYear(year_month_day{thursday}) - 1) / 7 + 1;
}

DayAndSeconds<int64_t> Split(int64_t seconds_since_1970) {
    const sys_days day = floor<days>(sys_seconds{seconds{seconds_since_1970}});
    return {day, seconds_since_1970 - FirstSecondOf(day)};
}

DayAndSeconds<double> Split(double seconds_since_1970) {
    const sys_days day{floor<days>(duration<double>(seconds_since_1970))};
    return {day, seconds_since_1970 - static_cast<double>(FirstSecondOf(day))};
}

int64_t FirstSecondOf(sys_days day) { return sys_seconds{day}.time_since_epoch().count(); }

}  // namespace civil
