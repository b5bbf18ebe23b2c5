// CPU time over wall time of a 2-second pause on the POSIX back end: the
// pause sleeps in the kernel instead of reading the clock back to back.
#include <sys/resource.h>

#include <cstdio>

#include "calendar.h"
#include "platform.h"

namespace {

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main() {
    const float pause = 2.0f;
    const double cpu_before = CpuSeconds();
    const double wall_before = platform::MonotonicSeconds();
    calendar::Delay(pause);
    const double wall = platform::MonotonicSeconds() - wall_before;
    const double cpu = CpuSeconds() - cpu_before;
    std::printf("pause of %.1f s: wall %.6f s, overshoot %.3f ms, cpu %.6f s, cpu/wall %.4f%% (goal < 1%%)\n",
                static_cast<double>(pause), wall, (wall - pause) * 1e3, cpu, 100.0 * cpu / wall);
    return 0;
}
