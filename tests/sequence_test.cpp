// The main sequence on the simulated machine: end paths and their statuses,
// the watchdog, pauses, and the time zone report.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

#include "banner.h"
#include "calendar.h"
#include "simulated_run.h"
#include "zone.h"

namespace {

using namespace testing_support;

class Sequence : public ::testing::Test {
protected:
    void SetUp() override { sim::Reset("07-04-1993", "12:00:00"); }
};

TEST_F(Sequence, BannerThenEmptyLineThenReport) {
    const RunResult run = RunProgram();
    EXPECT_EQ(run.status, 1);  // KXPATH is not set
    // The fixture's July date gives the daylight line and the missing TZ the assumption of EST;
    // the missing KXPATH then ends the run with its message last.
    EXPECT_EQ(run.console, std::string(kClear) + kBanner +
                               "Daylight Savings Time is in effect.\n\n"
                               "Time Zone not set\n\nAssuming EST\n"
                               "KXPATH environment var not set\n");
    EXPECT_TRUE(sequence::BannerText().starts_with("VE-REVO 1.1 "));
    EXPECT_LE(sequence::BannerText().size(), 79u);
}

// Its cause on standard error is the whole report, on a line of its own even when the console's line is
// open.
TEST_F(Sequence, FaultBeforeTheTrapIsItsCauseOnStandardErrorAndStatus255) {
    EXPECT_EQ(platform::RunProgram([] { platform::Add16(32767, 1); }), 255);
    EXPECT_EQ(sim::Console(), "");
    EXPECT_EQ(sim::ErrorOutput(), "verevo: a number out of range: 32767 + 1 leaves 16 bits\n");
    sim::Reset();
    EXPECT_EQ(platform::RunProgram([] {
                  platform::Print("Daylight Savings Time is ");
                  platform::Add16(32767, 1);
              }),
              255);
    EXPECT_EQ(sim::Console(), "Daylight Savings Time is \n");
    EXPECT_EQ(sim::ErrorOutput(), "verevo: a number out of range: 32767 + 1 leaves 16 bits\n");
}

TEST_F(Sequence, FaultAfterTheTrapIsSomethingWentWrong) {
    // The directory does not exist, so the failure to open KX.CNF comes once the trap is set:
    // status 0 here, against 255 for a fault before it.
    sim::SetEnvironment("KXPATH", "C:\\NOWHERE");
    const RunResult run = RunProgram();
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.console.ends_with("Assuming EST\nSomething went wrong!\n")) << run.console;
    // The cause goes to standard error and the trace, never to the console.
    EXPECT_EQ(sim::ErrorOutput(), "verevo: C:\\NOWHERE\\KX.CNF: No such file or directory\n");
    ASSERT_FALSE(sim::TraceLines().empty());
    EXPECT_NE(sim::TraceLines().back().find("C:\\NOWHERE\\KX.CNF"), std::string::npos);
}

TEST_F(Sequence, BreakAtAnyStageEndsWithStatusZero) {
    // The breaks range from the very start to 59 s, just before the watchdog would end the run at
    // about 60 s with its own message.
    for (double at : {0.0, 0.3, 5.0, 59.0}) {
        SCOPED_TRACE(at);
        // SetUp runs once for the whole test, so each turn needs a machine of its own, without the
        // break and output of the last.
        sim::Reset("07-04-1993", "12:00:00");
        Configure("COM1\r\nMI AT~Z|\r\nTL 1000\r\n");
        sim::PeerReply("ATZ\r", "OK\r\n", 1.0);
        sim::PressBreak(at);
        const RunResult run = RunProgram();
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.console.ends_with("*Break*\n")) << run.console;
        EXPECT_FALSE(sim::SerialIsOpenNow());
    }
}

TEST_F(Sequence, TerminationEndsCleanlyWithItsStatus) {
    Configure();
    // No modem reply is scripted, so at 3 s the run is still in the init wait. 143 is 128 + 15,
    // the usual status for an end by SIGTERM.
    sim::SendTermination(3.0, 143);
    const RunResult run = RunProgram();
    EXPECT_EQ(run.status, 143);
    EXPECT_FALSE(sim::SerialIsOpenNow());
}

// A run that hangs in the init wait: ended at the sixth tick, about 60 s in.
double TimeoutAt(const std::string& date, const std::string& time, int hundredths) {
    sim::Reset(date, time, hundredths);
    Configure();
    const RunResult run = RunProgram();
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.console.ends_with("Initializing Modem  ... ATZ   ERROR: TIMEOUT!\n")) << run.console;
    EXPECT_EQ(sim::SerialWritten(), "ATZ\r");  // no hang-up commands
    EXPECT_FALSE(sim::SerialIsOpenNow());
    return sim::Now();
}

