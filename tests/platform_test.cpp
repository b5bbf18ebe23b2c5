// The platform layer's own rules (number forms, items, serial settings,
// keys) and the POSIX back end: the clock, DOS paths, and the serial line
// through a pseudo-terminal that the test creates.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <pty.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "portable/item_reader.h"
#include "portable/serial_settings.h"
#include "platform.h"
#include "posix/clock.h"
#include "posix/dos_path.h"
#include "posix/key_parser.h"
#include "posix/serial.h"
#include "posix/system_clock.h"

namespace {

TEST(NumberText, PrintForm) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, " 0 "},        {-0.0f, " 0 "},           {1.0f, " 1 "},           {-1.0f, "-1 "},
        {0.5f, " .5 "},       {-0.25f, "-.25 "},        {8.1f, " 8.1 "},         {23.41f, " 23.41 "},
        {123.456f, " 123.456 "}, {100.0f, " 100 "},      {1234567.0f, " 1234567 "},
        {1.0f / 3, " .3333333 "}, {2.0f / 3, " .6666667 "}, {0.01f, " .01 "},    {0.001234f, " .001234 "},
        // Beyond what seven digits show in fixed point: a mantissa and an exponent.
        {12345678.0f, " 1.234568E+07 "}, {1e7f, " 1E+07 "}, {1.0f / 30, " 3.333334E-02 "},
        {1e-10f, " 1E-10 "},  {-2.5e20f, "-2.5E+20 "},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::NumberText(c.value), c.text) << c.value;
}

TEST(NumberValue, ReadsTheNumberAtTheStart) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"  12", 12},   {"\t-5x", -5}, {"\n+3", 3},    {"1500ms", 1500}, {"abc", 0}, {"", 0},
        {"1.5", 1.5},   {".5", 0.5},   {"1E3", 1000},  {"1E", 1},        {"1e+2x", 100},
        {"- 5", 0},     {"1 2", 1},    {"02", 2},      {"1.2.3", 1.2},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(platform::NumberValue(c.text), c.value) << c.text;
}

TEST(CheckedArithmetic, RoundsHalvesToEvenAndRefusesOverflow) {
    EXPECT_EQ(platform::RoundToInt16(2.5), 2);
    EXPECT_EQ(platform::RoundToInt16(3.5), 4);
    EXPECT_EQ(platform::RoundToInt16(-2.5), -2);
    EXPECT_EQ(platform::RoundToInt16(32767.4), 32767);
    EXPECT_EQ(platform::RoundToInt16(-32768.4), -32768);
    EXPECT_THROW(platform::RoundToInt16(32767.5), platform::Fault);
    EXPECT_THROW(platform::RoundToInt32(3e9), platform::Fault);
    EXPECT_EQ(platform::Add16(32766, 1), 32767);
    EXPECT_THROW(platform::Add16(32767, 1), platform::Fault);
    EXPECT_THROW(platform::Add32(INT32_MIN, -1), platform::Fault);
}

TEST(ItemReader, SplitsItems) {
    struct Case {
        const char* text;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"a,b\r\nc", {"a", "b", "c"}},
        {"  a  ,\tb\r\n", {"a", "b"}},
        {"\"x, y\r\nz\"  ,next", {"x, y\r\nz", "next"}},
        {"\"q\"rest\r\n", {"q", "rest"}},
        {"a\rb", {"a", "b"}},
        {"a\nb\r\n", {"a", "b"}},
        {"\r\n\r\nx", {"", "", "x"}},
        {"tab\t ,x", {"tab\t", "x"}},
        {"\"open", {"open"}},
        {"a\x1a,b", {"a"}},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        std::vector<std::string> items;
        size_t pos = 0;
        while (!platform::AtItemEnd(text, pos)) items.push_back(platform::ReadItemAt(text, pos));
        EXPECT_EQ(items, c.items) << c.text;
    }
}

