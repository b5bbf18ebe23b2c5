// Compiled as the main sequence is: its one platform header is within reach.
#include "platform.h"
#include "run.h"

int BoundaryProbe() { return platform::kEscapeKey; }
