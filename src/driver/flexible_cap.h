// A flexible cap in place of the rigid-cap solution of a run: the export of its plate model,
// or the plate analysis coupled to the pile groups.
#pragma once

#include <string>
#include <vector>

#include "driver/context.h"
#include "plate/export.h"

namespace terva {

// What the plate model of the cap is built from: the cap, its plate record, the pile groups,
// the control values and the cap load of the run.
[[nodiscard]] plate::CapModelSource plate_model_source(const AnalysisContext& ctx);

// The working file that holds the model deck of an analysis: the output report's name with
// ".deck" appended ("plate_model.deck" when the report has no name).
[[nodiscard]] std::string plate_deck_name(const std::string& report_name);

// A file that the runs of a flexible cap write beside the files of the file list: its name
// (relative to the folder of the run, as the names of the file list are) and what it is.
struct DerivedFile {
    std::string name;
    const char* role;
};

// The files of their own that the runs of this analysis write: the plate file list gslab.dat
// of an export (flexible_cap 2) or the model deck of a plate analysis (flexible_cap 1); none
// for a rigid or planar cap, or for an input without load cases and combinations.
[[nodiscard]] std::vector<DerivedFile> derived_files(const AnalysisContext& ctx);

// One run of a flexible cap (flexible_cap 1): the plot-file lines and the result headings,
// the model deck written to its working file, and the plate analysis of that deck (held in
// memory, so that analyses that share a folder never read each other's model) on the pile
// groups of the model. The plate listing goes to the output summary, the step data
// to the plot output file and the iteration log to the runtime file, after what the run has
// written there. The run's status record follows, and, when a load level was carried, the
// cap load and the plate's displacement at the cap origin are left in the cap state for the
// envelopes. A stop of the plate analysis or a fatal pile error sets `status`.
void run_flexible_cap(AnalysisContext& ctx, int& status);

}  // namespace terva
