// The emulated ACTS service: its lines against an independent reckoning,
// the header, and the loop-back that calibrates the marker.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "acts_writer.h"
#include "civil_time.h"
#include "emulated_modem.h"
#include "hayes_modem.h"
#include "service_writers.h"

namespace {

using modem::ModemOptions;
using testing_support::kCharacter;
using testing_support::Lines;
using testing_support::Modem;
using testing_support::Sent;
using testing_support::Unpaced;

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
    options.service = modem::FindService("acts");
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

}  // namespace
