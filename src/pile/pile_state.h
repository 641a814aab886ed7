// Working state of the laterally loaded pile solver, kept in the analysis context.
//
// The pile of a group is divided into n equal increments (n <= kMaxIncrements). Nodes run
// from k = 0 at the pile head to k = n at the tip, with three fictitious nodes beyond each
// end (k = -3 .. -1 above the head, n + 1 .. n + 3 below the tip). Every node array holds
// kNodeSlots values and node k sits at index k + kNodeOffset, so the arrays are sized once
// for the largest pile and nothing is allocated while a pile is solved.
#pragma once

#include <array>
#include <vector>

#include "model/limits.h"

namespace terva {

// Index of node 0 (the pile head) in a node array.
inline constexpr int kNodeOffset = kFictitiousNodes;
// Slots of a node array: n + 1 real nodes plus the fictitious nodes at both ends.
inline constexpr int kNodeSlots = kMaxIncrements + 1 + 2 * kFictitiousNodes;

using NodeArray = std::array<double, kNodeSlots>;

// One bending plane of the pile: the y-plane (deflection along local y, bending about local
// z) or the z-plane (deflection along local z, bending about local y).
struct LateralPlane {
    NodeArray deflection{};           // k = -3 .. n + 3
    NodeArray previous_deflection{};  // k = 0 .. n, deflections of the iteration before
    NodeArray rigidity{};             // flexural rigidity EI, k = -1 .. n + 2
    NodeArray axial_force{};          // axial force Q, compression positive, k = -1 .. n + 2
    NodeArray load{};                 // distributed lateral load W per unit length, k = 0 .. n
    // Recursion y_k = A_k y_(k+1) + B_k y_(k+2) + C_k of the forward elimination.
    NodeArray a{}, b{}, c{};

    // Results of the converged solution.
    NodeArray slope{};          // dy/dx, k = 0 .. n + 1
    NodeArray moment{};         // -EI y'', k = 0 .. n + 1 (the opposite sign of the printed one)
    NodeArray shear{};          // EI y''' + P y' (force on the pile section), k = 0 .. n
    NodeArray soil_reaction{};  // Es y, k = 0 .. n
    double head_force = 0.0;    // lateral force that the cap applies to the pile head
};

// Distributed lateral load of one pile group on its own node grid: for node k = 0 .. n the
// distance from the pile head and the load per unit length along local y and local z.
struct DistributedLoadProfile {
    int node_count = 0;  // n + 1, or 0 when the group carries no distributed load
    std::array<double, kMaxIncrements + 1> x{};
    std::array<double, kMaxIncrements + 1> load_y{};
    std::array<double, kMaxIncrements + 1> load_z{};
};

// Values of the current run that the pile solver reads and the flag it raises. They are
// set by the load-case driver and the cap solution before every run.
struct PileRunControls {
    double deflection_tolerance = 0.0;  // convergence tolerance on node deflections (length)
    int max_pile_iterations = 0;        // iterations allowed to one pile solution
    // 1 during the final evaluation of the piles after the cap has converged; the pile tables
    // are then written from the node arrays left by the solver.
    int print_pass = 0;
    // Raised to 1 by a pile that does not converge or whose user p-y curves end above one of
    // its nodes; the cap solution clears it at the start of every global iteration.
    int iteration_fault = 0;
    // Resistance factors of the demand/capacity ratios: 1.0 for a load case, the factors of
    // the combination being analysed otherwise.
    double bending_resistance_factor = 1.0;
    double shear_resistance_factor = 1.0;
    // Resultant lateral displacement of the cap, at which the soil resistance in front of an
    // embedded cap is read from user p-y curves.
    double cap_lateral_deflection = 0.0;
    // One profile per pile group, in group order, filled by the load assembly of the run. An
    // empty table, or a profile with node count 0, means no distributed load.
    std::vector<DistributedLoadProfile> load_profiles;
};

struct LateralPileState {
    PileRunControls controls;

    // The pile group last solved and its grid; everything below belongs to that call.
    int group = 0;
    int increments = 0;   // n
    double h = 0.0;       // increment length L / n
    LateralPlane plane_y;
    LateralPlane plane_z;
    NodeArray soil_modulus{};  // secant modulus Es of the lateral springs, k = 0 .. n
    // Section (1-based) of every real node, k = 0 .. n.
    std::array<int, kMaxIncrements + 1> node_section{};

    // Per node k = 0 .. n: combined stress |P|/A + bending stress of the resultant, and the
    // bending and shear demand/capacity ratios.
    std::array<double, kMaxIncrements + 1> stress{};
    std::array<double, kMaxIncrements + 1> bending_ratio{};
    std::array<double, kMaxIncrements + 1> shear_ratio{};

    // Outcome of the last call: whether the deflections settled, and the number of
    // solutions made (at least 2 when converged, the iteration limit when not).
    bool converged = false;
    int iterations = 0;

    // Node iterations (nodes times iterations) of every call in this analysis, against the
    // bound on its work.
    long long node_iterations = 0;
};

}  // namespace terva
