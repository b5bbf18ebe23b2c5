// Compiled as the main sequence is: the POSIX back end must be out of reach.
#include "posix/posix.h"

int BoundaryProbe() { return 0; }
