// The emulated Hayes modem: commands, result codes, dialling, the time code
// and the escape sequence, driven with chosen monotonic times.
#include <gtest/gtest.h>

#include <vector>

#include "hayes_modem.h"
#include "time_code.h"

namespace {

using modem::HayesModem;
using modem::ModemOptions;
using modem::Scenario;

struct Sent {
    std::string bytes;
    double at;
    bool marker;
};

class Modem {
public:
    explicit Modem(Scenario scenario = Scenario::kAnswer, double utc_minus_monotonic = 0)
        : modem_(Options(scenario, utc_minus_monotonic),
                 [this](const std::string& bytes, double at, bool marker) { sent_.push_back({bytes, at, marker}); }) {}

    // Types text at time now and returns everything the modem sent meanwhile.
    std::string Type(const std::string& text, double now = 0) {
        for (char c : text) modem_.Receive(c, now);
        return Take();
    }
    std::string RunUntil(double now) {
        while (modem_.NextEvent() <= now) modem_.Advance(modem_.NextEvent());
        modem_.Advance(now);
        return Take();
    }
    std::string Take() {
        std::string all;
        for (const Sent& s : sent_) all += s.bytes;
        history_.insert(history_.end(), sent_.begin(), sent_.end());
        sent_.clear();
        return all;
    }
    const std::vector<Sent>& History() const { return history_; }

private:
    static ModemOptions Options(Scenario scenario, double utc_minus_monotonic) {
        ModemOptions options;
        options.scenario = scenario;
        options.connect_delay = 2.0;
        options.utc_minus_monotonic = utc_minus_monotonic;
        return options;
    }
    std::vector<Sent> sent_;
    std::vector<Sent> history_;
    HayesModem modem_;
};

TEST(HayesCommands, EchoResultsAndRegisters) {
    Modem m;
    EXPECT_EQ(m.Type("ATZ\r"), "ATZ\r\r\nOK\r\n");
    EXPECT_EQ(m.Type("at\r"), "at\r\r\nOK\r\n");
    EXPECT_EQ(m.Type("ATE1V1X4M1L2Q0\r"), "ATE1V1X4M1L2Q0\r\r\nOK\r\n");
    EXPECT_EQ(m.Type("ATS7=30S7?\r"), "ATS7=30S7?\r\r\n030\r\n\r\nOK\r\n");
    EXPECT_EQ(m.Type("ATY\r"), "ATY\r\r\nERROR\r\n");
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
    EXPECT_TRUE(sent[sent.size() - 2].marker);
    EXPECT_NEAR(sent[sent.size() - 2].at, 100.7, 1e-6);  // exactly at 17:05:01
    EXPECT_EQ(m.RunUntil(102.0), "61397 357 170502 UTC\r\n*\r\n");
}

TEST(TimeService, TimeCodeLines) {
    EXPECT_EQ(modem::TimeCodeLine(modem::ParseUtc("1993-01-15 17:05:07")), "49002 015 170507 UTC");
    EXPECT_EQ(modem::TimeCodeLine(modem::ParseUtc("2000-12-31 23:59:59")), "51909 366 235959 UTC");
    EXPECT_EQ(modem::TimeCodeLine(0), "40587 001 000000 UTC");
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

}  // namespace
