// terva check: the checks of an input data file without an analysis.
#pragma once

namespace terva::cli {

// Runs `terva check [options] INPUT` (argv[0] is "check"); returns the exit code.
int run_check(int argc, char** argv);

}  // namespace terva::cli
