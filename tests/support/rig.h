// One end-to-end set-up: a temporary KXPATH with a KX.CNF, the modem
// emulator linked into it, and the program's environment with the virtual
// clock and a trace file.
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "process.h"

namespace testing_support {

// The report's new time as "hhmmss", and its new date as printed; empty when there is no report.
std::string ReportedTime(const std::string& output);
std::string ReportedDate(const std::string& output);

// "hhmmss" less hours, within a day.
std::string LessHours(const std::string& hhmmss, int hours);

// What minicom or cu writes in a UUCP lock: the id right-aligned in ten characters, a line feed.
std::string HdbLock(pid_t pid);

class Rig {
public:
    Rig();
    ~Rig();
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    void WriteConfig(const std::string& contents, const std::string& name = "KX.CNF") const;
    // Starts the emulator with a short connect delay and waits for its link; false if it never came. An
    // emulator still running (--stay) ends only once the new one has linked a pseudo-terminal of its own, so
    // that the two never have the same device.
    bool StartModem(const std::vector<std::string>& extra = {});
    Process& Modem() { return *modem_; }
    void StopModem() { modem_.reset(); }

    std::map<std::string, std::string> Environment(const std::string& tz = "EST5EDT",
                                                   const std::string& start = "12-23-2026 11:58:30") const;
    const std::string& Directory() const { return dir_; }
    std::string Link() const { return dir_ + "/modem"; }
    // The program's VEREVO_LOCK_DIR, empty until it takes a lock.
    std::string LockDirectory() const { return dir_ + "/locks"; }
    // The lock file of the emulator's port: its pseudo-terminal's path below /dev, as the link names it now.
    std::string PortLock() const;
    std::string ModemLog() const;
    std::string Trace() const;
    // The second ("hhmmss") of the on-time marker the emulator wrote after index others (0: the
    // first); empty when there is none. A call of n samples on a clean line sets the clock at
    // Marker(n + 1): the first two markers only start the chain of agreeing ones.
    std::string Marker(size_t index) const;
    // The time the program set less the emulator's UTC at that moment, in seconds (both on the monotonic
    // clock: the trace's stamp of the step and the log's relation of UTC to it); nothing when the clock was
    // not set. For a program run with TZ=UTC0 or UTC, so that the time it sets is UTC.
    std::optional<double> SetError() const;
    // True when another program can open and lock the port at once.
    bool PortIsFree() const;

private:
    std::string dir_;
    std::unique_ptr<Process> modem_;
};

}  // namespace testing_support
