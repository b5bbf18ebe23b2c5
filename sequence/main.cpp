// The program's entry: it takes no arguments and ends with the run's status.
#include "run_state.h"

int main() { return sequence::Main(); }
