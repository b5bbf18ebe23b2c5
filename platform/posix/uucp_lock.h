// UUCP lock files, the convention by which minicom, cu, mgetty and this
// program keep off a serial port that another of them is using.
#pragma once

#include <string>

namespace platform::posix {

// The directory of the lock files when VEREVO_LOCK_DIR is not set.
inline constexpr const char* kUucpLockDirectory = "/var/lock";

// "LCK.." and the device's path below /dev, symbolic links resolved, each "/"
// as "_": /dev/ttyS0 gives LCK..ttyS0, /dev/pts/3 gives LCK..pts_3.
std::string UucpLockName(const std::string& device);

// Where the lock of device lies in directory: the directory, "/" and its name.
std::string UucpLockPath(const std::string& device, const std::string& directory);

// The HDB form of a lock: the process id as ten characters right-aligned,
// then a line feed.
std::string UucpLockContent(long pid);

// Takes the lock of device in directory for this process and returns the
// lock file's path. A lock that a live process holds (or that is being
// written) is the "Device unavailable" fault; a stale one is removed and
// taken. A directory that cannot be written is a line in the trace and the
// empty path: the port's flock and TIOCEXCL still keep other programs off.
std::string TakeUucpLock(const std::string& device, const std::string& directory);

// Removes the lock file at path if it still holds this process's id; nothing
// for the empty path.
void ReleaseUucpLock(const std::string& path);

}  // namespace platform::posix
