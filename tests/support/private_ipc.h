// System V IPC of a test program's own: the NTP shared-memory units that it,
// its chronyd and the program under test make are seen by no other test run
// at the same time and by no time daemon of the machine.
#pragma once

#include <string>

namespace testing_support {

// Before main, a program that uses PrivateShmUnit enters an IPC namespace of
// its own, which the processes it starts inherit (as unshare --ipc does, with
// --map-root-user for a user other than root), and then gives up
// CAP_SYS_TIME. The step before main lives in the class's own object file, so
// that the linker brings it in with the class. Where it cannot enter one, the
// tests that need shared memory skip (PrivateShmUnit::Unavailable says why)
// rather than touch the machine's units.

// A unit of the NTP shared memory that a test makes, or its chronyd or the
// program: removed afterwards, so that the next test of the same program
// finds it missing. -1 for none (a socket case).
class PrivateShmUnit {
public:
    explicit PrivateShmUnit(int unit) : unit_(unit) {}
    ~PrivateShmUnit();
    PrivateShmUnit(const PrivateShmUnit&) = delete;
    PrivateShmUnit& operator=(const PrivateShmUnit&) = delete;

    // Why the test may not use the unit: empty for none or in a namespace of the program's own.
    const std::string& Unavailable() const;

    // Makes the unit's segment with mode's permissions, as a time daemon does at its start, and keeps it
    // attached until the end of the object, as the daemon does while it runs: the reader that the program
    // looks for. False when it could not.
    bool AttachReader(int mode = 0600);
    // The reader gone, as a daemon that stopped: the segment stays, with nobody attached.
    void DetachReader();

private:
    int unit_;
    void* reader_ = nullptr;
};

}  // namespace testing_support
