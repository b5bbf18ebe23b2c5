// The main sequence on the simulated machine: end paths and their statuses,
// the watchdog, pauses, and the time zone report.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

#include "banner.h"
#include "calendar.h"
#include "result_lines.h"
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
    EXPECT_EQ(run.console, std::string(kClear) + kBanner +
                               "Daylight Savings Time is NOT in effect.\n\n"
                               "Time Zone not set\n\nAssuming UTC\n"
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
    sim::SetEnvironment("KXPATH", "C:\\NOWHERE");
    const RunResult run = RunProgram();
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.console.ends_with("Assuming UTC\nSomething went wrong!\n")) << run.console;
    // The cause goes to standard error and the trace, never to the console.
    EXPECT_EQ(sim::ErrorOutput(),
              "verevo: C:\\NOWHERE\\KX.CNF: No such file or directory\nverevo: result=fault\n");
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
// A run that hangs in the pauses of its initialisation string, a minute of them, whose answer it never gets
// to wait for.
double TimeoutAt(const std::string& date, const std::string& time, int hundredths) {
    sim::Reset(date, time, hundredths);
    Configure("COM1\r\nMI ATZ|~~~~~~~~~~~~|\r\nTL 5000\r\n");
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
    // Value-initialised rather than braced: g++ 12 at -O3 warns, wrongly, of an uninitialised string in
    // the braced temporary.
    run = sequence::Run();
    run.dialogue.StartTime = calendar::TakeStamp();
    platform::ArmTick(sequence::kWatchdogPeriod, [&run] { sequence::Watchdog(run); });
    calendar::Delay(15.0f);
    platform::StepClock(clock_step);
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
                  platform::ArmTick(sequence::kWatchdogPeriod, [&hung] { sequence::Watchdog(hung); });
                  calendar::Delay(100000.0f);
              }),
              0);
    EXPECT_EQ(sim::Console(), "ERROR: TIMEOUT!\n");
    EXPECT_NEAR(sim::Now(), 6 * sequence::kWatchdogPeriod, 1e-3);
}

// Local time by the zone data: the clock started at a local time in the zone keeps the UTC moment that the
// zone data gives it (counted here with `date` against the machine's tzdata), and shows that moment back in
// the zone, with the daylight-saving line by the zone's offsets of the year.
struct ZoneCase {
    const char* tz;  // nullptr: not set
    const char* date;
    const char* time;  // the clock's local start
    int64_t utc;       // the UTC seconds of that moment by the zone data
    bool daylight;
    const char* console;  // what capturing the zone prints
    const char* errors;   // and says on standard error
};

TEST(Zone, LocalTimeByTheMachinesZoneRules) {
    const char* kNamesNone = "verevo: TZ=America/Nowhere names no zone on this machine; local times are UTC\n";
    const ZoneCase cases[] = {
        {"America/New_York", "03-20-2027", "08:00:00", 1805544000, true, "", ""},
        {"America/New_York", "11-05-2027", "08:00:00", 1825416000, true, "", ""},
        {"EST5EDT", "03-20-2027", "08:00:00", 1805544000, true, "", ""},
        {"Europe/Berlin", "07-01-2027", "14:00:00", 1814443200, true, "", ""},
        {"CET-1CEST,M3.5.0,M10.5.0/3", "07-01-2027", "14:00:00", 1814443200, true, "", ""},
        // Irish winter is GMT, which the zone data marks as the daylight time of Irish standard time.
        {"Europe/Dublin", "01-15-2027", "12:00:00", 1800014400, false, "", ""},
        {"Europe/Dublin", "07-01-2027", "13:00:00", 1814443200, true, "", ""},
        {"Asia/Kolkata", "01-15-2027", "17:30:00", 1800014400, false, "", ""},
        {"Australia/Lord_Howe", "01-15-2027", "23:00:00", 1800014400, true, "", ""},
        {"Pacific/Chatham", "01-16-2027", "01:45:00", 1800014400, true, "", ""},
        {"UTC", "06-15-2027", "12:00:00", 1813060800, false, "", ""},
        {"", "06-15-2027", "12:00:00", 1813060800, false, "", ""},
        {"America/Nowhere", "06-15-2027", "12:00:00", 1813060800, false, "", kNamesNone},
        {nullptr, "06-15-2027", "12:00:00", 1813060800, false, "Time Zone not set\n\nAssuming UTC\n", ""},
    };
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(std::string(c.tz ? c.tz : "(not set)") + " " + c.date);
        sim::Reset(c.date, c.time);
        if (c.tz != nullptr) sim::SetEnvironment("TZ", c.tz);
        EXPECT_DOUBLE_EQ(platform::ClockReading(), static_cast<double>(c.utc));
        sequence::DaylightSavingReport();
        EXPECT_EQ(sim::Console(), std::string("Daylight Savings Time is ") + (c.daylight ? "" : "NOT ") +
                                      "in effect.\n\n");
        sequence::ClockBefore before;
        sequence::CaptureOldValuesAndZone(before);
        EXPECT_EQ(sim::Console().substr(sim::Console().find("\n\n") + 2), c.console);
        EXPECT_EQ(sim::ErrorOutput(), c.errors);
        EXPECT_EQ(before.OldDate, c.date);
        EXPECT_EQ(before.OldTime, c.time);
    }
}

// The line is said for a clock of any year, also one that has lost its time.
TEST(Zone, DaylightReportForAClockOfAnyYear) {
    const std::pair<const char*, const char*> cases[] = {
        {"07-04-1993", "in effect."},     {"01-15-1993", "NOT in effect."}, {"01-01-1970", "NOT in effect."},
        {"07-04-2048", "in effect."},     {"07-04-2100", "in effect."},     {"01-15-2100", "NOT in effect."},
    };
    for (const auto& [date, line] : cases) {
        sim::Reset(date, "12:00:00");
        sim::SetEnvironment("TZ", "America/New_York");
        sequence::DaylightSavingReport();
        EXPECT_EQ(sim::Console(), std::string("Daylight Savings Time is ") + line + "\n\n") << date;
    }
}

// An hour that a change of season skips is moved forward by the change, as mktime moves it: 02:30 on
// 14 March 2027 in New York is 03:30 EDT.
TEST(Zone, ALocalStartInTheHourThatSpringSkips) {
    sim::Reset("03-14-2027", "02:30:00");
    sim::SetEnvironment("TZ", "America/New_York");
    EXPECT_DOUBLE_EQ(platform::ClockReading(), 1805009400.0);
    EXPECT_EQ(platform::ClockTime(), "03:30:00");
}

}  // namespace