TEST(SerialSettings, ReadsEveryFieldAndRefusesWhatTheLineCannotDo) {
    const platform::SerialSettings s = platform::ParseSerialSettings("COM2:1200,N,8,1,RB128,TB128,CS0,DS0");
    EXPECT_EQ(s.port, 2);
    EXPECT_EQ(s.speed, 1200);
    EXPECT_EQ(s.parity, 'N');
    EXPECT_EQ(s.data_bits, 8);
    EXPECT_EQ(s.stop_bits, 1);
    EXPECT_EQ(s.receive_buffer, 128);
    EXPECT_EQ(s.transmit_buffer, 128);
    for (const char* refused : {"COM3:1200,N,8,1,CS0,DS0", "COM:1200", "LPT1:", "COM1:1200,N,8,1,CS1000,DS0",
                                "COM1:1200,N,8,1,CS0", "COM1:1200,M,8,1,CS0,DS0", "COM1:1200,N,9,1,CS0,DS0",
                                "COM1:12x0,N,8,1,CS0,DS0", "COM1:1200,N,8,3,CS0,DS0", "COM1:1200,N,8,1,LF,CS0,DS0",
                                "COM1:1200,N,8,1,RB,CS0,DS0"}) {
        EXPECT_THROW(platform::ParseSerialSettings(refused), platform::Fault) << refused;
    }
}

TEST(KeyParser, EscapeAloneIsEscapeAndSequencesAreOneOtherKey) {
    using platform::posix::ParseKey;
    struct Case {
        const char* bytes;
        bool more_may_follow;
        size_t consumed;
        int key;
    };
    const Case cases[] = {
        {"a", true, 1, 'a'},           {"\x1b", true, 0, 0},
        {"\x1b", false, 1, 27},        {"\x1b[A", true, 3, platform::kOtherKey},
        {"\x1b[1;5C", true, 6, platform::kOtherKey}, {"\x1bOP", true, 3, platform::kOtherKey},
        {"\x1b\x1b", true, 1, 27},     {"\x1bx", true, 2, platform::kOtherKey},
        {"\x1b[", true, 0, 0},         {"\x1b[1", false, 3, platform::kOtherKey},
    };
    for (const Case& c : cases) {
        const platform::posix::ParsedKey parsed = ParseKey(c.bytes, c.more_may_follow);
        EXPECT_EQ(parsed.consumed, c.consumed) << c.bytes;
        if (c.consumed > 0) {
            EXPECT_EQ(parsed.key, c.key) << c.bytes;
        }
    }
}

// Clock strings and settings on the virtual clock that main() selects, made
// afresh for each test.
class VirtualClock : public ::testing::Test {
protected:
    void SetUp() override { platform::posix::UseClock(nullptr); }
    void TearDown() override { platform::posix::UseClock(nullptr); }
};

TEST_F(VirtualClock, StartsAtTheGivenTimeAndIsSetInsideTheProcess) {
    EXPECT_EQ(platform::ClockDate(), "07-04-1993");
    EXPECT_EQ(platform::ClockTime().substr(0, 5), "12:00");
    platform::SetClockTime("9:05:07");
    EXPECT_EQ(platform::ClockTime().substr(0, 7), "09:05:0");
    EXPECT_GE(platform::SecondsSinceMidnight(), 9 * 3600 + 5 * 60 + 7);
    EXPECT_LT(platform::SecondsSinceMidnight(), 9 * 3600 + 5 * 60 + 9);
    platform::SetClockDate("1-13-1993");
    EXPECT_EQ(platform::ClockDate(), "01-13-1993");
    EXPECT_EQ(platform::ClockTime().substr(0, 7), "09:05:0");  // the date leaves the time alone
}

// A delay correction's fraction is set with the seconds.
TEST_F(VirtualClock, TakesAFractionOfTheSecond) {
    platform::SetClockTime("9:05:07.25");
    EXPECT_GE(platform::SecondsSinceMidnight(), 9 * 3600 + 5 * 60 + 7.25);
    EXPECT_LT(platform::SecondsSinceMidnight(), 9 * 3600 + 5 * 60 + 8);
    EXPECT_EQ(platform::ClockDate(), "07-04-1993");
}

TEST_F(VirtualClock, RefusesBadFieldsAndDatesOutside1980To2099) {
    for (const char* time : {"24:00:00", "12:60:00", "12:00:60", "1:2", "a:00:00", "12:00:00:00", "123:00:00",
                             "", "12:00:", "12:00:00.", "12:00:00.x", "12:00:00.1234567890", "12:00:00.5.5",
                             "12:00.5:00"}) {
        EXPECT_THROW(platform::SetClockTime(time), platform::Fault) << time;
    }
    for (const char* date : {"13-01-1993", "02-30-1993", "02-29-1993", "1-1-1979", "1-1-2100", "1-1-93",
                             "01/01/1993", "0-1-1993", "1-0-1993", "111-1-1993"}) {
        EXPECT_THROW(platform::SetClockDate(date), platform::Fault) << date;
    }
    EXPECT_NO_THROW(platform::SetClockDate("2-29-2000"));
    EXPECT_NO_THROW(platform::SetClockDate("12-31-2099"));
}

