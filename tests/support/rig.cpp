// End-to-end set-ups.
#include "rig.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "clock_steps.h"
#include "file_text.h"
#include "temporary_directory.h"
#include "waiting.h"

namespace testing_support {

std::string ReportedTime(const std::string& output) {
    std::smatch match;
    return std::regex_search(output, match, std::regex("The current time is: (\\d\\d):(\\d\\d):(\\d\\d)"))
               ? match[1].str() + match[2].str() + match[3].str()
               : "";
}

std::string ReportedDate(const std::string& output) {
    std::smatch match;
    return std::regex_search(output, match, std::regex("The current date is: (\\S+)")) ? match[1].str() : "";
}

std::string LessHours(const std::string& hhmmss, int hours) {
    if (hhmmss.size() != 6) return "";
    const int hour = (std::stoi(hhmmss.substr(0, 2)) - hours + 48) % 24;
    char text[8];
    std::snprintf(text, sizeof text, "%02d", hour);
    return text + hhmmss.substr(2);
}

Rig::Rig() {
    dir_ = MakeTemporaryDirectory("e2e");
    if (dir_.empty()) std::abort();
    std::filesystem::create_directory(LockDirectory());
    WriteConfig("COM1\r\nMI ATZ|ATE1V1X4|\r\nTL 500\r\n");
}

Rig::~Rig() {
    modem_.reset();
    std::filesystem::remove_all(dir_);
}

void Rig::WriteConfig(const std::string& contents, const std::string& name) const {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << contents;
}

bool Rig::StartModem(const std::vector<std::string>& extra) {
    std::filesystem::remove(dir_ + "/modem.log");
    std::vector<std::string> argv{MODEM_BINARY, "--link", Link(), "--log", dir_ + "/modem.log",
                                  "--connect-delay", "0.3", "--lifetime", "90"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    std::error_code none;
    const std::filesystem::path before = std::filesystem::read_symlink(Link(), none);
    auto modem = std::make_unique<Process>(argv, std::map<std::string, std::string>{});
    const bool linked = WaitUntil(
        [&] {
            std::error_code error;
            const std::filesystem::path now = std::filesystem::read_symlink(Link(), error);
            return !error && now != before;
        },
        1);
    modem_ = std::move(modem);
    return linked;
}

std::map<std::string, std::string> Rig::Environment(const std::string& tz, const std::string& start) const {
    return {{"VEREVO_CLOCK", "virtual"}, {"VEREVO_CLOCK_START", start}, {"TZ", tz},
            {"KXPATH", dir_},           {"VEREVO_COM1", Link()},      {"VEREVO_TRACE", dir_ + "/trace.log"},
            {"VEREVO_LOCK_DIR", LockDirectory()}};
}

std::string Rig::ModemLog() const { return ReadFile(dir_ + "/modem.log"); }
std::string Rig::Trace() const { return ReadFile(dir_ + "/trace.log"); }

std::string Rig::Marker(size_t index) const {
    const std::string log = ModemLog();
    const std::regex marker("marker \\d{5} \\d{3} (\\d{6}) UTC");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), marker); it != std::sregex_iterator(); ++it, --index) {
        if (index == 0) return (*it)[1].str();
    }
    return "";
}

std::optional<double> Rig::SetError() const {
    const std::vector<ClockStep> steps = ClockSteps(Trace());
    const std::string log = ModemLog();
    std::smatch relation;
    if (steps.empty() || !std::regex_search(log, relation, std::regex("utc-minus-monotonic (\\S+)"))) {
        return std::nullopt;
    }
    return steps[0].to - (steps[0].at + std::stod(relation[1].str()));
}

std::string HdbLock(pid_t pid) {
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
    return text;
}

std::string Rig::PortLock() const {
    std::string below = std::filesystem::read_symlink(Link()).string().substr(std::string("/dev/").size());
    std::replace(below.begin(), below.end(), '/', '_');
    return LockDirectory() + "/LCK.." + below;
}

bool Rig::PortIsFree() const {
    const int port = open(Link().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (port < 0) return false;
    const bool locked = flock(port, LOCK_EX | LOCK_NB) == 0;
    close(port);
    return locked;
}

}  // namespace testing_support
