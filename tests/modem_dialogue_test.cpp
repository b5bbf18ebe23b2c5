// The modem dialogue on the simulated machine: what goes on the wire, what
// the console shows, and how each loop ends.
#include <gtest/gtest.h>

#include "simulated_run.h"

namespace {

using namespace testing_support;

const std::string kDial = "ATDT" VEREVO_DIAL_STRING "\r";
const std::string kOkBlock = "\n\nOK\n\n";
const std::string kDialing =
    "Dialing the Naval Observatory in Washington, D.C., please wait...\n\nPress Escape to Cancel\n";

class ModemDialogue : public ::testing::Test {
protected:
    void SetUp() override { sim::Reset("01-15-1993", "12:00:00"); }
};

struct InitCase {
    const char* name;
    const char* init;    // the MI item's value
    const char* sent;    // what reaches the modem before the dial command
    const char* echoed;  // what the console shows after "Initializing Modem  ... "
};

class InitFilter : public ::testing::TestWithParam<InitCase> {
protected:
    void SetUp() override { sim::Reset("01-15-1993", "12:00:00"); }
};

TEST_P(InitFilter, SendsAndEchoesHayesCommandCharactersOnly) {
    const InitCase& c = GetParam();
    Configure(std::string("COM1\r\n\"MI ") + c.init + "\"\r\nTL 0\r\n");
    sim::PeerSend(0.5, "OK\r\n");
    sim::PeerReply(kDial, "\r\nBUSY\r\n");
    sim::PeerReply("ATH\r", "OK\r\n");
    const RunResult run = RunProgram();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(sim::SerialWritten(), c.sent + kDial + "+++ATH\r");
    EXPECT_TRUE(AfterReport(run.console).starts_with(std::string("Initializing Modem  ... ") + c.echoed + kOkBlock))
        << run.console;
}

const InitCase kInitCases[] = {
    {"LettersDigitsAndEquals", "ATZ|ATS0=0|", "ATZ\rATS0=0\r", "ATZ   ATS0=0   "},
    {"AmpersandCommands", "AT&F&C1&D2|", "AT&F&C1&D2\r", "AT&F&C1&D2   "},
    {"BackslashPercentPlusQuery", "AT\\N0%C0+S0?|", "AT\\N0%C0+S0?\r", "AT\\N0%C0+S0?   "},
    {"BlanksAndCommasLeftOut", "AT &F Z|E0,V1|", "AT&FZ\rE0V1\r", "AT&FZ   E0V1   "},
    {"TildePausesAndCaretLeftOut", "ATZ~|^~||", "ATZ\r\r\r", "ATZ         "},
};

INSTANTIATE_TEST_SUITE_P(Table, InitFilter, ::testing::ValuesIn(kInitCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(ModemDialogue, EmptyInitSendsNothingAndWaitsForOk) {
    Configure("COM2\r\nTL 500\r\n");
    sim::PeerSend(2.0, "O");  // split over two reads
    sim::PeerSend(2.5, "K\r\n");
    sim::PeerReply(kDial, "\r\nNO CARRIER\r\n", 1.0);
    sim::PeerReply("ATH\r", "OK\r\n");
    const RunResult run = RunProgram();
    EXPECT_EQ(sim::SerialWritten(), kDial + "+++ATH\r");
    EXPECT_TRUE(AfterReport(run.console).starts_with("Initializing Modem  ... " + kOkBlock)) << run.console;
}

TEST_F(ModemDialogue, TheWholeFailedCallOnTheWireAndTheConsole) {
    Configure();
    ModemAnswersOk();
    sim::PeerReply(kDial, "\r\nCONNECT 1200\r\n", 20.0);
    sim::PeerSend(22.21, "\r\nBUSY\r\n");
    sim::PeerReply("ATH\r", "\r\nOK\r\n");
    const RunResult run = RunProgram();
    EXPECT_EQ(run.status, 0);
    // Each pass takes one byte and drops a line at its carriage return: what is printed is the buffer as it
    // stands at BUSY's carriage return, with the line feed of the line before.
    EXPECT_EQ(BeforeDuration(AfterReport(run.console)),
              "Initializing Modem  ... ATZ   " + kOkBlock + kDialing + "\nBUSY\r\n\n");
    EXPECT_NEAR(CallDuration(run.console), 23.41, 1e-4);
    const auto writes = sim::SerialWrites();
    ASSERT_EQ(writes.size(), 7u);  // A, T, Z, CR, the dial command, +++, ATH
    const double dial_at = writes[4].at;
    EXPECT_EQ(writes[4].bytes, kDial);
    EXPECT_EQ(writes[5].bytes, "+++");
    EXPECT_NEAR(writes[5].at - dial_at, 21.0 + 1.2, 1e-3);
    EXPECT_EQ(writes[6].bytes, "ATH\r");
    EXPECT_NEAR(writes[6].at - writes[5].at, 1.2, 1e-3);
    EXPECT_FALSE(sim::SerialIsOpenNow());
}

TEST_F(ModemDialogue, EveryFailureResultEndsTheCall) {
    for (const char* result : {"NO CARRIER", "BUSY", "NO DIAL TONE", "NO DIALTONE"}) {
        sim::Reset("01-15-1993", "12:00:00");
        Configure();
        ModemAnswersOk();
        sim::PeerReply(kDial, std::string("\r\n") + result + "\r\n");
        sim::PeerReply("ATH\r", "OK\r\n");
        const RunResult run = RunProgram();
        EXPECT_NE(run.console.find(kDialing + "\n" + result + "\r\n\nCall duration:"), std::string::npos)
            << result << run.console;
    }
}

TEST_F(ModemDialogue, AFailureTextCountsOnlyWithACarriageReturn) {
    Configure();
    ModemAnswersOk();
    sim::PeerReply(kDial, "\nNO CARR", 1.0);
    sim::PeerSend(30.0, "IER");
    sim::PeerSend(31.0, "\r\n");
    sim::PeerReply("ATH\r", "OK\r\n");
    RunProgram();
    const auto writes = sim::SerialWrites();
    ASSERT_GE(writes.size(), 6u);
    EXPECT_EQ(writes[5].bytes, "+++");
    EXPECT_NEAR(writes[5].at, 31.0 + 1.2, 1e-3);  // not before the carriage return came
}

TEST_F(ModemDialogue, OkForTheEscapeSequenceEndsTheHangUpWaitAtOnce) {
    Configure();
    ModemAnswersOk();
    sim::PeerReply(kDial, "\r\nBUSY\r\n");
    sim::PeerReply("+++", "\r\nOK\r\n", 1.0);  // waits in the port while ATH is sent
    const RunResult run = RunProgram();
    EXPECT_NEAR(CallDuration(run.console), 2.41, 1e-4) << run.console;
}

TEST_F(ModemDialogue, NoCarrierInTheHangUpWaitEndsItSilently) {
    Configure();
    ModemAnswersOk();
    sim::PeerReply(kDial, "\r\nBUSY\r\n");
    sim::PeerReply("ATH\r", "\r\nNO CARRIER\r\n");
    const RunResult run = RunProgram();
    EXPECT_TRUE(BeforeDuration(run.console).ends_with("BUSY\r\n\n")) << run.console;
    EXPECT_NEAR(CallDuration(run.console), 2.42, 1e-4);
}

TEST_F(ModemDialogue, EscapeInEachLoop) {
    struct Case {
        const char* name;
        double at;
        const char* ending;  // before the duration
        double duration;     // -1: none
        const char* wire;
    };
    const Case cases[] = {
        // The modem never answers: Escape in the init wait ends the program on the echo's line.
        {"init wait", 5.0, "Initializing Modem  ... ATZ   Call cancelled\n", -1, "ATZ\r"},
        // In the call loop: hang-up and duration.
        {"call loop", 10.0, "Press Escape to Cancel\nCall cancelled\n\n", 11.2, ""},
        // In the hang-up wait (the modem never answers ATH): cut short, duration still printed.
        {"hang-up wait", 40.0, "Call cancelled\n\n", 38.79, ""},
    };
    for (const Case& c : cases) {
        sim::Reset("01-15-1993", "12:00:00");
        Configure();
        sim::PressKey(1.0, 'x');  // other keys are ignored
        sim::PressKey(c.at, platform::kEscapeKey);
        if (std::string(c.name) != "init wait") ModemAnswersOk();
        if (std::string(c.name) == "call loop") sim::PeerReply("ATH\r", "OK\r\n");
        if (std::string(c.name) == "hang-up wait") sim::PeerReply(kDial, "\r\nBUSY\r\n", 30.0);
        const RunResult run = RunProgram();
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_TRUE(BeforeDuration(run.console).ends_with(c.ending)) << c.name << "\n" << run.console;
        EXPECT_NEAR(CallDuration(run.console), c.duration, 1e-4) << c.name;
        if (*c.wire != 0) {
            EXPECT_EQ(sim::SerialWritten(), c.wire) << c.name;
        }
        EXPECT_FALSE(sim::SerialIsOpenNow());
    }
}

TEST_F(ModemDialogue, EscapeDuringAPauseWaitsForTheNextKeyRead) {
    // Pressed during the tilde's pause, taken by the init wait that follows.
    Configure("COM1\r\nMI AT~Z|\r\nTL 3000\r\n");
    sim::PressKey(1.0, platform::kEscapeKey);
    const RunResult run = RunProgram();
    EXPECT_TRUE(run.console.ends_with("Initializing Modem  ... ATZ   Call cancelled\n")) << run.console;
    const auto writes = sim::SerialWrites();
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_NEAR(writes[2].at - writes[1].at, 3.0, 1e-3);
}

TEST_F(ModemDialogue, APortOtherThanOneOrTwoFails) {
    for (const char* port : {"COM3", "", "COM", "COM0"}) {
        sim::Reset("01-15-1993", "12:00:00");
        Configure(std::string("\"") + port + "\"\r\nMI ATZ|\r\n");
        const RunResult run = RunProgram();
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.console.ends_with("Assuming EST\nSomething went wrong!\n") ||
                    run.console.ends_with("in effect.\n\nSomething went wrong!\n"))
            << port << run.console;
        EXPECT_EQ(sim::SerialOpenCount(), 0);
    }
    sim::Reset("01-15-1993", "12:00:00");
    Configure("COM2\r\nMI ATZ|\r\n");
    sim::RemovePort(2);
    EXPECT_TRUE(RunProgram().console.ends_with("Something went wrong!\n"));
}

TEST_F(ModemDialogue, TheLineGoingAwayIsAFault) {
    Configure();
    ModemAnswersOk();
    sim::PeerHangUp(10.0);
    const RunResult run = RunProgram();
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.console.ends_with(kDialing + "Something went wrong!\n")) << run.console;
    EXPECT_FALSE(sim::SerialWritten().ends_with("ATH\r"));
}

}  // namespace
