// The agreement of consecutive markers: faults of the line on the simulated
// machine, each row saying which markers the call takes and what the clock is
// set to when; and the rule of consecutive seconds on its own.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "agreement.h"
#include "known_days.h"
#include "samples.h"
#include "service_lines.h"
#include "simulated_run.h"

namespace {

using namespace testing_support;
using sequence::Service;
using sequence::TakenSample;
using sequence::TimeCode;

// 30 June 1993, a day that ended in a leap second, and the day after.
constexpr int kJune30 = 49168;
constexpr int kJuly1 = 49169;

enum class Leap { kNone, kInserted, kDeleted };  // at the end of 30 June

// The seconds (ss) of the lines of the samples, or of those bridged, in the order taken: "ss ss ...".
std::string SecondsOf(const std::vector<TakenSample>& samples, bool bridged_only = false) {
    std::string seconds;
    for (const TakenSample& sample : samples) {
        if (bridged_only && !sample.bridged) continue;
        char ss[12];
        std::snprintf(ss, sizeof ss, "%02d", sample.line.second);
        seconds += (seconds.empty() ? "" : " ") + std::string(ss);
    }
    return seconds;
}

// The labels of the service's seconds from hh:mm:ss of 30 June on, as the service counts them.
std::vector<TimeCode> Labels(int hour, int minute, int second, int count, Leap leap) {
    std::vector<TimeCode> labels;
    TimeCode code{sequence::kUsno, kJune30, hour, minute, second, 0};
    for (int i = 0; i < count; ++i) {
        labels.push_back(code);
        const bool last_second = code.mjd == kJune30 && code.hour == 23 && code.minute == 59;
        if (last_second && code.second == 59 && leap == Leap::kInserted) {
            code.second = 60;
        } else if (last_second && code.second >= (leap == Leap::kDeleted ? 58 : 59)) {
            code = {sequence::kUsno, kJuly1, 0, 0, 0, 0};
        } else if (++code.second == 60) {
            code.second = 0;
            if (++code.minute == 60) {
                code.minute = 0;
                ++code.hour;
            }
        }
        // The announcement stands until the leap second is past.
        const int16_t announced = leap == Leap::kInserted ? 1 : leap == Leap::kDeleted ? 2 : 0;
        labels.back().leap = labels.back().mjd == kJune30 ? announced : 0;
    }
    return labels;
}

// USNO's line "jjjjj nnn hhmmss UTC", without its line end.
std::string UsnoLine(const TimeCode& t) {
    char text[96];
    std::snprintf(text, sizeof text, "%05d %03d %02d%02d%02d UTC", t.mjd, KnownDayOf(t.mjd).day_of_year, t.hour,
                  t.minute, t.second);
    return text;
}

// ACTS's line up to its marker, "JJJJJ YR-MO-DA HH:MM:SS TT L DUT1 msADV UTC(NIST) ".
std::string ActsLine(const TimeCode& t) {
    const KnownDay& date = KnownDayOf(t.mjd);
    char text[128];
    std::snprintf(text, sizeof text, "%05d %02d-%02d-%02d %02d:%02d:%02d 50 %d +.1 045.0 UTC(NIST) ", t.mjd,
                  date.year % 100, date.month, date.day, t.hour, t.minute, t.second, t.leap);
    return text;
}

enum class Fault {
    kNone,
    kDigit,  // the line's digit at column is replaced by digit
    kLate,   // the marker comes late seconds after its second; seconds whose line would come meanwhile are lost
    kBurst,  // noise instead of the line
};

constexpr int kEveryMarker = -1;

struct FaultCase {
    const char* name;
    Service service;   // USNO '*', ACTS '#'
    const char* from;  // the first second, hh:mm:ss of 30 June UTC
    Leap leap;
    int seconds;       // seconds the service sends, one each second from 6.5 s on
    const char* samples;  // VEREVO_SAMPLES, nullptr for the default
    int fault_at;      // the marker (from 0) the fault is put on, or kEveryMarker
    Fault fault;
    int column = 0;    // kDigit: the column (from 1) of the line and the digit put there
    char digit = 0;
    double late = 0;   // kLate: seconds
    std::string taken{};         // the seconds (ss) of the markers taken, in order
    const char* set = nullptr;   // the time the clock reads right after it is set (UTC); nullptr: not set
    const char* set_date = "06-30-1993";
    double set_at_marker = 0;    // when it is set, in seconds from the first marker: a marker's pass, or a byte after
    const char* estimate = nullptr;  // the trace's estimate offset, when the row is about it
    int lost = 0;  // the seconds right before the faulty marker that never come, their lines and markers lost
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

constexpr double kFirstMarker = 6.5;
// The clock reads 17:05:05.5 at the first marker: a marker on time gives the offset -5.5 s and its lateness.
constexpr const char* kClockStart = "17:04:59";
// An ACTS line is whole a moment before its marker; USNO's half a second.
double LineBefore(Service service) { return service == sequence::kUsno ? 0.5 : 0.05; }

// A burst of noise in place of a line: markers, digits and a "UTC" where a line would have it, but no line of
// either form.
const std::string kNoise = "\xff\x13*\x7f\x80 49168 181 1705\x01\x02*~\xfe\x1b UTC*+:#";

class LineFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(LineFaults, SetTheClockOnlyFromAgreeingMarkers) {
    const FaultCase& c = GetParam();
    sim::Reset("06-30-1993", kClockStart);
    Configure("COM1\r\nMI ATZ|\r\nTL 0\r\n", "GMT");  // the program's local time is UTC
    if (c.samples != nullptr) sim::SetEnvironment("VEREVO_SAMPLES", c.samples);
    ModemAnswersOk();
    sim::PeerReply("ATH\r", "\r\nOK\r\n");
    sim::PeerSend(5.0, "\r\nCONNECT 1200\r\n");
    int hour = 0, minute = 0, second = 0;
    ASSERT_EQ(std::sscanf(c.from, "%d:%d:%d", &hour, &minute, &second), 3);
    const std::vector<TimeCode> labels = Labels(hour, minute, second, c.seconds, c.leap);
    double line_free_at = 0;  // a late marker holds the line until it comes
    for (int k = 0; k < c.seconds; ++k) {
        const double marker_at = kFirstMarker + k;
        const double line_at = marker_at - LineBefore(c.service);
        if (line_at < line_free_at || (k >= c.fault_at - c.lost && k < c.fault_at)) continue;
        const bool faulty = k == c.fault_at || c.fault_at == kEveryMarker;
        std::string line = c.service == sequence::kUsno ? UsnoLine(labels[k]) : ActsLine(labels[k]);
        if (faulty && c.fault == Fault::kDigit) {
            ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(line[c.column - 1]))) << line;
            line[c.column - 1] = c.digit;
        }
        if (faulty && c.fault == Fault::kBurst) line = kNoise;
        const double late = faulty && c.fault == Fault::kLate ? c.late : 0.0;
        sim::PeerSend(line_at, c.service == sequence::kUsno ? line + "\r\n" : line);
        sim::PeerSend(marker_at + late, c.service == sequence::kUsno ? "*\r\n" : "#\r\n");
        line_free_at = marker_at + late;
    }
    const RunResult run = RunProgram();
    EXPECT_EQ(run.status, 0);
    const std::string taken = SecondsOf(run.state.samples.Taken);
    if (c.estimate != nullptr && run.state.Estimate) {
        char offset[32];
        std::snprintf(offset, sizeof offset, "%+.6f", run.state.Estimate->offset);
        EXPECT_EQ(offset, std::string(c.estimate));
    }
    EXPECT_EQ(taken, c.taken);
    const auto settings = sim::ClockSettings();
    if (c.set == nullptr) {
        EXPECT_TRUE(settings.empty());
        EXPECT_TRUE(run.console.ends_with("ERROR: TIMEOUT!\n")) << run.console;
        return;
    }
    ASSERT_EQ(settings.size(), 1u) << run.console;
    EXPECT_EQ(settings[0].time, c.set);
    EXPECT_EQ(settings[0].date, c.set_date);
    EXPECT_NEAR(settings[0].at, kFirstMarker + c.set_at_marker, 1e-6);
    const size_t used = (c.taken.size() + 1) / 3;
    EXPECT_NE(run.console.find("from " + std::to_string(used) + " agreeing marker"), std::string::npos)
        << run.console;
}

