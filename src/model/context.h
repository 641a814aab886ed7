// The analysis context: the model, the state of the analysis and the outputs of one analysis.
// One context is made per call of the entry and passed by reference to every stage; nothing
// survives from one call to the next.
#pragma once

#include <array>

#include "cap/cap_state.h"
#include "driver/envelope_state.h"
#include "model/model.h"
#include "model/run_controls.h"
#include "pile/pile_state.h"
#include "soil/axial/axial_state.h"
#include "soil/py/py_state.h"

namespace terva {

struct AnalysisContext {
    Model model;      // the input and the working tables; read only once derived
    Outputs files;    // the files of the run and its progress observer

    RunControls run;  // the controls of the run being analysed, made current by the driver

    PileNodes nodes;  // node geometry of the current pile group

    // State of the analysis subsystems.
    CapState cap_state;            // pile-cap solution
    GroupMultipliers multipliers;  // the group multipliers of the current iteration
    PyState py;                    // p-y curve evaluation
    AxialState axial;              // work of the t-z, Q-w and whole-pile curve generators
    LateralPileState lateral;      // laterally loaded pile solver
    RunPileResults pile_results;   // what the printing pass of the last completed run left
    EnvelopeState envelopes;       // the envelopes over the completed runs
};

// Sets the values that exist before the input is read: the shared constants and every
// multiplier 1.0.
inline void initialise_context(AnalysisContext& ctx) {
    initialise_model(ctx.model);
    ctx.multipliers = GroupMultipliers{};
}

}  // namespace terva
