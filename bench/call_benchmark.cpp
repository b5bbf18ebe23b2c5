// Whole calls of the real program against the modem emulator, many at a time,
// each with its own emulator and port: the error of the clock set against the
// emulator's UTC for each service, with and without a line delay and jitter
// (under jitter at 8 and 16 markers); for each service on lines with bit
// errors, how many calls set the clock, how many a wrong second, how long the
// calls last and how many markers they use; how soon a call has its markers
// when every third line is bad; the delay from a marker's arrival to its echo
// leaving; and for plain USNO calls the time from the emulator writing the
// last marker to the program setting its clock, CPU over wall time, peak
// resident memory and the time from the start to the first byte on the wire;
// and on the emulator's modulated line, two V.22 modems at 40 to 3 dB of
// signal over noise, the calls that set, the wrong seconds, the error, the
// markers, the calls' length and the modem pair's latency (--modulated runs
// these rows alone).
// The error is the time set less the emulator's UTC at the monotonic moment
// the program set it (both on the monotonic clock, from the emulator's log and
// the program's trace).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "monotonic.h"
#include "clock_steps.h"
#include "file_text.h"
#include "process.h"

namespace {

using testing_support::Process;

// An error of this size or more is a wrong second, not an inaccurate one.
constexpr double kWrongSecondMs = 500.0;

// The timestamp of the first line of text that matches pattern, and its first group.
bool Find(const std::string& text, const std::string& pattern, double& stamp, std::string& group) {
    std::smatch match;
    if (!std::regex_search(text, match, std::regex("(\\d+\\.\\d+) " + pattern))) return false;
    stamp = std::stod(match[1].str());
    group = match.size() > 2 ? match[2].str() : "";
    return true;
}

// When the emulator wrote the last on-time marker at or before moment.
double LastMarkerBefore(const std::string& log, double moment) {
    double last = 0;
    const std::regex marker("(\\d+\\.\\d+) marker ");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), marker); it != std::sregex_iterator(); ++it) {
        const double at = std::stod((*it)[1].str());
        if (at <= moment) last = at;
    }
    return last;
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const size_t index =
        std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5));
    return values[index];
}

double Mean(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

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
    double pair_latency_ms = -1;      // the modulated line's modem pair, to the computer: the call's median
};

// What a call's program reads besides the rig's settings.
using Environment = std::map<std::string, std::string>;

