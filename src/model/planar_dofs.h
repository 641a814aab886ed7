#pragma once

#include <array>

namespace terva {

// The planar model's three cap degrees of freedom, in its own order (vertical
// displacement, horizontal displacement, rotation in the plane), and where each
// sits among the six components of the spatial cap: vertical along X, horizontal
// along Y, and the rotation about Z. Loads, displacements, reactions, stiffness
// columns and estimation passes of a planar run all go through this one map, so
// that the moment is never read from the component of an out-of-plane force.
inline constexpr std::array<int, 3> kPlanarCapComponents = {0, 1, 5};

}  // namespace terva
