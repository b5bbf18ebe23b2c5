// Compiled as the main sequence is: the simulated machine must be out of reach.
#include "simulated.h"

int BoundaryProbe() { return 0; }
