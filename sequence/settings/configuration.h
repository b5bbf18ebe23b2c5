// The configuration lookup: KX.CNF in the directory that KXPATH names.
#pragma once

#include <string>

#include "platform.h"
#include "settings.h"

namespace sequence {

// The settings the port is opened with: the port named by the last character
// of the port item (0 when that is not a digit; only 1 and 2 can be opened),
// at 1200 bit/s, 8 data bits, no parity, 1 stop bit, buffers of 128 bytes
// each way, and no waiting for CTS or DSR.
platform::SerialSettings PortSettingsOf(const std::string& port_item);

// PortLine (with its PortSettings), ModemInit and PauseLength of settings from KX.CNF; KXPATH not set ends
// the run with status 1.
void ConfigurationLookup(Settings& settings);

}  // namespace sequence