TEST(ClockStart, ParsesItsFormOnly) {
    using platform::posix::ParseClockStart;
    EXPECT_DOUBLE_EQ(ParseClockStart("01-01-1970 00:00:01"), 1.0);
    EXPECT_DOUBLE_EQ(ParseClockStart("01-02-1970 01:00:00"), 86400.0 + 3600.0);
    for (const char* bad : {"1970-01-01 00:00:00", "02-30-1993 00:00:00", "01-01-1993 24:00:00", "01-01-1993",
                            "01-01-1993 00:00:00x"}) {
        EXPECT_THROW(ParseClockStart(bad), platform::Fault) << bad;
    }
}

// The system clock at a moment of the test's choosing: reads give fake_now,
// settings are recorded and move it, and nothing reaches the machine's clock.
timespec fake_now{};
std::vector<timespec> handed;
timespec ReadFakeRealtime() { return fake_now; }
int RecordSetting(const timespec* when) {
    handed.push_back(*when);
    fake_now = *when;
    return 0;
}
int RefuseSetting(const timespec*) {
    errno = EPERM;
    return -1;
}

// Sets TZ for one test and puts the process's zone back afterwards.
class ZoneOfTheTest {
public:
    explicit ZoneOfTheTest(const char* tz) {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        if (tz == nullptr) {
            unsetenv("TZ");
        } else {
            setenv("TZ", tz, 1);
        }
        tzset();
    }
    ~ZoneOfTheTest() {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
        platform::posix::UseClock(nullptr);
    }

private:
    std::optional<std::string> saved_;
};

struct ZoneCase {
    const char* name;
    const char* tz;         // nullptr: not set
    int64_t clock_utc;      // what the system clock reads before the setting
    int64_t marker_utc;     // the service's second at the marker
    int utc_offset;         // the program's offset there: TZ's first digit less its own daylight rule
};

class SystemClockZones : public ::testing::TestWithParam<ZoneCase> {};

// 2026-03-20 15:00:01, 2026-07-15 12:00:01, 2026-12-31 23:59:59 and 2027-01-01 02:30:00 UTC.
constexpr int64_t kMarch = 1774018801, kJuly = 1784116801, kYearEnd = 1798761599, kNewYear = 1798770600;

// Whatever TZ holds, the clock gets the marker's UTC second with no fraction,
// and reads back as the system's local time of that second.
TEST_P(SystemClockZones, GetTheServiceUtcWhateverTzSays) {
    const ZoneCase& c = GetParam();
    ZoneOfTheTest zone(c.tz);
    fake_now = {static_cast<time_t>(c.clock_utc), 123456789};
    handed.clear();
    platform::posix::UseClock(std::make_unique<platform::posix::SystemClock>(RecordSetting, ReadFakeRealtime));

    // The local time and date the program makes from the marker with its offset, midnight wrapped.
    const time_t local = static_cast<time_t>(c.marker_utc - c.utc_offset * 3600);
    tm fields{};
    gmtime_r(&local, &fields);
    char time[40], date[40];
    std::snprintf(time, sizeof time, "%d:%02d:%02d", fields.tm_hour, fields.tm_min, fields.tm_sec);
    std::snprintf(date, sizeof date, "%d-%d-%d", fields.tm_mon + 1, fields.tm_mday, fields.tm_year + 1900);
    platform::SetClockUtcOffset(c.utc_offset);
    platform::SetClockTime(time);
    platform::SetClockDate(date);

    ASSERT_EQ(handed.size(), 2u);
    // The time of day first, on the day the clock was on; then the date.
    EXPECT_EQ((handed[0].tv_sec - c.marker_utc) % 86400, 0);
    EXPECT_EQ(handed[0].tv_nsec, 0);
    EXPECT_EQ(handed[1].tv_sec, c.marker_utc);
    EXPECT_EQ(handed[1].tv_nsec, 0);
    const time_t marker = static_cast<time_t>(c.marker_utc);
    tm shown{};
    localtime_r(&marker, &shown);
    char expected[16];
    std::strftime(expected, sizeof expected, "%H:%M:%S", &shown);
    EXPECT_EQ(platform::ClockTime(), expected);
    std::strftime(expected, sizeof expected, "%m-%d-%Y", &shown);
    EXPECT_EQ(platform::ClockDate(), expected);
}

