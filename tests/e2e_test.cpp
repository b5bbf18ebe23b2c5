// The real program against the modem emulator over a pseudo-terminal, with
// the virtual clock: whole calls, their failures, the keyboard and signals.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include "clock_steps.h"
#include "expected_banner.h"
#include "file_text.h"
#include "process.h"
#include "result_lines.h"
#include "rig.h"

namespace {

using testing_support::Input;
using testing_support::LessHours;
using testing_support::Process;
using testing_support::ReportedDate;
using testing_support::ReportedTime;
using testing_support::WithoutResults;

const std::string kBanner = testing_support::kBanner;

class EndToEnd : public ::testing::Test {
protected:
    void StartModem(const std::vector<std::string>& extra = {}) { ASSERT_TRUE(rig_.StartModem(extra)); }
    std::map<std::string, std::string> Environment(const std::string& tz = "EST5EDT",
                                                   const std::string& start = "12-23-2026 11:58:30") const {
        return rig_.Environment(tz, start);
    }
    std::string Link() const { return rig_.Link(); }
    std::string ModemLog() const { return rig_.ModemLog(); }
    std::string Trace() const { return rig_.Trace(); }
    std::string Marker(size_t index) const { return rig_.Marker(index); }
    Process& Modem() { return rig_.Modem(); }

