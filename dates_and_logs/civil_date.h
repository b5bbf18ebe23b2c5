// Civil dates of the UTC and local second counts that the program and the
// emulator both work in: days as std::chrono's sys_days, Modified Julian
// Dates, days of the year and ISO weeks. Both sides of the line reckon dates
// here, so that a line the emulator writes and the program reads are dated
// by the same arithmetic.
#pragma once

#include <chrono>
#include <cstdint>

namespace civil {

// 01-01-1970, the first day of std::chrono's system clock, is MJD 40587
// (MJD 0 is 11-17-1858).
inline constexpr int32_t kMjdOf1970 = 40587;

// The Modified Julian Date of a day (a year_month_day converts to one), and
// the date of a Modified Julian Date.
int32_t MjdOf(std::chrono::sys_days day);
std::chrono::year_month_day DateOfMjd(int32_t mjd);

// The day of the year of a date: 1 on 1 January, up to 366.
int DayOfYear(std::chrono::year_month_day date);

// The ISO 8601 week of a day: that of its week's (Monday to Sunday)
// Thursday, counted in the Thursday's year; week 1 holds a year's first
// Thursday.
int IsoWeek(std::chrono::sys_days day);

// A count of seconds since 01-01-1970 as its day and the seconds into that
// day, [0, 86400): a count before 1970 falls in the day it is part of, so
// -1 is 12-31-1969 86399.
template <typename Seconds>
struct DayAndSeconds {
    std::chrono::sys_days day;
    Seconds seconds;
};
DayAndSeconds<int64_t> Split(int64_t seconds_since_1970);
DayAndSeconds<double> Split(double seconds_since_1970);

// Seconds since 01-01-1970 at the start of a day: Split's way back.
int64_t FirstSecondOf(std::chrono::sys_days day);

}  // namespace civil
