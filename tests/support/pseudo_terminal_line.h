// A pseudo-terminal standing in for the modem's serial port, for the tests of
// the POSIX back end's serial line: the test plays the far end on the master
// side, the program opens the other side as COM1.
#pragma once

#include <string>

#include "platform.h"
#include "temporary_directory.h"

namespace testing_support {

// The settings the tests open the line with: the program's line on COM1.
inline constexpr platform::SerialSettings kPortSpec = {.port = 1,
                                                       .speed = 1200,
                                                       .parity = platform::Parity::kNone,
                                                       .data_bits = 8,
                                                       .stop_bits = 1,
                                                       .receive_buffer = 128,
                                                       .transmit_buffer = 128,
                                                       .cts_wait_ms = 0,
                                                       .dsr_wait_ms = 0};

// VEREVO_COM1 names the line's device and VEREVO_LOCK_DIR the test's own
// directory (not the machine's /var/lock) while the test runs. A test of the
// platform closes the port in its TearDown before this one's.
class PseudoTerminalLine : public WithTemporaryDirectory {
protected:
    void SetUp() override;
    void TearDown() override;
    // count bytes that the program wrote, fewer if the line ends first.
    std::string ReadMaster(size_t count);

    int master_ = -1;  // the far end's side; a test that closes it sets -1
    int slave_ = -1;   // the program's side, as the test sees it
    std::string device_;
};

}  // namespace testing_support
