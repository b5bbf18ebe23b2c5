// A chronyd that a test starts for itself: its own configuration, command
// socket, PID file and logs in a temporary directory, without control of the
// clock (-x) and without the capability to set it, ended by its PID.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "process.h"

namespace testing_support {

// Where Debian puts them; a test without chronyd skips.
inline constexpr const char* kChronyd = "/usr/sbin/chronyd";
inline constexpr const char* kChronyc = "/usr/bin/chronyc";
inline constexpr const char* kFaketime = FAKETIME_LIBRARY;  // Debian's libfaketime, set by CMake

// How often, in seconds, a test that waits on chronyd asks chronyc again: each asking is a process.
inline constexpr double kChronycInterval = 0.05;

class Chronyd {
public:
    // refclock: the directive's words after "refclock", with {dir} for the
    // temporary directory. clock_shift_seconds: how far chronyd's idea of the
    // system clock runs ahead of the real one (through libfaketime), so that
    // it may believe a day is one on which leap seconds happen.
    explicit Chronyd(const std::string& refclock, long clock_shift_seconds = 0);
    ~Chronyd();  // SIGTERM to its PID, SIGKILL if it lingers; the directory removed
    Chronyd(const Chronyd&) = delete;
    Chronyd& operator=(const Chronyd&) = delete;

    const std::string& Directory() const { return dir_; }
    // Waits until chronyd answers on its command socket; false if it never did.
    bool WaitUntilServing(double seconds);
    // chronyc's comma-separated report ("sourcestats", "tracking"), one row of fields a line.
    std::vector<std::vector<std::string>> Report(const std::string& command);
    // The row of sourcestats or sources for the reference clock named refid.
    std::optional<std::vector<std::string>> Row(const std::string& command, const std::string& refid);
    // chronyd's own log, for failure messages.
    std::string Log() const;
    // The raw offsets (seconds, the reference less the system clock) of the samples that the driver of the
    // reference clock named refid took, oldest first, as chronyd's refclocks log has them.
    std::vector<double> RefclockOffsets(const std::string& refid) const;

private:
    std::string dir_;
    std::unique_ptr<Process> daemon_;
};

// The environment that makes a program's CLOCK_REALTIME run seconds ahead of
// the real one (libfaketime), its monotonic clock left alone.
std::map<std::string, std::string> ShiftedClock(long seconds);

// The system clock now (CLOCK_REALTIME), plus whole seconds.
timespec RealtimePlus(long seconds);

// Seconds from now to the next noon (UTC) of 30 June or 31 December more
// than a minute away: the days on which chronyd accepts a leap announcement.
long SecondsToNextLeapDay();

// Each test skips, saying why, where chronyd is not installed.
template <typename Case>
class WithChronyd : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (access(kChronyd, X_OK) != 0) GTEST_SKIP() << kChronyd << " is not installed (scripts/install-deps installs chrony)";
    }
};

// The same, for a chronyd whose clock libfaketime shifts (ShiftedClock).
template <typename Case>
class WithShiftedChronyd : public WithChronyd<Case> {
protected:
    void SetUp() override {
        WithChronyd<Case>::SetUp();
        if (this->IsSkipped()) return;
        ASSERT_EQ(access(kFaketime, R_OK), 0) << kFaketime << " is missing (scripts/install-deps installs libfaketime)";
    }
};

}  // namespace testing_support
