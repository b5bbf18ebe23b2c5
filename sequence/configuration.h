// The configuration lookup: KX.CNF in the directory that KXPATH names.
#pragma once

namespace sequence {

// PortLine, ModemInit and PauseLength from KX.CNF; KXPATH not set ends the run with status 1.
void ConfigurationLookup();

}  // namespace sequence
