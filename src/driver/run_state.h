// Run identification and the current control values of the run being analysed.
//
// The driver copies the control values of a load case or combination here before its runs;
// the cap solution reads them. The values that the lateral pile solver reads (deflection
// tolerance, pile iteration limit, resistance factors, distributed loads) live in its own
// controls (ctx.lateral.controls), and the loading type and cycle count in ctx.py.
#pragma once

#include <array>
#include <vector>

#include "model/limits.h"

namespace terva {

struct RunState {
    // Run identification.
    int current_case = 0;          // load case being analysed; the combination in that loop
    int case_count = 0;            // number of load cases
    int combination_count = 0;     // number of load combinations
    int current_combination = 0;   // combination being analysed; 0 during the load cases
    // 1 at the first load case and again at the first combination; raised by one after every
    // run that produced results. The envelopes start afresh while it is 1.
    int completed_runs = 0;
    std::array<double, 6> case_load{};  // assembled cap load of the current case or combination
    int dof_run_count = 1;    // runs of the current case: 1, or the cap DOFs + 1 with estimation
    int active_dof = 1;       // run being made, 1 .. dof_run_count (the last is the final run)
    int level_count = 0;      // foundation-stiffness load levels of the current case
    int run_level_count = 1;  // runs of the current pass: 1 for the final run
    int level_index = 1;      // 1 .. run_level_count
    int cap_run_mode = 0;     // 0 final or plain run, 2 estimation run
    int stiffness_request = 0;  // foundation-stiffness option of the current case
    std::array<double, kMaxStiffnessLevels> stiffness_levels{};

    // Control values of the cap iteration.
    double foundation_tolerance = 0.0;    // relative tolerance on the cap displacements
    int max_foundation_iterations = 0;    // global iterations allowed to one load step
    double load_increment_factor = 0.0;   // first load step, as a fraction of the full load
    double min_load_increment_factor = 0.0;  // a step halved below it gives up
    // Printing: 0 only the cap, 1 also the pile heads, 2 also along the piles; every this many
    // nodes along the piles.
    int print_level = 0;
    int print_interval = 0;

    // Axial part of the globally oriented distributed load of every pile group, carried as a
    // concentrated force at the pile head when the case asks for it. Sized once per analysis.
    std::vector<double> axial_head_load;
    int axial_head_load_present = 0;  // 1 when some group received an axial resultant
};

}  // namespace terva