constexpr Service kUsno = sequence::kUsno;
constexpr Service kActs = sequence::kActs;

// A digit of one field flipped in the line of 17:05:04, the fifth marker, as one flipped bit does; the call
// takes five markers, the first two of a chain never. The chain goes on past it: the line of 17:05:05 agrees
// with that of 17:05:03. A flip that the line's own checks catch (USNO's MJD and day of the year, ACTS's
// date) leaves a marker in its place, which the chain's timing names 17:05:04: the clock is set at 17:05:06.
// A flip that gives a valid line of another second (the times) starts a chain of its own that goes nowhere,
// and its marker does not count: the clock is set at 17:05:07.
FaultCase Flip(const char* name, Service service, int column, char digit, bool caught) {
    FaultCase c{name, service, "17:05:00", Leap::kNone, 10, "5", 4, Fault::kDigit, column, digit};
    c.taken = caught ? "02 03 04 05 06" : "02 03 05 06 07";
    c.set = service == kUsno ? (caught ? "17:05:06.01" : "17:05:07.01") : (caught ? "17:05:06.00" : "17:05:07.00");
    c.set_at_marker = caught ? 6 : 7;
    return c;
}

// The marker of 17:05:04 late after its line, nothing on the line meanwhile (a retrain, a stalled adapter).
FaultCase Late(const char* name, Service service, double late, const char* taken, const char* set, int at) {
    FaultCase c{name, service, "17:05:00", Leap::kNone, 12, "5", 4, Fault::kLate};
    c.late = late;
    c.taken = taken;
    c.set = set;
    c.set_at_marker = at;
    return c;
}

