// State of the p-y curve evaluation: the scratch of one evaluation, and what passes from the
// evaluation of one pile to the next (the pile chain state holds it between evaluations).
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "model/limits.h"

namespace terva {

// The deflection-free part of a sand node's curve as the node's last analysis evaluation set
// it up: `key` holds what that part is formed from, `value` the parts themselves. An
// evaluation whose key is the same bit for bit takes the values instead of forming them again.
struct SandNodeSetup {
    std::array<double, 9> key{};
    std::array<double, 13> value{};
    bool valid = false;
    // The profile's friction angle, unit weight and subgrade modulus at the node, as the
    // profile of the model at `profile` gave them at coordinate `profile_at`.
    const void* profile = nullptr;
    std::array<double, 1> profile_at{};
    std::array<double, 3> soil{};
};

// Scratch of one evaluation of the p-y curves, and the mode the caller sets for it.
struct PyScratch {
    // Pile group (1-based) whose p- and y-multipliers apply. Set to the current group by every
    // evaluation during the analysis; set by the caller of the report pass.
    int reduction_group = 1;
    // 1 while curves are tabulated for the report, 0 during the analysis.
    int report_pass = 0;
    // 0 during the analysis; the print switch of the generated curves (1) in the report pass.
    int curve_report_mode = 0;
    // Ground offset of the current group, refreshed at every evaluation.
    double ground_offset = 0.0;

    // Deflections of the report pass: the request's own list, or none (count 0) for the
    // criterion's 17-point schedule.
    int report_deflection_count = 0;
    std::array<double, kMaxPyPrintDeflections> report_deflections{};

    // Running values carried from node to node of a layer by the criteria; each starts at the
    // layer's first node.
    double strength_integral = 0.0;  // clays: integral of the strength from the layer's top node
    double strength_prev = 0.0;      // clays: strength at the node evaluated before
    double strength_x_prev = 0.0;    // clays: coordinate of that node
    double strength_x_first = 0.0;   // clays: coordinate of the layer's first node
    double liquefied_pu_prev = 0.0;  // liquefied sand: pu of the node before
    double rock_integral = 0.0;      // weak rock: integral of half the strength over the layer
    double rock_strength_prev = 0.0; // weak rock: half strength at the node before
    double rock_x_prev = 0.0;
    double rock_x_first = 0.0;

    // Sand set-ups of the nodes (node k at k - 1), kept across evaluations.
    std::array<SandNodeSetup, kMaxIncrements + 1> sand_setup{};
};

// What one evaluation of the p-y curves leaves for the next, whichever pile that is: the
// values that an evaluation reads before it writes them.
struct PyCarry {
    // Deflection below which a criterion uses its initial modulus. The liquefied-sand
    // criterion raises it to 2e-5 times the pile width for the rest of the analysis.
    double small_deflection = 1e-14;
    // Resistance per unit length found at the cap of an embedded cap by the last evaluation;
    // the passive resistance of the cap reads it.
    double cap_resistance = 0.0;
    // Number of load cycles: the run's own at its start; the stiff-clay criteria under static
    // loading and the weak-rock criterion with no cycles make it 1 for the rest of the run.
    double cycle_count = 0.0;
    // Ultimate resistance of each layer summed over its nodes (times the node spacing) at the
    // latest evaluation that reached the layer; the layers below read it for their equivalent
    // depth, so a layer above the head of the pile being evaluated holds what an earlier pile
    // left in it.
    std::array<double, kMaxSoilLayers> layer_resistance{};
    // Values of the node evaluated before, which the first node of a layer reads as the last
    // evaluation left them: pc of stiff clay below water and pu of silt (the first layer's
    // resistance sum), and the parabola of sand (slope, exponent and factor) that a node at
    // the ground surface keeps.
    double pc_prev = 0.0;
    double silt_pu_prev = 0.0;
    double sand_m = 0.0;
    double sand_n = 0.0;
    double sand_c = 0.0;

    bool operator==(const PyCarry&) const = default;
};

// Equivalent depth of the top of each layer for one pile group: the depth in the layer's own
// soil whose integrated ultimate resistance equals that of all layers above. 0 until it is
// computed at the group's first evaluation; then kept for the whole analysis.
using LayerDepths = std::array<double, kMaxSoilLayers>;

// The equivalent depths of pile group `group` (1-based) in a table of one row per group; none
// computed for a group that the table has no row for.
inline LayerDepths equivalent_depths_of(const std::vector<LayerDepths>& table, int group) {
    if (group < 1 || static_cast<std::size_t>(group) > table.size()) return LayerDepths{};
    return table[static_cast<std::size_t>(group) - 1];
}

}  // namespace terva
