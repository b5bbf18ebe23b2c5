// The civil date and time of a UTC second that every service's line prints,
// its "YYYY-MM-DD HH:MM:SS" text both ways, and the seconds the services count in.
#pragma once

#include <cstdint>
#include <string>

namespace modem {

constexpr int64_t kSecondsPerHour = 3600;

// A second as the service labels it: a UTC second count (seconds since
// 01-01-1970, leap seconds not counted), or (sixtieth) the inserted second
// 23:59:60 that follows the count's 23:59:59.
struct UtcSecond {
    int64_t count = 0;
    bool sixtieth = false;
    bool operator==(const UtcSecond&) const = default;
};

// The UTC date and time of a second; second is 60 for an inserted leap second.
struct Civil {
    int64_t mjd;
    int year, month, day, day_of_year;
    int hour, minute, second;
};
Civil CivilOf(UtcSecond utc);

// "YYYY-MM-DD HH:MM:SS" of a UTC second (23:59:60 for an inserted one).
std::string UtcText(UtcSecond utc);

// Seconds since 01-01-1970 UTC of "YYYY-MM-DD HH:MM:SS"; -1 when malformed.
int64_t ParseUtc(const std::string& text);

}  // namespace modem