// Around the end of 30 June with a leap second, the call taking two markers: a 23:59:60 links the chain
// but is never taken, and the clock is set to the second after.
FaultCase LeapSecond(const char* name, Service service, Leap leap) {
    const bool inserted = leap == Leap::kInserted;
    FaultCase c{name, service, inserted ? "23:59:59" : "23:59:58", leap, 6, "2", 0, Fault::kNone};
    c.taken = inserted ? "00 01" : "01 02";
    c.set = inserted ? (service == kUsno ? "00:00:01.01" : "00:00:01.00") : (service == kUsno ? "00:00:02.01" : "00:00:02.00");
    c.set_date = "07-01-1993";
    c.set_at_marker = 3;
    return c;
}

// Across a leap second, most of the call's three markers before it: the clock, stepped after it, must read
// the UTC of the marker that sets it all the same.
FaultCase AcrossALeapSecond(const char* name, Leap leap) {
    const bool inserted = leap == Leap::kInserted;
    FaultCase c{name, kUsno, inserted ? "23:59:56" : "23:59:55", leap, 7, "3", 0, Fault::kNone};
    c.taken = inserted ? "58 59 00" : "57 58 00";
    c.set = "00:00:00.01";
    c.set_date = "07-01-1993";
    c.set_at_marker = inserted ? 5 : 4;
    return c;
}

// Into 1 July over the second deleted at the end of 30 June, after the lines of 23:59:57 and 23:59:58 were
// lost: the line of midnight whole, its marker held a second by the line. The labels count four seconds
// from 23:59:56 to midnight and the marker came four after, though three passed. A gap never reaches into
// a month's first day, where a leap second may make the labels miscount, so that marker starts a chain of
// its own and the clock is set by the lines after it; taken, it would set the clock a second behind.
FaultCase HeldIntoAMonthAfterLostLines() {
    FaultCase c{"ActsHeldMarkerAfterLostLinesIntoAMonth", kActs, "23:59:55", Leap::kDeleted, 9, "1", 4, Fault::kLate};
    c.late = 1.0;
    c.lost = 2;
    c.taken = "04";
    c.set = "00:00:04.00";
    c.set_date = "07-01-1993";
    c.set_at_marker = 8;
    return c;
}

FaultCase Whole(const char* name, Service service, const char* samples, int seconds, std::string taken,
                const char* set, double at, const char* estimate) {
    FaultCase c{name, service, "17:05:00", Leap::kNone, seconds, samples, 0, Fault::kNone};
    c.taken = taken;
    c.set = set;
    c.set_at_marker = at;
    c.estimate = estimate;
    return c;
}

// The seconds first to last of the minute, "ss ss ...".
std::string Seconds(int first, int last) {
    std::string text;
    char ss[12];
    for (int s = first; s <= last; ++s) {
        std::snprintf(ss, sizeof ss, "%02d", s);
        text += (s == first ? "" : " ") + std::string(ss);
    }
    return text;
}

FaultCase Outlier() {
    // The marker of 17:05:03 20 ms late, within the agreement: taken, but the estimate is the on-time offset.
    FaultCase c = Whole("EstimateOfFiveWithALateOne", kUsno, "5", 8, "02 03 04 05 06", "17:05:06.01", 6, "-5.489967");
    c.fault_at = 3;
    c.fault = Fault::kLate;
    c.late = 0.020;
    return c;
}

