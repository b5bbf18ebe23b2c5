// What the rest of the POSIX back end asks of the serial line: which device
// a port is, and the descriptors that a wait watches.
#pragma once

#include <string>
#include <vector>

namespace platform::posix {

// The device of COM1 or COM2: VEREVO_COM1 or VEREVO_COM2, by default
// /dev/ttyS0 or /dev/ttyS1.
std::string PortDevice(int number);

// The descriptors of the open ports, for a wait to watch.
std::vector<int> SerialDescriptors();

}  // namespace platform::posix
