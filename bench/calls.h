// Whole calls of the real program against the modem emulator, many at a
// time, each with its own emulator and port, and what their records tell:
// the error of the clock set against the emulator's UTC, the call's length,
// its markers, its echoes and what the estimate left out.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace bench {

// An error of this size or more is a wrong second, not an inaccurate one.
inline constexpr double kWrongSecondMs = 500.0;

struct Call {
    bool ran = false;          // both programs ended and their records can be read
    bool set = false;          // the program set the clock
    double error_ms = 0;       // the clock set less the emulator's UTC
    double latency_ms = 0;     // the last marker written to the clock set
    double cpu_over_wall = 0;  // percent
    long peak_kilobytes = 0;
    double first_byte_ms = 0;  // program start to its first byte on the wire
    double duration = 0;       // seconds from the dial command to the port's close
    int markers = 0;           // the markers the step was reckoned from
    double first_line_to_set = 0;    // seconds from the first time-code line leaving to the clock set
    std::vector<double> echo_delays;  // seconds from a marker's arrival to its echo leaving
    int late_echoes = 0;              // echoes the program found late
    int left_out_late = 0;            // markers the estimate left out as they came after a late echo
    int left_out_apart = 0;           // markers the estimate left out as they stood apart ahead of the rest
    double pair_latency_ms = -1;      // the modulated line's modem pair, to the computer: the call's median
};

// What a call's program reads besides the rig's settings.
using Environment = std::map<std::string, std::string>;

// One call: an emulator with modem_options on a port of its own under work, the program with the rig's
// settings and extra.
Call OneCall(const std::string& work, const std::vector<std::string>& modem_options, const Environment& extra);

// Runs calls calls of one set-up, parallel at a time, each emulator with a seed of its own.
std::vector<Call> Calls(const std::string& work, const std::vector<std::string>& modem_options, int calls,
                        int parallel, const Environment& extra = {});

struct Setup {
    const char* name;
    std::vector<std::string> modem;
    const char* goal;
};

// Calls that did not run to the end.
int Failed(const std::vector<Call>& calls);

// The sizes of the errors of the calls that set the clock.
std::vector<double> ErrorSizes(const std::vector<Call>& calls);

// The value at fraction (0 to 1) of values, nearest rank; values must not be empty.
double Percentile(std::vector<double> values, double fraction);

double Mean(const std::vector<double>& values);

}  // namespace bench
