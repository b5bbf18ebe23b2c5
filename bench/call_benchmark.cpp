// A series of whole calls of the real program against the modem emulator:
// the time from the emulator writing the on-time marker to the program
// setting its clock (both on the monotonic clock, from the emulator's log and
// the program's trace), the set clock's error against the emulator's time,
// CPU over wall time, peak resident memory, and the time from the start to
// the first byte on the wire.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

namespace {

using testing_support::Process;

double Monotonic() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The timestamp of the first line of text that matches pattern, and its first group.
bool Find(const std::string& text, const std::string& pattern, double& stamp, std::string& group) {
    std::smatch match;
    if (!std::regex_search(text, match, std::regex("(\\d+\\.\\d+) " + pattern))) return false;
    stamp = std::stod(match[1].str());
    group = match.size() > 2 ? match[2].str() : "";
    return true;
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5));
    return values[index];
}

struct Call {
    double latency_ms;       // marker written to clock set
    bool right_second;       // the clock was set to the marker's second
    double cpu_over_wall;    // percent
    long peak_kilobytes;
    double first_byte_ms;    // program start to its first byte on the wire
};

bool OneCall(const std::string& work, Call& call) {
    std::filesystem::remove(work + "/modem.log");
    std::filesystem::remove(work + "/trace.log");
    Process modem({MODEM_BINARY, "--link", work + "/modem", "--log", work + "/modem.log", "--connect-delay", "0.5"}, {});
    for (int i = 0; i < 500 && !std::filesystem::is_symlink(work + "/modem"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double started = Monotonic();
    Process program({VEREVO_BINARY}, {{"VEREVO_CLOCK", "virtual"}, {"TZ", "GMT0"}, {"KXPATH", work},
                                      {"VEREVO_COM1", work + "/modem"}, {"VEREVO_TRACE", work + "/trace.log"}});
    const int status = program.Wait(60);
    const double wall = Monotonic() - started;
    modem.Wait(10);
    if (status != 0) return false;

    const std::string trace = Read(work + "/trace.log"), log = Read(work + "/modem.log");
    double marker_at = 0, set_at = 0, first_byte_at = 0;
    std::string marker_second, set_time, ignored;
    if (!Find(log, "marker \\d{5} \\d{3} (\\d{6}) UTC", marker_at, marker_second) ||
        !Find(trace, "set time (\\S+)", set_at, set_time) || !Find(trace, "(>) ", first_byte_at, ignored)) {
        return false;
    }
    std::string hhmmss;
    for (char c : set_time) {
        if (c != ':') hhmmss += c;
    }
    if (hhmmss.size() == 5) hhmmss = "0" + hhmmss;
    call.latency_ms = (set_at - marker_at) * 1e3;
    call.right_second = hhmmss == marker_second;
    call.cpu_over_wall = 100.0 * program.CpuSeconds() / wall;
    call.peak_kilobytes = program.PeakKilobytes();
    call.first_byte_ms = (first_byte_at - started) * 1e3;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int calls = argc > 1 ? std::atoi(argv[1]) : 10;
    char pattern[] = "/tmp/verevo-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const std::string work = pattern;
    std::ofstream(work + "/KX.CNF") << "COM1\r\nMI ATZ|\r\nTL 500\r\n";

    std::vector<double> latency, cpu, first_byte;
    long peak = 0;
    int right = 0, failed = 0;
    for (int i = 0; i < calls; ++i) {
        Call call{};
        if (!OneCall(work, call)) {
            ++failed;
            continue;
        }
        latency.push_back(call.latency_ms);
        cpu.push_back(call.cpu_over_wall);
        first_byte.push_back(call.first_byte_ms);
        peak = std::max(peak, call.peak_kilobytes);
        right += call.right_second ? 1 : 0;
    }
    std::filesystem::remove_all(work);
    if (latency.empty()) {
        std::printf("no call completed (%d failed)\n", failed);
        return 1;
    }
    std::printf("calls: %zu completed, %d failed\n", latency.size(), failed);
    std::printf("marker to clock set: median %.3f ms, 99th percentile %.3f ms, max %.3f ms (goal: p99 < 1 ms)\n",
                Percentile(latency, 0.5), Percentile(latency, 0.99), Percentile(latency, 1.0));
    std::printf("set clock against the emulator's time: right second in %d of %zu calls, behind by the latency above\n",
                right, latency.size());
    std::printf("cpu over wall per call: median %.3f%%, max %.3f%% (goal < 1%%)\n", Percentile(cpu, 0.5),
                Percentile(cpu, 1.0));
    std::printf("peak resident memory: %ld KiB\n", peak);
    std::printf("start to first byte on the wire: median %.3f ms, max %.3f ms\n", Percentile(first_byte, 0.5),
                Percentile(first_byte, 1.0));
    return 0;
}