FaultCase BrokenMidCall() {
    // The default eight markers: a flipped second at 17:05:04 costs that marker, the estimate is still right.
    FaultCase c = Whole("ABrokenChainMidCall", kUsno, nullptr, 14, "02 03 05 06 07 08 09 10", "17:05:10.01", 10,
                        "-5.489967");
    c.fault_at = 4;
    c.fault = Fault::kDigit;
    c.column = 16;
    c.digit = '9';
    return c;
}

FaultCase DayOfYearOneOff() {
    // Every line's MJD one day on, its day of the year that of 30 June: no line is taken.
    FaultCase c{"UsnoDayOfTheYearIsNotTheMjds", kUsno, "17:05:00", Leap::kNone, 10, "1", kEveryMarker, Fault::kDigit,
                5, '9'};
    return c;
}

FaultCase Burst(const char* name, Service service) {
    FaultCase c = Flip(name, service, 0, 0, false);
    c.fault = Fault::kBurst;
    return c;
}

// USNO "49168 181 170504 UTC": MJD 1-5, day of the year 7-9, hour 11-12, minute 13-14, second 15-16.
// ACTS "49168 93-06-30 17:05:04 50 0 ...": MJD 1-5, year 7-8, month 10-11, day 13-14, hour 16-17, minute
// 19-20, second 22-23, leap indicator 28.
const FaultCase kFaultCases[] = {
    Flip("UsnoMjd", kUsno, 5, '9', true),
    Flip("UsnoDayOfTheYear", kUsno, 9, '2', true),
    Flip("UsnoHour", kUsno, 12, '6', false),
    Flip("UsnoMinute", kUsno, 14, '7', false),
    Flip("UsnoSecond", kUsno, 16, '9', false),
    Flip("ActsMjd", kActs, 5, '9', true),
    Flip("ActsYear", kActs, 8, '4', true),
    Flip("ActsMonth", kActs, 11, '7', true),
    Flip("ActsDay", kActs, 14, '1', true),
    Flip("ActsHour", kActs, 17, '6', false),
    Flip("ActsMinute", kActs, 20, '7', false),
    Flip("ActsSecond", kActs, 23, '9', false),
    Flip("ActsLeapIndicator", kActs, 28, '1', false),
    Burst("UsnoBurst", kUsno),
    Burst("ActsBurst", kActs),
    // 0.4 s late: it disagrees with the chain, and the next marker agrees with the one before it. 1.2 s and
    // 2.0 s: the seconds whose lines would have come meanwhile are lost, the next marker agrees with the one
    // before the late one, two and three seconds on.
    Late("UsnoLate0_4s", kUsno, 0.4, "02 03 05 06 07", "17:05:07.01", 7),
    Late("UsnoLate1_2s", kUsno, 1.2, "02 03 06 07 08", "17:05:08.01", 8),
    Late("UsnoLate2_0s", kUsno, 2.0, "02 03 07 08 09", "17:05:09.01", 9),
    Late("ActsLate0_4s", kActs, 0.4, "02 03 05 06 07", "17:05:07.00", 7),
    Late("ActsLate1_2s", kActs, 1.2, "02 03 06 07 08", "17:05:08.00", 8),
    Late("ActsLate2_0s", kActs, 2.0, "02 03 07 08 09", "17:05:09.00", 9),
    LeapSecond("UsnoInserted", kUsno, Leap::kInserted),
    LeapSecond("UsnoDeleted", kUsno, Leap::kDeleted),
    LeapSecond("ActsInserted", kActs, Leap::kInserted),
    LeapSecond("ActsDeleted", kActs, Leap::kDeleted),
    AcrossALeapSecond("UsnoInsertedAcrossTheCall", Leap::kInserted),
    AcrossALeapSecond("UsnoDeletedAcrossTheCall", Leap::kDeleted),
    HeldIntoAMonthAfterLostLines(),
    BrokenMidCall(),
    DayOfYearOneOff(),
    // One marker: the third, the first of a chain of three whole lines.
    Whole("OneSampleSetsAtTheThirdMarker", kUsno, "1", 5, "02", "17:05:02.01", 2, "-5.489967"),
    Whole("OneActsSampleSetsAtTheThirdMarker", kActs, "1", 5, "02", "17:05:02.00", 2, "-5.500000"),
    Outlier(),
    // More markers wanted than fit in the run: the call ends with the estimate of those it has at the first
    // byte read 45 s after the start, the line of 17:05:39 half a second before its marker (at 45.5 s).
    Whole("AsManyAsFitInTheRun", kUsno, "99", 50, Seconds(2, 38), "17:05:38.51", 38.5, "-5.489967"),
};

