// Days and civil dates of the proleptic Gregorian calendar, for the clock's
// strings; kept apart from the program's own calendar arithmetic.
#pragma once

#include <cstdint>

namespace platform::civil {

struct Date {
    int64_t year;
    int month;  // [1, 12]
    int day;    // [1, 31]
};

// Days since 01-01-1970 (negative before it).
int64_t DaysFromDate(const Date& date);
Date DateFromDays(int64_t days);
int DaysInMonth(int64_t year, int month);

inline constexpr int kSecondsPerDay = 86400;

}  // namespace platform::civil
