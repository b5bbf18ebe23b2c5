// The delay correction (VEREVO_DELAY) added to the time set, on the
// simulated machine.
#include <gtest/gtest.h>

#include "call_with.h"

namespace {

using namespace testing_support;

struct DelayCase {
    const char* name;
    const char* delay;
    const char* before;    // USNO, the line of the second before
    const char* line;      // USNO, captured a half second before its marker
    const char* set_time;  // as the clock reads right after, HH:MM:SS.hh: the delay and the marker's 10.03 ms
    const char* set_date;
};

class Delays : public ::testing::TestWithParam<DelayCase> {};

TEST_P(Delays, AreAddedToTheTimeSetAndCarryTheDate) {
    const DelayCase& c = GetParam();
    CallWith("VEREVO_DELAY", c.delay, c.before, c.line);
    const auto settings = sim::ClockSettings();
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0].time, c.set_time);
    EXPECT_EQ(settings[0].date, c.set_date);
}

const DelayCase kDelayCases[] = {
    {"None", "0", "49002 015 170506 UTC", "49002 015 170507 UTC", "12:05:07.01", "01-15-1993"},
    {"FortyFiveMilliseconds", "0.045", "49002 015 170506 UTC", "49002 015 170507 UTC", "12:05:07.05", "01-15-1993"},
    {"Negative", "-.25", "49002 015 170506 UTC", "49002 015 170507 UTC", "12:05:06.76", "01-15-1993"},
    {"AWholeSecondWithASign", "+1", "49002 015 170506 UTC", "49002 015 170507 UTC", "12:05:08.01", "01-15-1993"},
    {"BackOverLocalMidnight", "-0.5", "49003 016 045959 UTC", "49003 016 050000 UTC", "23:59:59.51", "01-15-1993"},
    {"OnOverLocalMidnight", "1.5", "49003 016 045958 UTC", "49003 016 045959 UTC", "00:00:00.51", "01-16-1993"},
    {"OnOverTheLastDayOfAYear", "10", "49353 001 045954 UTC", "49353 001 045955 UTC", "00:00:05.01", "01-01-1994"},
};

INSTANTIATE_TEST_SUITE_P(Table, Delays, ::testing::ValuesIn(kDelayCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
