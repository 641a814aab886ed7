// One input data file through the entry, as the fuzz target and its regression test run it:
// the text is written to a scratch folder of this process that holds a file list naming it,
// and ITERVA8's body runs there.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace terva::fuzz {

// The scratch folder of this process (in memory where /dev/shm exists), made on first use
// with its file list, and removed when the process ends.
const std::filesystem::path& scratch_folder();

// The bound on the work of one input, in node iterations (the pile solver's, with the axial
// curves and the plate charged in the same unit).
extern const long long kWorkPerInput;

// Runs `text` as the input data file in the scratch folder, with a bound on its work
// (kWorkPerInput unless given); returns the entry's status. The working folder is the
// caller's again afterwards.
int run_input(std::string_view text, long long work_bound);
int run_input(std::string_view text);

// What the last run_input changed that no run may change, or empty: a file of the working
// folder of the process under a name that the run writes (every file of a run lies in the
// scratch folder, also the plate file list, the model deck and the trace of a flexible cap),
// and the input data file and the file list in the scratch folder.
std::string disturbed_by_last_run();

// True for a status that a run may end with: a documented code other than the handshake
// mismatch (the entry is called with the right number) and the internal fault.
bool is_documented_status(int status);

}  // namespace terva::fuzz