TEST_F(Sequence, WatchdogEndsAHungRunAtTheSixthTick) {
    EXPECT_NEAR(TimeoutAt("07-04-1993", "12:00:00", 0), 6 * sequence::kWatchdogPeriod, 1e-3);
    // Midnight during the run changes nothing.
    EXPECT_NEAR(TimeoutAt("07-04-1993", "23:59:40", 50), 6 * sequence::kWatchdogPeriod, 1e-3);
}

// The step for StepTheClockThenHang, which RunSequence calls with nothing but the Run; the test
// sets it before each run.
std::chrono::seconds clock_step{};

// A run that steps the clock 15 s in and then hangs in a long pause.
void StepTheClockThenHang(sequence::Run& run) {
    run = sequence::Run{};
    // This body takes the place of the program's own sequence, so it has to stamp the start and
    // arm the tick itself; without the tick nothing would end the hang.
    run.dialogue.StartTime = calendar::TakeStamp();
    platform::ArmTick(sequence::kWatchdogPeriod, sequence::Watchdog);
    calendar::Delay(15.0f);
    platform::StepClock(clock_step);
    // A whole day is far longer than six ticks, so the pause cannot run out before the watchdog
    // acts.
    calendar::Delay(86400.0f);
}

TEST_F(Sequence, WatchdogIgnoresTheClockBeingSetForwardOrBack) {
    // The step comes at 12:00:15: 105 s forward gives 12:02:00, 135 s back gives 11:58:00. The
    // first is longer than the whole limit and the second lands before the start, so a watchdog
    // that went by the clock would end the run too early or too late.
    const std::pair<std::chrono::seconds, const char*> cases[] = {{std::chrono::seconds{105}, "12:02:00"},
                                                                  {std::chrono::seconds{-135}, "11:58:00"}};
    for (const auto& [step, target] : cases) {
        sim::Reset("07-04-1993", "12:00:00");
        clock_step = step;
        sequence::Run run;
        EXPECT_EQ(sequence::RunSequence(run, StepTheClockThenHang), 0);
        EXPECT_EQ(sim::Console(), "ERROR: TIMEOUT!\n");
        EXPECT_NEAR(sim::Now(), 6 * sequence::kWatchdogPeriod, 1e-3) << target;
        ASSERT_EQ(sim::ClockSettings().size(), 1u);
        // Only HH:MM:SS is compared, as the pause ends a little after its 15 s and any fraction
        // would show that.
        EXPECT_EQ(sim::ClockSettings()[0].time.substr(0, 8), target);
    }
}

TEST(Delay, ReturnsOnlyOnceMoreThanItsDurationHasPassed) {
    struct Case {
        float seconds;
        double least;
        double most;
    };
    // A pause of 0 still has to wait for some time to pass, hence up to a millisecond. For -1 the
    // elapsed 0 is already more than the duration, so it returns at once and may take no time.
    const Case cases[] = {
        {0.0f, 0.0, 1e-3}, {-1.0f, 0.0, 0.0}, {1.2f, 1.2, 1.2 + 1e-3}, {2.0f, 2.0, 2.0 + 1e-3},
    };
    for (const Case& c : cases) {
        sim::Reset("07-04-1993", "23:59:59", 50);  // the 1.2 s pause crosses midnight
        const double start = sim::Now();
        calendar::Delay(c.seconds);
        const double took = sim::Now() - start;
        EXPECT_GE(took, c.least) << c.seconds;
        EXPECT_LE(took, c.most) << c.seconds;
    }
}

TEST(Delay, AnElapsedTimeEqualToTheDurationDoesNotEndIt) {
    sim::Reset();
    const calendar::Stamp stamp = calendar::TakeStamp();
    calendar::Delay(0.5f);
    EXPECT_GT(calendar::ElapsedSince(stamp), 0.5f);
}

TEST(Delay, ALongPauseIsEndedByTheWatchdog) {
    sim::Reset();
    sequence::Run run;
    EXPECT_EQ(sequence::RunSequence(run, [](sequence::Run& hung) {
                  hung.dialogue.StartTime = calendar::TakeStamp();
                  platform::ArmTick(sequence::kWatchdogPeriod, sequence::Watchdog);
                  // The pause is longer than a day, yet the tick has to get through while Delay is
                  // still waiting.
                  calendar::Delay(100000.0f);
              }),
              0);
    EXPECT_EQ(sim::Console(), "ERROR: TIMEOUT!\n");
    EXPECT_NEAR(sim::Now(), 6 * sequence::kWatchdogPeriod, 1e-3);
}

struct ZoneCase {
    const char* tz;  // nullptr: not set
    const char* date;
    int16_t offset;
    bool prints_est;
};

