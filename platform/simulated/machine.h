// The state of the simulated machine, shared by the files of the simulated
// back end; never included outside it.
#pragma once

#include <chrono>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "portable/backend.h"
#include "simulated.h"

namespace platform::simulated {

// Virtual monotonic time starts far from zero so that no code can mistake it for "unset".
inline constexpr double kEpoch = 1000.0;

struct Timed {
    double at;  // virtual monotonic seconds
    std::string bytes;
};

struct Rule {
    std::string when_written;
    std::string reply;
    double after;
};

struct SerialPeer {
    bool ports[3] = {false, true, true};  // COM1 and COM2 exist
    int open_lines = 0;                   // the program's lines to the peer that are open
    int open_count = 0;
    std::deque<Timed> incoming;   // bytes on their way to the program, read from the front
    std::vector<Rule> rules;
    size_t next_rule = 0;
    size_t search_from = 0;       // where the next rule looks in written
    std::string written;
    std::vector<SerialWriteRecord> writes;
    double hang_up_at = std::numeric_limits<double>::infinity();
};

struct Machine {
    double now = kEpoch;
    long steps_without_time = 0;
    std::string console;
    std::string errors;  // standard error
    bool console_is_terminal = true;
    bool keyboard_is_terminal = true;
    bool error_is_journal = false;
    std::map<std::string, std::string> environment;
    std::map<std::string, std::string> files;  // by FileKey
    std::set<std::string> directories;         // where state files can be written
    std::map<std::string, std::string> state_files;  // by path, "directory/name"
    std::vector<std::pair<double, int>> keys;
    std::vector<std::pair<double, backend::SignalEvent>> signals;
    std::vector<std::pair<double, double>> suspensions;  // when the program is stopped, for how long
    bool resumed = false;
    bool tracing = true;
    std::vector<std::string> trace;
    struct {
        std::string text;  // a trace line holding it takes seconds to write; nothing when empty
        double seconds = 0;
    } trace_stall;
    std::vector<ClockSetting> settings;
    std::optional<double> clock_maximum_error;  // seconds; nothing: the kernel counts the clock unsynchronised
    ClockKeeper clock_keeper = ClockKeeper::kProgram;
    std::vector<double> daemon_offsets;  // seconds, as handed
    SerialPeer serial;
};

extern Machine machine;

// Starts the clock afresh at a local date and time of the machine's zone, read under the zone it has when
// the clock is first used (a test sets TZ after Reset), hundredths and all.
void ResetClock(const std::chrono::year_month_day& date, int seconds_of_day, int hundredths);

// Makes the test process's own TZ the simulated machine's, so that the C library shows local time by the
// zone the test gave it: TZ as set, or UTC (the simulated machine has no /etc/localtime) when not set.
void ApplyZone();

// When the next received bytes arrive, or the line goes away; infinity when never.
double NextSerialEvent();

// Throws away the bytes that have arrived and not been read.
void DiscardArrived();

}  // namespace platform::simulated
