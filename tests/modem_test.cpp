// The emulated Hayes modem: commands, result codes, dialling, the time code
// and the escape sequence, driven with chosen monotonic times.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <sstream>
#include <vector>

#include "acts_code.h"
#include "civil_time.h"
#include "emulated_modem.h"
#include "hayes_modem.h"
#include "usno_code.h"

namespace {

using modem::Delivery;
using modem::HayesModem;
using modem::Leap;
using modem::ModemOptions;
using modem::Scenario;
using modem::Service;
using testing_support::kCharacter;
using testing_support::Lines;
using testing_support::Modem;
using testing_support::Sent;
using testing_support::Unpaced;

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

TEST(TimeService, TheLineAnnouncesTheSecondAndTheMarkerFallsOnIt) {
    // Monotonic 100.0 is 17:05:00.3 UTC on 12-23-2026 (MJD 61397, day 357).
    const double utc_at_100 = static_cast<double>(modem::ParseUtc("2026-12-23 17:05:00")) + 0.3;
    Modem m(Scenario::kAnswer, utc_at_100 - 100.0);
    m.Type("ATE0\r");
    m.Type("ATDT1\r", 98.0);
    EXPECT_EQ(m.RunUntil(100.0), "\r\nCONNECT 1200\r\n");
    EXPECT_EQ(m.RunUntil(101.0), "61397 357 170501 UTC\r\n*\r\n");
    const std::vector<Sent>& sent = m.History();
    ASSERT_GE(sent.size(), 4u);
    EXPECT_NEAR(sent[sent.size() - 3].at, 100.2, 1e-6);  // the line, half a second ahead
    EXPECT_FALSE(sent[sent.size() - 2].marker.empty());
    EXPECT_NEAR(sent[sent.size() - 2].at, 100.7017, 1e-6);  // 1.7 ms after 17:05:01, as USNO sends it
    EXPECT_EQ(m.RunUntil(102.0), "61397 357 170502 UTC\r\n*\r\n");
}

TEST(TimeService, TimeCodeLines) {
    EXPECT_EQ(modem::UsnoLine(modem::ParseUtc("1993-01-15 17:05:07")), "49002 015 170507 UTC");
    EXPECT_EQ(modem::UsnoLine(modem::ParseUtc("2000-12-31 23:59:59")), "51909 366 235959 UTC");
    EXPECT_EQ(modem::UsnoLine(0), "40587 001 000000 UTC");
    EXPECT_EQ(modem::ParseUtc("2026-02-30 00:00:00"), -1);
    EXPECT_EQ(modem::ParseUtc("2026-01-01 24:00:00"), -1);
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

// ACTS lines from the formatter: the fields against an independent reckoning.
TEST(ActsService, LinesHaveTheirFieldsWhereNistPutsThem) {
    struct Case {
        const char* name;
        const char* utc;
        modem::ActsFields fields;
        const char* line;
    };
    const Case cases[] = {
        {"NIST's own example", "1990-04-18 21:39:15", {0, 0.1, 45.0, '*'}, "47999 90-04-18 21:39:15 50 0 +.1 045.0 UTC(NIST) *"},
        {"calibrated, negative DUT1", "2026-12-23 17:05:01", {1, -0.4, 37.6, '#'}, "61397 26-12-23 17:05:01 00 1 -.4 037.6 UTC(NIST) #"},
        {"a second deleted this month", "2026-06-30 23:59:58", {2, 0.8, 4.2, '*'}, "61221 26-06-30 23:59:58 50 2 +.8 004.2 UTC(NIST) *"},
        {"to daylight time in 7 days", "2026-03-01 00:00:00", {}, "61100 26-03-01 00:00:00 58 0 +.1 045.0 UTC(NIST) *"},
        {"to daylight time today", "2026-03-08 12:00:00", {}, "61107 26-03-08 12:00:00 51 0 +.1 045.0 UTC(NIST) *"},
        {"daylight time from the day after", "2026-03-09 00:00:00", {}, "61108 26-03-09 00:00:00 50 0 +.1 045.0 UTC(NIST) *"},
        {"to standard time today", "2026-11-01 06:00:00", {}, "61345 26-11-01 06:00:00 01 0 +.1 045.0 UTC(NIST) *"},
        {"standard time from the day after", "2026-11-02 00:00:00", {}, "61346 26-11-02 00:00:00 00 0 +.1 045.0 UTC(NIST) *"},
        {"to standard time in 6 days", "2027-11-01 00:00:00", {}, "61710 27-11-01 00:00:00 07 0 +.1 045.0 UTC(NIST) *"},
    };
    for (const Case& c : cases) {
        const std::string line = modem::ActsLine({modem::ParseUtc(c.utc), false}, c.fields);
        EXPECT_EQ(line, c.line) << c.name;
        EXPECT_EQ(line.size(), 50u) << c.name;
    }
    // The MJD and YR-MO-DA agree over decades, by std::chrono's reckoning.
    using namespace std::chrono;
    const sys_days mjd_zero = year{1858} / November / 17;
    for (sys_days day = year{1990} / January / 1; day < sys_days{year{2060} / January / 1}; day += days{13}) {
        const int64_t count = day.time_since_epoch().count() * 86400 + 43200;
        const std::string line = modem::ActsLine({count, false}, {});
        const year_month_day date{day};
        char expected[32];
        std::snprintf(expected, sizeof expected, "%05d %02d-%02u-%02u", static_cast<int>((day - mjd_zero).count()),
                      static_cast<int>(date.year()) % 100, static_cast<unsigned>(date.month()),
                      static_cast<unsigned>(date.day()));
        ASSERT_EQ(line.substr(0, 14), expected);
    }
}

ModemOptions Acts(double line_delay, bool loopback = true) {
    ModemOptions options = Unpaced();
    options.service = Service::kActs;
    options.character_time = kCharacter;
    options.line_delay = line_delay;
    options.loopback = loopback;
    return options;
}

TEST(ActsService, TheHeaderThenALineEverySecondWhoseMarkerArrivesEarly) {
    Modem m(Acts(0.030));
    m.Type("ATE0\r");
    m.Type("ATDT1-303-494-4774\r", 0.0);
    const std::string call = m.RunUntil(8.0);
    EXPECT_NE(call.find("\r\nCONNECT 1200\r\n\r\n? = HELP\r\nNational Institute of Standards and Technology\r\n"
                        "Telephone Time Service\r\n"),
              std::string::npos)
        << call;
    const std::regex form("(\\d{5}) \\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d:(\\d\\d) 00 0 \\+\\.1 045\\.0 UTC\\(NIST\\) \\*");
    int lines = 0;
    for (const std::string& line : Lines(call)) {
        if (line.find("UTC(NIST)") == std::string::npos) continue;
        EXPECT_TRUE(std::regex_match(line, form)) << line;
        ++lines;
    }
    EXPECT_GE(lines, 3);
    // Each marker leaves 45 ms before its second and arrives a character and the line delay later.
    const std::vector<Sent> markers = m.Markers();
    ASSERT_EQ(static_cast<int>(markers.size()), lines);
    for (const Sent& marker : markers) {
        const double second = std::round(marker.at + 0.045 - kCharacter - 0.030);
        EXPECT_NEAR(marker.at, second - 0.045 + kCharacter + 0.030, 1e-9);
    }
}

// The loop-back: three echoes in a row, then '#' with msADV the measured one-way
// delay, arriving on the second.
TEST(ActsService, ThreeEchoesInARowCalibrateTheMarker) {
    struct Case {
        const char* name;
        bool loopback;
        bool echo;
        std::vector<int> skipped;  // markers (from 1) left unechoed
        int first_hash;            // the first marker sent as '#', 0 for none
    };
    const Case cases[] = {
        {"echoed from the start", true, true, {}, 4},
        {"an echo missing breaks the row", true, true, {2}, 6},
        {"never echoed", true, false, {}, 0},
        {"loop-back off", false, true, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double delay = 0.030;
        Modem m(Acts(delay, c.loopback));
        m.Type("ATE0\r");
        m.Type("ATDT1\r", 0.0);
        m.RunUntil(14.0, c.echo, c.skipped);
        const std::vector<Sent> markers = m.Markers();
        ASSERT_GE(markers.size(), 8u);
        for (size_t i = 0; i < markers.size(); ++i) {
            const bool hash = c.first_hash != 0 && static_cast<int>(i) + 1 >= c.first_hash;
            EXPECT_EQ(markers[i].bytes, hash ? "#" : "*") << "marker " << i + 1;
            // The echo comes back at once, so half the round trip is a character and the line delay.
            const double advance = hash ? kCharacter + delay : 0.045;
            char msadv[16];
            std::snprintf(msadv, sizeof msadv, "msadv %05.1f", advance * 1e3);
            EXPECT_NE(markers[i].marker.find(msadv), std::string::npos) << markers[i].marker;
            const double second = std::round(markers[i].at + advance - kCharacter - delay);
            EXPECT_NEAR(markers[i].at, hash ? second : second - 0.045 + kCharacter + delay, 1e-9) << "marker " << i + 1;
        }
    }
}

TEST(TimeService, AByteArrivesWhenItsLastBitHasCrossedTheLine) {
    for (double delay : {0.0, 0.030, 0.250}) {
        SCOPED_TRACE(delay);
        ModemOptions options = Unpaced(Scenario::kAnswer, 0.3);  // monotonic 100.7 is a whole second
        options.character_time = kCharacter;
        options.line_delay = delay;
        Modem m(options);
        m.Type("ATE0\r");
        m.RunUntil(90.0);
        // The modem's own results come at once, at the line's pace, without the line delay.
        m.Type("ATDT1\r", 98.0);
        m.RunUntil(103.0);
        const std::vector<Sent>& sent = m.History();
        double previous = -1;
        bool connect_seen = false;
        for (const Sent& s : sent) {
            if (s.at >= 100.0 && !connect_seen) {
                EXPECT_EQ(s.bytes, "\r");  // CONNECT's first byte
                EXPECT_NEAR(s.at, 100.0 + kCharacter, 1e-9);
                connect_seen = true;
            }
            if (previous >= 0) {
                EXPECT_GE(s.at - previous, kCharacter - 1e-9) << "closer than a character";
            }
            previous = s.at;
        }
        // USNO's marker begins 1.7 ms after the second: it arrives that, a character and the line delay late.
        const std::vector<Sent> markers = m.Markers();
        ASSERT_EQ(markers.size(), 3u);
        EXPECT_NEAR(markers[0].at, 100.7 + 0.0017 + kCharacter + delay, 1e-9);
        EXPECT_NEAR(markers[1].at, 101.7 + 0.0017 + kCharacter + delay, 1e-9);
    }
}

// The modem's own bytes go at the speed the computer set on its port; what
// the far end sends at the slower of that and the phone line's 1200 bit/s.
TEST(TimeService, TheEchoAndResultsGoAtThePortsSpeedTheServiceAtTheLinesOrSlower) {
    for (const int bits_per_second : {600, 1200, 9600}) {
        SCOPED_TRACE(bits_per_second);
        const double port = 10.0 / bits_per_second, far_end = std::max(port, kCharacter);
        ModemOptions options = Unpaced(Scenario::kAnswer, 0.3);  // monotonic 100.7 is a whole second
        options.character_time = kCharacter;
        Modem m(options);
        m.Device().PortCharacterTime(port);
        m.Type("ATE1\r", 0.0);
        EXPECT_EQ(m.RunUntil(1.0), "ATE1\r\r\nOK\r\n");
        const std::vector<Sent>& answer = m.History();
        ASSERT_EQ(answer.size(), 11u);  // a byte at a time
        for (size_t i = 0; i < answer.size(); ++i) EXPECT_NEAR(answer[i].at, static_cast<double>(i + 1) * port, 1e-9);
        const size_t before = answer.size();
        m.Type("ATDT1\r", 98.0);
        m.RunUntil(103.0);
        const std::vector<Sent>& call = m.History();
        EXPECT_NEAR(call[before + 6].at, 100.0 + port, 1e-9);  // after the echo of ATDT1, CONNECT's first byte
        const std::vector<Sent> markers = m.Markers();
        ASSERT_EQ(markers.size(), 3u);
        EXPECT_NEAR(markers[0].at, 100.7 + far_end, 1e-9);
        EXPECT_NEAR(markers[1].at, 101.7 + far_end, 1e-9);
    }
}

// A leap second at the end of the month: 23:59:60 inserted, or 23:59:59 left
// out, by every service; the ACTS L field announces it until it is done,
// Europe's columns 56-58 for the whole month, its 23:59:60 included, and
// the emulator's UTC is one second behind (or ahead of) its count without it.
TEST(TimeService, ALeapSecondAtTheEndOfTheMonth) {
    struct Case {
        const char* name;
        Service service;
        Leap leap;
        std::vector<std::string> seconds;  // the times of the lines from 23:59:58
        double utc_shift;
    };
    const Case cases[] = {
        {"USNO inserted", Service::kUsno, Leap::kInsert, {"61405 365 235958", "61405 365 235959", "61405 365 235960", "61406 001 000000", "61406 001 000001"}, -1},
        {"USNO deleted", Service::kUsno, Leap::kDelete, {"61405 365 235958", "61406 001 000000", "61406 001 000001", "61406 001 000002"}, 1},
        {"ACTS inserted", Service::kActs, Leap::kInsert, {"61405 26-12-31 23:59:58 00 1 -.4", "61405 26-12-31 23:59:59 00 1 -.4", "61405 26-12-31 23:59:60 00 0 +.6", "61406 27-01-01 00:00:00 00 0 +.6"}, -1},
        {"ACTS deleted", Service::kActs, Leap::kDelete, {"61405 26-12-31 23:59:58 00 2 +.4", "61406 27-01-01 00:00:00 00 0 -.6", "61406 27-01-01 00:00:01 00 0 -.6"}, 1},
        {"Europe inserted", Service::kEurope, Leap::kInsert, {"2027-01-01 00:59:58 MEZ  55300103280220261231235961405-4+12", "2027-01-01 00:59:59 MEZ  55300103280220261231235961405-4+12", "2027-01-01 00:59:60 MEZ  55300103280220261231235961405+6+12", "2027-01-01 01:00:00 MEZ  55300103280220270101000061406+6000"}, -1},
        {"Europe deleted", Service::kEurope, Leap::kDelete, {"2027-01-01 00:59:58 MEZ  55300103280220261231235961405+4-12", "2027-01-01 01:00:00 MEZ  55300103280220270101000061406-6000", "2027-01-01 01:00:01 MEZ  55300103280220270101000061406-6000"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t start = modem::ParseUtc("2026-12-31 23:59:40");
        ModemOptions options = Unpaced(Scenario::kAnswer, static_cast<double>(start));  // monotonic 0 is the start
        options.service = c.service;
        options.leap = c.leap;
        options.leap_month_of = start;
        Modem m(options);
        m.Type("ATE0\r");
        m.Type("ATDT1\r", 0.0);
        const std::string call = m.RunUntil(24.0);
        std::vector<std::string> lines;
        for (const std::string& line : Lines(call)) {
            const bool from_first = !lines.empty() || line.starts_with(c.seconds[0]);
            const bool time_line = line.find("UTC") != std::string::npos || line.size() == 78;  // Europe's has no "UTC"
            if (from_first && time_line && lines.size() < c.seconds.size()) lines.push_back(line);
        }
        ASSERT_EQ(lines.size(), c.seconds.size()) << call;
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].substr(0, c.seconds[i].size()), c.seconds[i]);
        const modem::HayesModem& device = m.Device();
        EXPECT_DOUBLE_EQ(device.UtcMinusMonotonic(10.0), static_cast<double>(start));
        EXPECT_DOUBLE_EQ(device.UtcMinusMonotonic(22.0), static_cast<double>(start) + c.utc_shift);
    }
}

}  // namespace
