// Compiled by the tests alone, to show that a layout whose notation does not compile stops the
// build: the integer descriptor of the layout below has no width. Built with
// TERVA_WELL_FORMED_LAYOUT, the same layout has its width and the file compiles.
#include "report/report.h"

namespace {

#ifdef TERVA_WELL_FORMED_LAYOUT
const terva::report::Layout kProbe("(5X,'PILE GROUP',I5)");
#else
const terva::report::Layout kProbe("(5X,'PILE GROUP',I)");
#endif

}  // namespace

int main() { return kProbe.valid() ? 0 : 1; }
