// --fail-exit on the simulated machine: every way a run ends, with the
// status it has without the flag and the status of its own it has with it.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "simulated_run.h"

namespace {

using namespace testing_support;

const std::string kDial = "ATDT" VEREVO_DIAL_STRING "\r";

struct WayOut {
    const char* name;
    std::function<void()> script;  // the machine as this way out needs it, after a fresh Reset
    int status;                    // without --fail-exit
    int fail_exit_status;          // with it
    const char* ending;            // how the console ends
};

void PrintTo(const WayOut& c, std::ostream* out) { *out << c.name; }

// A modem that answers the initialisation, dials and gives result, hanging up with OK.
void DialResult(const std::string& result, double after = 2.0) {
    Configure();
    ModemAnswersOk();
    sim::PeerReply(kDial, result, after);
    sim::PeerReply("ATH\r", "OK\r\n");
}

// A call of one marker in which CONNECT comes and then each second a USNO line with its marker, from
// 17:05:07 UTC: the third marker, at 7.0 s, sets the clock.
void Answered(int lines) {
    DialResult("\r\nCONNECT 1200\r\n");
    sim::SetEnvironment("VEREVO_SAMPLES", "1");
    for (int i = 0; i < lines; ++i) {
        char text[48];
        std::snprintf(text, sizeof text, "49002 015 1705%02d UTC\r\n", 7 + i);
        sim::PeerSend(4.5 + i, text);
        sim::PeerSend(5.0 + i, "*\r\n");
    }
}

class FailExit : public ::testing::TestWithParam<WayOut> {};

TEST_P(FailExit, EndsWithItsOwnStatusOnlyWithTheFlag) {
    const WayOut& c = GetParam();
    for (const bool flag : {false, true}) {
        SCOPED_TRACE(flag ? "with --fail-exit" : "without");
        sim::Reset("01-15-1993", "12:00:00");
        c.script();
        const int status = sequence::Main(flag);
        EXPECT_EQ(status, flag ? c.fail_exit_status : c.status);
        EXPECT_TRUE(sim::Console().ends_with(c.ending)) << sim::Console();
    }
}

const WayOut kWaysOut[] = {
    {"ClockSet", [] { Answered(3); }, 0, 0, " seconds.\n"},
    {"Busy", [] { DialResult("\r\nBUSY\r\n"); }, 0, 10, " seconds.\n"},
    {"NoCarrier", [] { DialResult("\r\nNO CARRIER\r\n"); }, 0, 11, " seconds.\n"},
    {"CarrierLostAfterConnect", [] { DialResult("\r\nCONNECT 1200\r\n\r\nNO CARRIER\r\n"); }, 0, 11, " seconds.\n"},
    {"NoDialtone", [] { DialResult("\r\nNO DIALTONE\r\n"); }, 0, 12, " seconds.\n"},
    {"NoDialTone", [] { DialResult("\r\nNO DIAL TONE\r\n"); }, 0, 12, " seconds.\n"},
    // Dialled, and neither CONNECT nor the service's time came before the watchdog.
    {"NoAnswer", [] { DialResult("", 1e6); }, 0, 13, "Press Escape to Cancel\nERROR: TIMEOUT!\n"},
    // The modem never answered the initialisation: its own limit, long before the watchdog's.
    {"TimeoutBeforeDialling", [] { Configure(); }, 0, 14, "ATZ   \nThe modem on COM1 did not answer OK to ATZ| within 10 seconds.\n"},
    // Answered, but no time code came.
    {"TimeoutAfterConnect", [] { DialResult("\r\nCONNECT 1200\r\n"); }, 0, 14, "Press Escape to Cancel\nERROR: TIMEOUT!\n"},
    {"Fault", [] { sim::SetEnvironment("KXPATH", "C:\\NOWHERE"); }, 0, 15, "Something went wrong!\n"},
    // Faults an operator can act on, each with a status of its own.
    {"BadSetting",
     [] {
         Configure();
         sim::SetEnvironment("VEREVO_SAMPLES", "8x");
     },
     0, 17, "Something went wrong!\n"},
    {"DeviceMissing",
     [] {
         Configure();
         sim::RemovePort(1);
     },
     0, 18, "Something went wrong!\n"},
    // A year the calendar does not count is no end of the run: the clock is set all the same.
    {"TheClocksYearOutOfRangeIsSetAllTheSame",
     [] {
         sim::Reset("07-04-2048", "12:00:00");
         Answered(3);
     },
     0, 0, " seconds.\n"},
    {"EscapeDuringTheCall",
     [] {
         DialResult("", 1e6);
         sim::PressKey(6.0, platform::kEscapeKey);
     },
     0, 16, " seconds.\n"},
    {"EscapeBeforeOk",
     [] {
         Configure();
         sim::PressKey(1.0, platform::kEscapeKey);
     },
     0, 16, "Call cancelled\n"},
    {"Break",
     [] {
         DialResult("", 1e6);
         sim::PressBreak(6.0);
     },
     0, 16, "*Break*\n"},
    // Once the clock is set, what happens during the hang-up does not undo it.
    {"BreakAfterTheClockWasSet",
     [] {
         Answered(3);
         sim::PressBreak(7.5);
     },
     0, 0, "*Break*\n"},
    {"KxpathNotSet", [] {}, 1, 1, "KXPATH environment var not set\n"},
    {"Terminated",
     [] {
         Configure();
         sim::SendTermination(3.0, 143);
     },
     143, 143, "ATZ   "},
};

INSTANTIATE_TEST_SUITE_P(Table, FailExit, ::testing::ValuesIn(kWaysOut),
                         [](const auto& way) { return std::string(way.param.name); });

}  // namespace
