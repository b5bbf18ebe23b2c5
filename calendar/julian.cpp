// Julian day numbers (the integer conversion of ACM Algorithm 199) and
// weekday names.
#include "calendar.h"
#include "platform.h"

namespace calendar {
namespace {

// The first year that the Gregorian conversion accepts.
constexpr int16_t kFirstGregorianYear = 1583;
// 146097 days in 400 Gregorian years; 1461 days in four years with one leap day.
constexpr int32_t kDaysIn400Years = 146097;
constexpr int32_t kDaysIn4Years = 1461;
// Julian day number of 1 March of the year 0 of the March-based count.
constexpr int32_t kMarchEpoch = 1721119;

static_assert(kDaysIn400Years == 400 * 365 + 97);

}  // namespace

int32_t Date2Julian(const std::string& date) {
    int16_t m = DateMonth(date);  // [-9, 99] for a two-character field
    const int16_t d = DateDay(date);
    int16_t y = DateYear(date);
    if (y < kFirstGregorianYear) {
        platform::PrintLine("Date2Julian: Year is less than 1583");
        platform::End(0);
    }
    // The year begins in March: March is month 0, February month 11 of the year before.
    if (m > 2) {
        m = static_cast<int16_t>(m - 3);
    } else {
        m = static_cast<int16_t>(m + 9);
        y = static_cast<int16_t>(y - 1);  // y >= 1583, so no overflow
    }
    const int16_t c = static_cast<int16_t>(y / 100);  // centuries, [15, 327]
    const int16_t a = static_cast<int16_t>(y % 100);  // years into the century, [0, 99]
    // (153 m + 2) \ 5 counts the days from 1 March to the first of month m; with m <= 108 it fits 16 bits.
    const int16_t day_of_year = static_cast<int16_t>((153 * m + 2) / 5 + d);
    return (kDaysIn400Years * c) / 4 + (kDaysIn4Years * a) / 4 + int32_t{day_of_year} + kMarchEpoch;
}

std::string Date2DayName(const std::string& date) {
    static const char* const kNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                         "Friday", "Saturday", "Sunday"};
    const int32_t j = Date2Julian(date);
    return kNames[j % 7];  // j > 0 for every accepted year
}

}  // namespace calendar
