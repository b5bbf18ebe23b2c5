// The two records that time daemons read from a reference-clock program:
// chronyd's SOCK datagram and the NTP shared-memory segment, laid out as the
// daemons' own C declarations are on this machine.
#pragma once

#include <sys/time.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace platform::posix {

// Leap indicator in both records: 0 none, 1 a second inserted at the end of
// the UTC month, 2 one deleted (as ACTS announces it during the month; chronyd
// acts on it only on 30 June and 31 December).
inline constexpr int kLeapNone = 0;
inline constexpr int kLeapInsert = 1;
inline constexpr int kLeapDelete = 2;

// One sample for chronyd's refclock SOCK: a datagram of exactly this size.
struct SockSample {
    timeval tv;     // the receive time on the system clock (UTC)
    double offset;  // the reference's time minus the system clock at tv, seconds
    int pulse;      // 0: the sample carries whole seconds, not a bare pulse
    int leap;
    int pad;
    int magic;      // kSockMagic
};
inline constexpr int kSockMagic = 0x534f434b;  // "SOCK"

// chronyd takes a datagram only when its length is sizeof its own struct,
// so the fields must fall where the C compiler puts them.
static_assert(offsetof(SockSample, tv) == 0);
static_assert(offsetof(SockSample, offset) == sizeof(timeval));
static_assert(offsetof(SockSample, pulse) == sizeof(timeval) + sizeof(double));
static_assert(offsetof(SockSample, leap) == offsetof(SockSample, pulse) + sizeof(int));
static_assert(offsetof(SockSample, pad) == offsetof(SockSample, leap) + sizeof(int));
static_assert(offsetof(SockSample, magic) == offsetof(SockSample, pad) + sizeof(int));
static_assert(sizeof(SockSample) == offsetof(SockSample, magic) + sizeof(int));
#if defined(__x86_64__) || defined(__aarch64__)
static_assert(sizeof(timeval) == 16 && sizeof(SockSample) == 40, "chronyd's sock_sample is 40 bytes on LP64");
#endif

// The NTP shared-memory segment (ntpd's driver 28, chronyd's refclock SHM).
struct ShmTime {
    int mode;                  // 1: the reader trusts the fields only if count did not change meanwhile
    volatile int count;        // raised before and after each update
    time_t clockTimeStampSec;  // the reference's time (UTC)
    int clockTimeStampUSec;
    time_t receiveTimeStampSec;  // the system clock when that time was taken
    int receiveTimeStampUSec;
    int leap;
    int precision;             // log2 of the reference's precision in seconds
    int nsamples;              // samples the reader may keep in its filter
    volatile int valid;        // 1: a sample the reader has not taken yet
    int clockTimeStampNSec;    // the same two times in nanoseconds, for readers that take them
    int receiveTimeStampNSec;
    int dummy[8];
};
inline constexpr key_t kShmKeyBase = 0x4e545030;  // "NTP0": the key of unit 0

static_assert(offsetof(ShmTime, count) == sizeof(int));
static_assert(offsetof(ShmTime, valid) == offsetof(ShmTime, leap) + 3 * sizeof(int));
static_assert(offsetof(ShmTime, receiveTimeStampNSec) == offsetof(ShmTime, valid) + 2 * sizeof(int));
#if defined(__x86_64__) || defined(__aarch64__)
static_assert(offsetof(ShmTime, receiveTimeStampSec) == 24 && offsetof(ShmTime, leap) == 36 &&
                  sizeof(ShmTime) == 96,
              "the NTP segment is 96 bytes on LP64");
#endif

}  // namespace platform::posix
