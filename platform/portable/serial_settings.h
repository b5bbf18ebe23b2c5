// What the serial line can honour of the settings it is opened with, and the
// settings as the trace shows them.
#pragma once

#include <string>

#include "platform.h"

namespace platform {

// A fault for settings that the line cannot honour: a port other than 1 or 2,
// a number out of its range, or a wait for CTS or DSR. Whether the speed is
// one the device knows is the back end's to say.
void CheckSerialSettings(const SerialSettings& settings);

// The settings in the notation of a DOS serial open, for the trace:
// "COM1:1200,N,8,1,RB128,TB128,CS0,DS0".
std::string SerialSettingsText(const SerialSettings& settings);

}  // namespace platform
