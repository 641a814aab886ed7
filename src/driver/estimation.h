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
// the rotation in the plane for the planar one). Both cap solutions leave their displacement
// and the forces of the piles on the cap (which oppose the load they carry) in those
// components of the cap state.
struct CapDofs {
    std::span<const int> components;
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
