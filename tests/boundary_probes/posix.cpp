// Compiled as the main sequence is: the POSIX back end must be out of reach.
#include "posix/system_reason.h"

int BoundaryProbe() { return 0; }
