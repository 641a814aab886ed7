// Compiled by the tests alone, with the include root of the pile subsystem, to show that an
// include of a subsystem above it stops the build: the pile subsystem sees the p-y curves
// below it and not the cap solution above it. Built with TERVA_DOWNWARD_INCLUDE, the probe
// includes only what the pile subsystem may use and compiles.
#ifdef TERVA_DOWNWARD_INCLUDE
#include "soil/py/py.h"
#else
#include "cap/cap.h"
#endif

int main() { return 0; }
