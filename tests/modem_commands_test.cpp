// The emulated Hayes modem's commands: echo, result codes, registers, the
// command table and profiles, and the escape sequence, driven with chosen
// monotonic times.
#include <gtest/gtest.h>

#include <string>

#include "emulated_modem.h"
#include "hayes_modem.h"

namespace {

using testing_support::Modem;

TEST(HayesCommands, EchoResultsAndRegisters) {
    Modem m;
    EXPECT_EQ(m.Type("ATZ\r"), "ATZ\r\r\nOK\r\n");
    EXPECT_EQ(m.Type("at\r"), "at\r\r\nOK\r\n");
    EXPECT_EQ(m.Type("ATE1V1X4M1L2Q0\r"), "ATE1V1X4M1L2Q0\r\r\nOK\r\n");
    EXPECT_EQ(m.Type("ATS7=30S7?\r"), "ATS7=30S7?\r\r\n030\r\n\r\nOK\r\n");
    EXPECT_EQ(m.Type("ATJ\r"), "ATJ\r\r\nERROR\r\n");
    EXPECT_EQ(m.Type("ATX9\r"), "ATX9\r\r\nERROR\r\n");
    EXPECT_EQ(m.Type("hello\r"), "hello\r");  // no AT, no result
    EXPECT_EQ(m.Type("ATX\bZ\r"), "ATX\bZ\r\r\nOK\r\n");
    EXPECT_EQ(m.Type("noise AT\r"), "noise AT\r\r\nOK\r\n");
    EXPECT_EQ(m.Type("ATE0\r"), "ATE0\r\r\nOK\r\n");
    EXPECT_EQ(m.Type("AT\r"), "\r\nOK\r\n");
    EXPECT_EQ(m.Type("ATV0\r"), "0\r");
    EXPECT_EQ(m.Type("ATQ1\r"), "");
    EXPECT_EQ(m.Type("AT&F\r"), "\r\nOK\r\n");  // factory settings: verbose results again
    EXPECT_EQ(m.Type("AT\r"), "AT\r\r\nOK\r\n");  // and echo
}

TEST(EscapeSequence, NeedsASecondOfSilenceOnEitherSide) {
    Modem m;
    m.Type("ATE0\r");
    m.Type("ATDT1\r", 0.0);
    m.RunUntil(2.0);  // online
    // Too soon after other data: ignored, still online.
    m.Type("x", 2.5);
    m.Type("+++", 3.0);
    EXPECT_EQ(m.RunUntil(5.0).find("OK"), std::string::npos);
    // A second of silence, the three characters, another second: command mode.
    m.Type("+", 6.2);
    m.Type("+", 6.3);
    m.Type("+", 6.4);
    EXPECT_EQ(m.RunUntil(7.3).find("OK"), std::string::npos);
    EXPECT_NE(m.RunUntil(7.41).find("\r\nOK\r\n"), std::string::npos);
    EXPECT_EQ(m.Type("ATH\r", 8.0), "\r\nOK\r\n");
    EXPECT_EQ(m.Type("ATO\r", 9.0), "\r\nERROR\r\n");  // no call to return to
    EXPECT_EQ(m.RunUntil(20.0), "");                   // and no more time code
}

// The commands of a 2400 bit/s Hayes-compatible modem and their ranges, as
// the setup strings of real clients send them.
TEST(HayesCommands, TheCommandTableAnswersOkOrError) {
    struct Case {
        const char* name;
        const char* command;
        bool ok;
    };
    const Case cases[] = {
        {"stock setup string of a time client", "ATB1&C0&D2E0L1M1Q0V1Y1\r", true},
        {"flow control, error control, compression", "AT&K3&Q5\\N3%C1\r", true},
        {"largest arguments", "ATB1Y1&C1&D3&K6&Q6&S1&T8&W1&Y1\\N7%C3\r", true},
        {"ampersand commands without arguments", "AT&C&D&K&Q&S&T&W&Y\r", true},
        {"show the profile", "AT&V\r", true},
        {"tone and pulse", "ATTP\r", true},
        {"unknown letter", "ATJ\r", false},
        {"unknown ampersand command", "AT&B1\r", false},
        {"unknown backslash command", "AT\\Z\r", false},
        {"unknown percent command", "AT%Z\r", false},
        {"ampersand at the end of the line", "AT&\r", false},
        {"B out of range", "ATB2\r", false},
        {"Y out of range", "ATY2\r", false},
        {"&D out of range", "AT&D4\r", false},
        {"&K out of range", "AT&K7\r", false},
        {"\\N out of range", "AT\\N8\r", false},
        {"%C out of range", "AT%C4\r", false},
        {"a good command before a bad one", "ATB1&C1J\r", false},
    };
    for (const Case& c : cases) {
        Modem m;
        m.Type("ATE0\r");
        const std::string result = m.Type(c.command);
        EXPECT_TRUE(result.ends_with(c.ok ? "\r\nOK\r\n" : "\r\nERROR\r\n")) << c.name << ": " << result;
    }
}

TEST(HayesCommands, TheProfileShowsWhatWasSetAndFactorySettingsRestoreIt) {
    Modem m;
    m.Type("ATE0\r");
    m.Type("AT&D0B0\\N0\r");
    const std::string changed = m.Type("AT&V\r");
    EXPECT_NE(changed.find(" &D0 "), std::string::npos) << changed;
    EXPECT_NE(changed.find("B0 "), std::string::npos) << changed;
    EXPECT_NE(changed.find(" \\N0 "), std::string::npos) << changed;
    m.Type("AT&F\r");
    const std::string factory = m.Type("AT&V\r");
    EXPECT_NE(factory.find(" &D2 "), std::string::npos) << factory;
    EXPECT_NE(factory.find("B1 "), std::string::npos) << factory;
    EXPECT_NE(factory.find("E1 "), std::string::npos) << factory;
}

}  // namespace
