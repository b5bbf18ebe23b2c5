// The IPC namespace that a test program enters before its tests start.
#include "private_ipc.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "clock_capability.h"
#include "posix/daemon_feed/refclock_formats.h"

namespace testing_support {
namespace {

bool WriteWhole(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool whole = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return whole;
}

std::string Failed(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

std::string EnterPrivateIpc() {
    // Root (or a container's root) may make the namespace itself.
    if (unshare(CLONE_NEWIPC) == 0) return "";
    // Anyone else in a user namespace of its own, as its root, which owns the new IPC namespace. The process
    // is still one thread here, which a new user namespace needs.
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWIPC) != 0) return Failed("unshare(CLONE_NEWUSER | CLONE_NEWIPC)");
    if (!WriteWhole("/proc/self/setgroups", "deny")) return Failed("/proc/self/setgroups");
    if (!WriteWhole("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")) return Failed("/proc/self/uid_map");
    if (!WriteWhole("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) return Failed("/proc/self/gid_map");
    return "";
}

// A new user namespace gives the process every capability within it, CAP_SYS_TIME among them: it gives that
// up again, whatever the order in which the program's objects run before main.
const std::string kFailure = [] {
    std::string failure = EnterPrivateIpc();
    DropClockCapability();
    return failure;
}();

}  // namespace

const std::string& PrivateShmUnit::Unavailable() const {
    static const std::string kNone;
    static const std::string kShared = "no IPC namespace of the test's own, and the machine's NTP shared-memory "
                                       "units are not a test's to use (" + kFailure + ")";
    return unit_ < 0 || kFailure.empty() ? kNone : kShared;
}

bool PrivateShmUnit::AttachReader(int mode) {
    if (!Unavailable().empty() || unit_ < 0 || reader_ != nullptr) return false;
    const int id = shmget(platform::posix::kShmKeyBase + unit_, sizeof(platform::posix::ShmTime), IPC_CREAT | mode);
    if (id < 0) return false;
    void* address = shmat(id, nullptr, SHM_RDONLY);
    if (address == reinterpret_cast<void*>(-1)) return false;
    reader_ = address;
    return true;
}

void PrivateShmUnit::DetachReader() {
    if (reader_ != nullptr) shmdt(reader_);
    reader_ = nullptr;
}

PrivateShmUnit::~PrivateShmUnit() {
    DetachReader();
    if (!Unavailable().empty() || unit_ < 0) return;
    const int id = shmget(platform::posix::kShmKeyBase + unit_, 0, 0);
    if (id >= 0) shmctl(id, IPC_RMID, nullptr);
}

}  // namespace testing_support
