// The platform layer's own rules (number forms, items, serial settings,
// keys) and the POSIX back end: the clock, DOS paths, and the serial line
// through a pseudo-terminal that the test creates.
#include <fcntl.h>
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

#include "common/item_reader.h"
#include "common/serial_settings.h"
#include "platform.h"
#include "posix/key_parser.h"
#include "posix/posix.h"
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

// Clock strings and settings on the virtual clock that main() selects.
TEST(VirtualClock, StartsAtTheGivenTimeAndIsSetInsideTheProcess) {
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

TEST(VirtualClock, RefusesBadFieldsAndDatesOutside1980To2099) {
    for (const char* time : {"24:00:00", "12:60:00", "12:00:60", "1:2", "a:00:00", "12:00:00:00", "123:00:00",
                             "", "12:00:"}) {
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

// What the system clock would be handed, without handing it.
timespec handed{};
int RecordSetting(const timespec* when) {
    handed = *when;
    return 0;
}
int RefuseSetting(const timespec*) {
    errno = EPERM;
    return -1;
}

TEST(SystemClock, SetsTheLocalTimeItIsGivenThroughClockSettime) {
    setenv("TZ", "EST5EDT,M4.1.0/2,M10.5.0/2", 1);
    tzset();
    platform::posix::SystemClock clock(RecordSetting);
    // 07-04-1993 12:05:07.00 local, which is EDT: 16:05:07 UTC.
    const double local = 8585.0 * 86400 + 12 * 3600 + 5 * 60 + 7;
    clock.SetLocalNow(local);
    EXPECT_EQ(handed.tv_sec, 741801907);
    EXPECT_EQ(handed.tv_nsec, 0);
    platform::posix::SystemClock refusing(RefuseSetting);
    try {
        refusing.SetLocalNow(local);
        FAIL();
    } catch (const platform::Fault& fault) {
        EXPECT_STREQ(fault.what(), "Permission denied");
        EXPECT_NE(fault.Cause().find("clock_settime"), std::string::npos);
    }
    unsetenv("TZ");
    tzset();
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

}  // namespace

int main(int argc, char** argv) {
    // Never the machine's clock: every clock use here is the private one.
    setenv("VEREVO_CLOCK", "virtual", 1);
    setenv("VEREVO_CLOCK_START", "07-04-1993 12:00:00", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
