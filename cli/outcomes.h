// The outcomes of the runs of one analysis, read back from its status file, and the lines in
// which the runner tells them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace terva::cli {

enum class RunKind { load_case, combination };

// The final run of one load case or combination: its outcome record in the status file, the
// code (1 completed, 2 solution at part of the load, 3 no convergence on the pile cap, 4 pile
// failure in axial or torsion, 6 no convergence on piles, 7 singular stiffness matrix) and the
// record's text after the code, or code 0 when the analysis stopped before the run wrote one.
struct RunOutcome {
    RunKind kind = RunKind::load_case;
    int number = 0;
    int code = 0;
    std::string text;
};

struct StatusRecords {
    // The file holds the keyword model of an exported cap in place of outcome records.
    bool exported_model = false;
    // The file begins as a status file of outcome records.
    bool outcome_records = false;
    std::vector<RunOutcome> runs;
    // The envelope records of each kind (load cases, combinations) are in the file.
    bool envelope[2] = {false, false};
};

// Reads the text of a status file. The foundation-stiffness estimation's level records (each
// after its "DOF : j POINT : L" line) are not final runs and are passed over; a run's outcome
// is the record after its "ANALYSIS DUE TO TOTAL LOAD" line.
[[nodiscard]] StatusRecords read_status_records(std::string_view text);

// "load case 2", "combination 1".
[[nodiscard]] std::string run_name(RunKind kind, int number);

// The closing lines of the runner about the runs, in this order: per kind whose envelope the
// file holds, the runs it covers (only completed runs enter an envelope) and those left out,
// or, after an analysis that went through (`went_through`), for a kind none of whose runs
// completed, that it has no envelope; then one line per run that did not complete; then the
// count of runs by outcome.
[[nodiscard]] std::vector<std::string> outcome_report(const StatusRecords& records, bool went_through);

// Every run of the file completed (at least one run, or none at all).
[[nodiscard]] bool all_runs_completed(const StatusRecords& records);

}  // namespace terva::cli
