// Modified Julian Date to calendar date, after Meeus ("Astronomical
// Algorithms", chapter 7), with the constants of the single-precision
// original. Each intermediate value is a 32-bit integer; the divisions are
// worked in double precision and rounded down.
#include <cmath>
#include <limits>

#include "calendar.h"
#include "platform.h"

namespace calendar {
namespace {

// MJD 0 is 11-17-1858, Julian day 2400000.5; the program's day numbers count from noon to noon, so a
// Modified Julian Date is this much less than the day number of the same date (01-01-1980 is 2444240).
constexpr int32_t kMjdToJulian = 2400001;
// 10-15-1582, the first day of the Gregorian calendar; earlier days are Julian calendar days.
constexpr int32_t kFirstGregorianDay = 2299161;
// The Gregorian correction counts the century years that the Julian calendar leaps and the Gregorian
// does not, from 03-01-0400 (Julian day 1867216.25, so the division's "- 0.25") in Gregorian centuries of
// 36524.25 days: three of every four centuries drop their leap day.
constexpr int32_t kGregorianCorrectionEpoch = 1867216;
constexpr double kDaysPerGregorianCentury = 36524.25;
// Moves the day count to a Julian-calendar epoch in 4716 BC (before any date the method must reach), with
// days counted from March, so that no year before it is needed.
constexpr int32_t kMarchEpochShift = 1524;
// 6680 * 365.25 = 2439870: the year count divided around a nearby year instead of from 4716 BC, which
// keeps the numbers small; the quotient is the same as (b - 122.1) / 365.25.
constexpr int32_t kNearbyYearDays = 2439870;
constexpr double kNearbyYears = 6680;
constexpr double kDaysPerJulianYear = 365.25;
static_assert(kNearbyYears * kDaysPerJulianYear == kNearbyYearDays);
// 122.1 moves the year's start to March 1 (day 122 of the March-based count, with a tenth of a day to
// spare); 30.6001 is the mean month from March on (153 days in 5 months), a hair over 30.6 so that the
// floor never lands a day short. Both as single precision holds them: 122.0999984741211 and
// 30.600099563598633.
constexpr double kMarchStart = static_cast<double>(122.1f);
constexpr double kDaysPerMonthFromMarch = static_cast<double>(30.6001f);
// The year count of the shifted epoch is 4716 BC; less one for January and February, which belong to the
// March-based year before.
constexpr int32_t kYearOfTheEpoch = 4715;
constexpr int32_t kMonthsPerYear = 12;

// Every stored working value is a 32-bit integer: a sum that leaves 32 bits overflows.
int32_t As32Bits(int64_t value) { return platform::Add32(value, 0); }

int64_t Floor(double value) { return static_cast<int64_t>(std::floor(value)); }

}  // namespace

void Mjd2Date(const int32_t& mjd, std::string& date) {
    const int32_t jd = platform::Add32(mjd, kMjdToJulian);
    int32_t a = jd;
    if (jd >= kFirstGregorianDay) {
        // Century years since 400 that the Julian calendar leaps and the Gregorian does not.
        const int32_t alpha = As32Bits(
            Floor((static_cast<double>(jd - kGregorianCorrectionEpoch) - 0.25) / kDaysPerGregorianCentury));
        a = As32Bits(int64_t{jd} + 1 + alpha - Floor(alpha * 0.25));  // the same day on the Julian calendar
    }
    const int32_t b = As32Bits(int64_t{a} + kMarchEpochShift);  // days since the March-based epoch
    const int32_t c = As32Bits(Floor((static_cast<double>(int64_t{b} - kNearbyYearDays) - kMarchStart) /
                                      kDaysPerJulianYear +
                                  kNearbyYears));                                // years since the epoch
    const int32_t d = As32Bits(365 * int64_t{c} + Floor(c * 0.25));                 // days before year c
    const int32_t e = As32Bits(Floor(static_cast<double>(int64_t{b} - d) / kDaysPerMonthFromMarch));  // [4, 15]
    const int32_t day = As32Bits(int64_t{b} - d - Floor(e * kDaysPerMonthFromMarch));                 // [1, 31]
    int32_t month = e - 1;                                                                         // [3, 14]
    if (month > kMonthsPerYear) month -= kMonthsPerYear;                                           // [1, 12]
    int32_t year = As32Bits(int64_t{c} - kYearOfTheEpoch);
    if (month > 2) year -= 1;
    if (year <= 0) year -= 1;  // no year 0: the year before 1 is -1
    date = std::to_string(month) + "-" + std::to_string(day) + "-" + std::to_string(year);
}

}  // namespace calendar
