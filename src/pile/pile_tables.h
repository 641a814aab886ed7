// Single-pile result tables: what every pile group writes in the printing pass of a completed
// run (its pile-head block, its results along the pile, its records of the individual-pile
// file) and what it records for the envelopes over the runs. The envelope report of the
// driver writes the same blocks from the envelope tables.
//
// Moments along the pile are printed with the sign of +EI y'' (the opposite of the solver's
// internal moment, which is the moment the cap applies at the head); shears, soil reactions
// and deflections keep the solver's signs.
#pragma once

#include <array>
#include <span>

#include "model/context.h"

namespace terva {

// Node columns, in this order everywhere: deflection y, deflection z, bending moment
// z-direction (the y-plane's), bending moment y-direction (the z-plane's), shear y, shear z,
// soil reaction y, soil reaction z, total stress, flexural rigidity z-direction, flexural
// rigidity y-direction, bending demand/capacity, shear demand/capacity. The last two are
// printed only in the runs of a load combination.
inline constexpr int kNodeColumns = 13;
inline constexpr int kNodeColumnsWithoutRatios = 11;

// The columns of one pile, node k = 0 (head) .. n (tip) at index k of every span.
using ProfileColumns = std::array<std::span<const double>, kNodeColumns>;

// The printing pass of pile group `group`, right after the lateral solver converged for it
// (ctx.lateral holds its node arrays): the pile-head block and the node table in the output
// report as the run's print level asks, the results data lines, the eight records of the
// individual-pile file, and the group's results and envelopes. `local_disp` is the head
// displacement in the pile's axes as handed to the solver, `local_force` the forces that the
// cap applies to the pile head in the same axes, `local_to_global` the rotation of the pile's
// axes into the global structural axes (6 x 6, stored by columns). Negates the solver's
// moments in place; after each row of the report's node table, the row's deflections, soil
// reactions, moments and shears below 1e-14 in magnitude become 1e-14 in the solver's arrays,
// which is what the extremes and the envelopes then see.
void write_pile_group_results(AnalysisContext& ctx, int group, const Matrix6& local_to_global,
                              const Vector6& local_disp, const Vector6& local_force);

// ------------------------------------------------------------------ blocks shared with the envelopes

// The pile-head block of the output report: displacements, forces and head stress in the
// global axes, then in the pile's axes.
void write_pile_head_block(report::TextFile& out, const report::UnitLabels& u, const PileHeadValues& v);

// Records 1 to 4 of the individual-pile file for `group`.
void write_pile_head_records(report::TextFile& out, int group, const PileHeadValues& v);

// The column heading of the node table, with or without the demand/capacity columns.
void write_node_table_heading(report::TextFile& out, const report::UnitLabels& u, bool demand_capacity);

// Records 5 to 8 of the individual-pile file: for each of the 13 columns over the `node_count`
// nodes (n + 1) the smallest and the largest value and the distance from the head at which it
// first occurs, with increment length `h`.
void write_profile_extremes(AnalysisContext& ctx, int group, int node_count, double h,
                            const ProfileColumns& columns);

// ------------------------------------------------------------------ results and envelopes

// Stores the run's pile-head response of `group` and brings its envelope up to date; the
// first completed run of a kind (ctx.run.completed_runs 1) starts the envelope at the run's
// values. A group outside the sized tables (reset_envelopes sizes them) is not recorded.
void record_pile_head_response(AnalysisContext& ctx, int group, const PileHeadValues& v);

// The same for the node envelope of `group`: the 13 columns and the four resultants of
// deflection, moment, shear and soil reaction at every node.
void record_profile_envelope(AnalysisContext& ctx, int group, int node_count, const ProfileColumns& columns);

}  // namespace terva
