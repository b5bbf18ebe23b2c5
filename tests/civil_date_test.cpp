// The civil dates that the program and the emulator share, against days
// counted by hand.
#include "civil_date.h"

#include <gtest/gtest.h>

#include <chrono>

#include "known_days.h"

namespace {

using namespace std::chrono;
using testing_support::KnownDay;
using testing_support::KnownDayOf;
using testing_support::kKnownDays;

year_month_day DateOf(const KnownDay& known) {
    return year{known.year} / month{static_cast<unsigned>(known.month)} / day{static_cast<unsigned>(known.day)};
}

// Seconds since 01-01-1970 at second_of_day into the known day mjd; MJD 40587
// is 01-01-1970 by the table's own count.
double CountAt(int mjd, double second_of_day) {
    return static_cast<double>(KnownDayOf(mjd).mjd - KnownDayOf(40587).mjd) * 86400.0 + second_of_day;
}

TEST(CivilDate, KnownDaysBothWaysAndTheirDayOfTheYear) {
    for (const KnownDay& known : kKnownDays) {
        EXPECT_EQ(civil::DateOfMjd(known.mjd), DateOf(known)) << known.mjd;
        EXPECT_EQ(civil::MjdOf(DateOf(known)), known.mjd) << known.mjd;
        EXPECT_EQ(civil::DayOfYear(DateOf(known)), known.day_of_year) << known.mjd;
    }
}

struct SplitCase {
    int mjd;              // the day the count falls in
    double second;        // and the seconds into it
};

// Either side of midnight, either side of 1970 (where truncating division
// would give the wrong day), and far before it.
constexpr SplitCase kSplitCases[] = {
    {40587, 0},     {40587, 0.25},     {40587, 86399}, {40586, 86399}, {40586, 86399.75}, {40586, 0},
    {0, 0},         {0, 43200.5},      {44239, 0},     {49168, 86399}, {49169, 0},        {99999, 86399},
};

TEST(CivilDate, SplitsSecondsIntoTheDayAndTheSecondsIntoIt) {
    for (const SplitCase& c : kSplitCases) {
        const double count = CountAt(c.mjd, c.second);
        const sys_days expected{DateOf(KnownDayOf(c.mjd))};
        const civil::DayAndSeconds<double> moment = civil::Split(count);
        EXPECT_EQ(moment.day, expected) << count;
        EXPECT_DOUBLE_EQ(moment.seconds, c.second) << count;
        if (c.second != static_cast<double>(static_cast<int64_t>(c.second))) continue;
        const civil::DayAndSeconds<int64_t> whole = civil::Split(static_cast<int64_t>(count));
        EXPECT_EQ(whole.day, expected) << count;
        EXPECT_EQ(whole.seconds, static_cast<int64_t>(c.second)) << count;
        EXPECT_EQ(civil::FirstSecondOf(expected), static_cast<int64_t>(CountAt(c.mjd, 0))) << count;
    }
}

// Weekdays from 01-01-1980, a Tuesday. 1992, a leap year, began on a Wednesday
// and so has 53 weeks; 1993 began on a Friday, its first Thursday the 7th.
// 1990 began on a Monday, 1991 on a Tuesday; 2026 begins on a Thursday (53
// weeks), 2027 on a Friday.
struct WeekCase {
    year_month_day date;
    int week;
};

TEST(CivilDate, IsoWeeksAcrossTheTurnOfTheYear) {
    const WeekCase cases[] = {
        {1990y / 1 / 1, 1},     {1990y / 12 / 31, 1},  {1992y / 12 / 31, 53}, {1993y / 1 / 1, 53},
        {1993y / 1 / 3, 53},    {1993y / 1 / 4, 1},    {1993y / 1 / 14, 2},   {2026y / 12 / 23, 52},
        {2026y / 12 / 31, 53},  {2027y / 1 / 3, 53},   {2027y / 1 / 4, 1},
    };
    for (const WeekCase& c : cases) EXPECT_EQ(civil::IsoWeek(c.date), c.week) << sys_days{c.date}.time_since_epoch();
}

}  // namespace
