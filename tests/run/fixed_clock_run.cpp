// A second process for the determinism test: runs the entry once in the folder it is given,
// with the clock of the end-to-end tests, and exits with the status (its low byte).
#include <cstdio>
#include <filesystem>

#include "run/example_folder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: terva_fixed_clock_run FOLDER\n", stderr);
        return 255;
    }
    return terva::testing::run_in_folder(argv[1]);
}
