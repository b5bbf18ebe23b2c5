// Arbitrary bytes from the serial peer during a whole call on the simulated
// machine. The first byte picks the zone digit and the season, the second the
// size of each read; the rest arrives after the dial command. Every run must
// end through one of the program's own end paths, and a clock that was set got
// its time and its date both, from one whole valid time-code line of the
// stream: the time and date that the line gives with the zone's offset.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform.h"
#include "main_sequence.h"
#include "simulated.h"

namespace sim = platform::simulated;

namespace {

// The value of the digits at text[at, at + width), or -1 unless all are digits.
int Digits(const std::string& text, size_t at, size_t width) {
    int value = 0;
    for (size_t i = at; i < at + width; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The local time ("HH:MM:SS.00") and date ("MM-DD-YYYY") that a line of
// MJD mjd and UTC hour:minute:second gives with the offset; nothing when the
// fields are out of range or the day is not one the clock can take.
void AddLine(std::vector<std::pair<std::string, std::string>>& lines, int mjd, int hour, int minute, int second,
             int offset) {
    using namespace std::chrono;
    constexpr int kFirstMjd = 44239, kLastMjd = 88068;  // 01-01-1980, 12-31-2099
    if (mjd < 0 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return;
    const int local = hour - offset;
    const int day = mjd + (local < 0 ? -1 : local >= 24 ? 1 : 0);
    if (day < kFirstMjd || day > kLastMjd) return;
    const year_month_day date{sys_days{1858y / November / 17} + days{day}};
    char time_text[16], date_text[16];
    std::snprintf(time_text, sizeof time_text, "%02d:%02d:%02d.00", (local + 24) % 24, minute, second);
    std::snprintf(date_text, sizeof date_text, "%02u-%02u-%04d", static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(date.year()));
    lines.emplace_back(time_text, date_text);
}

// Each valid line in the stream: USNO's "jjjjj ddd hhmmss UTC" (blanks where
// they stand, a day of the year 1 to 366), reckoned from each "UTC" that has
// room for the fields before it; and ACTS's "JJJJJ YR-MO-DA HH:MM:SS ...
// UTC(NIST) ", reckoned from each "UTC(NIST) ", the MJD the day of YR-MO-DA.
std::vector<std::pair<std::string, std::string>> Announced(const std::string& stream, int offset) {
    using namespace std::chrono;
    std::vector<std::pair<std::string, std::string>> lines;
    for (size_t utc = stream.find("UTC", 17); utc != std::string::npos; utc = stream.find("UTC", utc + 1)) {
        const int day_of_year = Digits(stream, utc - 11, 3);
        if (stream[utc - 12] != ' ' || stream[utc - 8] != ' ' || stream[utc - 1] != ' ' || day_of_year < 1 ||
            day_of_year > 366) {
            continue;
        }
        AddLine(lines, Digits(stream, utc - 17, 5), Digits(stream, utc - 7, 2), Digits(stream, utc - 5, 2),
                Digits(stream, utc - 3, 2), offset);
    }
    constexpr size_t kUtcColumn = 39;  // from 0
    for (size_t utc = stream.find("UTC(NIST) ", kUtcColumn); utc != std::string::npos;
         utc = stream.find("UTC(NIST) ", utc + 1)) {
        const size_t line = utc - kUtcColumn;
        const int mjd = Digits(stream, line, 5);
        if (mjd < 0) continue;
        const year_month_day date{sys_days{1858y / November / 17} + days{mjd}};
        if (static_cast<int>(date.year()) % 100 != Digits(stream, line + 6, 2) ||
            static_cast<int>(static_cast<unsigned>(date.month())) != Digits(stream, line + 9, 2) ||
            static_cast<int>(static_cast<unsigned>(date.day())) != Digits(stream, line + 12, 2)) {
            continue;
        }
        AddLine(lines, mjd, Digits(stream, line + 15, 2), Digits(stream, line + 18, 2), Digits(stream, line + 21, 2),
                offset);
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const bool summer = (data[0] & 0x80) != 0;
    const int zone_digit = data[0] % 10;
    const std::string tz = std::string("Z") + static_cast<char>('0' + zone_digit);
    const size_t chunk = 1 + data[1] % 64;
    const std::string stream(reinterpret_cast<const char*>(data) + 2, size - 2);

    sim::Reset(summer ? "07-04-1993" : "01-15-1993", "12:00:00");
    sim::SetEnvironment("TZ", tz);
    sim::SetEnvironment("KXPATH", "C:\\KX");
    sim::AddFile("C:\\KX\\KX.CNF", "COM1\r\nMI ATZ|\r\nTL 0\r\n");
    sim::PeerReply("ATZ\r", "OK\r\n");
    double at = 2.0;  // after the dial command
    for (size_t i = 0; i < stream.size(); i += chunk, at += 0.01) sim::PeerSend(at, stream.substr(i, chunk));

    const int status = sequence::Main();
    if (status != 0) std::abort();
    const std::vector<sim::ClockSetting> settings = sim::ClockSettings();
    if (settings.empty()) return 0;
    // The time, then the date: never one without the other.
    if (settings.size() != 2) std::abort();
    // Both dates are in daylight-saving time by the fixed rule in summer only.
    const int offset = zone_digit - (summer ? 1 : 0);
    for (const auto& [time, date] : Announced(stream, offset)) {
        if (settings[0].time == time && settings[1].date == date) return 0;
    }
    std::abort();
}
