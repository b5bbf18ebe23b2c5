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

#include "calls.h"
#include "early_markers.h"

namespace {

using namespace bench;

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

// Under 1 ms of jitter, the 95th and 99th percentiles of the error's size at 8 and at 16 markers, and how
// often the estimate left out a genuine marker: nothing is sent early here.
void PrintJitter(const std::string& work, int calls, int parallel, std::vector<double>& echo_delays) {
    struct Jitter {
        const char* name;
        std::vector<std::string> modem;
        const char* goal_8;
        const char* goal_16;
    };
    const Jitter setups[] = {
        {"USNO", {"--jitter", "1"}, "", ""},
        {"ACTS '#'", {"--service", "acts", "--jitter", "1"}, "p95 <= 0.30 ms", "p95 <= 0.25 ms"},
        {"Europe '#'", {"--service", "europe", "--jitter", "1"}, "p95 <= 0.30 ms", "p95 <= 0.25 ms"},
    };
    std::printf("1 ms jitter (one marker in ten 5 ms): size of the error at 8 and 16 markers, %d calls each:\n", calls);
    for (const Jitter& setup : setups) {
        for (const char* samples : {"8", "16"}) {
            const std::vector<Call> done = Calls(work, setup.modem, calls, parallel, {{"VEREVO_SAMPLES", samples}});
            int apart = 0, calls_apart = 0;
            for (const Call& call : done) {
                echo_delays.insert(echo_delays.end(), call.echo_delays.begin(), call.echo_delays.end());
                apart += call.left_out_apart;
                calls_apart += call.left_out_apart > 0 ? 1 : 0;
            }
            const std::vector<double> sizes = ErrorSizes(done);
            const char* goal = samples[0] == '8' ? setup.goal_8 : setup.goal_16;
            if (sizes.empty()) {
                std::printf("  %-11s %2s markers: no clock set (%d failed)\n", setup.name, samples, Failed(done));
                continue;
            }
            std::printf("  %-11s %2s markers: p95 %.3f ms, p99 %.3f ms, largest %.3f ms; genuine markers left out as "
                        "standing apart: %d in %d calls (%zu set, %d failed)%s%s\n",
                        setup.name, samples, Percentile(sizes, 0.95), Percentile(sizes, 0.99), Percentile(sizes, 1.0),
                        apart, calls_apart, sizes.size(), Failed(done), *goal ? "  goal: " : "", goal);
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

// early [CALLS of each early-marker row] [JITTER CALLS] [LOADED CALLS]: only the rows of the estimate
// against early markers, jitter and a loaded machine.
int EarlyMain(int argc, char** argv) {
    const int calls = argc > 1 ? std::atoi(argv[1]) : 20;
    const int jitter_calls = argc > 2 ? std::atoi(argv[2]) : 100;
    const int loaded_calls = argc > 3 ? std::atoi(argv[3]) : 200;
    constexpr int kParallel = 10;
    char pattern[] = "/tmp/verevo-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const std::string work = pattern;
    // A count of 0 leaves its rows out.
    if (calls > 0) PrintEarlyMarkers(work, calls, kParallel);
    std::vector<double> echo_delays;
    if (jitter_calls > 0) PrintJitter(work, jitter_calls, kParallel, echo_delays);
    if (loaded_calls > 0) PrintLoaded(work, loaded_calls, kParallel);
    std::filesystem::remove_all(work);
    return 0;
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
        int wrong = 0, apart = 0;
        std::vector<double> markers, durations, pair;
        for (const Call& call : done) {
            if (call.ran) durations.push_back(call.duration);
            if (call.pair_latency_ms >= 0) pair.push_back(call.pair_latency_ms);
            apart += call.left_out_apart;
            if (!call.set) continue;
            wrong += std::fabs(call.error_ms) >= kWrongSecondMs ? 1 : 0;
            markers.push_back(call.markers);
        }
        const std::vector<double> sizes = ErrorSizes(done);
        std::printf("  %-22s %2zu of %d set, %d a wrong second", name.c_str(), sizes.size(), calls, wrong);
        if (!sizes.empty()) {
            std::printf(", |error| median %.3f ms, p95 %.3f ms, markers %.2f mean, %d left out as standing apart",
                        Percentile(sizes, 0.5), Percentile(sizes, 0.95), Mean(markers), apart);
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
    if (argc > 1 && std::string(argv[1]) == "early") return EarlyMain(argc - 1, argv + 1);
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
