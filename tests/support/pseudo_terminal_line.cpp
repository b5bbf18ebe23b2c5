// The pseudo-terminal line: made, named to the program, and closed.
#include "pseudo_terminal_line.h"

#include <pty.h>
#include <unistd.h>

#include <cstdlib>

namespace testing_support {

void PseudoTerminalLine::SetUp() {
    WithTemporaryDirectory::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    char name[256];
    ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    device_ = name;
    setenv("VEREVO_COM1", device_.c_str(), 1);
    setenv("VEREVO_LOCK_DIR", dir_.c_str(), 1);
}

void PseudoTerminalLine::TearDown() {
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    unsetenv("VEREVO_COM1");
    unsetenv("VEREVO_LOCK_DIR");
    WithTemporaryDirectory::TearDown();
}

std::string PseudoTerminalLine::ReadMaster(size_t count) {
    std::string bytes;
    while (bytes.size() < count) {
        char c;
        if (read(master_, &c, 1) != 1) break;
        bytes += c;
    }
    return bytes;
}

}  // namespace testing_support
