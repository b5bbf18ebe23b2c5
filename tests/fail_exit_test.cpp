// --fail-exit on the simulated machine: every way a run ends, with the
// status it has without the flag and the status of its own it has with it,
// and the result line that a monitor reads of it.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "answered_call.h"
#include "result_lines.h"
#include "simulated_run.h"

namespace {

using namespace testing_support;

struct WayOut {
    const char* name;
    std::function<void()> script;  // the machine as this way out needs it, after a fresh Reset
    int status;                    // without --fail-exit
    int fail_exit_status;          // with it
    const char* ending;            // how the console ends
    const char* result;            // the result line's word
};

void PrintTo(const WayOut& c, std::ostream* out) { *out << c.name; }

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
        // One result line, the last of standard error, whatever came before it.
        const std::string errors = sim::ErrorOutput();
        ASSERT_EQ(ResultLines(errors).size(), 1u) << errors;
        EXPECT_EQ(ResultLines(errors)[0]["result"], c.result) << errors;
        const size_t last_line = errors.rfind('\n', errors.size() - 2);
        EXPECT_TRUE(errors.substr(last_line == std::string::npos ? 0 : last_line + 1).starts_with("verevo: result="))
            << errors;
    }
}

const WayOut kWaysOut[] = {
    {"ClockSet", [] { Answered(3); }, 0, 0, " seconds.\n", "set"},
    {"Busy", [] { DialResult("\r\nBUSY\r\n"); }, 0, 10, " seconds.\n", "busy"},
    {"NoCarrier", [] { DialResult("\r\nNO CARRIER\r\n"); }, 0, 11, " seconds.\n", "no-carrier"},
    {"CarrierLostAfterConnect", [] { DialResult("\r\nCONNECT 1200\r\n\r\nNO CARRIER\r\n"); }, 0, 11, " seconds.\n",
     "no-carrier"},
    {"NoDialtone", [] { DialResult("\r\nNO DIALTONE\r\n"); }, 0, 12, " seconds.\n", "no-dial-tone"},
    {"NoDialTone", [] { DialResult("\r\nNO DIAL TONE\r\n"); }, 0, 12, " seconds.\n", "no-dial-tone"},
    // Dialled, and neither CONNECT nor the service's time came before the watchdog.
    {"NoAnswer", [] { DialResult("", 1e6); }, 0, 13, "Press Escape to Cancel\nERROR: TIMEOUT!\n", "no-answer"},
    // The modem never answered the initialisation: its own limit, long before the watchdog's.
    {"TimeoutBeforeDialling", [] { Configure(); }, 0, 14,
     "ATZ   \nThe modem on COM1 did not answer OK to ATZ| within 10 seconds.\n", "no-time-code"},
    // Answered, but no time code came.
    {"TimeoutAfterConnect", [] { DialResult("\r\nCONNECT 1200\r\n"); }, 0, 14,
     "Press Escape to Cancel\nERROR: TIMEOUT!\n", "no-time-code"},
    {"Fault", [] { sim::SetEnvironment("KXPATH", "C:\\NOWHERE"); }, 0, 15, "Something went wrong!\n", "fault"},
    // Faults an operator can act on, each with a status of its own.
    {"BadSetting",
     [] {
         Configure();
         sim::SetEnvironment("VEREVO_SAMPLES", "8x");
     },
     0, 17, "Something went wrong!\n", "bad-setting"},
    {"DeviceMissing",
     [] {
         Configure();
         sim::RemovePort(1);
     },
     0, 18, "Something went wrong!\n", "no-device"},
    // A year the calendar does not count is no end of the run: the clock is set all the same.
    {"TheClocksYearOutOfRangeIsSetAllTheSame",
     [] {
         sim::Reset("07-04-2048", "12:00:00");
         Answered(3);
     },
     0, 0, " seconds.\n", "set"},
    {"EscapeDuringTheCall",
     [] {
         DialResult("", 1e6);
         sim::PressKey(6.0, platform::kEscapeKey);
     },
     0, 16, " seconds.\n", "cancelled"},
    {"EscapeBeforeOk",
     [] {
         Configure();
         sim::PressKey(1.0, platform::kEscapeKey);
     },
     0, 16, "Call cancelled\n", "cancelled"},
    {"Break",
     [] {
         DialResult("", 1e6);
         sim::PressBreak(6.0);
     },
     0, 16, "*Break*\n", "cancelled"},
    // Once the clock is set, what happens during the hang-up does not undo it.
    {"BreakAfterTheClockWasSet",
     [] {
         Answered(3);
         sim::PressBreak(7.5);
     },
     0, 0, "*Break*\n", "set"},
    {"KxpathNotSet", [] {}, 1, 1, "KXPATH environment var not set\n", "fault"},
    {"Terminated",
     [] {
         Configure();
         sim::SendTermination(3.0, 143);
     },
     // The result line stands on a line of its own: the console's line cut short is ended first.
     143, 143, "ATZ   \n", "fault"},
};

INSTANTIATE_TEST_SUITE_P(Table, FailExit, ::testing::ValuesIn(kWaysOut),
                         [](const auto& way) { return std::string(way.param.name); });

}  // namespace