INSTANTIATE_TEST_SUITE_P(Table, LineFaults, ::testing::ValuesIn(kFaultCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Lines whose digits were damaged, in the middle of a call of the default eight markers, the far end's
// seconds one character each from 19:30:00 UTC: G a whole line, B one of the right length with a damaged
// digit. The chain goes on past them; once it holds three whole lines their markers count under the
// seconds its timing names them, three in a row at most, and a whole line agrees up to five seconds after
// the last whole one.
struct BadLinesCase {
    const char* name;
    std::string pattern;
    std::string taken;    // the seconds of the samples, in order
    std::string bridged;  // those of them that were bridged
    double shift = 0;     // seconds the markers of the damaged lines come after their second (negative: before)
};

const BadLinesCase kBadLinesCases[] = {
    {"OneBadLine", "GGGGBGGGGG", "02 03 04 05 06 07 08 09", "04"},
    {"ThreeBadLines", "GGGBBBGGGG", "02 03 04 05 06 07 08 09", "03 04 05"},
    {"FourBadLines", "GGGBBBBGGGGGG", "02 03 04 05 07 08 09 10", "03 04 05"},
    {"FiveBadLinesEndTheChain", "GGGBBBBBGGGGGGGGGG", "02 03 04 05 10 11 12 13", "03 04 05"},
    {"ABadLineBeforeThreeWholeOnes", "GGBGGGGGGGGG", "03 04 05 06 07 08 09 10", ""},
    // Eight markers eleven seconds after the first line.
    {"EveryThirdLineBad", "GGBGGBGGBGGBGG", "03 04 05 06 07 08 09 10", "05 08"},
    // Markers of damaged lines 0.3 s off their seconds, early or late: nearest to the seconds the chain would
    // name them, but beyond its agreement, so none is bridged; the next whole line agrees four seconds on.
    {"EarlyMarkersOfBadLines", "GGGBBBGGGGGGG", "02 06 07 08 09 10 11 12", "", -0.3},
    {"LateMarkersOfBadLines", "GGGBBBGGGGGGG", "02 06 07 08 09 10 11 12", "", 0.3},
};

class BadLines : public ::testing::TestWithParam<std::tuple<Service, BadLinesCase>> {};

TEST_P(BadLines, KeepTheChainAndItsMarkers) {
    const auto& [service, c] = GetParam();
    sim::Reset("01-23-1995", "19:29:54");
    Configure("COM1\r\nMI ATZ|\r\nTL 0\r\n", "GMT0");
    ModemAnswersOk();
    sim::PeerReply("ATH\r", "\r\nOK\r\n");
    sim::PeerSend(5.0, "\r\nCONNECT 1200\r\n");
    for (size_t i = 0; i < c.pattern.size(); ++i) {
        const bool bad = c.pattern[i] == 'B';
        const double at = 6.0 + static_cast<double>(i) + (bad ? c.shift : 0.0);
        std::string line = ServiceLine(service, 30, static_cast<int>(i)) + "\r\n";
        if (bad) line[0] = 'x';  // the first digit of the MJD, or of the local year
        if (service == sequence::kUsno) {
            PeerSendLine(at - 0.5, line);
            sim::PeerSend(at, "*\r\n");
        } else {
            PeerSendLine(at, line, OnTimeIndex(service));
        }
    }
    const RunResult run = RunProgram();
    const std::vector<TakenSample>& samples = run.state.samples.Taken;
    for (const TakenSample& sample : samples) EXPECT_NEAR(sample.offset, Lateness(service), 1e-6) << sample.line.second;
    const std::string taken = SecondsOf(samples);
    const std::string bridged = SecondsOf(samples, true);
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(bridged, c.bridged);
    ASSERT_EQ(sim::ClockSettings().size(), 1u) << run.console;
    EXPECT_NEAR(sim::ClockSettings()[0].at, 6.0 + std::stoi(c.taken.substr(c.taken.size() - 2)), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Table, BadLines,
                         ::testing::Combine(::testing::Values(sequence::kUsno, sequence::kActs, sequence::kEurope),
                                            ::testing::ValuesIn(kBadLinesCases)),
                         [](const auto& param_info) {
                             const Service service = std::get<0>(param_info.param);
                             return std::string(service == sequence::kUsno   ? "Usno"
                                                : service == sequence::kActs ? "Acts"
                                                                            : "Europe") +
                                    std::get<1>(param_info.param).name;
                         });

struct ConsecutiveCase {
    const char* name;
    TimeCode earlier;
    TimeCode later;
    bool consecutive;
};

TimeCode At(int mjd, int hour, int minute, int second) { return {sequence::kUsno, mjd, hour, minute, second, 0}; }

TEST(Consecutive, OneSecondOnAcrossEveryEnd) {
    const ConsecutiveCase cases[] = {
        {"WithinAMinute", At(49002, 17, 5, 7), At(49002, 17, 5, 8), true},
        {"AnHoursEnd", At(49002, 17, 59, 59), At(49002, 18, 0, 0), true},
        {"ADaysEnd", At(49002, 23, 59, 59), At(49003, 0, 0, 0), true},
        {"AMonthsEnd", At(49018, 23, 59, 59), At(49019, 0, 0, 0), true},
        {"AYearsEnd", At(49352, 23, 59, 59), At(49353, 0, 0, 0), true},
        {"TheSameSecond", At(49002, 17, 5, 7), At(49002, 17, 5, 7), false},
        {"TwoSecondsOn", At(49002, 17, 5, 7), At(49002, 17, 5, 9), false},
        {"ASecondBack", At(49002, 17, 5, 8), At(49002, 17, 5, 7), false},
        {"TheSameTimeADayOn", At(49002, 17, 5, 7), At(49003, 17, 5, 8), false},
        {"MidnightOfTheSameDay", At(49003, 23, 59, 59), At(49003, 0, 0, 0), false},
        {"IntoAnInsertedSecond", At(kJune30, 23, 59, 59), At(kJune30, 23, 59, 60), true},
        {"OutOfAnInsertedSecond", At(kJune30, 23, 59, 60), At(kJuly1, 0, 0, 0), true},
        {"AnInsertedSecondSkipped", At(kJune30, 23, 59, 60), At(kJuly1, 0, 0, 1), false},
        {"IntoAnInsertedSecondFrom58", At(kJune30, 23, 59, 58), At(kJune30, 23, 59, 60), false},
        {"OverADeletedSecond", At(kJune30, 23, 59, 58), At(kJuly1, 0, 0, 0), true},
        {"ADeletedSecondNotAtAMonthsEnd", At(49002, 23, 59, 58), At(49003, 0, 0, 0), false},
        {"TwoSecondsOnNotAtMidnight", At(kJune30, 23, 59, 57), At(kJune30, 23, 59, 59), false},
    };
    for (const ConsecutiveCase& c : cases) {
        EXPECT_EQ(sequence::Consecutive(c.earlier, c.later), c.consecutive) << c.name;
    }
}

// A line's 60 stands only as 23:59:60 of a month's last day; anything else is refused before it can link a
// chain.
TEST(Consecutive, ASixtyAnywhereElseFailsTheLinesCheck) {
    EXPECT_TRUE(sequence::IsTimeOfDay(kJune30, 23, 59, 60));
    EXPECT_TRUE(sequence::IsTimeOfDay(49018, 23, 59, 60));  // 31 January
    EXPECT_FALSE(sequence::IsTimeOfDay(49002, 23, 59, 60));  // 15 January
    EXPECT_FALSE(sequence::IsTimeOfDay(kJune30, 23, 58, 60));
    EXPECT_FALSE(sequence::IsTimeOfDay(kJune30, 12, 0, 60));
    EXPECT_FALSE(sequence::IsTimeOfDay(kJune30, 23, 59, 61));
}

// Two markers agree when their on-time moments, arrival less lateness, are one second apart within the
// window; services and lines must match.
TEST(Agree, OnTimeMomentsOneSecondApartWithinTheWindow) {
    const auto marker = [](Service service, int second, double arrival, double lateness) {
        sequence::OnTimeMarker m;
        m.line = TimeCode{service, 49002, 17, 5, second, 0};
        m.arrival = arrival;
        m.lateness = lateness;
        return m;
    };
    const sequence::OnTimeMarker first = marker(sequence::kUsno, 7, 10.0, 0.010033);
    EXPECT_TRUE(sequence::Agree(first, marker(sequence::kUsno, 8, 11.0, 0.010033)));
    EXPECT_TRUE(sequence::Agree(first, marker(sequence::kUsno, 8, 11.024, 0.010033)));
    EXPECT_TRUE(sequence::Agree(first, marker(sequence::kUsno, 8, 10.976, 0.010033)));
    EXPECT_FALSE(sequence::Agree(first, marker(sequence::kUsno, 8, 11.026, 0.010033)));
    EXPECT_FALSE(sequence::Agree(first, marker(sequence::kUsno, 8, 10.974, 0.010033)));
    EXPECT_FALSE(sequence::Agree(first, marker(sequence::kUsno, 9, 11.0, 0.010033)));
    EXPECT_FALSE(sequence::Agree(first, marker(sequence::kActs, 8, 11.0, 0.010033)));
    // An ACTS '*' then a '#': each moment is its own arrival less its own lateness.
    EXPECT_TRUE(sequence::Agree(marker(sequence::kActs, 7, 10.0, 0.008333), marker(sequence::kActs, 8, 10.9917, 0.0)));
    sequence::OnTimeMarker without_line = marker(sequence::kUsno, 8, 11.0, 0.010033);
    without_line.line.reset();
    EXPECT_FALSE(sequence::Agree(first, without_line));
}

// A whole line that tells the second k seconds after the chain's last whole line agrees only when its
// marker came k seconds after that one's, within the window: a marker a second early or late names another
// second. Beyond five seconds nothing agrees, and across a leap second only the second right after.
TEST(Agree, KSecondsLaterInTheLabelAndInTheArrival) {
    const auto marker = [](int mjd, int hour, int minute, int second, double arrival, int16_t leap = 0) {
        sequence::OnTimeMarker m;
        m.line = TimeCode{sequence::kUsno, mjd, hour, minute, second, leap};
        m.arrival = arrival;
        m.lateness = 0.010033;
        return m;
    };
    const sequence::OnTimeMarker last = marker(49002, 17, 5, 7, 100.0);
    for (int k = 1; k <= 7; ++k) {
        SCOPED_TRACE("k " + std::to_string(k));
        const int second = 7 + k;
        for (const double arrived : {k - 1.0, k - 0.026, k - 0.024, k + 0.0, k + 0.024, k + 0.026, k + 1.0}) {
            const bool within = std::fabs(arrived - k) <= 0.025;
            EXPECT_EQ(sequence::Agree(last, marker(49002, 17, 5, second, 100.0 + arrived)), within && k <= 5)
                << "arrived " << arrived;
        }
    }
    // Across the end of 30 June with its leap second: only the second right after counts; two seconds on
    // the labels and the seconds that passed may differ.
    const sequence::OnTimeMarker before_leap = marker(kJune30, 23, 59, 58, 100.0, 1);
    EXPECT_TRUE(sequence::Agree(before_leap, marker(kJune30, 23, 59, 59, 101.0, 1)));
    EXPECT_FALSE(sequence::Agree(before_leap, marker(kJune30, 23, 59, 60, 102.0, 1)));
    EXPECT_FALSE(sequence::Agree(before_leap, marker(kJuly1, 0, 0, 0, 103.0)));
    EXPECT_FALSE(sequence::Agree(before_leap, marker(kJuly1, 0, 0, 1, 103.0)));
    EXPECT_FALSE(sequence::Agree(marker(kJune30, 23, 59, 60, 100.0, 1), marker(kJuly1, 0, 0, 1, 102.0)));
    // Over an ordinary midnight, two seconds on.
    EXPECT_TRUE(sequence::Agree(marker(49002, 23, 59, 59, 100.0), marker(49003, 0, 0, 1, 102.0)));
    // Into a month's first day, where a leap second may have fallen between, only the second right after.
    EXPECT_FALSE(sequence::Agree(marker(49018, 23, 59, 59, 100.0), marker(49019, 0, 0, 1, 102.0)));
    // A changed announcement is a corrupted digit.
    EXPECT_FALSE(sequence::Agree(last, marker(49002, 17, 5, 9, 102.0, 1)));
}

// A leap second moves the samples of the chain that passed it, no other's: four ACTS samples of 15 January
// 1993, and between the third and the fourth two USNO lines that pass the leap second of 31 December 1998,
// a chain of their own. The ACTS samples agree, and the clock is set by them at their fourth.
TEST(LeapSecond, MovesOnlyTheSamplesOfTheChainThatPassedIt) {
    sim::Reset("01-15-1993", "12:00:00");
    Configure("COM1\r\nMI ATZ|\r\nTL 0\r\n", "EST5EDT");
    sim::SetEnvironment("VEREVO_SAMPLES", "4");
    ModemAnswersOk();
    sim::PeerReply("ATH\r", "\r\nOK\r\n");
    sim::PeerSend(5.0, "\r\nCONNECT 1200\r\n");
    auto acts = [](double at, int second) {
        char line[64];
        std::snprintf(line, sizeof line, "49002 93-01-15 17:05:%02d 00 0 +.1 045.0 UTC(NIST) #\r\n", second);
        PeerSendLine(at, line, std::string(line).find('#'));
    };
    for (int second = 0; second < 5; ++second) acts(6.0 + second, second);
    PeerSendLine(10.5, "51178 365 235960 UTC\r\n");
    sim::PeerSend(11.0, "*\r\n");
    PeerSendLine(11.5, "51179 001 000000 UTC\r\n");
    sim::PeerSend(12.0, "*\r\n");
    acts(13.0, 7);
    const RunResult run = RunProgram();
    const auto settings = sim::ClockSettings();
    ASSERT_EQ(settings.size(), 1u) << run.console;
    EXPECT_EQ(settings[0].time, "12:05:07.00");
    EXPECT_NE(run.console.find("from 4 agreeing markers."), std::string::npos) << run.console;
}

// A chain of three whole lines bridges each second after its last whole line once: a second marker that its
// timing names the same second, within the agreement, gives nothing, and the next second is bridged all the
// same.
TEST(ChainMarker, BridgesEachSecondOnce) {
    const auto marker = [](std::optional<int> second, double arrival) {
        sequence::OnTimeMarker m;
        m.service = sequence::kActs;
        if (second) m.line = TimeCode{sequence::kActs, 49002, 17, 5, *second, 0};
        m.in_place = true;
        m.marker = '#';
        m.arrival = arrival;
        m.counts = true;
        return m;
    };
    std::vector<sequence::Chain> chains;
    int started = 0;
    for (int k = 0; k < 3; ++k) sequence::ChainMarker(chains, started, marker(7 + k, 100.0 + k));
    const struct {
        double arrival;             // of a marker without a whole line
        std::optional<int> second;  // of its sample; nothing: none
    } steps[] = {{103.000, 10}, {103.010, std::nullopt}, {104.000, 11}, {104.020, std::nullopt}};
    for (const auto& step : steps) {
        SCOPED_TRACE("arrival " + std::to_string(step.arrival));
        const sequence::ChainNews news = sequence::ChainMarker(chains, started, marker(std::nullopt, step.arrival));
        ASSERT_EQ(news.sample.has_value(), step.second.has_value());
        if (!news.sample) continue;
        EXPECT_TRUE(news.bridged);
        EXPECT_EQ(news.sample->line->second, *step.second);
    }
}

// The label a chain gives a marker without a whole line: its last whole line's second and the seconds
// since, never where a leap second may fall.
TEST(BridgedLabel, CountsOnFromTheLastWholeLineButNotIntoAMonthsLastMinute) {
    const auto label = [](int mjd, int hour, int minute, int second, int seconds) {
        const std::optional<TimeCode> got = sequence::BridgedLabel({sequence::kActs, mjd, hour, minute, second, 1},
                                                                   seconds);
        char text[32];
        if (got) std::snprintf(text, sizeof text, "%d %02d:%02d:%02d %d", got->mjd, got->hour, got->minute,
                               got->second, got->leap);
        return got ? std::string(text) : std::string("none");
    };
    EXPECT_EQ(label(49002, 17, 5, 7, 1), "49002 17:05:08 1");
    EXPECT_EQ(label(49002, 17, 5, 58, 3), "49002 17:06:01 1");
    EXPECT_EQ(label(49002, 23, 59, 58, 3), "49003 00:00:01 1");  // 15 January: no leap second at its end
    EXPECT_EQ(label(kJune30, 23, 58, 56, 3), "49168 23:58:59 1");
    EXPECT_EQ(label(kJune30, 23, 58, 58, 2), "none");  // into the month's last minute
    EXPECT_EQ(label(kJune30, 23, 59, 10, 1), "none");
    EXPECT_EQ(label(kJune30, 23, 59, 60, 1), "none");
    EXPECT_EQ(label(kJuly1, 0, 0, 0, 1), "49169 00:00:01 1");
}

}  // namespace
