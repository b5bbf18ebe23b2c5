// The virtual clock that the tests and demonstrations use: its start, its
// strings, and the steps it refuses.
#include <gtest/gtest.h>

#include <chrono>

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

TEST_F(VirtualClock, StartsAtTheGivenTimeAndIsSteppedInsideTheProcess) {
    using namespace std::chrono;
    EXPECT_EQ(platform::ClockDate(), "07-04-1993");
    EXPECT_EQ(platform::ClockTime().substr(0, 5), "12:00");
    // Back to the morning of another day, with a fraction: to 01-13-1993 09:05:07.25.
    platform::StepClock(-days{172} - hours{2} - minutes{54} - seconds{53} + milliseconds{250});
    EXPECT_EQ(platform::ClockDate(), "01-13-1993");
    EXPECT_EQ(platform::ClockTime().substr(0, 7), "09:05:0");
}

// The new time's date must be one the clock takes; a refusal sets nothing.
TEST_F(VirtualClock, RefusesToStepOutside1980To2099) {
    using namespace std::chrono;
    const double start = platform::ClockReading();
    // 07-04-1993 12:00 less 4934 days is 12-31-1979 12:00; plus 38897 days, 01-01-2100 12:00.
    for (const microseconds offset : {microseconds{-days{4934}}, microseconds{days{38897}}}) {
        EXPECT_THROW(platform::StepClock(offset), platform::Fault) << offset.count();
        EXPECT_NEAR(platform::ClockReading(), start, 1.0);
    }
    platform::StepClock(-days{4933});
    EXPECT_EQ(platform::ClockDate(), "01-01-1980");
    platform::StepClock(days{4933 + 38896});
    EXPECT_EQ(platform::ClockDate(), "12-31-2099");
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
