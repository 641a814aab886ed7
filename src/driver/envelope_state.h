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

#include "cap/cap_state.h"
#include "pile/pile_state.h"

namespace terva {

// Quantities of the node envelope, per node: the 11 printed node columns (deflection y and z,
// moment z- and y-direction, shear y and z, soil reaction y and z, stress, rigidity z- and
// y-direction), the four resultants (deflection, moment, shear, soil reaction), and the
// bending and shear demand/capacity ratios.
inline constexpr int kEnvelopeNodeQuantities = 17;
inline constexpr int kEnvelopeFirstResultant = 11;
inline constexpr int kEnvelopeFirstRatio = 15;

// A run of the kind that the envelopes leave out: its number (load case or combination), its
// outcome and the part of the load it carried.
struct LeftOutRun {
    int number = 0;
    RunOutcome outcome = RunOutcome::none;
    double level = 0.0;
};

struct EnvelopeState {
    // 1 at the first run of a kind; raised by one after every run that entered the envelopes.
    // The cap envelope starts afresh from the run that finds it at 1.
    int completed_runs = 0;

    // The runs of the kind so far, in the order they ran: those that completed at the full
    // load (record 1), which alone enter the envelopes, and those left out. A run that carried
    // part of its load, or none, shows nothing that the others can be compared with.
    std::vector<int> covered_runs;
    std::vector<LeftOutRun> left_out_runs;

    // Cap envelope: the load and the displacement of the cap at the origin.
    std::array<double, 6> min_load{};
    std::array<double, 6> max_load{};
    std::array<double, 6> min_disp{};
    std::array<double, 6> max_disp{};

    // Per pile group (group g at index g - 1): the pile-head response of the last completed
    // run, and its envelope.
    std::vector<PileHeadValues> head_results;
    // Per pile group: the covered runs that recorded its pile head, and its node envelope. A
    // group's envelopes start with the first run that analysed it; a group that no covered
    // run analysed (a pile point outside the plate of a flexible cap) keeps the zeros of the
    // reset and is never named as an extreme.
    std::vector<int> head_runs;
    std::vector<int> node_runs;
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
