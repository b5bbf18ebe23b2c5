// What the rest of the POSIX back end asks of the keyboard: the terminal set
// up and given back, the descriptor that a wait watches, and when a lone
// Escape byte becomes a key.
#pragma once

namespace platform::posix {

// The terminal in the program's mode at the start and after a resume; given
// back as it was at the end.
void StartKeyboard();
void RestoreKeyboard();

// Standard input's descriptor while keys can arrive on it; -1 otherwise.
int KeyboardDescriptor();

// When a lone Escape byte that waits in the keyboard becomes the Escape key
// (seconds on the monotonic clock), unless the rest of a key sequence arrives
// first; infinity when none waits.
double KeyDecisionDeadline();

}  // namespace platform::posix
