// What an operator and a monitor read of a call on the simulated machine: the
// result line's fields, --query's report with nothing changed, the last call
// and the last check kept in the state directory and shown by --status, the
// journal's priorities, and a service without a keyboard.
#include <gtest/gtest.h>

#include <string>

#include "answered_call.h"
#include "file_text.h"
#include "last_call.h"
#include "result_lines.h"
#include "simulated_run.h"

namespace {

using namespace testing_support;

constexpr const char* kState = "/var/lib/verevo-test";

class ResultLine : public ::testing::Test {
protected:
    void SetUp() override { sim::Reset("01-15-1993", "12:00:00"); }
};

// Three samples, at the markers of 17:05:09 to 17:05:11 UTC (the two before only start the chain), the last
// two late by 2 and 5 ms: the estimate is the least delayed one's, its spread the 5 ms from first to last.
void ThreeMarkers() {
    Answered(5, {0.0, 0.0, 0.0, 0.002, 0.005});
    sim::SetEnvironment("VEREVO_SAMPLES", "3");
}

TEST_F(ResultLine, ASetCallTellsItsServiceNumberEstimateAndDuration) {
    ThreeMarkers();
    const RunResult run = RunProgram();
    ASSERT_EQ(run.status, 0) << run.console;
    ResultFields fields = LastResult(sim::ErrorOutput());
    EXPECT_EQ(fields["result"], "set") << sim::ErrorOutput();
    EXPECT_EQ(fields["service"], "USNO");
    EXPECT_EQ(fields["number"], VEREVO_DIAL_STRING);
    ASSERT_TRUE(run.state.Estimate);
    EXPECT_NEAR(std::stod(fields["offset"]), run.state.Estimate->offset, 1e-6);
    EXPECT_NEAR(std::stod(fields["spread"]), 0.005, 1e-6);
    EXPECT_EQ(fields["markers"], "3");
    EXPECT_NEAR(std::stod(fields["duration"]), CallDuration(run.console), 0.01);
}

TEST_F(ResultLine, ALineForEachNumberDialled) {
    Configure();
    ModemAnswersOk();
    sim::SetEnvironment("VEREVO_DIAL", "1 303 494 4774|1-808-335-4721");
    sim::PeerReply("ATDT1 303 494 4774\r", "\r\nBUSY\r\n", 2.0);
    sim::PeerReply("ATH\r", "OK\r\n");
    sim::PeerReply("ATZ\r", "ATZ\r\r\nOK\r\n");
    sim::PeerReply("ATDT1-808-335-4721\r", "\r\nNO CARRIER\r\n", 2.0);
    sim::PeerReply("ATH\r", "OK\r\n");
    RunProgram();
    const std::vector<ResultFields> lines = ResultLines(sim::ErrorOutput());
    ASSERT_EQ(lines.size(), 2u) << sim::ErrorOutput();
    EXPECT_EQ(lines[0].at("result"), "busy");
    // Blanks left out, so that a value is one word.
    EXPECT_EQ(lines[0].at("number"), "13034944774");
    EXPECT_EQ(lines[1].at("result"), "no-carrier");
    EXPECT_EQ(lines[1].at("number"), "1-808-335-4721");
}

// A query steps nothing and hands nothing, whatever clock the machine has and whether or not a backup run
// would call.
TEST_F(ResultLine, AQueryTellsTheOffsetAndChangesNothing) {
    for (const bool daemon : {false, true}) {
        SCOPED_TRACE(daemon ? "a daemon keeps the clock" : "the system clock");
        sim::Reset("01-15-1993", "12:00:00");
        ThreeMarkers();
        sim::SetEnvironment("VEREVO_WHEN", "unsynchronised");
        sim::SetClockMaximumError(0.001);
        if (daemon) sim::KeepTheClockByADaemon();
        sequence::Run run;
        EXPECT_EQ(sequence::Query(run), 0) << sim::Console();
        EXPECT_TRUE(sim::ClockSettings().empty());
        EXPECT_TRUE(platform::HandedDaemonOffsets().empty());
        ASSERT_TRUE(run.Estimate);
        const ResultFields fields = LastResult(sim::ErrorOutput());
        EXPECT_EQ(fields.at("result"), "queried");
        EXPECT_NEAR(std::stod(fields.at("offset")), run.Estimate->offset, 1e-6);
        // The clock reads 12:00:00 EST at the start, the service 17:05:07 UTC: 5 s ahead of the clock.
        EXPECT_NE(sim::Console().find("The service's time is: 12:05:"), std::string::npos) << sim::Console();
        EXPECT_NE(sim::Console().find("(USNO).\nThe clock is 30"), std::string::npos) << sim::Console();
        EXPECT_NE(sim::Console().find(" seconds behind it (spread 0.005000 seconds, 3 agreeing markers).\n"
                                      "Nothing was changed.\n"),
                  std::string::npos)
            << sim::Console();
    }
}

TEST_F(ResultLine, AQueryWithoutATimeEndsAsFailExitDoes) {
    DialResult("\r\nBUSY\r\n");
    EXPECT_EQ(sequence::Query(), 10);
    EXPECT_EQ(LastResult(sim::ErrorOutput())["result"], "busy");
}

// The state directory keeps the last call, and a backup run's check beside it.
class LastCall : public ResultLine {
protected:
    void SetUp() override {
        ResultLine::SetUp();
        sim::SetEnvironment("VEREVO_STATE", kState);
        sim::AddDirectory(kState);
    }
    // What --status shows, on a machine of its own that has only the last call given, if any.
    static std::string StatusShown(const std::optional<std::string>& last_call) {
        sim::Reset("01-16-1993", "12:00:00");
        sim::SetEnvironment("VEREVO_STATE", kState);
        if (last_call) sim::AddStateFile(std::string(kState) + "/last-call", *last_call);
        status = sequence::Status();
        return sim::Console();
    }
    static inline int status = -1;
};

TEST_F(LastCall, StatusShowsTheLastCallWhetherItSetTheClockOrNot) {
    struct Case {
        const char* result;
        void (*script)();
        const char* fields;
    };
    const Case cases[] = {
        {"set", [] { Answered(3); }, " result=set service=USNO number=" VEREVO_DIAL_STRING " offset="},
        {"busy", [] { DialResult("\r\nBUSY\r\n"); }, " result=busy number=" VEREVO_DIAL_STRING " duration="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        SetUp();
        c.script();
        RunProgram();
        EXPECT_EQ(LastResult(sim::ErrorOutput())["result"], c.result);
        const std::optional<std::string> kept = sim::StateFile(std::string(kState) + "/last-call");
        ASSERT_TRUE(kept) << sim::ErrorOutput();
        // key=value lines, the UTC time of the call's end first.
        EXPECT_TRUE(kept->starts_with("time=1993-01-15T17:")) << *kept;
        EXPECT_NE(kept->find(std::string("\nresult=") + c.result + "\n"), std::string::npos) << *kept;
        const std::string shown = StatusShown(kept);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(shown.starts_with("Last call: time=1993-01-15T17:")) << shown;
        EXPECT_NE(shown.find(c.fields), std::string::npos) << shown;
        EXPECT_EQ(Count(shown, "\n"), 1) << shown;
    }
}

TEST_F(LastCall, NoStateIsSaidPlainly) {
    EXPECT_EQ(StatusShown(std::nullopt), "No call has been recorded in /var/lib/verevo-test.\n");
    EXPECT_EQ(status, 1);
    // VEREVO_STATE unset: the services' directory.
    sim::Reset("01-16-1993", "12:00:00");
    EXPECT_EQ(sequence::Status(), 1);
    EXPECT_EQ(sim::Console(), "No call has been recorded in " VEREVO_STATE_DIR ".\n");
}

TEST_F(LastCall, ABackupRunThatFoundTheClockKeptLeavesTheLastCallAsItWas) {
    const std::string call = "time=1993-01-14T03:00:00Z\nresult=set\n";
    sim::AddStateFile(std::string(kState) + "/last-call", call);
    sim::SetEnvironment("VEREVO_WHEN", "unsynchronised");
    sim::SetClockMaximumError(0.001);
    RunProgram();
    EXPECT_EQ(sim::StateFile(std::string(kState) + "/last-call"), call);
    EXPECT_EQ(sim::StateFile(std::string(kState) + "/last-check"),
              "time=1993-01-15T12:00:00Z\nresult=synchronised\n");
    EXPECT_EQ(LastResult(sim::ErrorOutput())["result"], "synchronised");
    const std::string shown = StatusShown(call);
    EXPECT_EQ(shown, "Last call: time=1993-01-14T03:00:00Z result=set\n");
}

TEST_F(LastCall, AStateFileThatCannotBeWrittenIsAWarningOnly) {
    sim::SetEnvironment("VEREVO_STATE", "/nowhere");
    Answered(3);
    const RunResult run = RunProgram();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(sim::ClockSettings().size(), 1u);
    EXPECT_NE(sim::ErrorOutput().find("verevo: VEREVO_STATE=/nowhere: last-call not written (open: No such file or "
                                      "directory)\n"),
              std::string::npos)
        << sim::ErrorOutput();
    // Unset, nothing is kept and nothing said.
    sim::Reset("01-15-1993", "12:00:00");
    Answered(3);
    RunProgram();
    EXPECT_EQ(WithoutResults(sim::ErrorOutput()), "");
}

// In the journal, each line of standard error carries its priority at the start of a line of its own, though
// the console, on the same stream, had not ended its line.
TEST_F(ResultLine, TheJournalGetsEachLinesPriority) {
    sim::SetErrorIsJournal(true);
    Configure("COM1\r\nMI ATZ|\r\nTL 500\r\n", "Nowhere/Zone");
    sim::PeerHangUp(0.5);
    RunProgram();
    EXPECT_EQ(sim::ErrorOutput().substr(0, 4), "<4>v") << sim::ErrorOutput();
    EXPECT_NE(sim::ErrorOutput().find("\n<3>verevo: "), std::string::npos) << sim::ErrorOutput();
    EXPECT_TRUE(sim::ErrorOutput().ends_with("\n<6>verevo: result=fault number=" VEREVO_DIAL_STRING "\n"))
        << sim::ErrorOutput();
}

TEST_F(ResultLine, AServiceWithoutAKeyboardIsNotAskedForEscape) {
    for (const bool terminal : {true, false}) {
        sim::Reset("01-15-1993", "12:00:00");
        sim::SetKeyboardIsTerminal(terminal);
        Answered(3);
        RunProgram();
        EXPECT_EQ(sim::Console().find("Press Escape") != std::string::npos, terminal) << sim::Console();
    }
}

}  // namespace
