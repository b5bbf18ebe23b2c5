// Whole calls of the real program against the modem emulator, and what their records tell.
#include "calls.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <regex>
#include <thread>

#include "clock_steps.h"
#include "file_text.h"
#include "monotonic.h"
#include "process.h"

namespace bench {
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

}  // namespace

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const size_t index =
        std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5));
    return values[index];
}

double Mean(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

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
    const double started = logs::MonotonicSeconds();
    Environment environment{{"VEREVO_CLOCK", "virtual"}, {"TZ", "GMT0"}, {"KXPATH", work},
                            {"VEREVO_COM1", work + "/modem"}, {"VEREVO_TRACE", work + "/trace.log"},
                            {"VEREVO_LOCK_DIR", work}};
    environment.insert(extra.begin(), extra.end());
    Process program({VEREVO_BINARY}, environment);
    const int status = program.Wait(90);
    const double wall = logs::MonotonicSeconds() - started;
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
    const std::regex late_echo("late echo: ");
    call.late_echoes =
        static_cast<int>(std::distance(std::sregex_iterator(trace.begin(), trace.end(), late_echo), std::sregex_iterator()));
    std::smatch left_out;
    if (std::regex_search(trace, left_out, std::regex("estimate leaves out (\\d+) markers? after a late echo"))) {
        call.left_out_late = std::stoi(left_out[1].str());
    }
    if (std::regex_search(trace, left_out, std::regex("estimate leaves out (\\d+) markers? [0-9.]+ s ahead"))) {
        call.left_out_apart = std::stoi(left_out[1].str());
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
                        int parallel, const Environment& extra) {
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

int Failed(const std::vector<Call>& calls) {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [](const Call& c) { return !c.ran; }));
}

std::vector<double> ErrorSizes(const std::vector<Call>& calls) {
    std::vector<double> sizes;
    for (const Call& call : calls) {
        if (call.set) sizes.push_back(std::fabs(call.error_ms));
    }
    return sizes;
}


}  // namespace bench