TEST(Zone, OffsetFromTheFirstDigitLessTheDaylightFlag) {
    // The offset is the first digit found, less 1 in daylight time: EST5EDT in July is 5 - 1 = 4,
    // and GMT0BST is 0 - 1 = -1. The sign is not read, so CET-1 gives 1, and neither is a second
    // digit, so HST10 gives 1. With no digit, as in GMT, the result is 0 even in July. Without TZ
    // the digit is 5.
    const ZoneCase cases[] = {
        {nullptr, "01-15-1993", 5, true}, {nullptr, "07-04-1993", 4, true}, {"", "07-04-1993", 4, true},
        {"EST5EDT", "07-04-1993", 4, false}, {"PST8PDT", "01-15-1993", 8, false},
        {"CET-1", "01-15-1993", 1, false},   {"HST10", "01-15-1993", 1, false},
        {"GMT0BST", "07-04-1993", -1, false}, {"GMT", "07-04-1993", 0, false},
    };
    for (const ZoneCase& c : cases) {
        sim::Reset(c.date, "12:00:00");
        if (c.tz != nullptr) sim::SetEnvironment("TZ", c.tz);
        sequence::ClockBefore before;
        sequence::Zone zone;
        sequence::CaptureOldValuesAndZone(before, zone);
        EXPECT_EQ(zone.UtcOffset, c.offset) << (c.tz ? c.tz : "(not set)") << " " << c.date;
        EXPECT_EQ(sim::Console(), c.prints_est ? "Time Zone not set\n\nAssuming EST\n" : "");
        EXPECT_EQ(before.OldDate, c.date);
        EXPECT_EQ(before.OldTime, "12:00:00");
    }
}

// A clock of a year the calendar does not count says so, and the run goes on.
TEST(Zone, DaylightReport) {
    // The years that count run from 1980 to 2047, and the cases stand on both sides of each end:
    // 12-31-1979 and 01-01-1980, 07-04-2047 and 07-04-2048.
    const std::pair<const char*, const char*> cases[] = {
        {"07-04-1993", "in effect."},
        {"01-15-1993", "NOT in effect."},
        {"01-01-1980", "NOT in effect."},
        {"07-04-2047", "in effect."},
        {"01-01-1970", "not known: the clock reads 01-01-1970."},
        {"12-31-1979", "not known: the clock reads 12-31-1979."},
        {"07-04-2048", "not known: the clock reads 07-04-2048."},
        {"07-04-2100", "not known: the clock reads 07-04-2100."},
        {"07-04-1500", "not known: the clock reads 07-04-1500."},
    };
    for (const auto& [date, line] : cases) {
        sim::Reset(date, "12:00:00");
        sequence::DaylightSavingReport();
        EXPECT_EQ(sim::Console(), std::string("Daylight Savings Time is ") + line + "\n\n") << date;
    }
}

// The rule at a moment of local standard time, against the calendar's own routine at the same clock
// reading (from 02:00 standard time on the first Sunday of April to 02:00 on the last Sunday of October):
// every hour of three years, and the seconds around both changes.
TEST(Zone, TheServicesRuleAgreesWithTheCalendarsRule) {
    using namespace std::chrono;
    // None of the three years is a leap year, so this holds 3 * 8760 hours and 3 * 2 * 3 seconds
    // around the changes, 26298 moments.
    std::vector<sys_seconds> moments;
    for (const int y : {1993, 2026, 2047}) {
        for (sys_seconds t = sys_days{year{y} / 1 / 1}; t < sys_days{year{y + 1} / 1 / 1}; t += hours{1}) {
            moments.push_back(t);
        }
        for (const sys_days change : {sys_days{year{y} / April / Sunday[1]}, sys_days{year{y} / October / Sunday[last]}}) {
            // These are 01:59:59, 02:00:00 and 02:00:01, which show on which side the change
            // itself falls; the hourly moments alone would miss a rule that is a second late.
            for (const int s : {-1, 0, 1}) moments.push_back(change + hours{2} + seconds{s});
        }
    }
    for (const sys_seconds t : moments) {
        // sys_seconds serves here as plain local standard time: the same reading goes to one rule
        // as a count of seconds since 1970 and to the other through the simulated clock.
        const int64_t count = t.time_since_epoch().count();
        const year_month_day date{floor<days>(t)};
        const int64_t of_day = (t - floor<days>(t)).count();
        char text[16];
        std::snprintf(text, sizeof text, "%02u-%02u-%04d", static_cast<unsigned>(date.month()),
                      static_cast<unsigned>(date.day()), static_cast<int>(date.year()));
        char time[16];
        // For 7199 seconds of the day: 7199 / 3600 = 1, 119 % 60 = 59 and 7199 % 60 = 59, so
        // 01:59:59.
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", static_cast<int>(of_day / 3600),
                      static_cast<int>(of_day / 60 % 60), static_cast<int>(of_day % 60));
        sim::Reset(text, time);
        // IsDaylightTime needs two strings to work with; their contents are not looked at
        // afterwards.
        std::string scratch_date, scratch_time;
        ASSERT_EQ(sequence::DaylightFlagAt(count), calendar::IsDaylightTime(scratch_date, scratch_time))
            << text << " " << time;
    }
}

}  // namespace
