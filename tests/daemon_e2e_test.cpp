// Whole calls of the real program against the emulator, feeding a real
// chronyd that each test starts for itself: chronyc must show the reference
// clock with the call's one sample at the offset of the emulator's UTC from
// the system clock, an ACTS or European call's leap announcement in
// chronyd's leap status, and chronyd's log of its reference clock nothing of
// a wrong chain that lost to the majority. The program runs without
// CAP_SYS_TIME: feeding a daemon never needs it.
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "chronyd.h"
#include "file_text.h"
#include "platform.h"
#include "posix/daemon_feed/refclock_formats.h"
#include "posix/daemon_feed/sample_sink.h"
#include "private_ipc.h"
#include "clock_steps.h"
#include "process.h"
#include "result_lines.h"
#include "rig.h"
#include "scripted_modem.h"
#include "waiting.h"

namespace {

using testing_support::Count;
using testing_support::Chronyd;
using testing_support::Process;
using testing_support::Rig;
using testing_support::PrivateShmUnit;
using testing_support::ScriptedModem;
using testing_support::kChronycInterval;
using testing_support::WaitUntil;
using testing_support::WithoutResults;

// The program's own latency and chronyd's arithmetic: a few milliseconds.
constexpr double kTolerance = 0.003;

double Seconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The emulator's UTC asked for: the system clock's whole second when it was read, plus whole seconds. The
// emulator starts its UTC at that whole second, so it runs behind the system clock plus those seconds by
// the fraction that the reading had and the time the emulator took to start.
struct AskedUtc {
    std::string text;   // "YYYY-MM-DD HH:MM:SS", the emulator's --utc
    double read_at = 0;  // the system clock's reading, seconds since 1970, with its fraction
    double given = 0;    // the UTC of text, seconds since 1970
};

AskedUtc UtcPlus(long seconds) {
    AskedUtc asked;
    asked.read_at = Seconds(CLOCK_REALTIME);
    const time_t when = static_cast<time_t>(std::floor(asked.read_at)) + seconds;
    asked.given = static_cast<double>(when);
    tm utc{};
    gmtime_r(&when, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    asked.text = text;
    return asked;
}

// The emulator's UTC less the system clock, from the relation it logs at its start: its link may be there
// a moment before that line is.
double EmulatorAhead(const Rig& rig) {
    std::smatch match;
    std::string log;
    const std::regex relation("utc-minus-monotonic (-?[0-9.]+)");
    if (!WaitUntil([&] { return std::regex_search(log = rig.ModemLog(), match, relation); }, 5, 0.01)) return 1e9;
    return std::stod(match[1].str()) - (Seconds(CLOCK_REALTIME) - Seconds(CLOCK_MONOTONIC));
}

// Whether the emulator's UTC is ahead of the system clock by what was asked, less the fraction of the
// second at the asking and the emulator's start, which ended by started_by (system clock seconds). The
// slack is for the logged relation's rounding and the two clocks read one after the other.
bool AheadAsAsked(double ahead, const AskedUtc& asked, double started_by) {
    constexpr double kSlack = 0.001;
    return ahead <= asked.given - asked.read_at + kSlack && ahead >= asked.given - started_by - kSlack;
}

std::string WithDirectory(std::string text, const std::string& dir) {
    const size_t at = text.find("{dir}");
    return at == std::string::npos ? text : text.replace(at, 5, dir);
}

// The program, without the capability to set the clock, with --fail-exit as the service runs it; extra
// goes into its environment, over the rig's.
Process RunFeeding(const Rig& rig, const std::string& clock, const std::string& samples,
                   const std::map<std::string, std::string>& extra = {}) {
    auto env = rig.Environment();
    env.erase("VEREVO_CLOCK_START");
    for (const auto& [name, value] : extra) env[name] = value;
    env["VEREVO_CLOCK"] = clock;
    if (!samples.empty()) env["VEREVO_SAMPLES"] = samples;
    return Process({"/usr/bin/setpriv", "--bounding-set=-sys_time", "--inh-caps=-sys_time", "--", VEREVO_BINARY,
                    "--fail-exit"},
                   env);
}

// The estimate's line after the report, which says the clock was not touched with one reading of it: its
// offset and the agreeing markers it was taken of.
struct MedianLine {
    double offset = 1e9;
    int markers = 0;
};

MedianLine MedianOf(const std::string& output) {
    std::smatch match;
    MedianLine line;
    const std::regex after_report("\n\nThe clock was not touched: it reads \\d\\d:\\d\\d:\\d\\d on \\d\\d-\\d\\d-\\d{4}\\.\n"
                                  "Offset handed to the time daemon: ([+-][0-9]+\\.[0-9]{3}) seconds, "
                                  "from ([0-9]+) agreeing markers?\\.\n\nCall duration: ");
    if (std::regex_search(output, match, after_report)) {
        line.offset = std::stod(match[1].str());
        line.markers = std::stoi(match[2].str());
    }
    return line;
}

struct Feed {
    const char* name;
    std::string refclock;  // after "refclock" in chrony.conf; {dir} is chronyd's directory
    std::string clock;     // VEREVO_CLOCK; {dir} likewise
    int shm_unit;          // -1 for a socket
    long ahead;            // whole seconds of the emulator's UTC ahead of the system clock
    std::string samples;   // VEREVO_SAMPLES, empty for the default
    int markers;           // the agreeing markers the call takes, of which it hands one estimate
};

void PrintTo(const Feed& c, std::ostream* out) { *out << c.name; }

class WholeCall : public testing_support::WithChronyd<Feed> {};

// noselect, as in the sink tests: chronyd shows the sample as measured, not against a correction of its own.
TEST_P(WholeCall, ChronydHoldsTheCallsSampleAtTheEmulatorsOffset) {
    const Feed& c = GetParam();
    PrivateShmUnit unit(c.shm_unit);
    if (!unit.Unavailable().empty()) GTEST_SKIP() << unit.Unavailable();
    Chronyd chronyd(c.refclock + " noselect");
    ASSERT_TRUE(chronyd.WaitUntilServing(10)) << chronyd.Log();
    Rig rig;
    const AskedUtc asked = UtcPlus(c.ahead);
    ASSERT_TRUE(rig.StartModem({"--utc", asked.text}));
    const double started_by = Seconds(CLOCK_REALTIME);
    Process run = RunFeeding(rig, WithDirectory(c.clock, chronyd.Directory()), c.samples);
    ASSERT_EQ(run.Wait(60), 0) << run.Output() << rig.Trace() << chronyd.Log();
    // The program takes out the character time and the 1.7 ms after the second at which the emulator, as the
    // service does, sends its '*': what it hands is the emulator's own offset.
    const double expected = EmulatorAhead(rig);
    ASSERT_TRUE(AheadAsAsked(expected, asked, started_by)) << expected << "\n" << rig.ModemLog();

    const MedianLine median = MedianOf(run.Output());
    EXPECT_EQ(median.markers, c.markers) << run.Output();
    EXPECT_NEAR(median.offset, expected, kTolerance) << run.Output();
    EXPECT_EQ(run.Output().find("The OLD "), std::string::npos) << run.Output();
    // The markers that agreed, one sample of their estimate, and the clock never set: the daemon keeps it.
    EXPECT_EQ(Count(rig.Trace(), " UTC offset "), c.markers) << rig.Trace();
    EXPECT_EQ(Count(rig.Trace(), " sample "), 1) << rig.Trace();
    EXPECT_TRUE(testing_support::ClockSteps(rig.Trace()).empty()) << rig.Trace();

    std::optional<std::vector<std::string>> stats;
    ASSERT_TRUE(WaitUntil([&] { return (stats = chronyd.Row("sourcestats", "USNO")) && stats->size() >= 8 &&
                                       std::atoi((*stats)[1].c_str()) == 1; },
                          5, kChronycInterval))
        << chronyd.Log();
    // chronyc gives the system clock less the source.
    EXPECT_NEAR(std::atof((*stats)[6].c_str()), -expected, kTolerance);
    const auto source = chronyd.Row("sources", "USNO");
    ASSERT_TRUE(source && source->size() >= 10);
    EXPECT_NEAR(std::atof((*source)[8].c_str()), -expected, kTolerance);
}

const std::string kSockRefclock = "SOCK {dir}/verevo.sock refid USNO poll -1 filter 1";
const std::string kSockClock = "sock:{dir}/verevo.sock";
std::string ShmRefclock(int unit) {
    return "SHM " + std::to_string(unit) + ":perm=0666 refid USNO poll -1 dpoll -2 filter 1";
}

// Each SHM case its own unit, so that no case reads a segment that another left.
INSTANTIATE_TEST_SUITE_P(
    , WholeCall,
    ::testing::Values(Feed{"SockAhead", kSockRefclock, kSockClock, -1, 3, "", 8},
                      Feed{"SockBehindThreeMarkers", kSockRefclock, kSockClock, -1, -2, "3", 3},
                      Feed{"ShmAhead", ShmRefclock(20), "shm:20", 20, 3, "", 8},
                      Feed{"ShmBehindOneMarker", ShmRefclock(21), "shm:21", 21, -2, "1", 1}),
    [](const auto& test) { return std::string(test.param.name); });

struct LeapFeed {
    const char* name;
    const char* service;   // the emulator's --service
    std::string refid;     // of the refclock line
    std::string refclock;  // as in Feed, without its refid
    std::string clock;
    int shm_unit;
    const char* leap;    // the emulator's --leap
    int indicator;       // the leap indicator the trace gives with each sample: ACTS's L, the European
                         // announcement during its month
    const char* status;  // as chronyc's tracking names it
};

void PrintTo(const LeapFeed& c, std::ostream* out) { *out << c.name; }

class AnnouncedLeap : public testing_support::WithShiftedChronyd<LeapFeed> {};

// chronyd selects a reference clock, and so takes its leap announcement, only once its regression holds
// three samples, whatever the refclock line's options: a call hands one. The test hands the two of earlier
// calls itself, at offset (seconds) on chronyd's clock, shift seconds ahead, and without a leap, so that the
// announcement chronyd shows can only be the call's. False when chronyd did not take them.
bool HandEarlierCalls(Chronyd& chronyd, const std::string& refid, const std::string& clock, long shift,
                      double offset) {
    const std::unique_ptr<platform::posix::SampleSink> sink = platform::posix::MakeSampleSink(clock);
    for (int handed = 1; handed <= 2; ++handed) {
        sink->Deliver(testing_support::RealtimePlus(shift), offset, platform::posix::kLeapNone);
        const bool held = WaitUntil(
            [&] {
                const auto row = chronyd.Row("sourcestats", refid);
                return row && row->size() > 1 && std::atoi((*row)[1].c_str()) == handed;
            },
            5, kChronycInterval);
        if (!held) return false;
    }
    return true;
}

// chronyd takes a leap announcement only on 30 June or 31 December: chronyd
// and the program both believe, through the same libfaketime shift, that it
// is noon of the next such day, and the emulator's UTC is a few seconds
// ahead of that, in the month at whose end its leap second falls.
TEST_P(AnnouncedLeap, ReachesChronydsLeapStatus) {
    const LeapFeed& c = GetParam();
    constexpr long kAhead = 3;
    const long shift = testing_support::SecondsToNextLeapDay();
    PrivateShmUnit unit(c.shm_unit);
    if (!unit.Unavailable().empty()) GTEST_SKIP() << unit.Unavailable();
    Chronyd chronyd(c.refclock + " refid " + c.refid + " prefer trust", shift);
    ASSERT_TRUE(chronyd.WaitUntilServing(10)) << chronyd.Log();
    Rig rig;
    const AskedUtc asked = UtcPlus(shift + kAhead);
    ASSERT_TRUE(rig.StartModem({"--service", c.service, "--leap", c.leap, "--utc", asked.text}));
    const double started_by = Seconds(CLOCK_REALTIME);
    // With '#' the service has taken the line's delay out: the call's sample is at the emulator's own offset.
    const double ahead = EmulatorAhead(rig);
    ASSERT_TRUE(AheadAsAsked(ahead, asked, started_by)) << ahead << "\n" << rig.ModemLog();
    const double expected = ahead - static_cast<double>(shift);
    const std::string clock = WithDirectory(c.clock, chronyd.Directory());
    ASSERT_TRUE(HandEarlierCalls(chronyd, c.refid, clock, shift, expected)) << chronyd.Log();
    Process run = RunFeeding(rig, clock, "", testing_support::ShiftedClock(shift));
    ASSERT_EQ(run.Wait(60), 0) << run.Output() << rig.Trace() << chronyd.Log();
    auto leap_status = [&] {
        const auto rows = chronyd.Report("tracking");
        return rows.empty() ? std::string() : rows[0].back();
    };
    EXPECT_TRUE(WaitUntil([&] { return leap_status() == c.status; }, 5, kChronycInterval))
        << leap_status() << "\n" << chronyd.Log();
    const auto tracking = chronyd.Report("tracking");

    EXPECT_NEAR(MedianOf(run.Output()).offset, expected, kTolerance) << run.Output();
    const std::string handed = " leap " + std::to_string(c.indicator) + "\n";
    EXPECT_EQ(Count(rig.Trace(), " sample "), 1) << rig.Trace();
    EXPECT_EQ(Count(rig.Trace(), handed), 1) << rig.Trace();
    ASSERT_FALSE(tracking.empty());
    ASSERT_GE(tracking[0].size(), 14u);
    EXPECT_EQ(tracking[0][1], c.refid);
    // Without control of the clock, chronyd counts the whole offset as still to correct.
    EXPECT_NEAR(std::atof(tracking[0][4].c_str()), expected, kTolerance);
}

INSTANTIATE_TEST_SUITE_P(
    , AnnouncedLeap,
    ::testing::Values(LeapFeed{"SockInsert", "acts", "ACTS", "SOCK {dir}/verevo.sock poll -1 filter 1", kSockClock,
                               -1, "insert", 1, "Insert second"},
                      LeapFeed{"ShmDelete", "acts", "ACTS", "SHM 24:perm=0666 poll -1 dpoll -2 filter 1", "shm:24", 24,
                               "delete", 2, "Delete second"},
                      LeapFeed{"EuropeSockInsert", "europe", "PTB", "SOCK {dir}/verevo.sock poll -1 filter 1",
                               kSockClock, -1, "insert", 1, "Insert second"},
                      LeapFeed{"EuropeShmDelete", "europe", "PTB", "SHM 25:perm=0666 poll -1 dpoll -2 filter 1",
                               "shm:25", 25, "delete", 2, "Delete second"}),
    [](const auto& test) { return std::string(test.param.name); });

// The Naval Observatory's line announcing label (UTC seconds since 1970), with its line end.
std::string UsnoLineOf(time_t label) {
    constexpr long kMjdOf1970 = 40587;
    tm utc{};
    gmtime_r(&label, &utc);
    char text[80];
    std::snprintf(text, sizeof text, "%05ld %03d %02d%02d%02d UTC\r\n", static_cast<long>(label / 86400) + kMjdOf1970,
                  utc.tm_yday + 1, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

// The first of span seconds of labels, moved past a month's end that they would come near: no marker is
// bridged in a month's last minute nor across into its first day.
time_t ClearOfMonthEnd(time_t first, long span) {
    const time_t before = first - 60, after = first + span + 60;
    tm start{}, end{};
    gmtime_r(&before, &start);
    gmtime_r(&after, &end);
    return start.tm_mon == end.tm_mon ? first : first + span + 180;
}

// A far end that opens with a wrong chain: three whole lines of the minute after, agreeing among themselves,
// and three damaged in their place (their first digit a letter) that the chain bridges, four samples a
// minute off, before ten right lines, whose eight samples are the majority. The right lines announce
// first_label (UTC seconds since 1970) and the seconds after it, a marker a second.
std::vector<ScriptedModem::Piece> WrongChainFirst(time_t first_label) {
    const std::string pattern = "WWWDDDGGGGGGGGGG";
    std::vector<ScriptedModem::Piece> pieces{{0.3, "\r\nCONNECT 1200\r\n"}};
    for (size_t k = 0; k < pattern.size(); ++k) {
        const time_t label = first_label + static_cast<time_t>(k);
        std::string line = UsnoLineOf(pattern[k] == 'G' ? label : label + 60);
        if (pattern[k] == 'D') line[0] = 'X';
        pieces.push_back({0.5, line});
        pieces.push_back({0.5, "*\r\n"});
    }
    return pieces;
}

struct Daemon {
    const char* name;
    std::string refclock;  // as in Feed
    std::string clock;
    int shm_unit;
};

void PrintTo(const Daemon& c, std::ostream* out) { *out << c.name; }

class WrongChain : public testing_support::WithChronyd<Daemon> {};

// The program takes the wrong chain's four samples, as its trace shows, and the majority's eight; chronyd's
// log of the reference clock holds one sample, the majority's estimate, and nothing a minute off.
TEST_P(WrongChain, ChronydLogsOnlyTheMajoritysEstimate) {
    const Daemon& c = GetParam();
    PrivateShmUnit unit(c.shm_unit);
    if (!unit.Unavailable().empty()) GTEST_SKIP() << unit.Unavailable();
    Chronyd chronyd(c.refclock + " noselect");
    ASSERT_TRUE(chronyd.WaitUntilServing(10)) << chronyd.Log();
    Rig rig;
    rig.WriteConfig("COM1\r\nMI ATZ|\r\nTL 0\r\n");
    // A few seconds ahead of the system clock when the markers come.
    ScriptedModem modem(WrongChainFirst(ClearOfMonthEnd(time(nullptr) + 6, 80)));
    Process run = RunFeeding(rig, WithDirectory(c.clock, chronyd.Directory()), "", {{"VEREVO_COM1", modem.Device()}});
    ASSERT_EQ(run.Wait(60), 0) << run.Output() << rig.Trace() << chronyd.Log();

    const std::string trace = rig.Trace();
    std::smatch match;
    ASSERT_TRUE(std::regex_search(trace, match, std::regex("estimate offset ([+-][0-9.]+) of 8 markers"))) << trace;
    const double estimate = std::stod(match[1].str());
    std::vector<double> wrong;
    const std::regex taken(" UTC offset ([+-][0-9.]+)");
    for (auto it = std::sregex_iterator(trace.begin(), trace.end(), taken); it != std::sregex_iterator(); ++it) {
        const double offset = std::stod((*it)[1].str());
        if (offset > estimate + 30) wrong.push_back(offset);
    }
    EXPECT_EQ(Count(trace, " UTC offset "), 12) << trace;
    ASSERT_EQ(wrong.size(), 4u) << trace;
    EXPECT_EQ(Count(trace, " bridged\n"), 3) << trace;
    EXPECT_EQ(Count(trace, " sample "), 1) << trace;
    const MedianLine median = MedianOf(run.Output());
    EXPECT_EQ(median.markers, 8) << run.Output();
    EXPECT_NEAR(median.offset, estimate, 0.0005) << run.Output();

    std::vector<double> logged;
    EXPECT_TRUE(WaitUntil([&] { return !(logged = chronyd.RefclockOffsets("USNO")).empty(); }, 5, kChronycInterval))
        << chronyd.Log();
    ASSERT_EQ(logged.size(), 1u) << testing::PrintToString(logged);
    EXPECT_NEAR(logged[0], estimate, 1e-5);
    for (const double offset : wrong) EXPECT_GT(std::fabs(logged[0] - offset), 59.0);
}

INSTANTIATE_TEST_SUITE_P(, WrongChain,
                         ::testing::Values(Daemon{"Sock", kSockRefclock, kSockClock, -1},
                                           Daemon{"Shm", ShmRefclock(27), "shm:27", 27}),
                         [](const auto& test) { return std::string(test.param.name); });

// More markers than fit before the watchdog: the call hangs up in time with
// those it has, and the run counts as one that handed over its estimate. The
// test holds the segment attached as the daemon would; its reading is not
// the point here.
TEST(LongFeed, HangsUpBeforeTheWatchdogWithTheSamplesItHas) {
    constexpr int kUnit = 22;
    PrivateShmUnit unit(kUnit);
    if (!unit.Unavailable().empty()) GTEST_SKIP() << unit.Unavailable();
    ASSERT_TRUE(unit.AttachReader());
    Rig rig;
    ASSERT_TRUE(rig.StartModem());
    Process run = RunFeeding(rig, "shm:" + std::to_string(kUnit), "99");
    ASSERT_EQ(run.Wait(90), 0) << run.Output();
    EXPECT_EQ(run.Output().find("TIMEOUT"), std::string::npos) << run.Output();
    const MedianLine median = MedianOf(run.Output());
    // One a second from the answer, a few seconds in, to 45 seconds after the start.
    EXPECT_GE(median.markers, 30) << run.Output();
    EXPECT_LE(median.markers, 45) << run.Output();
    EXPECT_EQ(Count(rig.Trace(), " UTC offset "), median.markers) << rig.Trace();
    EXPECT_EQ(Count(rig.Trace(), " sample "), 1) << rig.Trace();
    EXPECT_NE(rig.ModemLog().find("< ATH\\r"), std::string::npos);
}

// A segment that no daemon made, or that its daemon left, takes samples that
// nobody reads: like a SOCK socket without chronyd, a fault before the modem
// is touched, not a call that ends well.
TEST(ShmFeed, NoDaemonAttachedIsAFaultBeforeAnythingIsDialled) {
    constexpr int kUnit = 26;
    struct Case {
        const char* name;
        bool segment;  // made and attached by a daemon that has stopped since
        const char* cause;
    };
    const Case cases[] = {
        {"NoSegment", false, "No such file or directory"},
        {"NoProcessAttached", true, "no process has it attached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateShmUnit unit(kUnit);
        if (!unit.Unavailable().empty()) GTEST_SKIP() << unit.Unavailable();
        if (c.segment) {
            ASSERT_TRUE(unit.AttachReader());
            unit.DetachReader();
        }
        Rig rig;
        ASSERT_TRUE(rig.StartModem());
        Process run = RunFeeding(rig, "shm:" + std::to_string(kUnit), "");
        EXPECT_EQ(run.Wait(10), 15);
        EXPECT_TRUE(WithoutResults(run.Output()).ends_with("Something went wrong!\nverevo: the NTP shared memory of unit 26: " +
                                           std::string(c.cause) +
                                           " (is refclock SHM 26 in chrony.conf, or server 127.127.28.26 in ntp.conf, "
                                           "and the daemon running?)\n"))
            << run.Output();
        EXPECT_EQ(run.Output().find("handed"), std::string::npos) << run.Output();
        rig.StopModem();
        EXPECT_EQ(rig.ModemLog().find("\n< "), std::string::npos) << rig.ModemLog();
    }
}

TEST(SampleSetting, AMalformedOneIsRefusedBeforeAnythingIsOpened) {
    struct Case {
        const char* clock;
        const char* samples;
        int status;
        const char* ending;
    };
    const Case cases[] = {
        // Read at the start, before anything is printed: the cause alone.
        {"shm:256", "", 255, "verevo: VEREVO_CLOCK=\"shm:256\": the unit is a number from 0 to 255\n"},
        {"sock:", "", 255, "verevo: VEREVO_CLOCK=\"sock:\": sock: needs the socket's path\n"},
        {"shm:23", "0", 17, "Something went wrong!\nverevo: VEREVO_SAMPLES=\"0\": a whole number from 1 to 99\n"},
        {"shm:23", "8x", 17, "Something went wrong!\nverevo: VEREVO_SAMPLES=\"8x\": a whole number from 1 to 99\n"},
        {"shm:23", "100", 17, "Something went wrong!\nverevo: VEREVO_SAMPLES=\"100\": a whole number from 1 to 99\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clock) + " VEREVO_SAMPLES=" + c.samples);
        PrivateShmUnit unit(23);
        if (!unit.Unavailable().empty()) GTEST_SKIP() << unit.Unavailable();
        ASSERT_TRUE(unit.AttachReader());  // a daemon there, so that the setting is what is refused
        Rig rig;
        ASSERT_TRUE(rig.StartModem());
        Process run = RunFeeding(rig, c.clock, c.samples);
        EXPECT_EQ(run.Wait(10), c.status);
        EXPECT_TRUE(WithoutResults(run.Output()).ends_with(c.ending)) << run.Output();
        rig.StopModem();
        EXPECT_EQ(rig.ModemLog().find("\n< "), std::string::npos) << rig.ModemLog();
    }
}

}  // namespace
