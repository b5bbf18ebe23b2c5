// verevo-modem: a Hayes-command modem with a time service behind it, on a
// pseudo-terminal linked at a path of the caller's choosing, so that the
// program (VEREVO_COM1=PATH) can make a whole call without hardware.
#include "emulator.h"
#include "options.h"

int main(int argc, char** argv) { return modem::RunEmulator(modem::ParseOptions(argc, argv)); }
