// Day counts of the proleptic Gregorian calendar, after Howard Hinnant's
// days_from_civil and civil_from_days.
#include "common/civil.h"

namespace platform::civil {
namespace {
constexpr int64_t kDaysPerEra = 146097;       // 400 Gregorian years
constexpr int64_t kEpochShift = 719468;        // 03-01-0000 to 01-01-1970
}  // namespace

int64_t DaysFromDate(const Date& date) {
    const int64_t y = date.year - (date.month <= 2 ? 1 : 0);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t year_of_era = y - era * 400;                                    // [0, 399]
    const int64_t month_from_march = (date.month + 9) % 12;                       // [0, 11]
    const int64_t day_of_year = (153 * month_from_march + 2) / 5 + date.day - 1;  // [0, 365]
    const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;  // [0, 146096]
    return era * kDaysPerEra + day_of_era - kEpochShift;
}

Date DateFromDays(int64_t days) {
    const int64_t z = days + kEpochShift;
    const int64_t era = (z >= 0 ? z : z - (kDaysPerEra - 1)) / kDaysPerEra;
    const int64_t day_of_era = z - era * kDaysPerEra;                                                  // [0, 146096]
    const int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;  // [0, 399]
    const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);  // [0, 365]
    const int64_t month_from_march = (5 * day_of_year + 2) / 153;                                      // [0, 11]
    const int day = static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1);            // [1, 31]
    const int month = static_cast<int>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
    return {era * 400 + year_of_era + (month <= 2 ? 1 : 0), month, day};
}

int DaysInMonth(int64_t year, int month) {
    static constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kLengths[month - 1];
}

}  // namespace platform::civil
