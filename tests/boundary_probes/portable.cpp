// Compiled as the main sequence is: the platform's own portable code must be out of reach.
#include "portable/backend.h"

int BoundaryProbe() { return 0; }
