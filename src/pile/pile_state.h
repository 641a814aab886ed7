// Working state of the laterally loaded pile solver, kept in the analysis context.
//
// The pile of a group is divided into n equal increments (n <= kMaxIncrements). Nodes run
// from k = 0 at the pile head to k = n at the tip, with three fictitious nodes beyond each
// end (k = -3 .. -1 above the head, n + 1 .. n + 3 below the tip). Every node array holds
// kNodeSlots values and node k sits at index k + kNodeOffset, so the arrays are sized once
// for the largest pile and nothing is allocated while a pile is solved.
#pragma once

#include <array>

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

struct LateralPileState {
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
};

}  // namespace terva
