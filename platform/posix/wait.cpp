// Blocking waits: the process sleeps in the kernel until its deadline, a
// signal, or (when asked) a key or a received byte, instead of polling.
#include <poll.h>

#include <cerrno>
#include <cmath>
#include <ctime>
#include <vector>

#include "portable/backend.h"
#include "posix/keyboard.h"
#include "posix/serial.h"
#include "posix/signals.h"

namespace platform::backend {

void Wait(double deadline, bool input_wakes) {
    if (input_wakes) deadline = std::min(deadline, posix::KeyDecisionDeadline());
    std::vector<pollfd> fds;
    auto watch = [&fds](int fd) {
        if (fd >= 0) fds.push_back(pollfd{fd, POLLIN, 0});
    };
    watch(posix::SignalDescriptor());
    if (input_wakes) {
        watch(posix::KeyboardDescriptor());
        for (const int port : posix::SerialDescriptors()) watch(port);
    }
    double remaining = deadline - Monotonic();
    if (remaining <= 0.0) return;
    // The kernel lets a poll time-out run late by a thousandth of its length; wake a little early
    // instead, and the caller's next wait covers the rest with next to no slack.
    constexpr double kShortWait = 0.002;
    if (remaining > kShortWait) remaining -= remaining / 500;
    timespec timeout{};
    timespec* bound = nullptr;
    if (std::isfinite(remaining)) {
        timeout.tv_sec = static_cast<time_t>(remaining);
        timeout.tv_nsec = static_cast<long>((remaining - static_cast<double>(timeout.tv_sec)) * 1e9);
        bound = &timeout;
    }
    // An interrupted wait simply returns: the caller's next step looks at why.
    ppoll(fds.data(), fds.size(), bound, nullptr);
}

}  // namespace platform::backend
