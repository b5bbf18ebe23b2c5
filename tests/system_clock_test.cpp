// The real program with the system clock against the modem emulator, its
// realtime clock replaced by the fake_realtime library: whatever TZ holds,
// the clock gets the on-time marker's UTC second, and the report shows local
// time as date shows it under the same TZ.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "process.h"
#include "rig.h"

namespace {

using testing_support::Process;

constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;
// A setting later than this after the marker's second is not the marker's.
constexpr int64_t kSettingTolerance = kNanosecondsPerSecond / 20;
// The Modified Julian Date of 01-01-1970.
constexpr int64_t kMjdOfUnixEpoch = 40587;

struct Row {
    const char* name;
    const char* tz;   // nullptr: not set
    const char* utc;  // the service's, "YYYY-MM-DD HH:MM:SS"
    // The program's clock at the start, less the service's UTC.
    int64_t clock_minus_service_seconds;
    // Or the clock's UTC at the start, "YYYY-MM-DD HH:MM:SS": a clock that has lost its time.
    const char* clock_start = nullptr;
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << (row.tz == nullptr ? "TZ not set" : std::string("TZ=") + row.tz) << " at " << row.utc;
}

// Seconds since 01-01-1970 of "YYYY-MM-DD HH:MM:SS", UTC.
int64_t UtcSeconds(const std::string& text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) != 6) return -1;
    const std::chrono::sys_days days{std::chrono::year{year} / month / day};
    return days.time_since_epoch().count() * 86400LL + hour * 3600 + minute * 60 + second;
}

// The UTC second of the on-time marker after index others in the emulator's log; -1 when none.
int64_t MarkerUtc(const std::string& log, size_t index) {
    const std::regex marker("marker (\\d{5}) \\d{3} (\\d\\d)(\\d\\d)(\\d\\d) UTC");
    auto it = std::sregex_iterator(log.begin(), log.end(), marker);
    for (; it != std::sregex_iterator() && index > 0; ++it) --index;
    if (it == std::sregex_iterator()) return -1;
    const std::smatch& m = *it;
    return (std::stoll(m[1]) - kMjdOfUnixEpoch) * 86400 + std::stoll(m[2]) * 3600 + std::stoll(m[3]) * 60 +
           std::stoll(m[4]);
}

// The settings the library recorded, in nanoseconds since 1970, in order.
std::vector<int64_t> Settings(const std::string& path) {
    std::vector<int64_t> settings;
    std::ifstream in(path);
    long long seconds = 0, nanoseconds = 0;
    char point = 0;
    while (in >> seconds >> point >> nanoseconds) settings.push_back(seconds * kNanosecondsPerSecond + nanoseconds);
    return settings;
}

std::string Reported(const std::string& output, const std::string& label) {
    std::smatch match;
    return std::regex_search(output, match, std::regex(label + ": (\\S+)")) ? match[1].str() : "";
}

// "MM-DD-YYYY HH:MM:SS" of a UTC second as date shows it under tz (nullptr: not set).
std::string LocalReading(const char* tz, int64_t utc) {
    std::map<std::string, std::string> environment;
    if (tz != nullptr) environment["TZ"] = tz;
    Process date({"/usr/bin/date", "-d", "@" + std::to_string(utc), "+%m-%d-%Y %H:%M:%S"}, environment);
    if (date.Wait(10) != 0) return "date failed: " + date.Output();
    return date.Output().substr(0, date.Output().find('\n'));
}

std::string Hours(int64_t nanoseconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%+.4f h", static_cast<double>(nanoseconds) / kNanosecondsPerSecond / 3600);
    return text;
}

class SystemClockEndToEnd : public ::testing::TestWithParam<Row> {
protected:
    testing_support::Rig rig_;
};

