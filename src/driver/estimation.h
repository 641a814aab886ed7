// The estimation of the foundation's flexibility and stiffness at several load levels, seen at
// the origin of the cap: for a load case that asks for it, one pass per cap degree of freedom,
// each analysing the foundation at every load level with that degree of freedom alone loaded,
// then the flexibility matrix of every level inverted into its stiffness matrix.
#pragma once

#include <span>

#include "driver/context.h"

namespace terva {

// The cap degrees of freedom of a model as the estimation sees them: where each sits among
// the six components of the cap vectors (all six for the spatial cap; vertical, horizontal and
// the rotation in the plane for the planar one), and the sign that turns the model's reaction
// in the loaded component into the force the foundation carries there (the spatial cap's
// reaction opposes its load; the planar cap's has the load's sign).
struct CapDofs {
    std::span<const int> components;
    double carried_force_sign = -1.0;
    bool planar = false;
};

// The degrees of freedom of the model's analysis type.
[[nodiscard]] CapDofs cap_dofs(const Model& model);

// One run of the cap solution of the model, under ctx.cap_state.cap_load.
using SolveRun = void (*)(AnalysisContext& ctx, int& status);

// The estimation of the current load case (ctx.run.dof_run_count >= 2): its heading, the pass
// of every degree of freedom with its level runs and its tables (a degree of freedom the case
// does not load is skipped), and, when the case asks for them, the stiffness matrices of
// every level. The runs carry the concentrated loads of the case only. Both scratch files are
// closed on return, whatever happened. Leaves the run controls at the final run of the case.
// `status`: a fatal error of a run, or kStiffnessScratchOpenFailed, kStiffnessScratchWriteFailed
// or kStiffnessScratchUnreadable for a scratch file.
void run_stiffness_estimation(AnalysisContext& ctx, SolveRun solve, int& status);

}  // namespace terva