    testing_support::Rig rig_;
    const std::string& dir_ = rig_.Directory();
};

// The banner is built from codes at run time: the executable holds no stretch of its line.
TEST(Executable, HoldsNoStretchOfTheBannerLine) {
    std::ifstream in(VEREVO_BINARY, std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(image.size(), 10000u);
    const std::string line = kBanner.substr(0, kBanner.find('\n'));
    constexpr size_t kStretch = 24;
    for (size_t i = 0; i + kStretch <= line.size(); ++i) {
        EXPECT_EQ(image.find(line.substr(i, kStretch)), std::string::npos) << line.substr(i, kStretch);
    }
}

TEST_F(EndToEnd, WithoutKxpathTheBannerThenStatusOne) {
    if (std::filesystem::exists(VEREVO_CONFIG_DIR "/KX.CNF")) GTEST_SKIP() << "this machine has the installed KX.CNF";
    auto env = Environment();
    env.erase("KXPATH");
    Process run({VEREVO_BINARY}, env);
    EXPECT_EQ(run.Wait(10), 1);
    // Not a terminal: no clear-screen sequence.
    EXPECT_EQ(run.Output(), kBanner + "Daylight Savings Time is NOT in effect.\n\nKXPATH environment var not set\n"
                                      "verevo: result=fault\n");
}

// The program with its standard error in a file of its own, apart from standard output.
std::vector<std::string> ErrorApart(const std::string& error_file) {
    return {"/bin/sh", "-c", "error=$1; shift; exec \"$@\" 2>\"$error\"", "sh", error_file, VEREVO_BINARY};
}

TEST_F(EndToEnd, AMissingConfigurationIsSomethingWentWrongWithItsCauseOnStandardError) {
    auto env = Environment("");
    env["KXPATH"] = dir_ + "/nowhere";
    const std::string error_file = dir_ + "/stderr";
    Process run(ErrorApart(error_file), env);
    EXPECT_EQ(run.Wait(10), 0);
    EXPECT_TRUE(WithoutResults(run.Output()).ends_with("in effect.\n\nSomething went wrong!\n")) << run.Output();
    // One line, the file named as this machine knows it; then the result.
    EXPECT_EQ(testing_support::ReadFile(error_file),
              "verevo: " + dir_ + "/nowhere/KX.CNF: No such file or directory\nverevo: result=fault\n");
    EXPECT_NE(Trace().find("KX.CNF"), std::string::npos) << Trace();
    EXPECT_NE(Trace().find("No such file or directory"), std::string::npos) << Trace();
    // The first line says when (the machine's UTC) and what ran, and the trace which file the configuration's
    // name came to.
    const std::string first = Trace().substr(0, Trace().find('\n'));
    EXPECT_TRUE(std::regex_search(first, std::regex(" start \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d UTC: clock virtual, ")))
        << first;
    EXPECT_NE(first.find(": clock virtual, COM1 " + Link() + ", COM2 /dev/ttyS1"), std::string::npos) << first;
    EXPECT_NE(Trace().find("KX.CNF is " + dir_ + "/nowhere/KX.CNF"), std::string::npos) << Trace();
}

// A bad setting read at the start is one line on standard error, before anything else is printed, and then
// the result.
TEST_F(EndToEnd, AFaultBeforeTheTrapIsItsCauseAloneAndStatus255) {
    auto env = Environment();
    env["VEREVO_CLOCK"] = "sundial";
    const std::string error_file = dir_ + "/stderr";
    Process run(ErrorApart(error_file), env);
    EXPECT_EQ(run.Wait(10), 255);
    EXPECT_EQ(run.Output(), "");
    EXPECT_EQ(testing_support::ReadFile(error_file),
              "verevo: VEREVO_CLOCK=\"sundial\": use system, virtual, sock:PATH or shm:UNIT\nverevo: result=fault\n");
}

// When standard error is the journal, each of its lines starts with its priority (a warning, the fault's
// cause, the result) on a line of its own; a JOURNAL_STREAM inherited from elsewhere changes nothing.
TEST_F(EndToEnd, TheJournalGetsEachLinesPriority) {
    for (const bool journal : {true, false}) {
        SCOPED_TRACE(journal ? "the journal" : "another stream");
        auto env = Environment("Nowhere/Zone");
        env["KXPATH"] = dir_ + "/nowhere";
        const std::string error_file = dir_ + "/stderr";
        std::ofstream{error_file};
        struct stat status{};
        ASSERT_EQ(stat(error_file.c_str(), &status), 0);
        env["JOURNAL_STREAM"] =
            std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino + (journal ? 0 : 1));
        Process run(ErrorApart(error_file), env);
        EXPECT_EQ(run.Wait(10), 0);
        EXPECT_EQ(testing_support::ReadFile(error_file),
                  (journal ? "<4>" : "") + std::string("verevo: TZ=Nowhere/Zone names no zone on this machine; local "
                                                       "times are UTC\n") +
                      (journal ? "<3>" : "") + "verevo: " + dir_ + "/nowhere/KX.CNF: No such file or directory\n" +
                      (journal ? "<6>" : "") + "verevo: result=fault\n");
    }
}

// Local seconds of a report's "MM-DD-YYYY" date and "HH:MM:SS" time.
int64_t ReportSeconds(const std::string& date, const std::string& time) {
    const std::chrono::year_month_day day{std::chrono::year{std::stoi(date.substr(6))},
                                          std::chrono::month{static_cast<unsigned>(std::stoi(date.substr(0, 2)))},
                                          std::chrono::day{static_cast<unsigned>(std::stoi(date.substr(3, 2)))}};
    return std::chrono::sys_days{day}.time_since_epoch().count() * 86'400LL + std::stoi(time.substr(0, 2)) * 3600LL +
           std::stoi(time.substr(3, 2)) * 60LL + std::stoi(time.substr(6, 2));
}

// The call takes its eight markers after the two that start the chain and steps the clock once, right
// after the last: the report's new values are that marker's second, its old ones the clock just before.
TEST_F(EndToEnd, AWholeCallSetsTheClockToTheServiceTimeInTwoZones) {
    struct Case {
        const char* tz;
        const char* start;  // the program's clock
        const char* utc;    // the service's
        int offset;
        const char* date;
    };
    const Case cases[] = {
        {"EST5EDT", "12-23-2026 11:58:30", "2026-12-23 17:05:00", 5, "12-23-2026"},
        // Local midnight lies between: the day before the MJD's day.
        {"PST8PDT", "07-04-2026 18:00:00", "2026-07-05 02:30:00", 7, "07-04-2026"},
        // An hour of 24 wraps to the next day.
        {"GMT0BST", "07-04-2026 23:00:00", "2026-07-04 23:30:00", -1, "07-05-2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tz);
        StartModem({"--utc", c.utc});
        Process run({VEREVO_BINARY}, Environment(c.tz, c.start));
        ASSERT_EQ(run.Wait(30), 0) << run.Output();
        ASSERT_EQ(Modem().Wait(10), 0);  // it ends when the program closes the port
        const std::string marker = Marker(9);
        ASSERT_FALSE(marker.empty()) << ModemLog();
        EXPECT_EQ(ReportedTime(run.Output()), LessHours(marker, c.offset)) << run.Output();
        EXPECT_EQ(ReportedDate(run.Output()), c.date) << run.Output();
        const std::regex dialogue(
            kBanner + "Daylight Savings Time is (NOT )?in effect\\.\n\n"
                      "Initializing Modem  \\.\\.\\. ATZ   ATE1V1X4   \n\nOK\n\n"
                      "Dialing the Naval Observatory in Washington, D\\.C\\., please wait\\.\\.\\.\n\n"
                      "The current time is: \\d\\d:\\d\\d:\\d\\d          The OLD time was: \\d\\d:\\d\\d:\\d\\d\n"
                      "The current date is: \\d\\d-\\d\\d-\\d{4}        The OLD date was: \\d\\d-\\d\\d-\\d{4}\n"
                      "The clock was stepped by [-+]\\d+\\.\\d{3} seconds, from 8 agreeing markers\\.\n"
                      "\nCall duration: \\d+\\.\\d+ seconds\\.\n"
                      "verevo: result=set service=USNO number=\\S+ offset=-?\\d+\\.\\d{6} "
                      "spread=\\d\\.\\d{6} markers=8 duration=\\d+\\.\\d\\d\n");
        EXPECT_TRUE(std::regex_match(run.Output(), dialogue)) << run.Output();
        // The step is the difference of the new values and the old, read just before it.
        std::smatch values;
        ASSERT_TRUE(std::regex_search(
            run.Output(), values,
            std::regex("time is: (\\S+) +The OLD time was: (\\S+)\nThe current date is: (\\S+) +The OLD date was: "
                       "(\\S+)\nThe clock was stepped by (\\S+) seconds")))
            << run.Output();
        const int64_t step = ReportSeconds(values[3], values[1]) - ReportSeconds(values[4], values[2]);
        EXPECT_NEAR(std::stod(values[5]), static_cast<double>(step), 1.0) << run.Output();
    }
}

// A query makes the whole call and tells how far the clock is from the service, and the clock is not stepped.
TEST_F(EndToEnd, AQueryTellsTheOffsetAndLeavesTheClock) {
    StartModem({"--utc", "2026-12-23 17:05:00"});
    // 16:58:30 UTC against the service's 17:05:00: the clock is 390 s behind.
    Process run({VEREVO_BINARY, "--query"}, Environment("EST5EDT", "12-23-2026 11:58:30"));
    ASSERT_EQ(run.Wait(30), 0) << run.Output();
    EXPECT_TRUE(testing_support::ClockSteps(Trace()).empty()) << Trace();
    EXPECT_TRUE(std::regex_search(run.Output(), std::regex("The service's time is: 12:0\\d:\\d\\d on 12-23-2026 \\(USNO\\)\\.\n"
                                                           "The clock is 3\\d\\d\\.\\d{6} seconds behind it \\(spread "
                                                           "0\\.0\\d{5} seconds, 8 agreeing markers\\)\\.\n"
                                                           "Nothing was changed\\.\n")))
        << run.Output();
    const testing_support::ResultFields result = testing_support::LastResult(run.Output());
    ASSERT_EQ(result.count("offset"), 1u) << run.Output();
    EXPECT_EQ(result.at("result"), "queried");
    EXPECT_NEAR(std::stod(result.at("offset")), 390.0, 2.0) << run.Output();
    EXPECT_EQ(run.Output().find("The clock was stepped"), std::string::npos) << run.Output();
}

// Whatever the clock reads at the start, even a time the calendar does not count, the call sets it to the
// service's time, and the report's old values show what it read; the daylight-saving line is said for it.
class AnyClockEndToEnd : public ::testing::TestWithParam<const char*> {};

TEST_P(AnyClockEndToEnd, IsSetToTheServicesTime) {
    const std::string start = GetParam();
    testing_support::Rig rig;
    ASSERT_TRUE(rig.StartModem({"--utc", "2026-12-23 17:05:00"}));
    auto env = rig.Environment("EST5EDT", start);
    env["VEREVO_SAMPLES"] = "1";
    Process run({VEREVO_BINARY}, env);
    ASSERT_EQ(run.Wait(30), 0) << run.Output();
    const std::string old_date = start.substr(0, 10);
    const bool summer = old_date.starts_with("06-");
    EXPECT_NE(run.Output().find(std::string("Daylight Savings Time is ") + (summer ? "" : "NOT ") + "in effect.\n"),
              std::string::npos)
        << run.Output();
    EXPECT_EQ(ReportedDate(run.Output()), "12-23-2026") << run.Output();
    EXPECT_NE(run.Output().find("The OLD date was: " + old_date + "\n"), std::string::npos) << run.Output();
    // The time set, against the emulator's UTC at that moment, to the millisecond: the clock keeps UTC.
    const std::vector<testing_support::ClockStep> steps = testing_support::ClockSteps(rig.Trace());
    std::smatch relation;
    const std::string log = rig.ModemLog();
    ASSERT_EQ(steps.size(), 1u) << rig.Trace();
    ASSERT_TRUE(std::regex_search(log, relation, std::regex("utc-minus-monotonic (\\S+)"))) << log;
    EXPECT_NEAR(steps[0].to - (steps[0].at + std::stod(relation[1].str())), 0.0, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Starts, AnyClockEndToEnd,
                         ::testing::Values("01-01-1970 00:00:00", "06-15-1975 12:00:00", "01-01-2100 00:00:00"),
                         [](const auto& param_info) { return "At" + std::string(param_info.param).substr(6, 4); });

TEST_F(EndToEnd, FailureResultsArePrintedAndTheCallHungUp) {
    const std::pair<const char*, const char*> cases[] = {
        {"busy", "BUSY"}, {"no-dial-tone", "NO DIALTONE"}, {"no-dial-tone-spaced", "NO DIAL TONE"},
        {"no-carrier", "NO CARRIER"},
    };
    for (const auto& [scenario, text] : cases) {
        SCOPED_TRACE(scenario);
        StartModem({"--scenario", scenario});
        Process run({VEREVO_BINARY}, Environment());
        ASSERT_EQ(run.Wait(30), 0);
        // The buffer is printed as it stood when its carriage return came; paced bytes arrive one by one.
        EXPECT_TRUE(std::regex_search(run.Output(), std::regex(std::string("\n") + text + "\r\n+Call duration: ")))
            << run.Output();
        EXPECT_EQ(run.Output().find("The current time is"), std::string::npos);
        // The hang-up reached the modem, "ATH" alone: the result left it in command mode.
        EXPECT_EQ(ModemLog().find("< +++"), std::string::npos) << ModemLog();
        EXPECT_NE(ModemLog().find("< ATH\\r"), std::string::npos) << ModemLog();
        Modem().Wait(10);
    }
}

// Closing the port right after "ATH" must not throw it away: twenty calls at
// once, and in every one the modem sees "+++" and then "ATH".
TEST(HangUp, ReachesTheModemInEveryCall) {
    constexpr int kCalls = 20;
    std::vector<std::unique_ptr<testing_support::Rig>> rigs;
    std::vector<std::unique_ptr<Process>> runs;
    for (int i = 0; i < kCalls; ++i) {
        rigs.push_back(std::make_unique<testing_support::Rig>());
        ASSERT_TRUE(rigs.back()->StartModem());
        runs.push_back(std::make_unique<Process>(std::vector<std::string>{VEREVO_BINARY}, rigs.back()->Environment()));
    }
    for (int i = 0; i < kCalls; ++i) {
        SCOPED_TRACE("call " + std::to_string(i));
        ASSERT_EQ(runs[i]->Wait(60), 0) << runs[i]->Output();
        ASSERT_EQ(rigs[i]->Modem().Wait(10), 0);  // it ends when the program closes the port
        const std::string log = rigs[i]->ModemLog();
        const size_t escape = log.find("< +++");
        ASSERT_NE(escape, std::string::npos) << log;
        EXPECT_NE(log.find("< ATH\\r", escape), std::string::npos) << log;
    }
}

TEST_F(EndToEnd, CtrlCAtTheTerminalIsBreakAndRestoresTheTerminal) {
    StartModem({"--scenario", "silent"});
    Process run({VEREVO_BINARY}, Environment(), Input::kTerminal);
    ASSERT_TRUE(run.WaitForOutput("Initializing Modem  ... ATZ   ATE1V1X4   ", 15));
    EXPECT_TRUE(run.TerminalIsRaw());  // keys one at a time, no echo, Ctrl+C still a signal
    run.Type("\x03");
    EXPECT_EQ(run.Wait(10), 0);
    EXPECT_TRUE(WithoutResults(run.Output()).ends_with("*Break*\n")) << run.Output();
    EXPECT_TRUE(run.TerminalIsCooked());
}

TEST_F(EndToEnd, PortsThatCannotBeHadAreSomethingWentWrong) {
    auto env = Environment();
    env["VEREVO_COM1"] = dir_ + "/no-such-port";
    Process missing({VEREVO_BINARY}, env);
    EXPECT_EQ(missing.Wait(10), 0);
    EXPECT_TRUE(WithoutResults(missing.Output()).ends_with("in effect.\n\nSomething went wrong!\nverevo: " + dir_ +
                                           "/no-such-port: No such file or directory (COM1, from VEREVO_COM1)\n"))
        << missing.Output();

    StartModem();
    const int holder = open(Link().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    Process held({VEREVO_BINARY}, Environment());
    EXPECT_EQ(held.Wait(10), 0);
    EXPECT_TRUE(WithoutResults(held.Output()).ends_with("in effect.\n\nSomething went wrong!\nverevo: " + Link() +
                                        ": held by another program\n"))
        << held.Output();
    EXPECT_NE(Trace().find("held by another program"), std::string::npos) << Trace();
    close(holder);
}

// The system clock back end where it cannot succeed: a user without
// CAP_SYS_TIME, every capability dropped. That is found before the port is
// opened, so that no call is paid for in vain; it is a fault with its own
// status under --fail-exit, never a report of a clock that was set.
TEST_F(EndToEnd, AMissingCapabilityIsFoundBeforeThePortIsOpened) {
    const std::string setpriv = "/usr/bin/setpriv";
    if (geteuid() != 0 || !std::filesystem::exists(setpriv)) GTEST_SKIP() << "needs root to drop to nobody";
    StartModem();
    // Let the unprivileged user reach the configuration, the trace and the port.
    std::filesystem::permissions(dir_, std::filesystem::perms::all);
    std::filesystem::permissions(dir_ + "/KX.CNF", std::filesystem::perms::all);
    std::filesystem::permissions(std::filesystem::read_symlink(Link()), std::filesystem::perms::all);
    auto env = Environment();
    env["VEREVO_CLOCK"] = "system";
    env.erase("VEREVO_CLOCK_START");
    Process run({setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "--inh-caps=-all",
                 "--bounding-set=-all", VEREVO_BINARY, "--fail-exit"},
                env);
    EXPECT_EQ(run.Wait(30), 20);
    EXPECT_TRUE(WithoutResults(run.Output())
                    .ends_with("in effect.\n\nSomething went wrong!\nverevo: setting the system clock needs "
                               "CAP_SYS_TIME, which this process lacks (run it as the service does, or give "
                               "the program the capability; VEREVO_CLOCK=virtual tries a call without it)\n"))
        << run.Output();
    EXPECT_EQ(Trace().find("open COM1"), std::string::npos) << Trace();
    EXPECT_TRUE(testing_support::ClockSteps(Trace()).empty()) << Trace();
}

// A configuration that names no device yet (VEREVO_COM1 set empty, as the package ships it) and a device
// that is no serial line end the run at once, naming what to set, each with the status of a missing device;
// a misspelt setting is a warning, and the run goes on without it.
TEST_F(EndToEnd, NoDeviceEndsTheRunAtOnceAndAMisspeltSettingIsSaid) {
    const std::string plain_file = dir_ + "/not-a-tty";
    std::ofstream(plain_file).put('\n');
    const std::pair<const char*, std::string> cases[] = {
        {"", "verevo: COM1 has no device: VEREVO_COM1 is empty; set it to the modem's serial device, such as "
             "/dev/ttyUSB0 (ls -l /dev/serial/by-id/ names the devices plugged in)\n"},
        {"{file}", "verevo: " + plain_file + ": not a serial device\n"},
    };
    for (const auto& [device, ending] : cases) {
        auto env = Environment();
        env["VEREVO_COM1"] = std::string(device) == "{file}" ? plain_file : device;
        env["VEREVO_COMM1"] = "/dev/ttyUSB0";
        const std::string error_file = dir_ + "/stderr";
        std::vector<std::string> argv = ErrorApart(error_file);
        argv.push_back("--fail-exit");
        Process run(argv, env);
        EXPECT_EQ(run.Wait(10), 18) << run.Output();
        EXPECT_TRUE(run.Output().ends_with("Something went wrong!\n")) << run.Output();
        EXPECT_EQ(WithoutResults(testing_support::ReadFile(error_file)),
                  "verevo: VEREVO_COMM1 is not a setting of this program (misspelt?); it is ignored\n" + ending);
    }
}

TEST_F(EndToEnd, ConfigurationFoundWhateverTheCaseOfItsName) {
    std::filesystem::remove(dir_ + "/KX.CNF");
    rig_.WriteConfig("COM1\nMI ATZ|\nTL 500\n", "kx.cnf");  // a Linux editor's file
    StartModem({"--scenario", "busy"});
    Process run({VEREVO_BINARY}, Environment());
    ASSERT_EQ(run.Wait(30), 0);
    EXPECT_NE(run.Output().find("Initializing Modem  ... ATZ   \n\nOK"), std::string::npos) << run.Output();
}

}  // namespace
