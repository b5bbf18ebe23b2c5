// Days whose Modified Julian Date, civil date and day of the year are known
// facts, counted by hand rather than by any reckoning of the program's, for
// the tests that write the lines a time service sends. Had the program's own
// date arithmetic made a test's line, an error in it could never show.
#pragma once

#include <stdexcept>
#include <string>

namespace testing_support {

struct KnownDay {
    int mjd;          // days since 17 November 1858
    int year;
    int month;        // 1 to 12
    int day;          // 1 to 31
    int day_of_year;  // 1 on 1 January
};

// Each row counted from 1 January 1980, MJD 44239 (the Julian day 2444240
// less 2,400,001): 365 days a year, one more in each leap year before it.
// 1993: 13 years on, 4 of them leap years (1980, 1984, 1988, 1992), so
// 1 January 1993 is 44239 + 13 * 365 + 4 = 48988. 2026: 46 years on, 12 leap
// years, 1 January 61041. 2132: 152 years on, 37 leap years (2100 is not
// one), 1 January 99756; 2132 is a leap year. 1970: 10 years before 1980,
// 2 of them leap years (1972, 1976), so 1 January 1970 is 44239 - 10 * 365 - 2
// = 40587. 2000: 20 years on, 5 leap years, 1 January 51544.
inline constexpr KnownDay kKnownDays[] = {
    {0, 1858, 11, 17, 321},      // the MJD's day 0; 304 days before November
    {40586, 1969, 12, 31, 365},  // the last day before the count of seconds since 1970
    {40587, 1970, 1, 1, 1},      // that count's day 0
    {44238, 1979, 12, 31, 365},  // the day before the first the clock takes, 1979 not a leap year
    {44239, 1980, 1, 1, 1},      // the first day the clock takes
    {48988, 1993, 1, 1, 1},
    {49001, 1993, 1, 14, 14},
    {49002, 1993, 1, 15, 15},
    {49003, 1993, 1, 16, 16},
    {49168, 1993, 6, 30, 181},   // 151 days before June; ended in a leap second
    {49169, 1993, 7, 1, 182},
    {49172, 1993, 7, 4, 185},
    {51909, 2000, 12, 31, 366},  // a leap year's last day; 2000 leaps, a 400th year
    {61397, 2026, 12, 23, 357},  // 334 days before December
    {99999, 2132, 8, 31, 244},   // 213 days before August in a leap year
};

// The row of mjd; a test that asks for a day the table lacks fails at once.
inline const KnownDay& KnownDayOf(int mjd) {
    for (const KnownDay& known : kKnownDays) {
        if (known.mjd == mjd) return known;
    }
    throw std::out_of_range("MJD " + std::to_string(mjd) + " is not a known day: add it to kKnownDays");
}

}  // namespace testing_support
