// Samples for chronyd's refclock SOCK: one datagram each on the Unix socket
// that chronyd creates and listens on.
#include "posix/daemon_feed/sock_sink.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform.h"
#include "posix/daemon_feed/refclock_formats.h"
#include "posix/system_reason.h"

namespace platform::posix {
namespace {

class SockSink final : public SampleSink {
public:
    explicit SockSink(const std::string& path) : path_(path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.empty() || path.size() >= sizeof address.sun_path) {
            throw Fault("Bad file name", "chronyd's SOCK socket \"" + path + "\": a path of 1 to " +
                                             std::to_string(sizeof address.sun_path - 1) + " bytes is needed");
        }
        std::memcpy(address.sun_path, path.data(), path.size());
        fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) {
            const int error = errno;
            throw Fault("Device unavailable", "no socket for chronyd: " + SystemReason(error),
                        SystemReason("socket(AF_UNIX)", error));
        }
        // Connecting now finds a missing chronyd before the call is paid for.
        if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            const int error = errno;
            close(fd_);
            throw Fault("Device unavailable", "chronyd's SOCK socket " + path_ + ": " + SystemReason(error) + Hint(error),
                        SystemReason("connect", error));
        }
    }
    ~SockSink() override { close(fd_); }
    SockSink(const SockSink&) = delete;
    SockSink& operator=(const SockSink&) = delete;

    void Deliver(const timespec& receive_time, double offset_seconds, int leap) override {
        SockSample sample{};
        // The offset holds at any instant, so the whole microseconds are enough for tv.
        sample.tv.tv_sec = receive_time.tv_sec;
        sample.tv.tv_usec = static_cast<suseconds_t>(receive_time.tv_nsec / 1000);
        sample.offset = offset_seconds;
        sample.leap = leap;
        sample.magic = kSockMagic;
        // Never wait on a daemon that does not read: a full queue is a fault, not a hang.
        if (send(fd_, &sample, sizeof sample, MSG_DONTWAIT | MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof sample)) {
            const int error = errno;
            throw Fault("Device I/O error",
                        "chronyd's SOCK socket " + path_ + ": " + SystemReason(error) +
                            (error == EAGAIN ? " (chronyd is not reading it)" : " (has chronyd stopped?)"),
                        SystemReason("send", error));
        }
    }

private:
    std::string Hint(int error) const {
        if (error == ENOENT || error == ECONNREFUSED) {
            return " (is refclock SOCK " + path_ + " in chrony.conf, and chronyd running?)";
        }
        if (error == EACCES) return " (chronyd's socket is writable by its owner only: run as that user)";
        return "";
    }

    std::string path_;
    int fd_ = -1;
};

}  // namespace

std::unique_ptr<SampleSink> MakeSockSink(const std::string& path) { return std::make_unique<SockSink>(path); }

}  // namespace platform::posix
