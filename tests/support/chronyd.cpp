// The chronyd that a daemon test starts.
#include "chronyd.h"

#include <signal.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "file_text.h"
#include "temporary_directory.h"
#include "waiting.h"

namespace testing_support {
namespace {

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

Chronyd::Chronyd(const std::string& refclock, long clock_shift_seconds) {
    dir_ = MakeTemporaryDirectory("chronyd");
    if (dir_.empty()) std::abort();
    // No NTP port, no UDP command port, nothing written outside the directory.
    std::ofstream(dir_ + "/chrony.conf") << "refclock " << Replace(refclock, "{dir}", dir_) << "\n"
                                         << "port 0\n"
                                         << "cmdport 0\n"
                                         << "bindcmdaddress " << dir_ << "/chronyd.sock\n"
                                         << "pidfile " << dir_ << "/chronyd.pid\n"
                                         << "logdir " << dir_ << "\n"
                                         << "log refclocks\n";
    const auto environment = clock_shift_seconds != 0 ? ShiftedClock(clock_shift_seconds)
                                                      : std::map<std::string, std::string>{};
    // Without CAP_SYS_TIME even a mistake cannot move the clock; -x keeps chronyd from trying.
    daemon_ = std::make_unique<Process>(
        std::vector<std::string>{"/usr/bin/setpriv", "--bounding-set=-sys_time", "--inh-caps=-sys_time", "--",
                                 kChronyd, "-x", "-n", "-u", "root", "-f", dir_ + "/chrony.conf", "-l",
                                 dir_ + "/chronyd.log"},
        environment);
}

Chronyd::~Chronyd() {
    daemon_->Signal(SIGTERM);
    daemon_->Wait(5);
    std::filesystem::remove_all(dir_);
}

std::string Chronyd::Log() const { return ReadFile(dir_ + "/chronyd.log"); }

std::vector<double> Chronyd::RefclockOffsets(const std::string& refid) const {
    std::vector<double> offsets;
    std::istringstream lines(ReadFile(dir_ + "/refclocks.log"));
    for (std::string line; std::getline(lines, line);) {
        // Date, time, refid, the driver's poll (a number for a sample the driver took, "-" for one the
        // filter passed on), the leap status, pulse, raw offset, cooked offset, dispersion.
        std::istringstream fields(line);
        std::string date, time, name, driver_poll, leap, pulse, raw;
        fields >> date >> time >> name >> driver_poll >> leap >> pulse >> raw;
        if (name == refid && !driver_poll.empty() && std::isdigit(static_cast<unsigned char>(driver_poll[0]))) {
            offsets.push_back(std::stod(raw));
        }
    }
    return offsets;
}

bool Chronyd::WaitUntilServing(double seconds) {
    return WaitUntil([&] { return !Report("tracking").empty(); }, seconds);
}

std::vector<std::vector<std::string>> Chronyd::Report(const std::string& command) {
    Process chronyc({kChronyc, "-c", "-h", dir_ + "/chronyd.sock", command}, {});
    std::vector<std::vector<std::string>> rows;
    if (chronyc.Wait(5) != 0) return rows;
    std::istringstream lines(chronyc.Output());
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, ',');) fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

std::optional<std::vector<std::string>> Chronyd::Row(const std::string& command, const std::string& refid) {
    // sourcestats names the source in its first field, sources in its third.
    const size_t name = command == "sources" ? 2 : 0;
    for (const std::vector<std::string>& row : Report(command)) {
        if (row.size() > name && row[name] == refid) return row;
    }
    return std::nullopt;
}

std::map<std::string, std::string> ShiftedClock(long seconds) {
    // A sanitized program checks that its runtime comes first; the preloaded library comes before it.
    return {{"LD_PRELOAD", kFaketime},
            {"FAKETIME", std::string("+").append(std::to_string(seconds)).append("s")},
            {"FAKETIME_DONT_FAKE_MONOTONIC", "1"},
            {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
}

timespec RealtimePlus(long seconds) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    now.tv_sec += seconds;
    return now;
}

long SecondsToNextLeapDay() {
    const time_t now = time(nullptr);
    tm today{};
    gmtime_r(&now, &today);
    for (int year = today.tm_year; year <= today.tm_year + 1; ++year) {
        for (const auto& [month, day] : {std::pair{5, 30}, std::pair{11, 31}}) {
            tm noon{};
            noon.tm_year = year;
            noon.tm_mon = month;
            noon.tm_mday = day;
            noon.tm_hour = 12;
            const time_t when = timegm(&noon);
            if (when > now + 60) return static_cast<long>(when - now);
        }
    }
    std::abort();
}

}  // namespace testing_support
