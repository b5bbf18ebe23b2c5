// The POSIX back end's signals in a child process of the test's own: the
// program's own abort still ends it by SIGABRT, unhandled, while SIGABRT from
// another process is taken as a request to end the run.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "portable/backend.h"
#include "posix/signals.h"

namespace {

// The child's way out: how it was ended, as waitpid tells it.
int Ended(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

TEST(Abort, TheProgramsOwnEndsItBySigabrt) {
    const pid_t child = fork();
    if (child == 0) {
        platform::posix::StartSignals();
        std::abort();
    }
    const int status = Ended(child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
}

TEST(Abort, FromAnotherProcessIsARequestToEnd) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        platform::posix::StartSignals();
        [[maybe_unused]] const ssize_t told = write(ready[1], "", 1);
        for (;;) {
            const platform::backend::SignalEvent event = platform::backend::TakeSignal();
            if (event.kind == platform::backend::SignalEvent::Kind::kTerminate) _exit(event.status);
            // The handler wakes this descriptor: a signal between the look and the wait is not missed.
            pollfd wake{platform::posix::SignalDescriptor(), POLLIN, 0};
            poll(&wake, 1, 1000);
        }
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    kill(child, SIGABRT);
    const int status = Ended(child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGABRT);
    close(ready[0]);
    close(ready[1]);
}

}  // namespace
