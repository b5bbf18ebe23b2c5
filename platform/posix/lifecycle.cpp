// What the POSIX back end sets up when the program starts and undoes on every
// way out.
#include "portable/backend.h"
#include "posix/posix.h"

namespace platform::backend {

void Start() {
    posix::OpenTrace();
    posix::UseClock(nullptr);
    posix::StartSignals();
    posix::StartKeyboard();
}

void Resume() { posix::StartKeyboard(); }

void Finish() {
    posix::CloseSerialIfOpen();
    posix::RestoreKeyboard();
}

}  // namespace platform::backend