const ZoneCase kZoneCases[] = {
    {"NotSetSoUtc", nullptr, kMarch - 7200, kMarch, 5},
    {"Est5EdtInMarch", "EST5EDT", kMarch + 600, kMarch, 5},
    {"NewYorkInJuly", "America/New_York", kJuly - 300, kJuly, 0},
    {"BerlinInJuly", "Europe/Berlin", kJuly + 90, kJuly, 0},
    {"Cet1CestInJuly", "CET-1CEST", kJuly, kJuly, 0},
    {"EasternWithRules", "EST5EDT,M4.1.0/2,M10.5.0/2", kJuly - 3600, kJuly, 4},
    {"Utc0", "UTC0", kJuly + 5, kJuly, -1},
    {"KolkataHalfHour", "Asia/Kolkata", kJuly - 40, kJuly, 0},
    {"SydneyInJanuary", "Australia/Sydney", kNewYear - 100, kNewYear, 0},
    {"Hst10", "HST10", kJuly + 7200, kJuly, 0},
    {"Cet1SignIgnored", "CET-1", kJuly, kJuly, 0},
    {"EasternAcrossTheYearEnd", "EST5EDT", kYearEnd - 86400, kYearEnd, 5},
    {"AucklandAcrossTheYearEnd", "Pacific/Auckland", kYearEnd + 3600, kYearEnd, 0},
    {"LocalMidnightBehindUtc", "PST8PDT", kNewYear - 50, kNewYear, 8},
};

