// The modem dialogue on the simulated machine: what goes on the wire, what
// the console shows, and how each loop ends.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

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
    EXPECT_EQ(sim::SerialWritten(), c.sent + kDial + "ATH\r");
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
    EXPECT_EQ(sim::SerialWritten(), kDial + "ATH\r");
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
    EXPECT_NEAR(CallDuration(run.console), 21.01, 1e-4);
    const auto writes = sim::SerialWrites();
    ASSERT_EQ(writes.size(), 6u);  // A, T, Z, CR, the dial command, ATH
    const double dial_at = writes[4].at;
    EXPECT_EQ(writes[4].bytes, kDial);
    // BUSY left the modem in command mode: ATH at once, no escape.
    EXPECT_EQ(writes[5].bytes, "ATH\r");
    EXPECT_NEAR(writes[5].at - dial_at, 21.0, 1e-3);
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
    EXPECT_EQ(writes[5].bytes, "ATH\r");
    EXPECT_NEAR(writes[5].at, 31.0, 1e-3);  // not before the carriage return came
}

// The escape's OK waits in the port when ATH goes out: the hang-up waits for ATH's own answer, however long it
// takes (the bound is the way out's, not this wait's).
TEST_F(ModemDialogue, TheHangUpWaitsForTheAnswerToAthNotToTheEscape) {
    Configure();
    ModemAnswersOk();
    sim::PeerReply(kDial, "\r\nCONNECT 1200\r\n");
    sim::PressKey(5.0, platform::kEscapeKey);
    sim::PeerReply("+++", "\r\nOK\r\n", 1.0);
    sim::PeerReply("ATH\r", "\r\nOK\r\n", 10.0);
    const RunResult run = RunProgram();
    // Dialled at 1.21 s, Escape at 5 s, ATH 2.4 s later and its answer 10 s after that.
    EXPECT_NEAR(CallDuration(run.console), 16.19, 1e-4) << run.console;
}