Call OneCall(const std::string& work, const std::vector<std::string>& modem_options, const Environment& extra) {
    Call call;
    std::filesystem::create_directories(work);
    std::ofstream(work + "/KX.CNF") << "COM1\r\nMI ATZ|\r\nTL 500\r\n";
    std::filesystem::remove(work + "/modem.log");
    std::filesystem::remove(work + "/trace.log");
    std::vector<std::string> argv{MODEM_BINARY, "--link", work + "/modem", "--log", work + "/modem.log",
                                  "--connect-delay", "0.5"};
    argv.insert(argv.end(), modem_options.begin(), modem_options.end());
    Process modem(argv, {});
    for (int i = 0; i < 1000 && !std::filesystem::is_symlink(work + "/modem"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double started = wire::MonotonicSeconds();
    Environment environment{{"VEREVO_CLOCK", "virtual"}, {"TZ", "GMT0"}, {"KXPATH", work},
                            {"VEREVO_COM1", work + "/modem"}, {"VEREVO_TRACE", work + "/trace.log"},
                            {"VEREVO_LOCK_DIR", work}};
    environment.insert(extra.begin(), extra.end());
    Process program({VEREVO_BINARY}, environment);
    const int status = program.Wait(90);
    const double wall = wire::MonotonicSeconds() - started;
    modem.Wait(10);
    if (status != 0) return call;

    const std::string trace = testing_support::ReadFile(work + "/trace.log");
    const std::string log = testing_support::ReadFile(work + "/modem.log");
    double relation_at = 0, first_byte_at = 0;
    std::string relation, ignored;
    if (!Find(log, "utc-minus-monotonic (\\S+)", relation_at, relation) || !Find(trace, "(>) ", first_byte_at, ignored)) {
        return call;
    }
    call.ran = true;
    call.cpu_over_wall = 100.0 * program.CpuSeconds() / wall;
    call.peak_kilobytes = program.PeakKilobytes();
    call.first_byte_ms = (first_byte_at - started) * 1e3;
    const std::string& output = program.Output();
    // From the dial command to the port's close, as the program reports it at the end of a call, but also
    // for a call that the watchdog ended.
    double dialled_at = 0, closed_at = 0;
    if (Find(trace, "> (ATD)", dialled_at, ignored) && Find(trace, "(close)", closed_at, ignored)) {
        call.duration = closed_at - dialled_at;
    }
    std::smatch pair;
    if (std::regex_search(log, pair, std::regex("v22 to computer: [^\n]*latency median (\\S+) ms"))) {
        call.pair_latency_ms = std::stod(pair[1].str());
    }
    const std::regex echo("echo after (\\d+\\.\\d+) s");
    for (auto it = std::sregex_iterator(trace.begin(), trace.end(), echo); it != std::sregex_iterator(); ++it) {
        call.echo_delays.push_back(std::stod((*it)[1].str()));
    }
    // The step's trace line: its monotonic time, and the time the clock then read (TZ=GMT0: the program's
    // local time is UTC).
    const std::vector<testing_support::ClockStep> steps = testing_support::ClockSteps(trace);
    if (steps.empty()) return call;
    std::smatch match;
    call.set = true;
    const double set_at = steps[0].at;
    call.error_ms = (steps[0].to - (set_at + std::stod(relation))) * 1e3;
    call.latency_ms = (set_at - LastMarkerBefore(log, set_at)) * 1e3;
    if (std::regex_search(output, match, std::regex("The clock was stepped by [^\n]*?(\\d+) [a-z ]*markers?"))) {
        call.markers = std::stoi(match[1].str());
    }
    // The first line the service sent: USNO's and ACTS's begin with the MJD, the European with the year.
    double first_line_at = 0;
    std::string first_line;
    if (Find(log, "> (\\d{5} |\\d{4}-\\d\\d-)", first_line_at, first_line)) {
        call.first_line_to_set = set_at - first_line_at;
    }
    return call;
}

// Runs calls calls of one set-up, parallel at a time, each emulator with a seed of its own.
std::vector<Call> Calls(const std::string& work, const std::vector<std::string>& modem_options, int calls,
                        int parallel, const Environment& extra = {}) {
    std::vector<Call> results(static_cast<size_t>(calls));
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < std::min(parallel, calls); ++w) {
        workers.emplace_back([&, w] {
            for (int i = next++; i < calls; i = next++) {
                std::vector<std::string> options = modem_options;
                options.insert(options.end(), {"--seed", std::to_string(1000 + i)});
                results[static_cast<size_t>(i)] = OneCall(work + "/" + std::to_string(w), options, extra);
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    return results;
}

struct Setup {
    const char* name;
    std::vector<std::string> modem;
    const char* goal;
};

int Failed(const std::vector<Call>& calls) {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [](const Call& c) { return !c.ran; }));
}

// The sizes of the errors of the calls that set the clock.
std::vector<double> ErrorSizes(const std::vector<Call>& calls) {
    std::vector<double> sizes;
    for (const Call& call : calls) {
        if (call.set) sizes.push_back(std::fabs(call.error_ms));
    }
    return sizes;
}

// The error of the set clock, median and 99th percentile, over the calls that set it.
void PrintErrors(const Setup& setup, const std::vector<Call>& calls) {
    std::vector<double> errors;
    for (const Call& call : calls) {
        if (call.set) errors.push_back(call.error_ms);
    }
    if (errors.empty()) {
        std::printf("  %-30s no clock set (%d calls failed)\n", setup.name, Failed(calls));
        return;
    }
    const std::vector<double> sizes = ErrorSizes(calls);
    std::printf("  %-30s median %+8.3f ms, 99th percentile of its size %7.3f ms, largest %7.3f ms (%zu calls, %d failed)%s%s\n",
                setup.name, Percentile(errors, 0.5), Percentile(sizes, 0.99), Percentile(sizes, 1.0), errors.size(),
                Failed(calls), *setup.goal ? "  goal: " : "", setup.goal);
}

const Setup kServices[] = {{"USNO", {}, ""}, {"ACTS", {"--service", "acts"}, ""},
                           {"Europe", {"--service", "europe"}, ""}};

// Under 1 ms of jitter, the 95th and 99th percentiles of the error's size at 8 and at 16 markers.
void PrintJitter(const std::string& work, int calls, int parallel, std::vector<double>& echo_delays) {
    struct Jitter {
        const char* name;
        std::vector<std::string> modem;
        const char* goal_8;
        const char* goal_16;
    };
    const Jitter setups[] = {
        {"USNO", {"--jitter", "1"}, "", ""},
        {"ACTS '#'", {"--service", "acts", "--jitter", "1"}, "p95 <= 0.50 ms", "p95 <= 0.42 ms"},
        {"Europe '#'", {"--service", "europe", "--jitter", "1"}, "p95 <= 0.50 ms", "p95 <= 0.42 ms"},
    };
    std::printf("1 ms jitter (one marker in ten 5 ms): size of the error at 8 and 16 markers, %d calls each:\n", calls);
    for (const Jitter& setup : setups) {
        for (const char* samples : {"8", "16"}) {
            const std::vector<Call> done = Calls(work, setup.modem, calls, parallel, {{"VEREVO_SAMPLES", samples}});
            for (const Call& call : done) echo_delays.insert(echo_delays.end(), call.echo_delays.begin(), call.echo_delays.end());
            const std::vector<double> sizes = ErrorSizes(done);
            const char* goal = samples[0] == '8' ? setup.goal_8 : setup.goal_16;
            if (sizes.empty()) {
                std::printf("  %-11s %2s markers: no clock set (%d failed)\n", setup.name, samples, Failed(done));
                continue;
            }
            std::printf("  %-11s %2s markers: p95 %.3f ms, p99 %.3f ms, largest %.3f ms (%zu set, %d failed)%s%s\n",
                        setup.name, samples, Percentile(sizes, 0.95), Percentile(sizes, 0.99), Percentile(sizes, 1.0),
                        sizes.size(), Failed(done), *goal ? "  goal: " : "", goal);
            std::fflush(stdout);
        }
    }
}

// For each service and bit-error rate: calls that set the clock, wrong seconds, the calls' mean and longest
// duration against a clean call's, and the markers of the calls that set.
void PrintBitErrors(const std::string& work, int calls, int parallel) {
    std::printf("calls on a line with bit errors, %d of each, %d at a time (goals: at 1e-3 all set with 8 markers,\n"
                "the mean call at most 1.25 times a clean one; no wrong second at any rate):\n",
                calls, parallel);
    for (const Setup& service : kServices) {
        double clean_mean = 0;
        for (const char* rate : {"0", "1e-3", "3e-3", "1e-2"}) {
            std::vector<std::string> options = service.modem;
            options.insert(options.end(), {"--bit-errors", rate});
            const std::vector<Call> noisy = Calls(work, options, calls, parallel);
            int set = 0, wrong = 0, full = 0;
            std::vector<double> durations, markers;
            for (const Call& call : noisy) {
                if (call.ran) durations.push_back(call.duration);
                if (!call.set) continue;
                ++set;
                wrong += std::fabs(call.error_ms) >= kWrongSecondMs ? 1 : 0;
                full += call.markers >= 8 ? 1 : 0;
                markers.push_back(call.markers);
            }
            std::printf("  %-6s %-5s %3d of %d set, %d a wrong second", service.name, rate, set, calls, wrong);
            if (!durations.empty()) {
                const double mean = Mean(durations);
                if (rate[0] == '0') clean_mean = mean;
                std::printf(", call %.1f s mean (%.2f x clean), %.1f s longest", mean,
                            clean_mean > 0 ? mean / clean_mean : 0.0, Percentile(durations, 1.0));
            }
            if (!markers.empty()) {
                std::printf(", markers %.2f mean, %d with 8, fewest %.0f", Mean(markers), full, Percentile(markers, 0));
            }
            std::printf(" (%d failed)\n", Failed(noisy));
            std::fflush(stdout);
        }
    }
}

// With every third line spoilt: the seconds from the first line leaving to the clock set at the 8th marker.
void PrintSpoilt(const std::string& work, int calls, int parallel) {
    std::printf("every third line bad: seconds from the first line to the 8th marker, %d calls each (goal: 18 s):\n",
                calls);
    for (const Setup& service : kServices) {
        std::vector<std::string> options = service.modem;
        options.insert(options.end(), {"--spoil-every", "3"});
        const std::vector<Call> done = Calls(work, options, calls, parallel);
        std::vector<double> seconds, markers;
        for (const Call& call : done) {
            if (!call.set) continue;
            seconds.push_back(call.first_line_to_set);
            markers.push_back(call.markers);
        }
        if (seconds.empty()) {
            std::printf("  %-6s no clock set (%d failed)\n", service.name, Failed(done));
            continue;
        }
        std::printf("  %-6s %.1f s mean, %.1f s longest, markers %.2f mean (%zu of %d set, %d failed)\n", service.name,
                    Mean(seconds), Percentile(seconds, 1.0), Mean(markers), seconds.size(), calls, Failed(done));
        std::fflush(stdout);
    }
}

// The modulated line: for each service at each signal-to-noise ratio, at a 20 ms line delay, the calls that
// set the clock, the wrong seconds, the size of the error, the markers, the call's length and the modem pair's
// latency (from a character due to its stop bit at the receiver, less the circuit's delay). Then USNO once
// more with VEREVO_DELAY taking out what the pair and the line add beyond the character time.
void PrintModulatedLine(const std::string& work, int calls, int parallel) {
    constexpr double kLineDelayMs = 20.0;
    constexpr double kCharacterMs = 10.0 / 1200.0 * 1e3;
    std::printf("modulated line (two V.22 modems of libspandsp, 20 ms line delay), %d calls a row, %d at a time\n"
                "(goals: no wrong second; ACTS and Europe '#' within 1 ms median down to 3 dB):\n",
                calls, parallel);
    std::vector<double> usno_pair;
    auto row = [&](const std::string& name, const std::vector<std::string>& options, const Environment& extra) {
        const std::vector<Call> done = Calls(work, options, calls, parallel, extra);
        int wrong = 0;
        std::vector<double> markers, durations, pair;
        for (const Call& call : done) {
            if (call.ran) durations.push_back(call.duration);
            if (call.pair_latency_ms >= 0) pair.push_back(call.pair_latency_ms);
            if (!call.set) continue;
            wrong += std::fabs(call.error_ms) >= kWrongSecondMs ? 1 : 0;
            markers.push_back(call.markers);
        }
        const std::vector<double> sizes = ErrorSizes(done);
        std::printf("  %-22s %2zu of %d set, %d a wrong second", name.c_str(), sizes.size(), calls, wrong);
        if (!sizes.empty()) {
            std::printf(", |error| median %.3f ms, p95 %.3f ms, markers %.2f mean", Percentile(sizes, 0.5),
                        Percentile(sizes, 0.95), Mean(markers));
        }
        if (!durations.empty()) std::printf(", call %.1f s mean", Mean(durations));
        if (!pair.empty()) {
            std::printf(", pair %.3f ms median (%.3f to %.3f)", Percentile(pair, 0.5), Percentile(pair, 0),
                        Percentile(pair, 1));
        }
        std::printf(" (%d failed)\n", Failed(done));
        std::fflush(stdout);
        return pair;
    };
    for (const Setup& service : kServices) {
        for (const char* snr : {"40", "10", "4", "3"}) {
            std::vector<std::string> options = service.modem;
            options.insert(options.end(), {"--line", "v22", "--line-delay", "20", "--snr", snr});
            const std::vector<double> pair = row(std::string(service.name) + " at " + snr + " dB", options, {});
            if (service.modem.empty() && snr[0] == '4' && snr[1] == '0') usno_pair = pair;
        }
    }
    if (usno_pair.empty()) return;
    const double delay_ms = Percentile(usno_pair, 0.5) - kCharacterMs + kLineDelayMs;
    char delay[32];
    std::snprintf(delay, sizeof delay, "%.4f", delay_ms / 1e3);
    row(std::string("USNO 40 dB, DELAY ") + delay, {"--line", "v22", "--line-delay", "20", "--snr", "40"},
        {{"VEREVO_DELAY", delay}});
}

}  // namespace

int main(int argc, char** argv) {
    // --modulated [CALLS a row] [PARALLEL]: the modulated line's rows alone.
    if (argc > 1 && std::string(argv[1]) == "--modulated") {
        char pattern[] = "/tmp/verevo-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return 1;
        const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        PrintModulatedLine(pattern, argc > 2 ? std::atoi(argv[2]) : 20,
                           std::min(cores, argc > 3 ? std::atoi(argv[3]) : cores));
        std::filesystem::remove_all(pattern);
        return 0;
    }
    // [CALLS of each accuracy set-up] [NOISY CALLS of each bit-error rate and service] [PARALLEL noisy calls]
    // [JITTER CALLS of each jitter set-up]
    const int calls = argc > 1 ? std::atoi(argv[1]) : 20;
    const int noisy_calls = argc > 2 ? std::atoi(argv[2]) : 200;
    const int parallel = argc > 3 ? std::atoi(argv[3]) : 40;
    const int jitter_calls = argc > 4 ? std::atoi(argv[4]) : 100;
    // Calls whose accuracy is measured run a few at a time, so that the machine's load does not make the figures.
    constexpr int kAccuracyParallel = 4;
    // Enough calls for a 99th percentile take too long four at a time; ten at a time still leave the machine idle.
    constexpr int kJitterParallel = 10;
    char pattern[] = "/tmp/verevo-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const std::string work = pattern;

    const std::vector<Call> plain = Calls(work, {}, calls, kAccuracyParallel);
    std::vector<double> latency, cpu, first_byte;
    long peak = 0;
    for (const Call& call : plain) {
        if (!call.set) continue;
        latency.push_back(call.latency_ms);
        cpu.push_back(call.cpu_over_wall);
        first_byte.push_back(call.first_byte_ms);
        peak = std::max(peak, call.peak_kilobytes);
    }
    if (!latency.empty()) {
        std::printf("USNO calls with no line delay: %zu set the clock of %d\n", latency.size(), calls);
        std::printf("last marker written to clock set: median %.3f ms, 99th percentile %.3f ms (goal: p99 < 1 ms)\n",
                    Percentile(latency, 0.5), Percentile(latency, 0.99));
        std::printf("cpu over wall per call: median %.3f%%, max %.3f%% (goal < 1%%)\n", Percentile(cpu, 0.5),
                    Percentile(cpu, 1.0));
        std::printf("peak resident memory: %ld KiB\n", peak);
        std::printf("start to first byte on the wire: median %.3f ms, max %.3f ms\n", Percentile(first_byte, 0.5),
                    Percentile(first_byte, 1.0));
    }

    const Setup accuracy[] = {
        {"USNO", {}, "within 1 ms"},
        {"USNO, 30 ms line delay", {"--line-delay", "30"}, ""},
        {"ACTS '#'", {"--service", "acts"}, "within 1 ms"},
        {"ACTS '#', 30 ms line delay", {"--service", "acts", "--line-delay", "30"}, "within 1 ms"},
        {"ACTS '*', 45 ms line delay", {"--service", "acts", "--no-loopback", "--line-delay", "45"}, "within 1 ms"},
        {"Europe '#'", {"--service", "europe"}, "within 1 ms"},
        {"Europe '#', 30 ms line delay", {"--service", "europe", "--line-delay", "30"}, "within 1 ms"},
    };
    std::printf("error of the clock set against the emulator's UTC (negative: behind):\n");
    PrintErrors(accuracy[0], plain);
    // The echoes of every ACTS and European call measured for accuracy, a few at a time.
    std::vector<double> echo_delays;
    for (size_t i = 1; i < std::size(accuracy); ++i) {
        const std::vector<Call> done = Calls(work, accuracy[i].modem, calls, kAccuracyParallel);
        for (const Call& call : done) echo_delays.insert(echo_delays.end(), call.echo_delays.begin(), call.echo_delays.end());
        PrintErrors(accuracy[i], done);
        std::fflush(stdout);
    }
    PrintJitter(work, jitter_calls, kJitterParallel, echo_delays);
    if (echo_delays.empty()) {
        std::printf("marker's arrival to its echo leaving: not in the trace\n");
    } else {
        std::printf("marker's arrival to its echo leaving (ACTS, Europe): median %.3f ms, 99th percentile %.3f ms, "
                    "largest %.3f ms (%zu echoes)\n",
                    Percentile(echo_delays, 0.5) * 1e3, Percentile(echo_delays, 0.99) * 1e3,
                    Percentile(echo_delays, 1.0) * 1e3, echo_delays.size());
    }
    PrintBitErrors(work, noisy_calls, parallel);
    PrintSpoilt(work, calls, parallel);
    PrintModulatedLine(work, calls, std::min(parallel, static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))));
    std::filesystem::remove_all(work);
    return 0;
}
