// The virtual clock that the tests and demonstrations use: its start, its
// strings, and the settings it refuses.
#include <gtest/gtest.h>

#include "platform.h"
#include "posix/clock.h"

namespace {

// Clock strings and settings on the virtual clock that the platform tests' main
// (platform_test_main.cpp) selects, made afresh for each test.
class VirtualClock : public ::testing::Test {
protected:
    void SetUp() override { platform::posix::UseClock(nullptr); }
    void TearDown() override { platform::posix::UseClock(nullptr); }
};

TEST_F(VirtualClock, StartsAtTheGivenTimeAndIsSetInsideTheProcess) {
    EXPECT_EQ(platform::ClockDate(), "07-04-1993");
    EXPECT_EQ(platform::ClockTime().substr(0, 5), "12:00");
    platform::SetClockTime("9:05:07");
    EXPECT_EQ(platform::ClockTime().substr(0, 7), "09:05:0");
    EXPECT_GE(platform::SecondsSinceMidnight(), 9 * 3600 + 5 * 60 + 7);
    EXPECT_LT(platform::SecondsSinceMidnight(), 9 * 3600 + 5 * 60 + 9);
    platform::SetClockDate("1-13-1993");
    EXPECT_EQ(platform::ClockDate(), "01-13-1993");
    EXPECT_EQ(platform::ClockTime().substr(0, 7), "09:05:0");  // the date leaves the time alone
}

// A delay correction's fraction is set with the seconds.
TEST_F(VirtualClock, TakesAFractionOfTheSecond) {
    platform::SetClockTime("9:05:07.25");
    EXPECT_GE(platform::SecondsSinceMidnight(), 9 * 3600 + 5 * 60 + 7.25);
    EXPECT_LT(platform::SecondsSinceMidnight(), 9 * 3600 + 5 * 60 + 8);
    EXPECT_EQ(platform::ClockDate(), "07-04-1993");
}

TEST_F(VirtualClock, RefusesBadFieldsAndDatesOutside1980To2099) {
    for (const char* time : {"24:00:00", "12:60:00", "12:00:60", "1:2", "a:00:00", "12:00:00:00", "123:00:00",
                             "", "12:00:", "12:00:00.", "12:00:00.x", "12:00:00.1234567890", "12:00:00.5.5",
                             "12:00.5:00"}) {
        EXPECT_THROW(platform::SetClockTime(time), platform::Fault) << time;
    }
    for (const char* date : {"13-01-1993", "02-30-1993", "02-29-1993", "1-1-1979", "1-1-2100", "1-1-93",
                             "01/01/1993", "0-1-1993", "1-0-1993", "111-1-1993"}) {
        EXPECT_THROW(platform::SetClockDate(date), platform::Fault) << date;
    }
    EXPECT_NO_THROW(platform::SetClockDate("2-29-2000"));
    EXPECT_NO_THROW(platform::SetClockDate("12-31-2099"));
}

TEST(ClockStart, ParsesItsFormOnly) {
    using platform::posix::ParseClockStart;
    EXPECT_DOUBLE_EQ(ParseClockStart("01-01-1970 00:00:01"), 1.0);
    EXPECT_DOUBLE_EQ(ParseClockStart("01-02-1970 01:00:00"), 86400.0 + 3600.0);
    for (const char* bad : {"1970-01-01 00:00:00", "02-30-1993 00:00:00", "01-01-1993 24:00:00", "01-01-1993",
                            "01-01-1993 00:00:00x"}) {
        EXPECT_THROW(ParseClockStart(bad), platform::Fault) << bad;
    }
}

}  // namespace
