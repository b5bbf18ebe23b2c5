// The clock's steps read back from a trace.
#include "clock_steps.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <regex>

namespace testing_support {
namespace {

constexpr long long kSecondsPerDay = 86400;

// Whole days and seconds into the day of the nearest second.
std::pair<std::chrono::sys_days, long long> Split(double local_seconds) {
    const long long whole = std::llround(local_seconds);
    const long long days = whole >= 0 ? whole / kSecondsPerDay : -((-whole + kSecondsPerDay - 1) / kSecondsPerDay);
    return {std::chrono::sys_days{std::chrono::days{days}}, whole - days * kSecondsPerDay};
}

}  // namespace

std::vector<ClockStep> ClockSteps(const std::string& trace) {
    std::vector<ClockStep> steps;
    const std::regex line("(?:^|\n)(\\d+\\.\\d+) step ([-+]\\d+\\.\\d+) to (-?\\d+\\.\\d+)");
    for (auto it = std::sregex_iterator(trace.begin(), trace.end(), line); it != std::sregex_iterator(); ++it) {
        steps.push_back({std::stod((*it)[1].str()), std::stod((*it)[2].str()), std::stod((*it)[3].str())});
    }
    return steps;
}

std::string DateOf(double utc_seconds, int hours_west) {
    const std::chrono::year_month_day date{Split(utc_seconds - hours_west * 3600.0).first};
    char text[24];
    std::snprintf(text, sizeof text, "%02u-%02u-%04d", static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(date.year()));
    return text;
}

std::string TimeOf(double utc_seconds, int hours_west) {
    const long long seconds = Split(utc_seconds - hours_west * 3600.0).second;
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

}  // namespace testing_support