TEST_P(SystemClockEndToEnd, TheClockGetsTheMarkersUtcSecond) {
    const Row& row = GetParam();
    const int64_t service = UtcSeconds(row.utc);
    ASSERT_GE(service, 0) << row.utc;
    const int64_t start = row.clock_start != nullptr ? UtcSeconds(row.clock_start)
                                                     : service + row.clock_minus_service_seconds;
    const int64_t clock_minus_service = start - service;
    ASSERT_TRUE(rig_.StartModem({"--utc", row.utc}));

    const std::string log = rig_.Directory() + "/settings.log";
    auto environment = rig_.Environment(row.tz == nullptr ? "" : row.tz);
    if (row.tz == nullptr) environment.erase("TZ");
    environment.erase("VEREVO_CLOCK_START");
    environment["VEREVO_CLOCK"] = "system";
    environment["LD_PRELOAD"] = FAKE_REALTIME_LIBRARY;
    environment["FAKE_REALTIME_START"] = std::to_string(start);
    environment["FAKE_REALTIME_LOG"] = log;
    // One marker after the two that start the chain: how the zone is read does not depend on how many.
    environment["VEREVO_SAMPLES"] = "1";
    // A sanitized program checks that its runtime comes first; the preloaded library comes before it.
    environment["ASAN_OPTIONS"] = "verify_asan_link_order=0";

    // The library keeps every setting from the kernel; without CAP_SYS_TIME a
    // setting that slipped past it fails instead of moving the machine's clock.
    std::vector<std::string> command{VEREVO_BINARY};
    if (geteuid() == 0) {
        const std::string setpriv = "/usr/bin/setpriv";
        ASSERT_TRUE(std::filesystem::exists(setpriv)) << "root runs the program only without CAP_SYS_TIME";
        command.insert(command.begin(), {setpriv, "--bounding-set=-sys_time", "--inh-caps=-sys_time", "--"});
    }
    Process run(command, environment);
    ASSERT_EQ(run.Wait(30), 0) << run.Output();
    ASSERT_EQ(rig_.Modem().Wait(10), 0);  // it ends when the program closes the port

    const int64_t marker = MarkerUtc(rig_.ModemLog(), 2);
    ASSERT_GE(marker, 0) << rig_.ModemLog();
    const std::vector<int64_t> settings = Settings(log);
    ASSERT_EQ(settings.size(), 1u) << "one write\n" << run.Output() << rig_.Trace();
    const int64_t late = settings[0] - marker * kNanosecondsPerSecond;
    EXPECT_TRUE(late >= 0 && late < kSettingTolerance)
        << "set " << Hours(late) << " from the marker's second " << marker << "\n" << run.Output();

    // The report reads the clock as local time under TZ, just after the setting.
    const std::string reported = Reported(run.Output(), "The current date is") + " " +
                                 Reported(run.Output(), "The current time is");
    EXPECT_TRUE(reported == LocalReading(row.tz, marker) || reported == LocalReading(row.tz, marker + 1))
        << reported << " is not " << LocalReading(row.tz, marker) << "\n" << run.Output();
    // The old values were read from the fake clock just before the setting: it had run on from its start
    // as the service's time had from the row's, and the program started a moment after the emulator.
    const std::string old = Reported(run.Output(), "The OLD date was") + " " +
                            Reported(run.Output(), "The OLD time was");
    const int64_t before = settings[0] / kNanosecondsPerSecond + clock_minus_service;
    EXPECT_TRUE(old == LocalReading(row.tz, before) || old == LocalReading(row.tz, before - 1))
        << old << " is not " << LocalReading(row.tz, before) << "\n" << run.Output();
}

// The service's moments stand a few seconds before the marker: the call's
// dialogue comes between.
const Row kRows[] = {
    {"TzNotSet", nullptr, "2026-03-20 09:00:00", -180},
    {"EST5EDT_BeforeTheFirstSundayOfApril", "EST5EDT", "2026-03-20 15:00:00", -180},
    {"EST5EDT_LateOctober", "EST5EDT", "2026-10-28 15:00:00", 240},
    {"NewYorkInJuly", "America/New_York", "2026-07-15 12:00:00", -180},
    {"BerlinInJuly", "Europe/Berlin", "2026-07-15 12:00:00", -180},
    {"CET_1CEST_InJuly", "CET-1CEST", "2026-07-15 12:00:00", -180},
    {"EST5EDT_WithTheProgramsRule_InJuly", "EST5EDT,M4.1.0/2,M10.5.0/2", "2026-07-15 12:00:00", -180},
    {"EST5EDT_WithTheProgramsRule_InWinter", "EST5EDT,M4.1.0/2,M10.5.0/2", "2026-02-10 16:30:00", 420},
    {"UTC0_InWinter", "UTC0", "2026-01-15 12:00:00", -180},
    // The program's own daylight rule still takes an hour off.
    {"UTC0_InSummer", "UTC0", "2026-07-15 12:00:00", -180},
    {"KolkataHalfHour", "Asia/Kolkata", "2026-07-15 12:00:00", -180},
    // Local time is already the next day.
    {"SydneyInJanuary", "Australia/Sydney", "2026-01-15 15:00:00", -180},
    {"HST10_FirstDigitOne", "HST10", "2026-07-15 12:00:00", -180},
    {"CET_1_SignIgnored", "CET-1", "2026-01-15 12:00:00", -180},
    // Just before local midnight, where local time is a day behind the line's.
    {"EST5EDT_BeforeLocalMidnightInSummer", "EST5EDT", "2026-07-05 03:59:40", -180},
    // Just before midnight in Berlin, an hour before it by the program's reckoning.
    {"BerlinBeforeLocalMidnightInWinter", "Europe/Berlin", "2026-01-15 22:59:40", -180},
    // The local year ends; then the UTC year ends while New Zealand is in the new one.
    {"EST5EDT_BeforeLocalYearEnd", "EST5EDT", "2027-01-01 04:59:40", -180},
    {"EST5EDT_BeforeUtcYearEnd", "EST5EDT", "2026-12-31 23:59:40", -180},
    {"AucklandBeforeUtcYearEnd", "Pacific/Auckland", "2026-12-31 23:59:40", -180},
    // Whatever the clock reads, it is set: a board without a battery-backed clock boots at 1970.
    {"ClockAt1970", "EST5EDT", "2026-07-15 12:00:00", 0, "1970-01-01 00:00:00"},
    {"ClockAt1975", "Europe/Berlin", "2026-01-15 12:00:00", 0, "1975-06-15 12:00:00"},
    {"ClockAt2100", "EST5EDT", "2026-12-23 17:05:00", 0, "2100-01-01 00:00:00"},
};

INSTANTIATE_TEST_SUITE_P(Zones, SystemClockEndToEnd, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

}  // namespace
