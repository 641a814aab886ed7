// Pile-cap solution: the three-dimensional rigid cap, pile-head transformations, per-pile
// dispatch, group reduction factors and the cap result tables.
//
// The cap has six degrees of freedom at the origin of the global structural axes (X vertical,
// positive downwards along the piles, then Y and Z): the vertical displacement, the two
// horizontal displacements and the rotations about X, Y and Z (Vector6, component 0 .. 5).
// A pile group is one row of the pile arrangement; group numbers are 1-based as in the input.
#pragma once

#include "cap/group_reduction.h"
#include "model/context.h"

namespace terva {

// ------------------------------------------------------------------ cap equilibrium

// One three-dimensional run: finds the cap displacement under which the pile groups balance
// ctx.cap_load, by Newton iteration on the numerical cap stiffness with incremental loading
// and step halving. Writes the run's iteration log, its status record and, when a load level
// was carried, Table L and the final evaluation of the piles. `status` becomes nonzero only on
// a fatal error (a pile below the deepest soil layer, a failed soil curve, a file that cannot
// be opened), which ends the analysis; every other outcome is left in ctx.cap_state.outcome.
// A flexible cap that asks for the export of its plate model (flexible_cap 2) is exported
// instead (gslab.dat, and the model deck and keyword file as the content of the output report
// and the status file when the run closes them); the analysis of a flexible cap is not built
// yet: kFlexibleCapUnavailable.
void solve_cap_equilibrium(AnalysisContext& ctx, int& status);

// ------------------------------------------------------------------ pile-head stiffness

// Transformations of pile group `group` into ctx.cap_state: the rigid transfer T from the cap
// origin to the head, the rotation R into the pile's axes, and their transposes.
void group_transforms(AnalysisContext& ctx, int group);

// `reaction` := the sum of the forces of all pile groups on the cap at the current cap_disp,
// at the origin in global axes. Stops at the first group that sets `status`. Records the cap's
// resultant lateral displacement for the resistance in front of an embedded cap.
void assemble_cap_reaction(AnalysisContext& ctx, Vector6& reaction, int& status);

// ctx.cap_state.cap_stiffness := the sum over the groups of T^T K_g T at the current cap_disp.
void assemble_cap_stiffness(AnalysisContext& ctx, int& status);

// `k` := tangent of the head forces of `group` with respect to its head displacement
// `head_disp` (global axes at the head), by central differences of 13 evaluations.
void group_head_stiffness(AnalysisContext& ctx, int group, Matrix6& k, const Vector6& head_disp, int& status);

// Passive soil force on an embedded cap at the current cap_disp, and its tangent.
void passive_cap_force(AnalysisContext& ctx, Vector6& force, int& status);
void passive_cap_stiffness(AnalysisContext& ctx, Matrix6& k, int& status);

// ------------------------------------------------------------------ per-pile dispatch

// `force` := the forces that pile group `group` exerts on the cap at its head, global axes,
// for the head displacement `head_disp` (global axes at the head), times the pile count. Reads
// the axial force and the torque from the group's curves and solves the laterally loaded pile.
// A failed curve reading raises ctx.cap_state.assembly_axial_failure.
void group_head_forces(AnalysisContext& ctx, int group, Vector6& force, const Vector6& head_disp, int& status);

// Node geometry of pile group `group` in ctx.nodes: node coordinates down the pile from the
// head coordinate and, for generated p-y curves, the first and last node of every soil layer.
// A node below the deepest soil layer (or a pile in no soil at all) is fatal: the message goes
// to the report and the runtime file and `status` becomes kPileBelowSoil3D.
void prepare_pile_nodes(AnalysisContext& ctx, int group, int& status);

// ------------------------------------------------------------------ linear algebra

using numeric::gauss_jordan_invert;
using numeric::matrix_product;

// ------------------------------------------------------------------ result tables

// Table L of a run: the cap load and the cap displacement at the origin, to the output
// report (with the number of global iterations, which also goes to the runtime file), the
// output summary and the results data file.
void write_cap_table(AnalysisContext& ctx, const Vector6& load, const Vector6& disp);

// The heading of Table M: to the output report and the output summary when the run prints at
// least the pile heads, always to the results data file.
void write_pile_table_heading(AnalysisContext& ctx);

// The blocks of Table L and Table M that a run and an envelope share. The printed Table L
// (output report, output summary) writes each value row as `margin` blanks and the three
// components in `width` columns with `digits` digits.
struct CapTableRows {
    int margin;
    int width;
    int digits;
};
inline constexpr CapTableRows kRunCapTableRows{5, 19, 5};
void write_printed_cap_table(report::TextFile& out, const report::UnitLabels& u, CapTableRows rows,
                             const Vector6& load, const Vector6& disp);
// Table L in the results data file: the load and the displacement, six components a line.
void write_cap_table_data(report::TextFile& results, const Vector6& load, const Vector6& disp);
// The title of Table M, printed and in the results data file.
void write_printed_pile_table_heading(report::TextFile& out);
void write_pile_table_data_heading(report::TextFile& results);

// The pile-top summary of a run or an envelope, read back from the individual-pile file into
// the output summary: pile-top displacements and reactions in global and in local axes, and
// the minima and maxima along the piles, each table closed by the minimum and maximum over
// the groups and the group where each occurs (ties name the earliest group). The 13 columns
// along the piles are shown with `demand_capacity`, the first 11 without. The whole file is
// checked first: a file that cannot be reopened (kIndividualPileUnreadable), that holds fewer
// than eight records per group (kIndividualPileShort) or a record that does not read back
// (kIndividualPileMalformed) stops the summary with a message and prints none of its tables.
void write_pile_top_summary(AnalysisContext& ctx, bool demand_capacity, int& status);

// Opens the individual-pile file (line 15 of the file list) for writing from its start, or
// empties its memory sink; kFileOpenFailed when it cannot be opened.
void open_individual_pile_file(AnalysisContext& ctx, int& status);
// Closes it; a write that failed gives kFileWriteFailed.
void close_individual_pile_file(AnalysisContext& ctx, int& status);

}  // namespace terva
