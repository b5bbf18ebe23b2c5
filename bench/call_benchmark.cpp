// A series of whole calls of the real program against the modem emulator:
// the time from the emulator writing the on-time marker to the program
// setting its clock (both on the monotonic clock, from the emulator's log and
// the program's trace), CPU over wall time, peak resident memory, and the time
// from the start to the first byte on the wire; and, for USNO and ACTS with
// and without a line delay, the error of the clock set against the emulator's
// UTC: the second the program set less the emulator's UTC at the monotonic
// moment it set it.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "process.h"
#include "monotonic.h"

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

// The emulator's markers: when each was written and the hhmmss it stands for.
std::vector<std::pair<double, std::string>> Markers(const std::string& log) {
    std::vector<std::pair<double, std::string>> markers;
    const std::regex marker("(\\d+\\.\\d+) marker \\d{5} \\d{3} (\\d{6}) UTC");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), marker); it != std::sregex_iterator(); ++it) {
        markers.emplace_back(std::stod((*it)[1].str()), (*it)[2].str());
    }
    return markers;
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5));
    return values[index];
}

struct Call {
    bool set;                // the program set the clock
    double error_ms;         // the set clock less the emulator's UTC
    double latency_ms;       // the marker acted on written to clock set
    bool right_second;       // the clock was set to that marker's second
    double cpu_over_wall;    // percent
    long peak_kilobytes;
    double first_byte_ms;    // program start to its first byte on the wire
};

// One call; false when the program failed or its run cannot be read.
bool OneCall(const std::string& work, const std::vector<std::string>& modem_options, Call& call) {
    std::filesystem::remove(work + "/modem.log");
    std::filesystem::remove(work + "/trace.log");
    std::vector<std::string> argv{MODEM_BINARY, "--link", work + "/modem", "--log", work + "/modem.log", "--connect-delay", "0.5"};
    argv.insert(argv.end(), modem_options.begin(), modem_options.end());
    Process modem(argv, {});
    for (int i = 0; i < 500 && !std::filesystem::is_symlink(work + "/modem"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double started = wire::MonotonicSeconds();
    Process program({VEREVO_BINARY}, {{"VEREVO_CLOCK", "virtual"}, {"TZ", "GMT0"}, {"KXPATH", work},
                                      {"VEREVO_COM1", work + "/modem"}, {"VEREVO_TRACE", work + "/trace.log"},
                                      {"VEREVO_LOCK_DIR", work}});
    const int status = program.Wait(90);
    const double wall = wire::MonotonicSeconds() - started;
    modem.Wait(10);
    if (status != 0) return false;

    const std::string trace = testing_support::ReadFile(work + "/trace.log"), log = testing_support::ReadFile(work + "/modem.log");
    double relation_at = 0, set_at = 0, first_byte_at = 0;
    std::string relation, ignored;
    if (!Find(log, "utc-minus-monotonic (\\S+)", relation_at, relation) || !Find(trace, "(>) ", first_byte_at, ignored)) {
        return false;
    }
    call.cpu_over_wall = 100.0 * program.CpuSeconds() / wall;
    call.peak_kilobytes = program.PeakKilobytes();
    call.first_byte_ms = (first_byte_at - started) * 1e3;
    std::smatch set;
    call.set = std::regex_search(trace, set, std::regex("(\\d+\\.\\d+) set time (\\d+):(\\d\\d):(\\d\\d(?:\\.\\d+)?)"));
    if (!call.set) return true;
    set_at = std::stod(set[1].str());
    const double set_second = std::stoi(set[2].str()) * 3600.0 + std::stoi(set[3].str()) * 60.0 + std::stod(set[4].str());
    // TZ=GMT0: the program's local time is UTC. Compare within the day.
    const double utc_second = std::fmod(set_at + std::stod(relation), 86400.0);
    call.error_ms = std::remainder(set_second - utc_second, 86400.0) * 1e3;
    // The marker acted on: the last one written before the clock was set.
    const auto markers = Markers(log);
    const auto acted = std::find_if(markers.rbegin(), markers.rend(), [&](const auto& m) { return m.first <= set_at; });
    if (acted == markers.rend()) return false;
    std::string hhmmss = set[2].str() + set[3].str() + set[4].str().substr(0, 2);
    if (hhmmss.size() == 5) hhmmss = "0" + hhmmss;
    call.latency_ms = (set_at - acted->first) * 1e3;
    call.right_second = hhmmss == acted->second;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int calls = argc > 1 ? std::atoi(argv[1]) : 10;
    char pattern[] = "/tmp/verevo-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const std::string work = pattern;
    std::ofstream(work + "/KX.CNF") << "COM1\r\nMI ATZ|\r\nTL 500\r\n";

    struct Setup {
        const char* name;
        std::vector<std::string> modem;
    };
    const Setup setups[] = {
        {"USNO", {}},
        {"USNO, 30 ms line delay", {"--line-delay", "30"}},
        {"ACTS", {"--service", "acts"}},
        {"ACTS, 30 ms line delay", {"--service", "acts", "--line-delay", "30"}},
    };
    std::vector<std::string> errors;
    for (const Setup& setup : setups) {
        std::vector<double> error, latency, cpu, first_byte;
        long peak = 0;
        int right = 0, failed = 0;
        bool unset = false;
        for (int i = 0; i < calls; ++i) {
            Call call{};
            if (!OneCall(work, setup.modem, call)) {
                ++failed;
                continue;
            }
            if (!call.set) {
                // A program that sets nothing from this service will not start to on the next call.
                unset = true;
                break;
            }
            error.push_back(call.error_ms);
            latency.push_back(call.latency_ms);
            cpu.push_back(call.cpu_over_wall);
            first_byte.push_back(call.first_byte_ms);
            peak = std::max(peak, call.peak_kilobytes);
            right += call.right_second ? 1 : 0;
        }
        char line[256];
        if (error.empty()) {
            std::snprintf(line, sizeof line, "  %-24s no clock set (%d calls failed%s)", setup.name, failed,
                          unset ? ", the program set nothing from this service" : "");
            errors.push_back(line);
            continue;
        }
        std::snprintf(line, sizeof line, "  %-24s median %+8.3f ms, 99th percentile %+8.3f ms (%zu calls, %d failed)",
                      setup.name, Percentile(error, 0.5), Percentile(error, 0.99), error.size(), failed);
        errors.push_back(line);
        if (&setup != &setups[0]) continue;
        std::printf("calls (USNO, no line delay): %zu completed, %d failed\n", latency.size(), failed);
        std::printf("marker to clock set: median %.3f ms, 99th percentile %.3f ms, max %.3f ms (goal: p99 < 1 ms)\n",
                    Percentile(latency, 0.5), Percentile(latency, 0.99), Percentile(latency, 1.0));
        std::printf("set clock against the marker: right second in %d of %zu calls\n", right, latency.size());
        std::printf("cpu over wall per call: median %.3f%%, max %.3f%% (goal < 1%%)\n", Percentile(cpu, 0.5),
                    Percentile(cpu, 1.0));
        std::printf("peak resident memory: %ld KiB\n", peak);
        std::printf("start to first byte on the wire: median %.3f ms, max %.3f ms\n", Percentile(first_byte, 0.5),
                    Percentile(first_byte, 1.0));
    }
    std::filesystem::remove_all(work);
    std::printf("error of the clock set against the emulator's UTC (goal: ACTS with '#' and 30 ms, under 1 ms):\n");
    for (const std::string& line : errors) std::printf("%s\n", line.c_str());
    return 0;
}
