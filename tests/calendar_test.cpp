// Calendar arithmetic against its worked examples and against std::chrono.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "calendar.h"
#include "platform.h"
#include "simulated.h"

namespace {

using namespace std::chrono;

std::string DateString(const year_month_day& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u-%02u-%04d", static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(date.year()));
    return text;
}

// Runs body as a program on a fresh simulated machine; returns its status.
int RunOnMachine(void (*body)(), const std::string& date = "07-04-1993", const std::string& time = "12:00:00") {
    platform::simulated::Reset(date, time);
    return platform::RunProgram(body);
}

struct JulianCase {
    const char* date;
    int32_t julian;
    const char* weekday;
};

TEST(Date2Julian, WorkedExamplesAndRollOver) {
    const JulianCase cases[] = {
        {"04-04-1993", 2449082, "Sunday"},    {"01-01-1980", 2444240, "Tuesday"},
        {"01-01-2000", 2451545, "Saturday"},  {"02-29-2000", 2451604, "Tuesday"},
        {"12-31-2047", 2469076, "Tuesday"},   {"01-01-1583", 2299239, "Saturday"},
        {"13-01-1993", 2449354, "Saturday"},  {"00-15-1993", 2448972, "Tuesday"},
        {"02-30-1993", 2449049, "Tuesday"},   {"01-01-10000", 5373485, "Saturday"},
    };
    for (const JulianCase& c : cases) {
        EXPECT_EQ(calendar::Date2Julian(c.date), c.julian) << c.date;
        EXPECT_EQ(calendar::Date2DayName(c.date), c.weekday) << c.date;
    }
}

TEST(Date2Julian, AgreesWithChronoFrom1583To9999) {
    // 2440588 is the Julian day number of 01-01-1970, where sys_days counts from.
    for (sys_days day = sys_days{year{1583} / January / 1}; day <= sys_days{year{9999} / December / 31};
         day += days{1}) {
        const std::string date = DateString(year_month_day{day});
        const int32_t expected = static_cast<int32_t>(day.time_since_epoch().count()) + 2440588;
        ASSERT_EQ(calendar::Date2Julian(date), expected) << date;
        const unsigned iso = weekday{day}.iso_encoding();  // Monday 1 .. Sunday 7
        static const char* const kNames[] = {"", "Monday", "Tuesday", "Wednesday", "Thursday",
                                             "Friday", "Saturday", "Sunday"};
        ASSERT_EQ(calendar::Date2DayName(date), kNames[iso]) << date;
    }
}

TEST(Fields, ReadAtFixedPositionsAsNumbers) {
    EXPECT_EQ(calendar::DateMonth("07-04-1993"), 7);
    EXPECT_EQ(calendar::DateDay("07-04-1993"), 4);
    EXPECT_EQ(calendar::DateYear("07-04-1993"), 1993);
    EXPECT_EQ(calendar::DateYear("4-4-1993"), 93);  // the seventh character on
    EXPECT_EQ(calendar::DateMonth(" 7-04-1993"), 7);
    EXPECT_EQ(calendar::DateMonth("xx-04-1993"), 0);
    EXPECT_EQ(calendar::DateMonth(""), 0);
}

TEST(Fields, AYearBeyond16BitsIsTheOverflowFault) {
    EXPECT_THROW(calendar::DateYear("01-01-40000"), platform::Fault);
    try {
        calendar::Date2Julian("01-01-99999");
        FAIL();
    } catch (const platform::Fault& fault) {
        EXPECT_STREQ(fault.what(), "Overflow");
    }
}

TEST(RangeMessages, EndTheProgramWithStatusZero) {
    struct Case {
        void (*body)();
        const char* message;
    };
    const Case cases[] = {
        {[] { calendar::Date2Julian("12-31-1582"); }, "Date2Julian: Year is less than 1583\n"},
        {[] { calendar::Date2Julian("01-01-xxxx"); }, "Date2Julian: Year is less than 1583\n"},
        {[] { calendar::Date2DayName("4-4-1993"); }, "Date2Julian: Year is less than 1583\n"},
        {[] { calendar::TimeDate2Second("00:00:00", "12-31-1582"); }, "Date2Julian: Year is less than 1583\n"},
        {[] { calendar::TimeDate2Second("00:00:00", "01-01-2048"); }, "TimeDate2Second: not in range 1980 to 2047\n"},
        {[] { calendar::TimeDate2Second("12:00:00", "12-31-1979"); }, "TimeDate2Second: not in range 1980 to 2047\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunOnMachine(c.body), 0) << c.message;
        EXPECT_EQ(platform::simulated::Console(), c.message);
    }
}

TEST(TimeDate2Second, WorkedExamples) {
    struct Case {
        const char* time;
        const char* date;
        int32_t seconds;
    };
    const Case cases[] = {
        {"12:34:56", "01-01-2000", 631197296}, {"00:00:00", "01-01-1980", 0},
        {"02:00:00", "04-04-1993", 418356000}, {"02:00:00", "10-31-1993", 436500000},
        {"23:59:59", "12-31-2047", 2145916799}, {"24:00:00", "01-01-1980", 86400},
        {"00:00:00", "01-02-1980", 86400},     {"7:35:09", "01-01-1980", 25509},
        {"99:99:99", "12-31-2047", 2146192839},
    };
    for (const Case& c : cases) EXPECT_EQ(calendar::TimeDate2Second(c.time, c.date), c.seconds) << c.time << " " << c.date;
}

int16_t DaylightAt(const std::string& date, const std::string& time) {
    platform::simulated::Reset(date, time);
    std::string working_date = "01-15-1993", working_time = "12:00:00";
    const int16_t flag = calendar::IsDaylightTime(working_date, working_time);
    EXPECT_EQ(working_date, date);
    EXPECT_EQ(working_time, time);
    return flag;
}

TEST(IsDaylightTime, StrictBoundariesOfTheRule) {
    struct Case {
        const char* date;
        const char* time;
        int16_t flag;
    };
    const Case cases[] = {
        {"04-04-1993", "02:00:00", 0}, {"04-04-1993", "02:00:01", 1}, {"10-31-1993", "01:59:59", 1},
        {"10-31-1993", "02:00:00", 0}, {"01-15-1993", "12:00:00", 0}, {"07-04-1993", "12:00:00", 1},
        {"12-31-1993", "23:59:59", 0},
        // Both searches reach the ends of their seven days.
        {"04-01-1990", "02:00:01", 1}, {"03-31-1990", "23:59:59", 0}, {"04-07-1985", "02:00:01", 1},
        {"04-06-1985", "12:00:00", 0}, {"10-25-1981", "01:59:59", 1}, {"10-25-1981", "02:00:00", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(DaylightAt(c.date, c.time), c.flag) << c.date << " " << c.time;
}

TEST(IsDaylightTime, AgreesWithNewYorkZoneData1987To2006) {
    // The years in which this rule was the law of the United States.
    for (sys_days day = sys_days{year{1987} / January / 1}; day <= sys_days{year{2006} / December / 31};
         day += days{1}) {
        for (int hour : {0, 5, 12, 23}) {
            // 12:00 UTC-ish is far from 02:00 local on every day; read the zone at local noon-ish hours.
            const std::string date = DateString(year_month_day{day});
            char time[16];
            std::snprintf(time, sizeof time, "%02d:30:00", hour);
            tm local{};
            local.tm_year = static_cast<int>(year_month_day{day}.year()) - 1900;
            local.tm_mon = static_cast<int>(static_cast<unsigned>(year_month_day{day}.month())) - 1;
            local.tm_mday = static_cast<int>(static_cast<unsigned>(year_month_day{day}.day()));
            local.tm_hour = hour;
            local.tm_min = 30;
            local.tm_isdst = -1;
            // The zone data under TZ of the test's own; the simulated machine's clock then reads the date and
            // time as they stand (its Reset makes its zone UTC again).
            setenv("TZ", "America/New_York", 1);
            tzset();
            mktime(&local);
            ASSERT_EQ(DaylightAt(date, time), local.tm_isdst > 0 ? 1 : 0) << date << " " << time;
        }
    }
}

TEST(IsDaylightTime, AClockIn2048EndsWithTheRangeMessage) {
    EXPECT_EQ(RunOnMachine([] {
                  std::string date, time;
                  calendar::IsDaylightTime(date, time);
              }, "06-01-2048"),
              0);
    EXPECT_EQ(platform::simulated::Console(), "TimeDate2Second: not in range 1980 to 2047\n");
}

TEST(Mjd2Date, EdgeCases) {
    struct Case {
        int32_t mjd;
        const char* date;
    };
    const Case cases[] = {
        {0, "11-17-1858"},       {-1, "11-16-1858"},        {44239, "1-1-1980"},     {49000, "1-13-1993"},
        {49352, "12-31-1993"},   {49353, "1-1-1994"},       {50000, "10-10-1995"},   {51603, "2-29-2000"},
        {51604, "3-1-2000"},     {88068, "12-31-2099"},     {99999, "8-31-2132"},    {-100840, "10-15-1582"},
        {-100841, "10-4-1582"},  {-678577, "1-1-1"},        {-678942, "1-2--1"},
    };
    for (const Case& c : cases) {
        std::string date = "left over";
        calendar::Mjd2Date(c.mjd, date);
        EXPECT_EQ(date, c.date) << c.mjd;
    }
}

TEST(Mjd2Date, AgreesWithChronoOverTheGregorianRangeTo99999) {
    // MJD 0 is 11-17-1858; -100840 is the first Gregorian day.
    const sys_days mjd_epoch = sys_days{year{1858} / November / 17};
    for (int32_t mjd = -100840; mjd <= 99999; ++mjd) {
        const year_month_day expected{mjd_epoch + days{mjd}};
        const std::string text = std::to_string(static_cast<unsigned>(expected.month())) + "-" +
                                 std::to_string(static_cast<unsigned>(expected.day())) + "-" +
                                 std::to_string(static_cast<int>(expected.year()));
        std::string date;
        calendar::Mjd2Date(mjd, date);
        ASSERT_EQ(date, text) << mjd;
    }
}

TEST(Mjd2Date, AJulianDayBeyond32BitsIsTheOverflowFault) {
    std::string date;
    EXPECT_THROW(calendar::Mjd2Date(INT32_MAX - 2400000, date), platform::Fault);
}

}  // namespace
