// Flexural rigidity of a pile node from a moment-curvature set. Private to the pile
// subsystem.
#pragma once

#include "model/model.h"

namespace terva::pile_detail {

// Secant rigidity EI = M(phi) / phi of `set` at the curvature `phi` (>= 0) under the axial
// force `axial` (compression positive). The set holds curves at ascending axial loads; the
// rigidity is read on the curve of the highest axial load not above `axial` (at least the
// first) and, between two curves, interpolated linearly in the axial force. Returns false,
// leaving `rigidity` untouched, when a curve needed has fewer than two points or a zero
// second curvature, so the caller keeps the section's rigidity.
[[nodiscard]] bool moment_curvature_rigidity(const MomentCurvatureSet& set, double axial, double phi,
                                             double& rigidity);

}  // namespace terva::pile_detail
