// The settings string of a serial open, "COM1:1200,N,8,1,RB128,TB128,CS0,DS0",
// read into its fields.
#pragma once

#include <string>

namespace platform {

struct SerialSettings {
    int port = 0;              // 1 or 2
    int speed = 300;           // bit/s
    char parity = 'E';         // N, E or O
    int data_bits = 7;         // 5 to 8
    int stop_bits = 1;         // 1 or 2
    int receive_buffer = 256;  // bytes, RBk
    int transmit_buffer = 128; // bytes, TBk
    int cts_wait_ms = 1000;    // CSk: 0 never waits for Clear To Send
    int dsr_wait_ms = 1000;    // DSk: 0 never waits for Data Set Ready
};

// Reads every field; a field that is malformed or that the line cannot honour
// (a wait for CTS or DSR, mark or space parity, an unknown option) is a fault.
// Fields left out keep the defaults above.
SerialSettings ParseSerialSettings(const std::string& text);

}  // namespace platform
