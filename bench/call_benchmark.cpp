// Whole calls of the real program against the modem emulator, many at a time,
// each with its own emulator and port: the error of the clock set against the
// emulator's UTC for each service, with and without a line delay and jitter;
// how many calls set a wrong second on a line with bit errors, and how many
// set the clock at all; and for plain USNO calls the time from the emulator
// writing the last marker to the program setting its clock, CPU over wall
// time, peak resident memory and the time from the start to the first byte on
// the wire. The error is the time set less the emulator's UTC at the
// monotonic moment the program set it (both on the monotonic clock, from the
// emulator's log and the program's trace).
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
#include <mutex>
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

struct Call {
    bool ran = false;          // both programs ended and their records can be read
    bool set = false;          // the program set the clock
    double error_ms = 0;       // the clock set less the emulator's UTC
    double latency_ms = 0;     // the last marker written to the clock set
    double cpu_over_wall = 0;  // percent
    long peak_kilobytes = 0;
    double first_byte_ms = 0;  // program start to its first byte on the wire
};

Call OneCall(const std::string& work, const std::vector<std::string>& modem_options) {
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
    Process program({VEREVO_BINARY}, {{"VEREVO_CLOCK", "virtual"}, {"TZ", "GMT0"}, {"KXPATH", work},
                                      {"VEREVO_COM1", work + "/modem"}, {"VEREVO_TRACE", work + "/trace.log"},
                                      {"VEREVO_LOCK_DIR", work}});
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
    // The step's trace line: its monotonic time, and the time the clock then read (TZ=GMT0: the program's
    // local time is UTC).
    const std::vector<testing_support::ClockStep> steps = testing_support::ClockSteps(trace);
    if (steps.empty()) return call;
    call.set = true;
    const double set_at = steps[0].at;
    const double set_utc = steps[0].to;
    call.error_ms = (set_utc - (set_at + std::stod(relation))) * 1e3;
    call.latency_ms = (set_at - LastMarkerBefore(log, set_at)) * 1e3;
    return call;
}

// Runs calls calls of one set-up, parallel at a time, each emulator with a seed of its own.
std::vector<Call> Calls(const std::string& work, const std::vector<std::string>& modem_options, int calls,
                        int parallel) {
    std::vector<Call> results(static_cast<size_t>(calls));
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < std::min(parallel, calls); ++w) {
        workers.emplace_back([&, w] {
            for (int i = next++; i < calls; i = next++) {
                std::vector<std::string> options = modem_options;
                options.insert(options.end(), {"--seed", std::to_string(1000 + i)});
                results[static_cast<size_t>(i)] = OneCall(work + "/" + std::to_string(w), options);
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

// The error of the set clock, median and 99th percentile, over the calls that set it.
void PrintErrors(const Setup& setup, const std::vector<Call>& calls) {
    std::vector<double> errors;
    int failed = 0;
    for (const Call& call : calls) {
        if (call.set) errors.push_back(call.error_ms);
        failed += call.ran ? 0 : 1;
    }
    if (errors.empty()) {
        std::printf("  %-30s no clock set (%d calls failed)\n", setup.name, failed);
        return;
    }
    std::vector<double> sizes;
    for (double error : errors) sizes.push_back(std::fabs(error));
    std::printf("  %-30s median %+8.3f ms, 99th percentile of its size %7.3f ms, largest %7.3f ms (%zu calls, %d failed)%s%s\n",
                setup.name, Percentile(errors, 0.5), Percentile(sizes, 0.99), Percentile(sizes, 1.0), errors.size(),
                failed, *setup.goal ? "  goal: " : "", setup.goal);
}

}  // namespace

int main(int argc, char** argv) {
    // [CALLS of each accuracy set-up] [NOISY CALLS of each bit-error rate and service] [PARALLEL noisy calls]
    const int calls = argc > 1 ? std::atoi(argv[1]) : 20;
    const int noisy_calls = argc > 2 ? std::atoi(argv[2]) : 200;
    const int parallel = argc > 3 ? std::atoi(argv[3]) : 40;
    // Calls whose accuracy is measured run a few at a time, so that the machine's load does not make the figures.
    constexpr int kAccuracyParallel = 4;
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
        {"USNO, 1 ms jitter", {"--jitter", "1"}, "p99 within 1.5 ms"},
        {"ACTS '#', 1 ms jitter", {"--service", "acts", "--jitter", "1"}, "p99 within 1.5 ms"},
        {"Europe '#', 1 ms jitter", {"--service", "europe", "--jitter", "1"}, "p99 within 1.5 ms"},
    };
    std::printf("error of the clock set against the emulator's UTC (negative: behind):\n");
    PrintErrors(accuracy[0], plain);
    for (size_t i = 1; i < std::size(accuracy); ++i) {
        PrintErrors(accuracy[i], Calls(work, accuracy[i].modem, calls, kAccuracyParallel));
        std::fflush(stdout);
    }

    const Setup services[] = {{"USNO", {}, ""}, {"ACTS", {"--service", "acts"}, ""},
                              {"Europe", {"--service", "europe"}, ""}};
    std::printf("calls on a line with bit errors (goal: no wrong second):\n");
    for (const char* rate : {"1e-3", "1e-2"}) {
        for (const Setup& service : services) {
            std::vector<std::string> options = service.modem;
            options.insert(options.end(), {"--bit-errors", rate});
            const std::vector<Call> noisy = Calls(work, options, noisy_calls, parallel);
            int set = 0, wrong = 0, failed = 0;
            for (const Call& call : noisy) {
                failed += call.ran ? 0 : 1;
                set += call.set ? 1 : 0;
                wrong += call.set && std::fabs(call.error_ms) >= 500.0 ? 1 : 0;
            }
            std::printf("  %-7s bit-error rate %s: %d of %d calls set the clock, %d a wrong second (%d failed)\n",
                        service.name, rate, set, noisy_calls, wrong, failed);
            std::fflush(stdout);
        }
    }
    std::filesystem::remove_all(work);
    return 0;
}
