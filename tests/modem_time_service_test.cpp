// The emulated time service on the line: its time-code lines and on-time
// markers, the pace of the bytes, and leap seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "civil_time.h"
#include "emulated_modem.h"
#include "hayes_modem.h"
#include "service_writers.h"
#include "usno_writer.h"

namespace {

using modem::HayesModem;
using modem::Leap;
using modem::ModemOptions;
using modem::Scenario;
using testing_support::kCharacter;
using testing_support::Lines;
using testing_support::Modem;
using testing_support::Sent;
using testing_support::Unpaced;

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
        // USNO's marker begins 1.7 ms after its second.
        EXPECT_NEAR(markers[0].at, 100.7 + 0.0017 + far_end, 1e-9);
        EXPECT_NEAR(markers[1].at, 101.7 + 0.0017 + far_end, 1e-9);
    }
}

// A leap second at the end of the month: 23:59:60 inserted, or 23:59:59 left
// out, by every service; the ACTS L field announces it until it is done,
// Europe's columns 56-58 for the whole month, its 23:59:60 included, and
// the emulator's UTC is one second behind (or ahead of) its count without it.
TEST(TimeService, ALeapSecondAtTheEndOfTheMonth) {
    struct Case {
        const char* name;
        const char* service;  // its name in the table of services
        Leap leap;
        std::vector<std::string> seconds;  // the times of the lines from 23:59:58
        double utc_shift;
    };
    const Case cases[] = {
        {"USNO inserted", "usno", Leap::kInsert, {"61405 365 235958", "61405 365 235959", "61405 365 235960", "61406 001 000000", "61406 001 000001"}, -1},
        {"USNO deleted", "usno", Leap::kDelete, {"61405 365 235958", "61406 001 000000", "61406 001 000001", "61406 001 000002"}, 1},
        {"ACTS inserted", "acts", Leap::kInsert, {"61405 26-12-31 23:59:58 00 1 -.4", "61405 26-12-31 23:59:59 00 1 -.4", "61405 26-12-31 23:59:60 00 0 +.6", "61406 27-01-01 00:00:00 00 0 +.6"}, -1},
        {"ACTS deleted", "acts", Leap::kDelete, {"61405 26-12-31 23:59:58 00 2 +.4", "61406 27-01-01 00:00:00 00 0 -.6", "61406 27-01-01 00:00:01 00 0 -.6"}, 1},
        {"Europe inserted", "europe", Leap::kInsert, {"2027-01-01 00:59:58 MEZ  55300103280220261231235961405-4+12", "2027-01-01 00:59:59 MEZ  55300103280220261231235961405-4+12", "2027-01-01 00:59:60 MEZ  55300103280220261231235961405+6+12", "2027-01-01 01:00:00 MEZ  55300103280220270101000061406+6000"}, -1},
        {"Europe deleted", "europe", Leap::kDelete, {"2027-01-01 00:59:58 MEZ  55300103280220261231235961405+4-12", "2027-01-01 01:00:00 MEZ  55300103280220270101000061406-6000", "2027-01-01 01:00:01 MEZ  55300103280220270101000061406-6000"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t start = modem::ParseUtc("2026-12-31 23:59:40");
        ModemOptions options = Unpaced(Scenario::kAnswer, static_cast<double>(start));  // monotonic 0 is the start
        options.service = modem::FindService(c.service);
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
