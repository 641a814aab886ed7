// The outputs of one analysis: the names of the file list, the open files of the run, and
// the observer that shows its progress. The run sequence opens and closes them; the stages
// write their reports into them.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "model/limits.h"
#include "report/progress.h"
#include "report/text_file.h"

namespace terva {

struct Outputs {
    std::string version;  // line 1 of the file list, 8 characters
    std::array<std::string, kFileListLines> names;  // the 15 lines, trailing blanks removed
    std::FILE* input = nullptr;  // input data file, read once
    report::TextFile report;     // output report
    report::TextFile summary;    // output summary
    report::TextFile plot;       // plot output file
    report::TextFile runtime;    // runtime file (the run log), flushed after every group
    report::TextFile status;     // status file (outcome records)
    report::TextFile results;    // results data file
    report::TextFile axial;      // axial curve file
    report::TextFile console;    // standard output
    // Individual-pile file: written by the final evaluation of a completed run and by an
    // envelope, and read back by the pile-top summary.
    report::TextFile individual_pile;
    std::string progress_path;   // progress file, reopened for every message
    std::string input_path;      // input data file
    // Where the stages send their progress messages; set by the run sequence, null when a
    // stage runs on its own.
    report::ProgressObserver* progress = nullptr;
    bool fault_reported = false;  // a one-line reason for the stop has gone to standard error
};

// Writes a one-line reason for a fault that ends the run to the runtime file (when it is
// open, then flushed) and to standard error, and marks the stop as explained.
void report_fault(Outputs& files, std::string_view reason);

}  // namespace terva
