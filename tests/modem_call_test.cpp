// A call on the emulated Hayes modem: dialling and its results, the
// scenarios of a call gone wrong, and what closing the port (dropping DTR)
// does, driven with chosen monotonic times.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "emulated_modem.h"
#include "hayes_modem.h"

namespace {

using modem::ModemOptions;
using modem::Scenario;
using testing_support::kCharacter;
using testing_support::Lines;
using testing_support::Modem;
using testing_support::Sent;
using testing_support::Unpaced;

TEST(HayesDialling, ResultsFollowTheScenarioAndTheXLevel) {
    struct Case {
        Scenario scenario;
        const char* setup;
        const char* result;
    };
    const Case cases[] = {
        {Scenario::kAnswer, "ATX4\r", "\r\nCONNECT 1200\r\n"},   {Scenario::kAnswer, "ATX0\r", "\r\nCONNECT\r\n"},
        {Scenario::kAnswer, "ATV0\r", "5\r"},                    {Scenario::kBusy, "ATX4\r", "\r\nBUSY\r\n"},
        {Scenario::kBusy, "ATX1\r", "\r\nNO CARRIER\r\n"},        {Scenario::kNoDialTone, "AT\r", "\r\nNO DIALTONE\r\n"},
        {Scenario::kNoDialToneSpaced, "AT\r", "\r\nNO DIAL TONE\r\n"},
        {Scenario::kNoDialTone, "ATX3\r", "\r\nNO CARRIER\r\n"}, {Scenario::kNoCarrier, "AT\r", "\r\nNO CARRIER\r\n"},
    };
    for (const Case& c : cases) {
        Modem m(c.scenario);
        m.Type(c.setup);
        m.Type("ATE0\r");
        EXPECT_EQ(m.Type("ATDT1-202-762-1594\r", 10.0), "") << c.setup;
        EXPECT_EQ(m.RunUntil(11.9), "");
        const std::string after = m.RunUntil(12.0);
        EXPECT_EQ(after.substr(0, std::string(c.result).size()), c.result) << c.setup;
    }
}

TEST(HayesDialling, AByteWhileDiallingAbandonsTheCall) {
    Modem m;
    m.Type("ATE0\r");
    m.Type("ATDP5551234\r", 0.0);
    EXPECT_EQ(m.Type("x", 1.0), "\r\nNO CARRIER\r\n");
    EXPECT_EQ(m.RunUntil(10.0), "");
}

TEST(Scenarios, DropLosesTheCarrierBeforeTheFirstMarker) {
    Modem m(Scenario::kDrop);
    m.Type("ATE0\r");
    m.Type("ATDT1\r", 0.0);
    const std::string call = m.RunUntil(10.0);
    EXPECT_NE(call.find(" UTC\r\n\r\nNO CARRIER\r\n"), std::string::npos) << call;
    EXPECT_EQ(call.find('*'), std::string::npos);
}

TEST(Scenarios, SilentAnswersNothingAndMuteAnswersThenSaysNothing) {
    Modem silent(Scenario::kSilent);
    EXPECT_EQ(silent.Type("ATZ\r") + silent.Type("ATDT1\r") + silent.RunUntil(10.0), "");
    Modem mute(Scenario::kMute);
    mute.Type("ATE0\r");
    mute.Type("ATDT1\r", 0.0);
    EXPECT_EQ(mute.RunUntil(30.0), "\r\nCONNECT 1200\r\n");
}

// After a result word the modem is in command mode, where "+++ATH" is read from its AT; a modem of the kind
// that --hang-up-error stands for refuses ATH once the call has gone, and takes it while the call is up.
TEST(HayesHangUp, AfterTheCallHasGoneOkOrErrorAsTheModemIs) {
    struct Case {
        const char* name;
        Scenario scenario;
        bool hang_up_error;
        const char* hang_up;  // typed 5 s after the dial command, "+++" 1.2 s before it for an answered call
        const char* answer;
    };
    const Case cases[] = {
        {"escape typed as text", Scenario::kNoCarrier, false, "+++ATH\r", "\r\nOK\r\n"},
        {"refused alone", Scenario::kNoCarrier, true, "ATH\r", "\r\nERROR\r\n"},
        {"refused after the escape", Scenario::kBusy, true, "+++ATH\r", "\r\nERROR\r\n"},
        {"taken while the call is up", Scenario::kAnswer, true, "ATH\r", "\r\nOK\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModemOptions options = Unpaced(c.scenario);
        options.hang_up_error = c.hang_up_error;
        Modem m(options);
        m.Type("ATE0\r");
        m.Type("ATDT1\r", 0.0);
        m.RunUntil(3.8);
        if (c.scenario == Scenario::kAnswer) {
            m.Type("+++", 3.8);
            ASSERT_TRUE(m.RunUntil(5.0).ends_with("\r\nOK\r\n"));
        }
        EXPECT_EQ(m.Type(c.hang_up, 5.0), c.answer);
    }
}

// Closing the port stands for dropping DTR; &D says what the modem does then.
TEST(HayesDtr, ClosingThePortActsAsAndSays) {
    struct Case {
        const char* name;
        const char* setup;
        bool call_stays_online;  // the time code goes on after the port is opened again
        const char* then_at;     // what "AT\r" answers after the reopen
        const char* then_ato;    // and then "ATO\r"
    };
    const Case cases[] = {
        {"&D2 by default hangs up", "ATE0\r", false, "\r\nOK\r\n", "\r\nERROR\r\n"},
        {"&D2 hangs up", "ATE0&D2\r", false, "\r\nOK\r\n", "\r\nERROR\r\n"},
        {"&D0 keeps the call online", "ATE0&D0\r", true, nullptr, nullptr},
        {"&D1 goes to command mode with the call up", "ATE0&D1\r", false, "\r\nOK\r\n", "\r\nCONNECT 1200\r\n"},
        {"&D3 hangs up and resets", "ATE0&D3\r", false, "AT\r\r\nOK\r\n", "ATO\r\r\nERROR\r\n"},
        {"&F restores &D2", "ATE0&D0&F\r", false, "AT\r\r\nOK\r\n", "ATO\r\r\nERROR\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Modem m;
        m.Type(c.setup);
        m.Type("ATDT1\r", 0.0);
        ASSERT_NE(m.RunUntil(4.0).find(" UTC\r\n*"), std::string::npos);
        m.Device().PortClosed(4.2);
        m.RunUntil(8.0);
        m.Device().PortOpened(8.0);
        const std::string after = m.RunUntil(10.0);
        if (c.call_stays_online) {
            EXPECT_EQ(Lines(after).size(), 4u) << after;  // two lines and their markers
            continue;
        }
        EXPECT_EQ(after, "");
        EXPECT_EQ(m.Type("AT\r", 10.0), c.then_at);
        EXPECT_EQ(m.Type("ATO\r", 10.5), c.then_ato);
    }
}

// What the service sends while nobody has the port open, and what was still
// on its way at the close, never reaches the next program to open it.
TEST(HayesDtr, NothingArrivesForTheTimeThePortWasClosed) {
    const std::pair<const char*, const char*> cases[] = {{"call kept up by &D0", "ATE0&D0\r"},
                                                         {"call hung up by &D2", "ATE0\r"}};
    for (const auto& [name, setup] : cases) {
        SCOPED_TRACE(name);
        ModemOptions options = Unpaced();
        options.character_time = kCharacter;
        Modem m(options);
        m.Type(setup);
        m.RunUntil(1.0);
        m.Type("ATDT1\r", 1.0);
        m.RunUntil(5.55);  // in the middle of a line
        const size_t before = m.History().size();
        m.Device().PortClosed(5.55);
        m.RunUntil(9.0);
        m.Device().PortOpened(9.0);
        m.RunUntil(12.0);
        const std::vector<Sent>& sent = m.History();
        std::string after;
        for (size_t i = before; i < sent.size(); ++i) {
            EXPECT_GE(sent[i].at, 9.0) << "arrived while the port was closed: " << sent[i].bytes;
            after += sent[i].bytes;
        }
        // Whole lines only: none of the line cut off by the close.
        for (const std::string& line : Lines(after)) {
            EXPECT_TRUE(std::regex_match(line, std::regex("\\d{5} \\d{3} \\d{6} UTC|\\*"))) << line;
        }
    }
}

}  // namespace
