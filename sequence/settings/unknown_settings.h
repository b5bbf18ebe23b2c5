// Settings in the environment that look like the program's and are not: a
// misspelt name would otherwise be ignored in silence, and the run would go
// on with the default it was meant to replace.
#pragma once

namespace sequence {

// One warning line on standard error for each variable whose name begins
// with "VEREVO_" and that the program does not read.
void WarnOfUnknownSettings();

}  // namespace sequence