INSTANTIATE_TEST_SUITE_P(Table, SystemClockZones, ::testing::ValuesIn(kZoneCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A delay correction's fraction reaches the system clock, and stays through the date set after it: to the
// microsecond, as seconds since 1970 in a double hold it.
TEST(SystemClockFraction, ReachesTheSystemClock) {
    ZoneOfTheTest zone("UTC0");
    fake_now = {1798045501, 0};
    handed.clear();
    platform::posix::UseClock(std::make_unique<platform::posix::SystemClock>(RecordSetting, ReadFakeRealtime));
    platform::SetClockTime("17:05:01.045");
    platform::SetClockDate("12-24-2026");
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_NEAR(handed[0].tv_nsec, 45000000, 1000);
    EXPECT_EQ(handed[1].tv_sec, 1798045501 + 86400);
    EXPECT_NEAR(handed[1].tv_nsec, 45000000, 1000);
}

TEST(SystemClock, ARefusalIsAFaultNamingTheCall) {
    platform::posix::SystemClock refusing(RefuseSetting, ReadFakeRealtime);
    try {
        refusing.SetLocalNow(8585.0 * 86400);
        FAIL();
    } catch (const platform::Fault& fault) {
        EXPECT_STREQ(fault.what(), "Permission denied");
        EXPECT_NE(fault.Cause().find("clock_settime"), std::string::npos);
    }
}

class TemporaryDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/verevo-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    void Write(const std::string& relative, const std::string& contents) {
        std::filesystem::create_directories(std::filesystem::path(root_ + "/" + relative).parent_path());
        std::ofstream(root_ + "/" + relative, std::ios::binary) << contents;
    }
    std::string root_;
};

using DosPath = TemporaryDirectory;

TEST_F(DosPath, MatchesComponentsRegardlessOfCaseAndAnExactNameWins) {
    Write("Etc/Kx/kx.cnf", "lower");
    Write("Etc/Kx/KX.CNF", "upper");
    Write("Etc/Kx/Only.Cnf", "only");
    const std::string dos = root_ + "\\ETC\\KX\\";
    EXPECT_EQ(platform::posix::ResolveDosPath(dos + "KX.CNF"), root_ + "/Etc/Kx/KX.CNF");
    EXPECT_EQ(platform::posix::ResolveDosPath(dos + "kx.cnf"), root_ + "/Etc/Kx/kx.cnf");
    EXPECT_EQ(platform::posix::ResolveDosPath(dos + "ONLY.CNF"), root_ + "/Etc/Kx/Only.Cnf");
    EXPECT_EQ(platform::posix::ResolveDosPath("C:" + dos + "ONLY.CNF"), root_ + "/Etc/Kx/Only.Cnf");
    EXPECT_EQ(platform::posix::ResolveDosPath(dos + "\\ONLY.CNF"), root_ + "/Etc/Kx/Only.Cnf");
    const int file = platform::OpenTextFile(dos + "ONLY.CNF");
    EXPECT_EQ(platform::ReadItem(file), "only");
    EXPECT_TRUE(platform::AtEndOfFile(file));
    EXPECT_THROW(platform::ReadItem(file), platform::Fault);
    platform::CloseFile(file);
    EXPECT_THROW(platform::OpenTextFile(dos + "MISSING.CNF"), platform::Fault);
}

// A pseudo-terminal standing in for the modem's serial port.
class SerialLine : public ::testing::Test {
protected:
    void SetUp() override {
        char name[256];
        ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
        device_ = name;
        setenv("VEREVO_COM1", device_.c_str(), 1);
        char locks[] = "/tmp/verevo-locks-XXXXXX";
        ASSERT_NE(mkdtemp(locks), nullptr);
        lock_dir_ = locks;
        setenv("VEREVO_LOCK_DIR", locks, 1);  // not the machine's /var/lock
    }
    void TearDown() override {
        platform::SerialClose();
        if (master_ >= 0) close(master_);
        close(slave_);
        unsetenv("VEREVO_COM1");
        unsetenv("VEREVO_LOCK_DIR");
        std::filesystem::remove_all(lock_dir_);
    }
    std::string ReadMaster(size_t count) {
        std::string bytes;
        while (bytes.size() < count) {
            char c;
            if (read(master_, &c, 1) != 1) break;
            bytes += c;
        }
        return bytes;
    }
    int WaitFor(int count) {
        for (int i = 0; i < 1000; ++i) {
            const int waiting = platform::SerialWaiting();
            if (waiting >= count) return waiting;
            usleep(1000);
        }
        return platform::SerialWaiting();
    }
    int master_ = -1;
    int slave_ = -1;
    std::string device_;
    std::string lock_dir_;
};

const char* const kPortSpec = "COM1:1200,N,8,1,RB128,TB128,CS0,DS0";

TEST_F(SerialLine, RawEightBitBytesBothWaysAtTheSpeed) {
    platform::SerialOpen(kPortSpec);
    termios line{};
    ASSERT_EQ(tcgetattr(slave_, &line), 0);
    EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B1200));
    EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_NE(line.c_cflag & CLOCAL, 0u);
    EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(line.c_oflag & OPOST, 0u);
    EXPECT_EQ(line.c_iflag & (ICRNL | IXON | IXOFF), 0u);
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG), 0u);

    platform::SerialWriteLine("ATZ");
    platform::SerialWrite("\n\xff");
    EXPECT_EQ(ReadMaster(6), "ATZ\r\n\xff");
    const std::string reply = "\r\nOK\r\n\x1a\x00\xfe";
    ASSERT_EQ(write(master_, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
    ASSERT_EQ(WaitFor(static_cast<int>(reply.size())), static_cast<int>(reply.size()));
    EXPECT_EQ(platform::SerialRead(3), reply.substr(0, 3));
    EXPECT_EQ(platform::SerialRead(100), reply.substr(3));
    EXPECT_EQ(platform::SerialRead(0), "");
}

TEST_F(SerialLine, WhatWaitedBeforeTheOpenIsNotThisCalls) {
    const std::string old = "\r\nOK\r\n61234 357 170500 UTC\r\n";
    ASSERT_EQ(write(master_, old.data(), old.size()), static_cast<ssize_t>(old.size()));
    pollfd arrived{slave_, POLLIN, 0};
    ASSERT_EQ(poll(&arrived, 1, 5000), 1);  // it waits in the port
    platform::SerialOpen(kPortSpec);
    EXPECT_EQ(platform::SerialWaiting(), 0);
    ASSERT_EQ(write(master_, "new", 3), 3);
    ASSERT_EQ(WaitFor(3), 3);
    EXPECT_EQ(platform::SerialRead(3), "new");
}

TEST_F(SerialLine, APortHeldByAnotherProgramIsAFault) {
    const int other = open(device_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_THROW(platform::SerialOpen(kPortSpec), platform::Fault);
    close(other);
    platform::SerialOpen(kPortSpec);
    // Held now by us: another program's lock fails until the close.
    const int again = open(device_.c_str(), O_RDWR | O_NOCTTY);
    EXPECT_NE(flock(again, LOCK_EX | LOCK_NB), 0);
    platform::SerialClose();
    EXPECT_EQ(flock(again, LOCK_EX | LOCK_NB), 0);
    close(again);
}

TEST_F(SerialLine, TheOtherSideGoingAwayIsAFault) {
    platform::SerialOpen(kPortSpec);
    close(master_);
    master_ = -1;
    EXPECT_THROW(platform::SerialWaiting(), platform::Fault);
}

TEST_F(SerialLine, MissingDevicesAndPlainFilesAreRefused) {
    setenv("VEREVO_COM1", "/nonexistent/ttyX", 1);
    EXPECT_THROW(platform::SerialOpen(kPortSpec), platform::Fault);
    setenv("VEREVO_COM1", "/dev/null", 1);
    EXPECT_THROW(platform::SerialOpen(kPortSpec), platform::Fault);
    setenv("VEREVO_COM1", device_.c_str(), 1);
    EXPECT_THROW(platform::SerialOpen("COM1:1200,N,8,1,RB128,TB128,CS0,DS0,CD"), platform::Fault);
    EXPECT_THROW(platform::SerialOpen("COM1:1201,N,8,1,CS0,DS0"), platform::Fault);
    platform::SerialOpen(kPortSpec);  // nothing left half-open by the refusals
}

// The port's own settings come back on every way out of a run, however it ends.
struct RunEnding {
    const char* name;
    void (*body)();
    int status;       // -1: the exception goes on to the caller
};

void OpenThePort() { platform::SerialOpen(kPortSpec); }

const RunEnding kRunEndings[] = {
    {"NormalEnd", [] { OpenThePort(); }, 0},
    {"Fault", [] { OpenThePort(); throw platform::Fault("Device I/O error", "a test's fault"); }, 255},
    {"Signal", [] { OpenThePort(); raise(SIGTERM); platform::Step(); }, 128 + SIGTERM},
    {"ProgramEnd", [] { OpenThePort(); platform::End(3); }, 3},
    {"AnyOtherException", [] { OpenThePort(); throw std::runtime_error("a flaw"); }, -1},
};

class PortRestored : public SerialLine, public ::testing::WithParamInterface<RunEnding> {};

TEST_P(PortRestored, AfterTheRun) {
    termios distinctive{};
    ASSERT_EQ(tcgetattr(slave_, &distinctive), 0);
    cfsetispeed(&distinctive, B9600);
    cfsetospeed(&distinctive, B9600);
    distinctive.c_cflag = (distinctive.c_cflag & ~CSIZE) | CS7 | PARENB | PARODD | CSTOPB | CREAD;
    distinctive.c_iflag |= IXON | ICRNL;
    distinctive.c_lflag |= ICANON | ECHO;
    ASSERT_EQ(tcsetattr(slave_, TCSANOW, &distinctive), 0);
    ASSERT_EQ(tcgetattr(slave_, &distinctive), 0);

    const RunEnding& ending = GetParam();
    if (ending.status < 0) {
        EXPECT_THROW(platform::RunProgram(ending.body), std::runtime_error);
    } else {
        EXPECT_EQ(platform::RunProgram(ending.body), ending.status);
    }
    EXPECT_FALSE(platform::posix::SerialDescriptor() >= 0) << "the port is still open";
    termios after{};
    ASSERT_EQ(tcgetattr(slave_, &after), 0);
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&distinctive));
    EXPECT_EQ(after.c_cflag, distinctive.c_cflag);
    EXPECT_EQ(after.c_iflag, distinctive.c_iflag);
    EXPECT_EQ(after.c_oflag, distinctive.c_oflag);
    EXPECT_EQ(after.c_lflag, distinctive.c_lflag);
}

INSTANTIATE_TEST_SUITE_P(EveryWayOut, PortRestored, ::testing::ValuesIn(kRunEndings),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace

int main(int argc, char** argv) {
    // Never the machine's clock: every clock use here is the private one.
    setenv("VEREVO_CLOCK", "virtual", 1);
    setenv("VEREVO_CLOCK_START", "07-04-1993 12:00:00", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
