// A flexible cap in place of the rigid-cap solution of a run: the export of its plate model,
// or the plate analysis coupled to the pile groups.
#pragma once

#include <string>

#include "driver/context.h"
#include "plate/export.h"

namespace terva {

// What the plate model of the cap is built from: the cap, its plate record, the pile groups,
// the control values and the cap load of the run.
[[nodiscard]] plate::CapModelSource plate_model_source(const AnalysisContext& ctx);

// The working file that holds the model deck of an analysis: the output report's name with
// ".deck" appended ("plate_model.deck" when the report has no name).
[[nodiscard]] std::string plate_deck_name(const std::string& report_name);

// One run of a flexible cap (flexible_cap 1): the plot-file lines and the result headings,
// the model deck written to its working file, gslab.dat naming it, and the plate analysis on
// the pile groups of the model. The plate listing goes to the output summary, the step data
// to the plot output file and the iteration log to the runtime file, after what the run has
// written there. The run's status record follows, and, when a load level was carried, the
// cap load and the plate's displacement at the cap origin are left in the cap state for the
// envelopes. A stop of the plate analysis or a fatal pile error sets `status`.
void run_flexible_cap(AnalysisContext& ctx, int& status);

}  // namespace terva
