// The sample sinks without a daemon: their settings, the SOCK datagram as a
// socket of the test's own receives it, and the NTP shared-memory record as
// a reader finds it.
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform.h"
#include "posix/daemon_feed/refclock_formats.h"
#include "posix/daemon_feed/sample_sink.h"
#include "private_ipc.h"
#include "temporary_directory.h"

namespace {

using platform::posix::MakeSampleSink;
using platform::posix::SampleSink;
using platform::posix::ShmTime;
using platform::posix::SockSample;

// The fault that action raises: its name and its cause; empty names when none.
std::pair<std::string, std::string> FaultOf(const std::function<void()>& action) {
    // Only platform::Fault is turned into a pair. Anything else thrown by the action passes
    // through and fails the test that called it. A first member left empty is how callers read "no
    // fault".
    try {
        action();
    } catch (const platform::Fault& fault) {
        return {fault.what(), fault.Cause()};
    }
    return {};
}

// Each refusal has to come from MakeSampleSink itself, before any sample is delivered, so a bad
// setting shows when the sink is made.
TEST(SampleSinkSetting, RefusesWhatNamesNoSink) {
    struct Case {
        const char* name;
        std::string setting;
        const char* fault;
    };
    // Unit 256 is the first number past the range, whose ends 0 and 255 are accepted further down.
    // The last path has 125 characters, more than sun_path holds, and gets a fault name of its own
    // because its form is right and only its length is wrong.
    const Case cases[] = {
        {"SockWithoutPath", "sock:", "Illegal function call"},
        {"ShmWithoutUnit", "shm:", "Illegal function call"},
        {"LetterUnit", "shm:x", "Illegal function call"},
        {"NegativeUnit", "shm:-1", "Illegal function call"},
        {"UnitPastNtpAddresses", "shm:256", "Illegal function call"},
        {"UnitWithTail", "shm:7x", "Illegal function call"},
        {"UnitWithBlank", "shm: 7", "Illegal function call"},
        {"OtherScheme", "ntp:1", "Illegal function call"},
        {"PathPastSocketLimit", "sock:/tmp/" + std::string(120, 'a'), "Bad file name"},
    };
    for (const Case& c : cases) {
        const auto [name, cause] = FaultOf([&] { MakeSampleSink(c.setting); });
        EXPECT_EQ(name, c.fault) << c.name;
        // The cause has to quote what follows the colon, so that the operator sees which value was
        // refused: for "shm:7x" the text looked for is "7x".
        EXPECT_NE(cause.find(c.setting.substr(c.setting.find(':') + 1)), std::string::npos) << c.name << ": " << cause;
    }
    for (const char* sink : {"sock:/run/x.sock", "shm:0", "shm:255"}) {
        EXPECT_TRUE(platform::posix::NamesSampleSink(sink)) << sink;
    }
    // The scheme counts only in lower case and with its colon, so "sock" and "shm" alone name no
    // sink.
    for (const char* other : {"system", "virtual", "", "sock", "SOCK:/x", "shm"}) {
        EXPECT_FALSE(platform::posix::NamesSampleSink(other)) << other;
    }
}

// A datagram socket where chronyd would have its refclock SOCK.
class SockReceiver : public testing_support::WithTemporaryDirectory {
protected:
    void SetUp() override {
        WithTemporaryDirectory::SetUp();
        // A fatal failure in the base's SetUp returns only from that function. Without this check
        // the socket would be bound under a directory that may not exist.
        if (HasFatalFailure()) return;
        path_ = dir_ + "/refclock.sock";
        receiver_ = Bind(path_);
        ASSERT_GE(receiver_, 0);
    }
    // This runs even when SetUp failed or the test closed the receiver itself; in both cases
    // receiver_ is -1 and there is nothing to close.
    void TearDown() override {
        if (receiver_ >= 0) close(receiver_);
        WithTemporaryDirectory::TearDown();
    }
    // Returns the bound descriptor, which the caller must close, or -1. The address starts zeroed
    // and at most its size less one is copied, so the path stays terminated.
    static int Bind(const std::string& path) {
        const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        return bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? fd : -1;
    }
    std::string path_;
    int receiver_ = -1;
};

TEST_F(SockReceiver, EachSampleIsOneDatagramAsChronydReadsIt) {
    struct Case {
        const char* name;
        timespec receive_time;
        double offset;
        int leap;
    };
    const Case cases[] = {
        {"AheadInsertLeap", {1798718400, 123456789}, 0.25, 1},
        {"BehindDeleteLeap", {1798718401, 999999999}, -0.125, 2},
        {"ExactNoLeap", {1798718402, 0}, 0.0, 0},
    };
    const std::unique_ptr<SampleSink> sink = MakeSampleSink("sock:" + path_);
    for (const Case& c : cases) {
        sink->Deliver(c.receive_time, c.offset, c.leap);
        // chronyd reads into a larger buffer and takes only a datagram of its struct's size.
        char buffer[sizeof(SockSample) + 16];
        // Deliver has returned, so its datagram is already queued; MSG_DONTWAIT makes a missing
        // one fail the test where a plain recv would wait for ever. The 16 spare bytes let an
        // overlong datagram show its true length, since one cut to the struct's size would pass as
        // correct.
        ASSERT_EQ(recv(receiver_, buffer, sizeof buffer, MSG_DONTWAIT), static_cast<ssize_t>(sizeof(SockSample)))
            << c.name;
        SockSample sample;
        // Copied out because a char buffer need not be aligned for the struct.
        std::memcpy(&sample, buffer, sizeof sample);
        EXPECT_EQ(sample.tv.tv_sec, c.receive_time.tv_sec) << c.name;
        // Nanoseconds are cut, not rounded: 999999999 becomes 999999, so the microseconds never
        // reach a full second.
        EXPECT_EQ(sample.tv.tv_usec, c.receive_time.tv_nsec / 1000) << c.name;
        EXPECT_EQ(sample.offset, c.offset) << c.name;
        EXPECT_EQ(sample.pulse, 0) << c.name;
        EXPECT_EQ(sample.leap, c.leap) << c.name;
        EXPECT_EQ(std::string(buffer + offsetof(SockSample, magic), 4), "KCOS") << c.name;  // 0x534f434b, little-endian
    }
}

TEST_F(SockReceiver, NoChronydOnTheSocketIsAFaultThatSaysSo) {
    // A path with nothing at it, and a socket file whose owner has gone.
    const int gone = Bind(dir_ + "/gone.sock");
    // Closing the descriptor leaves the socket's file in the directory. Connecting then finds the
    // name but no owner, which gives "Connection refused" and not "No such file or directory".
    close(gone);
    struct Case {
        const char* name;
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {"Missing", dir_ + "/absent.sock", "No such file or directory"},
        {"NobodyListening", dir_ + "/gone.sock", "Connection refused"},
    };
    for (const Case& c : cases) {
        const auto [name, cause] = FaultOf([&] { MakeSampleSink("sock:" + c.path); });
        EXPECT_EQ(name, "Device unavailable") << c.name;
        EXPECT_NE(cause.find("chronyd's SOCK socket " + c.path + ": " + c.reason), std::string::npos) << cause;
        EXPECT_NE(cause.find("refclock SOCK " + c.path), std::string::npos) << cause;
    }
}

TEST_F(SockReceiver, AChronydThatStopsOrStopsReadingIsAFaultNotAHang) {
    const std::unique_ptr<SampleSink> unread = MakeSampleSink("sock:" + path_);
    std::pair<std::string, std::string> fault;
    // Nobody reads receiver_, so its queue fills and a later Deliver has to fault. The limit of
    // 10000 ends the loop if no fault ever comes, and the check below then fails on an empty name.
    for (int i = 0; i < 10000 && fault.first.empty(); ++i) fault = FaultOf([&] { unread->Deliver({1, 0}, 0.5, 0); });
    EXPECT_EQ(fault.first, "Device I/O error");
    EXPECT_NE(fault.second.find("not reading"), std::string::npos) << fault.second;

    // This sink is made while the receiver is still open, so the fault can only come from Deliver
    // once the socket is gone.
    const std::unique_ptr<SampleSink> orphaned = MakeSampleSink("sock:" + path_);
    close(receiver_);
    // Keeps TearDown from closing the same number twice, which could by then belong to another
    // descriptor.
    receiver_ = -1;
    fault = FaultOf([&] { orphaned->Deliver({1, 0}, 0.5, 0); });
    EXPECT_EQ(fault.first, "Device I/O error");
    EXPECT_NE(fault.second.find("Connection refused"), std::string::npos) << fault.second;
}

// A unit of the NTP shared memory in the test program's own IPC namespace
// (private_ipc.h), removed afterwards: no other test and no time daemon of
// the machine sees it, whatever else runs at the same time.
class ShmUnit : public ::testing::Test {
protected:
    void SetUp() override {
        if (!unit_.Unavailable().empty()) GTEST_SKIP() << unit_.Unavailable();
        // With size 0 and no IPC_CREAT, shmget only looks a segment up, so a negative result means
        // that none exists. The tests need that start: two of them create the segment with
        // IPC_EXCL.
        ASSERT_LT(shmget(Key(), 0, 0), 0) << "unit " << kUnit << " exists already";
    }
    static constexpr int kUnit = 200;
    key_t Key() const { return platform::posix::kShmKeyBase + kUnit; }
    // The record as a reader sees it.
    ShmTime Read() const {
        // The segment must exist by now, as this lookup creates nothing. The copy is taken between
        // deliveries, so no writer can change it halfway.
        const int id = shmget(Key(), 0, 0);
        void* address = shmat(id, nullptr, SHM_RDONLY);
        ShmTime record;
        std::memcpy(&record, address, sizeof record);
        shmdt(address);
        return record;
    }
    testing_support::PrivateShmUnit unit_{kUnit};
};

// The program never makes the segment: one that it made would take the samples with nobody to read them.
TEST_F(ShmUnit, NoSegmentOrNoProcessAttachedIsAFaultAndMakesNone) {
    const std::string setting = "shm:" + std::to_string(kUnit);
    // Not const, because the second fault is assigned to the same two names through std::tie.
    auto [name, cause] = FaultOf([&] { MakeSampleSink(setting); });
    EXPECT_EQ(name, "Device unavailable");
    EXPECT_NE(cause.find("unit 200: No such file or directory (is refclock SHM 200 in chrony.conf, or server "
                         "127.127.28.200 in ntp.conf, and the daemon running?)"),
              std::string::npos)
        << cause;
    EXPECT_LT(shmget(Key(), 0, 0), 0) << "the program made the segment";

    // A daemon that made it and has gone: the segment outlives it, with nobody attached.
    ASSERT_GE(shmget(Key(), sizeof(ShmTime), IPC_CREAT | IPC_EXCL | 0600), 0);
    std::tie(name, cause) = FaultOf([&] { MakeSampleSink(setting); });
    EXPECT_EQ(name, "Device unavailable");
    EXPECT_NE(cause.find("unit 200: no process has it attached (is refclock SHM 200"), std::string::npos) << cause;

    // The setting and the segment are as before; an attached reader is the only difference, and it
    // is enough for the sink to be made.
    ASSERT_TRUE(unit_.AttachReader());
    EXPECT_EQ(FaultOf([&] { MakeSampleSink(setting); }).first, "");
}

TEST_F(ShmUnit, EachSampleIsAWholeModeOneRecord) {
    struct Case {
        const char* name;
        timespec receive_time;
        double offset;
        int leap;
        timespec clock_time;
    };
    // The clock time is the receive time plus the offset, carried into the seconds both ways: 0.9
    // s + 0.25 s gives the next second and 0.15 s, while 0.1 s - 0.125 s borrows a second and
    // leaves 0.975 s.
    const Case cases[] = {
        {"AheadAcrossASecond", {1798718400, 900000000}, 0.25, 1, {1798718401, 150000000}},
        {"BehindAcrossASecond", {1798718400, 100000000}, -0.125, 2, {1798718399, 975000000}},
        {"AnHourAndAHalfSecondAhead", {1798718400, 0}, 3600.5, 0, {1798722000, 500000000}},
        {"Exact", {1798718400, 123456789}, 0.0, 0, {1798718400, 123456789}},
    };
    ASSERT_TRUE(unit_.AttachReader());
    const std::unique_ptr<SampleSink> sink = MakeSampleSink("shm:" + std::to_string(kUnit));
    // Taken after the sink is made, so that only deliveries are counted, whatever the count was
    // before.
    int count = Read().count;
    for (const Case& c : cases) {
        sink->Deliver(c.receive_time, c.offset, c.leap);
        const ShmTime record = Read();
        EXPECT_EQ(record.mode, 1) << c.name;
        EXPECT_EQ(record.valid, 1) << c.name;
        EXPECT_EQ(record.count, count + 2) << c.name;  // once before the fields, once after
        count = record.count;
        EXPECT_EQ(record.clockTimeStampSec, c.clock_time.tv_sec) << c.name;
        EXPECT_EQ(record.clockTimeStampNSec, c.clock_time.tv_nsec) << c.name;
        EXPECT_EQ(record.clockTimeStampUSec, c.clock_time.tv_nsec / 1000) << c.name;
        EXPECT_EQ(record.receiveTimeStampSec, c.receive_time.tv_sec) << c.name;
        EXPECT_EQ(record.receiveTimeStampNSec, c.receive_time.tv_nsec) << c.name;
        EXPECT_EQ(record.receiveTimeStampUSec, c.receive_time.tv_nsec / 1000) << c.name;
        EXPECT_EQ(record.leap, c.leap) << c.name;
        EXPECT_EQ(record.precision, -10) << c.name;
        // What chronyd computes from the record when the nanoseconds agree with the microseconds.
        const double offset = static_cast<double>(record.clockTimeStampSec - record.receiveTimeStampSec) +
                              (record.clockTimeStampNSec - record.receiveTimeStampNSec) * 1e-9;
        // For the case behind by 0.125 s the seconds differ by -1 and the nanoseconds by
        // 875000000, which add up to -0.125. The tolerance covers the rounding of the product.
        EXPECT_NEAR(offset, c.offset, 1e-9) << c.name;
    }
}

// No reader is attached here either, so expecting "smaller" also fixes that the size is reported
// ahead of the missing reader.
TEST_F(ShmUnit, ASegmentTooSmallForTheRecordIsAFault) {
    ASSERT_GE(shmget(Key(), 16, IPC_CREAT | IPC_EXCL | 0600), 0);
    const auto [name, cause] = FaultOf([&] { MakeSampleSink("shm:" + std::to_string(kUnit)); });
    EXPECT_EQ(name, "Device unavailable");
    EXPECT_NE(cause.find("unit " + std::to_string(kUnit)), std::string::npos) << cause;
    EXPECT_NE(cause.find("smaller"), std::string::npos) << cause;
}

}  // namespace
