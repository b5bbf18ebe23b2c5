// The emulator's European telephone time code: every field of the line in
// German legal time, the second at the CR's end, and the loop-back that turns
// '*' into '#' with the measured delay.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "civil_time.h"
#include "emulated_modem.h"
#include "europe_writer.h"
#include "service_writers.h"

namespace {

using modem::EuropeFields;
using modem::ModemOptions;
using testing_support::kCharacter;
using testing_support::Lines;
using testing_support::Modem;
using testing_support::Sent;

// The expected lines come from an independent reckoning (the tz database's
// Europe/Berlin and ISO calendar of another language's standard library).
TEST(EuropeCode, EveryFieldAtEveryTurnOfTheCalendar) {
    struct Case {
        const char* name;
        const char* utc;
        bool sixtieth;
        EuropeFields fields;
        const char* line;
    };
    const Case cases[] = {
        {"the code's own example", "1995-01-23 19:58:51", false, {0.4, 0, 50, 0, "", '*'},
         "1995-01-23 20:58:51 MEZ  10402303260219950123195849740+40000500              *"},
        {"winter", "2026-01-14 11:22:33", false, {},
         "2026-01-14 12:22:33 MEZ  30301403290220260114112261054+10000500              *"},
        {"summer", "2026-07-14 11:22:33", false, {},
         "2026-07-14 13:22:33 MESZ 22919510250320260714112261235+10000500              *"},
        {"last second of winter time", "2026-03-29 00:59:59", false, {},
         "2026-03-29 01:59:59 MEZ  71308803290220260329005961128+10000500              *"},
        {"first second of summer time", "2026-03-29 01:00:00", false, {},
         "2026-03-29 03:00:00 MESZ 71308810250320260329010061128+10000500              *"},
        {"last second before the doubled hour", "2026-10-24 23:59:59", false, {},
         "2026-10-25 01:59:59 MESZ 74329810250320261024235961337+10000500              *"},
        {"doubled hour, first pass", "2026-10-25 00:00:00", false, {},
         "2026-10-25 02A00:00 MESZ 74329810250320261025000061338+10000500              *"},
        {"doubled hour, end of the first pass", "2026-10-25 00:59:59", false, {},
         "2026-10-25 02A59:59 MESZ 74329810250320261025005961338+10000500              *"},
        {"doubled hour, second pass", "2026-10-25 01:00:00", false, {},
         "2026-10-25 02B00:00 MEZ  74329803280220261025010061338+10000500              *"},
        {"doubled hour, end of the second pass", "2026-10-25 01:59:59", false, {},
         "2026-10-25 02B59:59 MEZ  74329803280220261025015961338+10000500              *"},
        {"after the doubled hour", "2026-10-25 02:00:00", false, {},
         "2026-10-25 03:00:00 MEZ  74329803280220261025020061338+10000500              *"},
        {"local new year in ISO week 53, UTC still in December", "2026-12-31 23:30:00", false, {},
         "2027-01-01 00:30:00 MEZ  55300103280220261231233061405+10000500              *"},
        {"ISO week 53 to week 1", "2027-01-03 23:00:00", false, {},
         "2027-01-04 00:00:00 MEZ  10100403280220270103230061408+10000500              *"},
        {"ISO week 1 of the next year, in December", "2024-12-30 12:00:00", false, {},
         "2024-12-30 13:00:00 MEZ  10136503300220241230120060674+10000500              *"},
        {"inserted leap second in standard time", "2026-12-31 23:59:59", true, {-0.4, 1, 50, 0, "", '*'},
         "2027-01-01 00:59:60 MEZ  55300103280220261231235961405-4+120500              *"},
        {"inserted leap second in summer time", "2015-06-30 23:59:59", true, {-0.4, 1, 50, 0, "", '*'},
         "2015-07-01 01:59:60 MESZ 32718210250320150630235957203-4+060500              *"},
        {"deleted leap second announced", "2026-06-30 23:59:58", false, {0.4, -1, 50, 0, "", '*'},
         "2026-07-01 01:59:58 MESZ 32718210250320260630235961221+4-060500              *"},
        {"after a deleted leap second", "2026-07-01 00:00:00", false, {-0.6, 0, 50, 0, "", '*'},
         "2026-07-01 02:00:00 MESZ 32718210250320260701000061222-60000500              *"},
        {"measured delay and a text", "2026-07-14 11:22:33", false, {0.1, 0, 33, 1, "VE-REVO MODEM", '#'},
         "2026-07-14 13:22:33 MESZ 22919510250320260714112261235+10000331VE-REVO MODEM #"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(modem::EuropeLine({modem::ParseUtc(c.utc), c.sixtieth}, c.fields), c.line) << c.name;
    }
}

ModemOptions Europe(double line_delay, bool loopback = true) {
    ModemOptions options = testing_support::Unpaced(modem::Scenario::kAnswer, 0.3);  // monotonic 100.7 is a second
    options.service = modem::FindService("europe");
    options.character_time = kCharacter;
    options.line_delay = line_delay;
    options.loopback = loopback;
    return options;
}

// The UTC second (seconds since 1970) that a line stands for: its UTC date and minute, its second.
double UtcOf(const std::string& line) {
    const std::string utc = line.substr(37, 4) + "-" + line.substr(41, 2) + "-" + line.substr(43, 2) + " " +
                            line.substr(45, 2) + ":" + line.substr(47, 2) + ":" + line.substr(17, 2);
    return static_cast<double>(modem::ParseUtc(utc));
}

// The second begins when the CR has left: the CR arrives A - d before it,
// A the assumed 50 ms until three echoes in a row have timed the round trip
// 2d + L, then half of it, so that '#' puts the CR's arrival L/2 before the second.
TEST(EuropeService, TheCrArrivesOnTheSecondOnceTheEchoesHaveTimedTheLine) {
    struct Case {
        const char* name;
        double delay;
        double echo_latency;
        bool loopback;
        bool echo;
        std::vector<int> skipped;  // markers (from 1) left unechoed
        int first_hash;            // the first marker sent as '#', 0 for none
    };
    const Case cases[] = {
        {"no delay, echoed at once", 0.0, 0.0, true, true, {}, 4},
        {"30 ms each way, echoed at once", 0.030, 0.0, true, true, {}, 4},
        {"30 ms each way, echoed after 4 ms", 0.030, 0.004, true, true, {}, 4},
        {"an echo missing breaks the row", 0.030, 0.0, true, true, {3}, 7},
        {"never echoed", 0.030, 0.0, true, false, {}, 0},
        {"loop-back off", 0.030, 0.0, false, true, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Modem m(Europe(c.delay, c.loopback));
        m.Type("ATE0\r");
        m.Type("ATDT00495315120380\r", 0.0);
        const std::string call = m.RunUntil(14.0, c.echo, c.skipped, c.echo_latency);
        std::vector<std::string> lines;
        for (const std::string& line : Lines(call)) {
            if (line.size() == 78) lines.push_back(line);
        }
        const std::vector<Sent> markers = m.Markers();
        ASSERT_GE(markers.size(), 10u);
        ASSERT_EQ(lines.size(), markers.size()) << call;
        const double measured = c.delay + c.echo_latency / 2;
        for (size_t i = 0; i < markers.size(); ++i) {
            SCOPED_TRACE(lines[i]);
            const bool hash = c.first_hash != 0 && static_cast<int>(i) + 1 >= c.first_hash;
            EXPECT_EQ(markers[i].bytes[0], '\r') << "the CR is the on-time byte";
            EXPECT_EQ(lines[i][77], hash ? '#' : '*');
            char delay[4];
            std::snprintf(delay, sizeof delay, "%03ld", std::lround((hash ? measured : 0.050) * 1e3));
            EXPECT_EQ(lines[i].substr(59, 3), delay);
            EXPECT_NE(markers[i].marker.find(std::string(" ") + lines[i][77] + " utc "), std::string::npos);
            EXPECT_NE(markers[i].marker.find(std::string("delay ") + delay), std::string::npos) << markers[i].marker;
            // The CR's last bit, on the service's UTC.
            const double arrival = markers[i].at + 0.3;
            const double expected = UtcOf(lines[i]) + (hash ? -c.echo_latency / 2 : c.delay - 0.050);
            EXPECT_NEAR(arrival, expected, 1e-9);
        }
    }
}

}  // namespace