TEST_F(ModemDialogue, NoCarrierInTheHangUpWaitEndsItSilently) {
    Configure();
    ModemAnswersOk();
    sim::PeerReply(kDial, "\r\nBUSY\r\n");
    sim::PeerReply("ATH\r", "\r\nNO CARRIER\r\n");
    const RunResult run = RunProgram();
    EXPECT_TRUE(BeforeDuration(run.console).ends_with("BUSY\r\n\n")) << run.console;
    EXPECT_NEAR(CallDuration(run.console), 0.02, 1e-4);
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
        EXPECT_TRUE(run.console.ends_with("in effect.\n\nSomething went wrong!\n")) << port << run.console;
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

// A fresh machine whose modem answers the initialisation and gives result a second after the dial command.
void Dialled(const std::string& result) {
    sim::Reset("01-15-1993", "12:00:00");
    Configure();
    ModemAnswersOk();
    sim::PeerReply(kDial, "\r\n" + result + "\r\n", 1.0);
}

void Connected() { Dialled("CONNECT 1200"); }

// The writes to the modem after the dial command.
std::vector<sim::SerialWriteRecord> WritesAfterDial() {
    std::vector<sim::SerialWriteRecord> after;
    bool dialled = false;
    for (const auto& write : sim::SerialWrites()) {
        if (dialled) after.push_back(write);
        dialled = dialled || write.bytes == kDial;
    }
    return after;
}

// How the call ended decides the hang-up: a result word has left the modem in command mode, where ATH goes
// at once and alone; an answered call needs the escape and its guard pauses first. OK and ERROR alike answer
// ATH, and the call's outcome stands.
TEST(HangUp, FollowsHowTheCallEnded) {
    struct Case {
        const char* name;
        std::function<void()> far_end;  // a fresh machine, and how its call ends
        const char* answer;  // to ATH
        int status;          // with --fail-exit
        const char* wire;    // after the dial command
        double ath_at;       // seconds since the start; dialled at 1.21
    };
    const Case cases[] = {
        {"BusyThenOk", [] { Dialled("BUSY"); }, "\r\nOK\r\n", 10, "ATH\r", 2.21},
        {"NoCarrierThenError", [] { Dialled("NO CARRIER"); }, "\r\nERROR\r\n", 11, "ATH\r", 2.21},
        {"CarrierLostThenError",
         [] {
             Connected();
             sim::PeerSend(10.0, "\r\nNO CARRIER\r\n");
         },
         "\r\nERROR\r\n", 11, "ATH\r", 10.0},
        {"CancelledThenOk",
         [] {
             Connected();
             sim::PressKey(10.0, platform::kEscapeKey);
         },
         "\r\nOK\r\n", 16, "+++ATH\r", 10.0 + 2.4},
        {"CancelledThenError",
         [] {
             Connected();
             sim::PressKey(10.0, platform::kEscapeKey);
         },
         "\r\nERROR\r\n", 16, "+++ATH\r", 10.0 + 2.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.far_end();
        sim::PeerReply("ATH\r", c.answer);
        EXPECT_EQ(sequence::Main(true), c.status);
        std::string wire;
        for (const auto& write : WritesAfterDial()) wire += write.bytes;
        EXPECT_EQ(wire, c.wire);
        ASSERT_FALSE(WritesAfterDial().empty());
        EXPECT_NEAR(WritesAfterDial().back().at, c.ath_at, 1e-3);
        // Ended at the answer, not by the watchdog.
        EXPECT_NEAR(sim::Now(), c.ath_at + 0.01, 1e-3);
        EXPECT_EQ(sim::Console().find("TIMEOUT"), std::string::npos) << sim::Console();
        EXPECT_NEAR(CallDuration(sim::Console()), c.ath_at + 0.01 - 1.21, 1e-3);
    }
}

// A call that is answered and then hears nothing, cut short by each way out of the program: every one hangs
// up as after a call ("+++" after 1.2 s of quiet, "ATH" 1.2 s later), then closes the port.
TEST(WayOut, EveryOneAfterDiallingHangsUp) {
    struct Case {
        const char* name;
        std::function<void()> cause;
        double at;  // when it takes effect, seconds since the start
        int status;
        const char* ending;
    };
    const double sixth_tick = 6 * sequence::kWatchdogPeriod;
    const Case cases[] = {
        {"Watchdog", [] {}, sixth_tick, 0, "ERROR: TIMEOUT!\n"},
        // The receive buffer overflows; the message comes before the hang-up.
        {"Fault", [] { sim::PeerSend(10.0, std::string(129, 'x')); }, 10.0, 0, "Something went wrong!\n"},
        {"Termination", [] { sim::SendTermination(10.0, 143); }, 10.0, 143, "Press Escape to Cancel\n"},
        {"Break", [] { sim::PressBreak(10.0); }, 10.0, 0, "*Break*\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connected();
        sim::PeerReply("ATH\r", "\r\nOK\r\n");
        c.cause();
        const RunResult run = RunProgram();
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(run.console.ends_with(c.ending)) << run.console;
        const auto writes = WritesAfterDial();
        ASSERT_EQ(writes.size(), 2u);
        EXPECT_EQ(writes[0].bytes, "+++");
        EXPECT_NEAR(writes[0].at, c.at + 1.2, 1e-3);
        EXPECT_EQ(writes[1].bytes, "ATH\r");
        EXPECT_NEAR(writes[1].at, c.at + 2.4, 1e-3);
        EXPECT_NEAR(sim::Now(), c.at + 2.41, 1e-3);  // ended at the modem's OK
        EXPECT_FALSE(sim::SerialIsOpenNow());
    }
}

// The hang-up on a way out is bounded, and whatever ends the program during it ends it without another:
// the watchdog waits for it, a second signal or a fault cuts it short.
TEST(WayOut, TheHangUpIsBoundedAndNeverRepeated) {
    struct Case {
        const char* name;
        std::function<void()> causes;
        int status;
        const char* ending;
        const char* wire;  // after the dial command
        double end;        // seconds since the start
    };
    const double sixth_tick = 6 * sequence::kWatchdogPeriod;
    const Case cases[] = {
        // The modem never answers ATH: the port closes three seconds after it, whatever came before it.
        {"NoAnswerToAth", [] {}, 0, "ERROR: TIMEOUT!\n", "+++ATH\r", sixth_tick + 2.4 + 3.0},
        {"NoAnswerToAthAfterTheEscapesOk", [] { sim::PeerReply("+++", "\r\nOK\r\n", 1.0); }, 0,
         "ERROR: TIMEOUT!\n", "+++ATH\r", sixth_tick + 2.4 + 3.0},
        // ERROR answers ATH as OK does: the bound is not waited out.
        {"ErrorToAth", [] { sim::PeerReply("ATH\r", "\r\nERROR\r\n"); }, 0, "ERROR: TIMEOUT!\n", "+++ATH\r",
         sixth_tick + 2.4 + 0.01},
        // A signal in the guard pause of the hang-up after a call: the way out sends no second escape, only
        // ATH after a whole guard pause, and ends at its answer.
        {"ASignalBetweenTheEscapeAndAth",
         [] {
             sim::PressKey(10.0, platform::kEscapeKey);
             sim::SendTermination(11.7, 143);
             sim::PeerReply("ATH\r", "\r\nOK\r\n");
         },
         143, "Call cancelled\n", "+++ATH\r", 11.7 + 1.2 + 0.01},
        {"ASecondSignal",
         [] {
             sim::SendTermination(10.0, 143);
             sim::SendTermination(11.0, 129);
         },
         129, "Press Escape to Cancel\n", "", 11.0},
        {"BreakDuringTheWatchdogsHangUp", [] { sim::PressBreak(61.0); }, 0, "ERROR: TIMEOUT!\n*Break*\n", "",
         61.0},
        // The watchdog's tick at 59.98 s falls within the hang-up and leaves it be.
        {"TheTickDuringTheHangUpOfABreak", [] { sim::PressBreak(59.5); }, 0, "Press Escape to Cancel\n*Break*\n",
         "+++ATH\r", 59.5 + 2.4 + 3.0},
        {"TheLineGoneDuringIt",
         [] {
             sim::SendTermination(10.0, 143);
             sim::PeerHangUp(11.5);
         },
         143, "Press Escape to Cancel\n", "+++", 12.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connected();
        c.causes();
        const RunResult run = RunProgram();
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(run.console.ends_with(c.ending)) << run.console;
        std::string wire;
        for (const auto& write : WritesAfterDial()) wire += write.bytes;
        EXPECT_EQ(wire, c.wire);
        EXPECT_NEAR(sim::Now(), c.end, 1e-3);
        EXPECT_FALSE(sim::SerialIsOpenNow());
    }
}

// In data mode a result is a word on a line of its own: the same letters within a line (a European line
// whose text holds BUSY, a word run on) are text, and the call goes on until the modem's own result.
TEST_F(ModemDialogue, AResultWordWithinALineIsText) {
    Configure();
    ModemAnswersOk();
    sim::PeerReply(kDial, "\r\nCONNECT 1200\r\n", 1.0);
    sim::PeerSend(5.0, "1995-01-23 20:58:51 MEZ  10402303260219950123195849740+40000500    BUSY      *\r\n");
    sim::PeerSend(6.0, "NO CARRIERS\r\nxBUSY\r\nNO DIAL TONE 2\r\n");
    sim::PeerSend(20.0, "\r\nBUSY\r\n");
    sim::PeerReply("ATH\r", "OK\r\n");
    const int status = sequence::Main(true);
    EXPECT_EQ(status, 10);
    EXPECT_TRUE(BeforeDuration(AfterReport(sim::Console())).ends_with(kDialing + "\nBUSY\r\n\n")) << sim::Console();
    // The hang-up waited for the modem's own result.
    const auto writes = WritesAfterDial();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].bytes, "ATH\r");
    EXPECT_NEAR(writes[0].at, 20.0, 1e-3);
}

}  // namespace
