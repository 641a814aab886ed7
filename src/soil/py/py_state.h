// Working state of the p-y curve evaluation, kept in the analysis context.
#pragma once

#include <array>

#include "model/limits.h"

namespace terva {

struct PyState {
    // Ultimate resistance of each layer summed over its nodes (times the node spacing) at the
    // latest evaluation; the layers below read it to find their equivalent depth.
    std::array<double, kMaxSoilLayers> layer_resistance{};
    // Equivalent depth of the top of each layer, per pile group: the depth in the layer's own
    // soil whose integrated ultimate resistance equals that of all layers above. 0 until it is
    // computed at the group's first evaluation; then kept for the whole analysis. One row for
    // every pile group the arrangement can hold.
    std::array<std::array<double, kMaxSoilLayers>, kMaxPileGroups> equivalent_top_depth{};
    // Resistance per unit length found at the cap of an embedded cap.
    double cap_resistance = 0.0;
    // Deflection below which a criterion uses its initial modulus. The liquefied-sand
    // criterion raises it to 2e-5 times the pile width for the rest of the analysis.
    double small_deflection = 1e-14;
    // Pile group (1-based) whose p- and y-multipliers apply. Set to the current group by every
    // evaluation during the analysis; set by the caller of the report pass.
    int reduction_group = 1;
    // 1 while curves are tabulated for the report, 0 during the analysis.
    int report_pass = 0;
    // 0 during the analysis; the print switch of the generated curves (1) in the report pass.
    int curve_report_mode = 0;
    // Number of load cycles of the run: the run's own at its start; the stiff-clay and
    // weak-rock criteria may raise it to 1, for the rest of the run.
    double cycle_count = 0.0;
    // Ground offset of the current group, refreshed at every evaluation.
    double ground_offset = 0.0;

    // Deflections of the report pass: the request's own list, or none (count 0) for the
    // criterion's 17-point schedule.
    int report_deflection_count = 0;
    std::array<double, kMaxPyPrintDeflections> report_deflections{};

    // Running values carried from node to node (and from call to call) by the criteria.
    double strength_integral = 0.0;  // clays: integral of the strength from the layer's top node
    double strength_prev = 0.0;      // clays: strength at the node evaluated before
    double strength_x_prev = 0.0;    // clays: coordinate of that node
    double strength_x_first = 0.0;   // clays: coordinate of the layer's first node
    double pc_prev = 0.0;            // stiff clay below water: pc of the node before
    double silt_pu_prev = 0.0;       // silt: pu of the node before
    double liquefied_pu_prev = 0.0;  // liquefied sand: pu of the node before
    double sand_m = 0.0;             // sand: slope, exponent and factor of the curve of the
    double sand_n = 0.0;             //   node before, kept for nodes at the ground surface
    double sand_c = 0.0;
    double rock_integral = 0.0;      // weak rock: integral of half the strength over the layer
    double rock_strength_prev = 0.0; // weak rock: half strength at the node before
    double rock_x_prev = 0.0;
    double rock_x_first = 0.0;
};

}  // namespace terva
