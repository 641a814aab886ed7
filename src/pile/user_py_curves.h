// Secant soil moduli of a pile from the p-y curves that the user gives for its group.
// Private to the pile subsystem.
#pragma once

#include "pile/pile.h"

namespace terva::pile_detail {

// Fills ctx.lateral.soil_modulus for the nodes k = 0 .. n of `group` (1-based) from the
// group's user p-y curve set, read at the resultant node deflections in
// ctx.nodes.node_deflection. For an embedded cap the set is first read at the cap (depth
// 0.99 x of the head, at the cap's lateral deflection) and the soil resistance found there
// is left in ctx.carry.cap_resistance. Returns false when a node (or the cap) lies below the
// deepest curve of the set; the message is then written to the report and the iteration
// fault raised. The caller has checked that the set exists.
[[nodiscard]] bool user_py_moduli(const PileContext& ctx, int group, int n);

}  // namespace terva::pile_detail
