// ACTS lines on the simulated machine: recognised by their whole form,
// checked field by field, their markers echoed, and the clock set (the call
// taking one marker) at the first '#' of a chain of three agreeing lines or,
// without a loop-back, at a '*' after ten.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "simulated_run.h"

namespace {

using namespace testing_support;

const std::string kDial = "ATDT" VEREVO_DIAL_STRING "\r";

// A line of 15 January 1993 (MJD 49002) at 17:MM:SS UTC, 12:MM:SS in EST.
std::string Acts(const char* hhmmss, char marker, int leap = 0) {
    char text[96];
    std::snprintf(text, sizeof text, "49002 93-01-15 %s 00 %d +.1 045.0 UTC(NIST) %c", hhmmss, leap, marker);
    return text;
}

std::vector<std::string> Stars(int first_second, int count) {
    std::vector<std::string> lines;
    for (int s = first_second; s < first_second + count; ++s) {
        char hhmmss[24];
        std::snprintf(hhmmss, sizeof hhmmss, "17:05:%02d", s);
        lines.push_back(Acts(hhmmss, '*'));
    }
    return lines;
}

std::vector<std::string> Then(std::vector<std::string> lines, const std::vector<std::string>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

struct ActsCase {
    const char* name;
    std::vector<std::string> lines;  // each at the line's pace, its marker a second after the one before
    const char* set_time;            // nullptr: the clock is not set
    const char* set_date;
    std::string echoed;              // what went back to the service after the dial command
    int leap_indicator = 0;
};

class ActsLines : public ::testing::TestWithParam<ActsCase> {};

TEST_P(ActsLines, CheckedCapturedAndEchoed) {
    const ActsCase& c = GetParam();
    sim::Reset("01-15-1993", "12:00:00");
    Configure("COM1\r\nMI ATZ|\r\nTL 0\r\n", "EST5EDT");
    sim::SetEnvironment("VEREVO_SAMPLES", "1");
    ModemAnswersOk();
    sim::PeerSend(5.0, "\r\nCONNECT 1200\r\n");
    // The header, a line at a time as the line delivers it: the whole of it would overrun the receive buffer.
    const char* header[] = {"\r\n", "? = HELP\r\n", "National Institute of Standards and Technology\r\n",
                            "Telephone Time Service\r\n", "\r\n", "                        D  L D\r\n",
                            " MJD  YR MO DA H  M  S  ST S UT1 msADV         OTM\r\n"};
    for (int i = 0; i < 7; ++i) sim::PeerSend(5.1 + 0.1 * i, header[i]);
    // Read behind the marker, so that bytes after one wait in the port with it.
    for (size_t i = 0; i < c.lines.size(); ++i) {
        PeerSendLineReadLate(6.5 + static_cast<double>(i), c.lines[i] + "\r\n", c.lines[i].find_last_of("*#"));
    }
    sim::PeerReply("ATH\r", "\r\nOK\r\n");
    const RunResult run = RunProgram();
    EXPECT_EQ(run.status, 0);
    const auto settings = sim::ClockSettings();
    if (c.set_time == nullptr) {
        EXPECT_TRUE(settings.empty()) << run.console;
        EXPECT_TRUE(run.console.ends_with("ERROR: TIMEOUT!\n")) << run.console;
        return;
    }
    ASSERT_EQ(settings.size(), 1u) << run.console;
    EXPECT_EQ(settings[0].time, c.set_time);
    EXPECT_EQ(settings[0].date, c.set_date);
    EXPECT_EQ(sim::SerialWritten(), "ATZ\r" + kDial + c.echoed + "+++ATH\r");
    EXPECT_EQ(run.state.reception.Chains.back().last_whole.line->leap, c.leap_indicator);
}

// A line of 17:05:07 that fails a check of one of its fields, between good lines of the seconds around it:
// taken as it stands it would agree with the line before. It is dropped, and the chain goes on past it: the
// line of 17:05:08 agrees with that of 17:05:06, and the one of 17:05:09 is the chain's third.
ActsCase Dropped(const char* name, const char* bad, std::string echoed = "####") {
    return {name,
            {Acts("17:05:06", '#'), bad, Acts("17:05:08", '#'), Acts("17:05:09", '#'), Acts("17:05:10", '#')},
            "12:05:09.00",
            "01-15-1993",
            std::move(echoed)};
}

const ActsCase kActsCases[] = {
    {"TheFirstHashAfterThreeEchoes", Then(Stars(4, 3), {Acts("17:05:07", '#')}), "12:05:07.00", "01-15-1993", "***#"},
    {"WithoutLoopBackTheEleventhStar", Stars(0, 12), "12:05:10.00", "01-15-1993", "***********"},
    // Once a '#' of a valid line has come, the service hears the echoes: a '*' never counts, not after ten.
    {"AfterAHashNoStarCounts", Then({Acts("17:05:00", '#')}, Stars(1, 12)), nullptr, "", ""},
    // The same '#' after the 28 characters of a line cut short, its line feed 78 characters before the marker
    // where a damaged European line's would stand: the whole ACTS line is still ACTS's, and its '#' still tells
    // that the service hears the echoes.
    {"AHashAfterACutLineIsStillActs", Then({"49002 93-01-15 17:04:59 00 0" + Acts("17:05:00", '#')}, Stars(1, 12)),
     nullptr, "", ""},
    // April and June: daylight saving by the line's date, EDT, whatever the clock's January says.
    {"TheCenturyComesFromTheMjd",
     {"84524 90-04-18 21:39:13 50 0 +.1 045.0 UTC(NIST) #", "84524 90-04-18 21:39:14 50 0 +.1 045.0 UTC(NIST) #",
      "84524 90-04-18 21:39:15 50 0 +.1 045.0 UTC(NIST) #"},
     "17:39:15.00", "04-18-2090", "###"},
    {"TheLeapIndicatorIsKept", {Acts("17:05:05", '#', 1), Acts("17:05:06", '#', 1), Acts("17:05:07", '#', 1)},
     "12:05:07.00", "01-15-1993", "###", 1},
    {"ADeleteAnnouncedAndNegativeDut",
     {"49002 93-01-15 17:05:05 00 2 -.8 999.9 UTC(NIST) #", "49002 93-01-15 17:05:06 00 2 -.8 999.9 UTC(NIST) #",
      "49002 93-01-15 17:05:07 00 2 -.8 999.9 UTC(NIST) #"},
     "12:05:07.00", "01-15-1993", "###", 2},
    {"MidnightUtcIsTheDayBeforeInEst",
     {"49002 93-01-15 23:59:58 00 0 +.1 045.0 UTC(NIST) #", "49002 93-01-15 23:59:59 00 0 +.1 045.0 UTC(NIST) #",
      "49003 93-01-16 00:00:00 00 0 +.1 045.0 UTC(NIST) #"},
     "19:00:00.00", "01-15-1993", "###"},
    // Three lines that agree with one another, each with a leap indicator out of its range: none is a line.
    {"AgreeingLinesWithLeapIndicatorThree",
     {Acts("17:05:05", '#', 3), Acts("17:05:06", '#', 3), Acts("17:05:07", '#', 3), Acts("17:05:08", '#', 3)},
     nullptr, "", ""},
    // A leap second links the chain but is never set: the line after it is.
    {"ALeapSecondThenTheNextLine",
     {"49168 93-06-30 23:59:59 00 1 -.4 045.0 UTC(NIST) #", "49168 93-06-30 23:59:60 00 1 -.4 045.0 UTC(NIST) #",
      "49169 93-07-01 00:00:00 00 0 +.6 045.0 UTC(NIST) #"},
     "20:00:00.00", "06-30-1993", "###"},
    // Fields that fail their checks: the line is dropped, its marker still echoed.
    Dropped("TheMjdIsNotTheDate", "49003 93-01-15 17:05:07 00 0 +.1 045.0 UTC(NIST) #"),
    Dropped("TheYearIsNotTheMjds", "49002 94-01-15 17:05:07 00 0 +.1 045.0 UTC(NIST) #"),
    Dropped("MonthThirteen", "49002 93-13-15 17:05:07 00 0 +.1 045.0 UTC(NIST) #"),
    Dropped("HourTwentyFour", "49002 93-01-15 24:05:07 00 0 +.1 045.0 UTC(NIST) #"),
    Dropped("MinuteSixty", "49002 93-01-15 17:60:07 00 0 +.1 045.0 UTC(NIST) #"),
    Dropped("LeapIndicatorThree", "49002 93-01-15 17:05:07 00 3 +.1 045.0 UTC(NIST) #"),
    Dropped("MjdBeyond2099", "88069 00-01-01 17:05:07 00 0 +.1 045.0 UTC(NIST) #"),
    // Not of the form: not an ACTS line at all, and never taken by the USNO rule either. A marker in its
    // place, fifty characters after the line feed, is echoed all the same; one out of it is not.
    Dropped("ALetterInTheMjd", "4900x 93-01-15 17:05:07 00 0 +.1 045.0 UTC(NIST) #"),
    Dropped("DutWithoutItsSign", "49002 93-01-15 17:05:07 00 0 0.1 045.0 UTC(NIST) #"),
    Dropped("MsAdvWithoutItsPoint", "49002 93-01-15 17:05:07 00 0 +.1 045,0 UTC(NIST) #"),
    Dropped("AnotherLaboratory", "49002 93-01-15 17:05:07 00 0 +.1 045.0 UTC(USNO) #"),
    Dropped("TheMarkerOutOfColumn50", "49002 93-01-15 17:05:07 00 0 +.1 045.0 UTC(NIST)  #", "###"),
    Dropped("AColonForADash", "49002 93:01-15 17:05:07 00 0 +.1 045.0 UTC(NIST) #"),
    // A marker that waited in the port behind five bytes: neither echoed nor used (only the good lines').
    Dropped("AMarkerThatWaitedInThePort", "49002 93-01-15 17:05:07 00 0 +.1 045.0 UTC(NIST) #\r\n\x7f\x7f\x7f",
            "###"),
    {"OnlyBadLines",
     {"49003 93-01-15 17:05:07 00 0 +.1 045.0 UTC(NIST) #", "49003 93-01-15 17:05:08 00 0 +.1 045.0 UTC(NIST) #"},
     nullptr, "", ""},
};

INSTANTIATE_TEST_SUITE_P(Table, ActsLines, ::testing::ValuesIn(kActsCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
