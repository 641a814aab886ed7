// Results of the pile groups and the envelopes over the completed runs of one kind (the load
// cases, or the load combinations), kept in the analysis context.
//
// An envelope holds, for every result quantity, its smallest and its largest value over the
// runs that completed so far. The envelopes of the load cases and those of the combinations
// are formed one after the other in the same tables: the first completed run of each kind
// starts them afresh.
#pragma once

#include <array>
#include <vector>

#include "pile/pile_state.h"

namespace terva {

// Quantities of the node envelope, per node: the 11 printed node columns (deflection y and z,
// moment z- and y-direction, shear y and z, soil reaction y and z, stress, rigidity z- and
// y-direction), the four resultants (deflection, moment, shear, soil reaction), and the
// bending and shear demand/capacity ratios.
inline constexpr int kEnvelopeNodeQuantities = 17;
inline constexpr int kEnvelopeFirstResultant = 11;
inline constexpr int kEnvelopeFirstRatio = 15;

struct EnvelopeState {
    // 1 at the first run of a kind; raised by one after every run that produced results. The
    // envelopes start afresh from the run that finds it at 1.
    int completed_runs = 0;

    // Cap envelope: the load and the displacement of the cap at the origin.
    std::array<double, 6> min_load{};
    std::array<double, 6> max_load{};
    std::array<double, 6> min_disp{};
    std::array<double, 6> max_disp{};

    // Per pile group (group g at index g - 1): the pile-head response of the last completed
    // run, and its envelope.
    std::vector<PileHeadValues> head_results;
    std::vector<PileHeadValues> head_min;
    std::vector<PileHeadValues> head_max;

    // Node envelope. Group g has node_count[g - 1] = n + 1 nodes; its block starts at
    // node_offset[g - 1] and holds quantity q of node k at node_offset[g - 1] + q (n + 1) + k,
    // so every quantity of a group is one contiguous column. Sized once per analysis from the
    // pile groups' own node counts.
    std::vector<int> node_offset;
    std::vector<int> node_count;
    std::vector<double> node_min;
    std::vector<double> node_max;
};

}  // namespace terva
