// State of the pile-cap solution, kept in the analysis context.
//
// Cap vectors have six components at the origin of the global structural axes, always in the
// order: along X (vertical), along Y, along Z, about X, about Y, about Z. Components 0 to 2 are
// the translational part, 3 to 5 the rotational part. A 6 x 6 matrix is stored by columns:
// element (i, j) sits at index i + 6 j.
#pragma once

#include <array>

#include "numeric/linear_algebra.h"

namespace terva {

using Vector6 = numeric::Vec<6>;
using Matrix6 = numeric::Mat<6>;

// Element (i, j), 0-based, of a matrix stored by columns.
constexpr int cell(int i, int j) { return i + 6 * j; }

// Outcome of a run as the status file records it (the one-digit code of the record).
enum class RunOutcome : int {
    none = 0,                 // no run yet, or a run that stopped on a fatal error
    completed = 1,            // solved at the full load
    partial_load = 2,         // solved at part of the load
    cap_not_converged = 3,    // not even the first load step converged
    pile_failure = 4,         // a pile failed in pull-out, bearing or torsion
    piles_not_converged = 6,  // a pile analysis did not converge in the last iteration
    singular_stiffness = 7,   // the cap stiffness was singular in the last iteration
};

struct CapState {
    // The load of the run: set to the full load before the run, rescaled to the current load
    // level while iterating and left at the level that is reported.
    Vector6 cap_load{};
    Vector6 cap_disp{};      // current cap displacement
    Vector6 cap_reaction{};  // forces of all pile groups (and the passive soil) on the cap
    Matrix6 cap_stiffness{}; // tangent of cap_reaction with respect to cap_disp; inverted in place
    Vector6 passive_force{};       // passive soil force on an embedded cap
    Matrix6 passive_stiffness{};   // its tangent

    int global_iterations = 0;  // global iterations of the last load step
    // Fault of the last global iteration: 1 a pile analysis did not converge (or its user p-y
    // curves end above one of its nodes), 2 the cap stiffness was singular; 0 none. Cleared
    // at the start of every global iteration.
    int iteration_fault = 0;
    // 1 during the final evaluation of the piles after the cap has converged; the pile tables
    // are then written from the node arrays left by the solver.
    int print_pass = 0;
    // Resultant lateral displacement of the cap, recorded by every reaction assembly, at which
    // the soil resistance in front of an embedded cap is read from user p-y curves.
    double cap_lateral_deflection = 0.0;
    // Raised by the curve readers when a pile group fails in pull-out, bearing or torsion;
    // every reading clears it first, so on its own it tells about the last reading only.
    int axial_failure = 0;
    // Raised when any reading of the current reaction assembly failed, so that a failing
    // group ends the run wherever it stands in the group order.
    int assembly_axial_failure = 0;
    double reached_level = 0.0;    // load level of the step being attempted
    double converged_level = 0.0;  // load level of the last converged step (0: none)
    int load_steps = 0;            // load steps made by the last run (a retried step counts once)
    RunOutcome outcome = RunOutcome::none;  // outcome of the last run

    // Transformations of the pile group evaluated last: head displacement (global axes) =
    // T x cap displacement; local head displacement = R x global head displacement.
    Matrix6 head_transfer{};
    Matrix6 head_transfer_t{};
    Matrix6 head_rotation{};
    Matrix6 head_rotation_t{};

    // Work arrays of the reaction and stiffness assembly, sized once.
    Vector6 group_force{};     // forces of one group on the cap at its head, global axes
    Vector6 head_disp{};       // head displacement of one group, global axes
    Vector6 work_vector{};     // discarded reaction of the passive-resistance evaluations
    Matrix6 group_stiffness{}; // tangent of one group's head forces
    Matrix6 work_matrix{};
    Vector6 unperturbed_force{};             // the unperturbed evaluation of the differences
    std::array<Vector6, 6> plus_forces{};    // forces at +d_j, j = 0 .. 5
    std::array<Vector6, 6> minus_forces{};   // forces at -d_j
};

}  // namespace terva
