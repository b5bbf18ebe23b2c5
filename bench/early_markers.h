// Calls whose far end sends some markers early, and calls on a machine loaded
// on every core but one: how far the clock set is off.
#pragma once

#include <string>

namespace bench {

// For ACTS '#' and the European '#' at 8 and 16 markers: k markers of each
// call sent e ms early (one, two and three of eight, four of sixteen; e from
// 2 to 24 ms), calls of each, parallel at a time: the size of the error.
void PrintEarlyMarkers(const std::string& work, int calls, int parallel);

// ACTS '#' at 8 markers with a CPU load of the benchmark's own on every core
// but one: calls of them twice over, parallel at a time, the 95th percentile
// of the error's size and the echoes found late.
void PrintLoaded(const std::string& work, int calls, int parallel);

}  // namespace bench
