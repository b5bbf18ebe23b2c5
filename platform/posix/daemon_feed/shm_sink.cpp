// Samples in the NTP shared-memory segment of a unit, for ntpd's driver 28
// (server 127.127.28.UNIT) and chronyd's refclock SHM.
#include "posix/daemon_feed/shm_sink.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform.h"
#include "posix/daemon_feed/refclock_formats.h"
#include "posix/system_reason.h"

namespace platform::posix {
namespace {

// About a millisecond: the marker's arrival, not the modem's delay, which the reader cannot see.
constexpr int kPrecisionLog2 = -10;
// The length of median filter suggested to the reader; chronyd does not read it.
constexpr int kSuggestedSamples = 3;

class ShmSink final : public SampleSink {
public:
    explicit ShmSink(int unit) : name_("the NTP shared memory of unit " + std::to_string(unit)) {
        // The daemon makes the segment and stays attached while it runs. Making it here would hand the
        // samples to nobody and report them handed: a segment that is missing, or that no process has
        // attached, is a daemon that is not there, found before any call is made.
        const int id = shmget(kShmKeyBase + unit, sizeof(ShmTime), 0);
        if (id < 0) {
            const int error = errno;
            throw Fault("Device unavailable", name_ + ": " + SystemReason(error) + Hint(error, unit),
                        SystemReason("shmget", error));
        }
        shmid_ds status{};
        if (shmctl(id, IPC_STAT, &status) != 0) {
            const int error = errno;
            throw Fault("Device unavailable", name_ + ": " + SystemReason(error) + Hint(error, unit),
                        SystemReason("shmctl(IPC_STAT)", error));
        }
        if (status.shm_nattch == 0) {
            throw Fault("Device unavailable", name_ + ": no process has it attached" + DaemonHint(unit));
        }
        void* address = shmat(id, nullptr, 0);
        if (address == reinterpret_cast<void*>(-1)) {
            const int error = errno;
            throw Fault("Device unavailable", name_ + ": " + SystemReason(error) + Hint(error, unit),
                        SystemReason("shmat", error));
        }
        segment_ = static_cast<ShmTime*>(address);
    }
    ~ShmSink() override { shmdt(segment_); }
    ShmSink(const ShmSink&) = delete;
    ShmSink& operator=(const ShmSink&) = delete;

    void Deliver(const timespec& receive_time, double offset_seconds, int leap) override {
        const int64_t received = receive_time.tv_sec * kNanoseconds + receive_time.tv_nsec;
        const int64_t reference = received + std::llround(offset_seconds * 1e9);
        // Mode 1: a reader copies the record and keeps the copy only when count
        // did not move meanwhile, so count rises before and after the fields.
        ShmTime& record = *segment_;
        record.mode = 1;
        record.valid = 0;
        std::atomic_thread_fence(std::memory_order_seq_cst);
        record.count = record.count + 1;
        std::atomic_thread_fence(std::memory_order_seq_cst);
        record.clockTimeStampSec = static_cast<time_t>(FloorDivide(reference));
        record.clockTimeStampNSec = static_cast<int>(reference - FloorDivide(reference) * kNanoseconds);
        record.clockTimeStampUSec = record.clockTimeStampNSec / 1000;
        record.receiveTimeStampSec = receive_time.tv_sec;
        record.receiveTimeStampNSec = static_cast<int>(receive_time.tv_nsec);
        record.receiveTimeStampUSec = record.receiveTimeStampNSec / 1000;
        record.leap = leap;
        record.precision = kPrecisionLog2;
        record.nsamples = kSuggestedSamples;
        std::atomic_thread_fence(std::memory_order_seq_cst);
        record.count = record.count + 1;
        std::atomic_thread_fence(std::memory_order_seq_cst);
        record.valid = 1;
    }

private:
    static constexpr int64_t kNanoseconds = 1'000'000'000;
    static int64_t FloorDivide(int64_t nanoseconds) {
        return nanoseconds >= 0 ? nanoseconds / kNanoseconds : -((-nanoseconds + kNanoseconds - 1) / kNanoseconds);
    }
    static std::string DaemonHint(int unit) {
        const std::string n = std::to_string(unit);
        return " (is refclock SHM " + n + " in chrony.conf, or server 127.127.28." + n +
               " in ntp.conf, and the daemon running?)";
    }
    static std::string Hint(int error, int unit) {
        if (error == ENOENT) return DaemonHint(unit);
        if (error == EACCES) return " (the segment is writable by the daemon's user only: run as that user)";
        if (error == EINVAL) return " (a segment of that key exists but is smaller than an NTP record)";
        return "";
    }

    std::string name_;
    ShmTime* segment_ = nullptr;
};

}  // namespace

std::unique_ptr<SampleSink> MakeShmSink(int unit) { return std::make_unique<ShmSink>(unit); }

}  // namespace platform::posix
