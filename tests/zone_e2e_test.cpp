// Local time on the real program against the emulator, by the zone data: in
// each zone the virtual clock starts at the local time of the emulator's UTC,
// the call moves it only by the seconds between the two starts, and the
// report shows the marker's second in the zone, with the daylight-saving line
// of the zone's offsets that year. With TZ not set, the zone is
// /etc/localtime's, or UTC without one.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "clock_steps.h"
#include "process.h"
#include "rig.h"
#include "monotonic.h"

namespace {

using testing_support::ClockStep;
using testing_support::ClockSteps;
using testing_support::Process;
using testing_support::Rig;

// "hhmmss" plus minutes, within a day.
std::string PlusMinutes(const std::string& hhmmss, int minutes) {
    const int seconds = std::stoi(hhmmss.substr(0, 2)) * 3600 + std::stoi(hhmmss.substr(2, 2)) * 60 +
                        std::stoi(hhmmss.substr(4, 2));
    const int shifted = ((seconds + minutes * 60) % 86400 + 86400) % 86400;
    char text[8];
    std::snprintf(text, sizeof text, "%02d%02d%02d", shifted / 3600, shifted / 60 % 60, shifted % 60);
    return text;
}

struct ZoneCase {
    const char* name;
    const char* tz;
    const char* utc;    // the emulator's start, UTC
    const char* start;  // the same moment in the zone, by the zone data: the virtual clock's start
    int minutes;        // local time less UTC there
    const char* date;   // the report's date
    bool daylight;
    const char* warning;  // on standard error; empty: none
};

class Zones : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(Zones, TheReportShowsTheZonesTimeAndTheClockMovesOnlyByItsError) {
    const ZoneCase& c = GetParam();
    Rig rig;
    const double modem_started = logs::MonotonicSeconds();
    ASSERT_TRUE(rig.StartModem({"--utc", c.utc}));
    auto env = rig.Environment(c.tz, c.start);
    env["VEREVO_SAMPLES"] = "1";
    const double program_started = logs::MonotonicSeconds();
    Process run({VEREVO_BINARY}, env);
    ASSERT_EQ(run.Wait(30), 0) << run.Output();
    const std::string output = run.Output();
    EXPECT_NE(output.find(std::string("Daylight Savings Time is ") + (c.daylight ? "" : "NOT ") + "in effect.\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("Time Zone not set"), std::string::npos) << output;
    if (*c.warning != '\0') {
        EXPECT_NE(output.find(c.warning), std::string::npos) << output;
    }
    EXPECT_NE(output.find(std::string("The OLD date was: ") + c.date), std::string::npos) << output;
    const std::string marker = rig.Marker(2);
    ASSERT_FALSE(marker.empty()) << rig.ModemLog();
    EXPECT_EQ(testing_support::ReportedTime(output), PlusMinutes(marker, c.minutes)) << output;
    EXPECT_EQ(testing_support::ReportedDate(output), c.date) << output;
    const std::vector<ClockStep> steps = ClockSteps(rig.Trace());
    ASSERT_EQ(steps.size(), 1u) << rig.Trace();
    EXPECT_GT(steps[0].offset, -0.05);
    EXPECT_LT(steps[0].offset, program_started - modem_started + 0.05) << rig.Trace();
}

const ZoneCase kZoneCases[] = {
    {"NewYorkInMarch", "America/New_York", "2027-03-20 12:00:00", "03-20-2027 08:00:00", -240, "03-20-2027", true, ""},
    {"NewYorkInNovember", "America/New_York", "2027-11-05 12:00:00", "11-05-2027 08:00:00", -240, "11-05-2027", true,
     ""},
    {"Est5EdtInMarch", "EST5EDT", "2027-03-20 12:00:00", "03-20-2027 08:00:00", -240, "03-20-2027", true, ""},
    {"BerlinInJuly", "Europe/Berlin", "2027-07-01 12:00:00", "07-01-2027 14:00:00", 120, "07-01-2027", true, ""},
    {"CetRulesInJuly", "CET-1CEST,M3.5.0,M10.5.0/3", "2027-07-01 12:00:00", "07-01-2027 14:00:00", 120,
     "07-01-2027", true, ""},
    {"DublinInJanuary", "Europe/Dublin", "2027-01-15 12:00:00", "01-15-2027 12:00:00", 0, "01-15-2027", false, ""},
    {"Kolkata", "Asia/Kolkata", "2027-01-15 12:00:00", "01-15-2027 17:30:00", 330, "01-15-2027", false, ""},
    {"LordHoweInJanuary", "Australia/Lord_Howe", "2027-01-15 12:00:00", "01-15-2027 23:00:00", 660, "01-15-2027",
     true, ""},
    {"ChathamADayAhead", "Pacific/Chatham", "2027-01-15 12:00:00", "01-16-2027 01:45:00", 825, "01-16-2027", true,
     ""},
    {"UtcInJune", "UTC", "2027-06-15 12:00:00", "06-15-2027 12:00:00", 0, "06-15-2027", false, ""},
    {"EmptyIsUtc", "", "2027-06-15 12:00:00", "06-15-2027 12:00:00", 0, "06-15-2027", false, ""},
    {"AZoneThisMachineLacks", "America/Nowhere", "2027-06-15 12:00:00", "06-15-2027 12:00:00", 0, "06-15-2027", false,
     "verevo: TZ=America/Nowhere names no zone on this machine; local times are UTC\n"},
};

INSTANTIATE_TEST_SUITE_P(Table, Zones, ::testing::ValuesIn(kZoneCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// With TZ not set the C library reads only /etc/localtime: a zone file of the test's own put over it in a
// private mount namespace (never the machine's own), or a private /etc without one. Needs root and
// unshare; skipped elsewhere.
class ZoneNotSet : public ::testing::TestWithParam<bool> {};

TEST_P(ZoneNotSet, IsEtcLocaltimeOrUtc) {
    const bool with_zone_file = GetParam();
    if (geteuid() != 0 || access("/usr/bin/unshare", X_OK) != 0) GTEST_SKIP() << "needs root and unshare";
    Rig rig;
    ASSERT_TRUE(rig.StartModem({"--utc", "2027-01-15 12:00:00"}));
    auto env = rig.Environment("", with_zone_file ? "01-15-2027 17:30:00" : "01-15-2027 12:00:00");
    env.erase("TZ");
    env["VEREVO_SAMPLES"] = "1";
    const std::string zone_file = rig.Directory() + "/localtime";
    std::filesystem::copy_file("/usr/share/zoneinfo/Asia/Kolkata", zone_file);
    const std::string mount = with_zone_file ? "mount --bind " + zone_file + " /etc/localtime"
                                             : "mount -t tmpfs none /etc";
    Process run({"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
                 mount + " && exec \"$0\"", VEREVO_BINARY},
                env);
    const int status = run.Wait(30);
    if (status != 0 && run.Output().find("mount:") != std::string::npos) GTEST_SKIP() << run.Output();
    ASSERT_EQ(status, 0) << run.Output();
    const std::string output = run.Output();
    EXPECT_EQ(output.find("Time Zone not set") != std::string::npos, !with_zone_file) << output;
    EXPECT_EQ(output.find("Assuming UTC") != std::string::npos, !with_zone_file) << output;
    const std::string marker = rig.Marker(2);
    ASSERT_FALSE(marker.empty()) << rig.ModemLog();
    EXPECT_EQ(testing_support::ReportedTime(output), PlusMinutes(marker, with_zone_file ? 330 : 0)) << output;
}

INSTANTIATE_TEST_SUITE_P(Etc, ZoneNotSet, ::testing::Bool(),
                         [](const auto& param_info) { return param_info.param ? "ZoneFile" : "NoZoneFile"; });

}  // namespace
