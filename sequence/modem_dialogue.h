// The conversation with the Hayes modem: initialisation, the dial command,
// the call loop, the hang-up and the call's duration.
#pragma once

namespace sequence {

// The call: the port opened, the modem initialised, the service dialled, its
// markers taken and the clock set, the hang-up and the call's duration.
void ModemDialogue();

}  // namespace sequence
