// verevo --check on the simulated machine: each way a check ends, with its
// status and its last line, the port closed and nothing dialled.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "modem_check.h"
#include "modem_dialogue.h"
#include "simulated_run.h"

namespace {

using namespace testing_support;

struct Finding {
    const char* name;
    std::function<void()> script;  // the machine as the case needs it, after a fresh Reset
    int status;
    const char* ending;            // how the console ends
    double ends_at;                // virtual seconds at the end, within half a second; < 0: not looked at
};

void PrintTo(const Finding& c, std::ostream* out) { *out << c.name; }

class Check : public ::testing::TestWithParam<Finding> {};

TEST_P(Check, EndsWithWhatItFoundAndDialsNothing) {
    const Finding& c = GetParam();
    sim::Reset("01-15-1993", "12:00:00");
    c.script();
    EXPECT_EQ(sequence::Check(), c.status);
    EXPECT_TRUE(sim::Console().ends_with(c.ending)) << sim::Console();
    if (c.ends_at >= 0) {
        EXPECT_NEAR(sim::Now(), c.ends_at, 0.5);
    }
    EXPECT_FALSE(sim::SerialIsOpenNow());
    EXPECT_EQ(sim::SerialWritten().find("ATD"), std::string::npos) << sim::SerialWritten();
}

const Finding kFindings[] = {
    {"Answered", [] { Configure(); ModemAnswersOk(); }, 0,
     "Initializing Modem  ... ATZ   \nThe modem on COM1 answered OK.\n", 0.0},
    {"AnsweredOnCom2", [] { Configure("COM2\r\nMI ATZ|\r\nTL 500\r\n"); ModemAnswersOk(); }, 0,
     "The modem on COM2 answered OK.\n", -1},
    // The limit is the check's own, far short of the run's minute.
    {"Silent", [] { Configure(); }, 14,
     "Initializing Modem  ... ATZ   \nThe modem on COM1 did not answer OK to ATZ| within 10 seconds.\n",
     sequence::kInitAnswerTime},
    // Each tilde's pause comes on top of the modem's time to answer.
    {"SilentAfterPauses", [] { Configure("COM1\r\nMI ATZ|~~ATE1|\r\nTL 1500\r\n"); }, 14,
     "did not answer OK to ATZ|~~ATE1| within 13 seconds.\n", sequence::kInitAnswerTime + 3},
    {"AnsweredSomethingElse", [] { Configure(); sim::PeerReply("ATZ\r", "ATZ\r\r\nERROR\r\n"); }, 14,
     "did not answer OK to ATZ| within 10 seconds.\n", sequence::kInitAnswerTime},
    {"NoSuchPort", [] { Configure(); sim::RemovePort(1); }, 18, "Something went wrong!\n", -1},
    {"NoConfiguration", [] { Configure(); sim::SetEnvironment("KXPATH", "C:\\NOWHERE"); }, 15,
     "Something went wrong!\n", -1},
    {"KxpathNotSet", [] {}, 1, "KXPATH environment var not set\n", -1},
    {"Escape", [] { Configure(); sim::PressKey(2.0, platform::kEscapeKey); }, 16, "ATZ   Call cancelled\n", 2.0},
    {"CtrlC", [] { Configure(); sim::PressBreak(2.0); }, 16, "*Break*\n", 2.0},
};

INSTANTIATE_TEST_SUITE_P(Findings, Check, ::testing::ValuesIn(kFindings),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
