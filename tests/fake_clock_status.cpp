// The kernel's status of the clock for a program under test, loaded with
// LD_PRELOAD: adjtimex reports FAKE_CLOCK_MAXERROR (microseconds) as the
// maximum error of a synchronised clock, or, when it is not set, a clock the
// kernel counts unsynchronised. With FAKE_CLOCK_TIME_ERROR set as well, the
// state is TIME_ERROR while STA_UNSYNC stays clear, as after a clock or PPS
// error. It never calls the kernel: a change is refused as an unprivileged
// one would be.
#include <sys/timex.h>

#include <cerrno>
#include <cstdlib>

extern "C" int adjtimex(struct timex* status) {
    if (status->modes != 0) {
        errno = EPERM;
        return -1;
    }
    const char* maxerror = std::getenv("FAKE_CLOCK_MAXERROR");
    *status = timex{};
    if (maxerror == nullptr) {
        status->status = STA_UNSYNC;
        status->maxerror = 16'000'000;
        return TIME_ERROR;
    }
    status->status = STA_PLL;
    status->maxerror = std::strtol(maxerror, nullptr, 10);
    return std::getenv("FAKE_CLOCK_TIME_ERROR") != nullptr ? TIME_ERROR : TIME_OK;
}
