// Lateral soil resistance: the p-y framework, the soil criteria and the printed p-y curves.
//
// The lateral springs of a pile are never stored as tables of curves. Each time the lateral
// pile solver needs new soil moduli it places the nodes of the current pile group in
// ctx.nodes (coordinates, first and last node of every layer, node deflections) and calls
// `evaluate_py_moduli`, which evaluates the p-y criterion of each node's soil layer at the
// node's depth and deflection and writes the secant modulus Es = p / y into
// ctx.nodes.soil_modulus.
#pragma once

#include "model/model.h"
#include "model/run_controls.h"
#include "soil/py/py_state.h"

namespace terva {

// What an evaluation of the p-y curves works with: the model and the run (read only), the
// current group multipliers, the node geometry and deflections of the pile (in) and its soil
// moduli (out), the criteria's scratch, the values carried from one evaluation to the next and
// the equivalent depths of the pile's group, and the files its messages go to.
struct PyContext {
    const Model& model;
    const RunControls& run;
    const GroupMultipliers& multipliers;
    PileNodes& nodes;
    PyScratch& py;
    PyCarry& carry;
    LayerDepths& equivalent_top_depth;
    MessageFiles files;
};

// Secant soil moduli of every node of the current pile group (ctx.nodes.group) of pile
// property `property` (1-based). The caller sets beforehand the node coordinates, the first
// and last node of every layer, ctx.nodes.node_deflection, and ctx.equivalent_top_depth to
// those of the group. On return ctx.nodes.soil_modulus holds the moduli (0 for nodes outside
// the soil and for nodes whose coordinate does not exceed the group's ground offset),
// ctx.carry.cap_resistance the resistance at the cap of an embedded cap, and `status` is 0
// or the code of the lookup or criterion that failed, its message written: 22, 23, 24 (a
// depth beyond the profile), 21, 28, 29, 30 (the criteria's own checks), 111 to 119 (inputs
// with which a curve would divide by zero or not be finite). After a failure the moduli are
// not to be used. Allocates nothing.
void evaluate_py_moduli(const PyContext& ctx, int property, int& status);

// Table N: one block per PyPrintRequest to the output report and one record per request to
// the plot output file, with the generated curve tabulated where one can be generated. The
// caller writes the table heading. Works on ctx.carry, a copy of what the chain carries
// that the caller gives, and gives each request the equivalent depths of its group from
// `equivalent_top_depth` (one row per pile group). Leaves the p-y evaluation in its printing
// mode.
void print_requested_py_curves(const PyContext& ctx, const std::vector<LayerDepths>& equivalent_top_depth,
                               int& status);

// ------------------------------------------------------------------ soil profile lookups
// Each takes a depth d in the profile coordinate (the vertical coordinate X of the layer
// boundaries and the pile nodes). Between points the value is linear; a depth above the first
// point extrapolates the first segment. At a layer boundary (two points at one depth) the
// strength is the lower layer's value (the upper one's when the lower is below 1e-20); the
// other tables take the mean of the two, or the one value that is not below 1e-20.

// Strength c (undrained cohesion, or the uniaxial compressive strength of rock). Beyond the
// deepest point: warning to the report and the runtime file, status 23, result 0.
[[nodiscard]] double profile_strength(const Model& model, const MessageFiles& files, double d, int& status);
// Friction angle in radians. Beyond the deepest point: warning, status 24, result 0.
[[nodiscard]] double profile_friction_angle(const Model& model, const MessageFiles& files, double d, int& status);
// Subgrade modulus k, rock modulus Er, e50 (krm for weak rock), RQD (percent): 0 beyond the
// deepest point. Callers query the strength or the friction angle first, which reports it.
[[nodiscard]] double profile_subgrade_modulus(const Model& model, double d);
[[nodiscard]] double profile_rock_modulus(const Model& model, double d);
[[nodiscard]] double profile_e50(const Model& model, double d);
[[nodiscard]] double profile_rqd(const Model& model, double d);

// Mean effective unit weight between the top of the profile and d (0 above the top, the
// first positive unit weight at the top). Beyond the deepest point: warning to the report
// and the runtime file, status 22, result 0.
[[nodiscard]] double average_unit_weight(const Model& model, const MessageFiles& files, double d, int& status);
// Mean strength between the top of the profile and d (`profile_strength` at the top). Beyond
// the deepest point: warning to the report only, result 0; callers query `profile_strength`
// first, which stops the evaluation there.
[[nodiscard]] double average_strength(const Model& model, const MessageFiles& files, double d);

}  // namespace terva
