// What the rest of the POSIX back end asks of the serial line: which device
// a port is, the descriptor that a wait watches, the close at the end.
#pragma once

#include <string>

namespace platform::posix {

// The device of COM1 or COM2: VEREVO_COM1 or VEREVO_COM2, by default
// /dev/ttyS0 or /dev/ttyS1.
std::string PortDevice(int number);

// The open port's descriptor; -1 when no port is open.
int SerialDescriptor();

// Closes the port as SerialClose does, if one is open, and lets its lock go:
// the end of the program.
void ReleaseSerial();

}  // namespace platform::posix
