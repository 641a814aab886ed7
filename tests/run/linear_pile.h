// One linear pile for the tests of the run: straight-line p-y, load-settlement and
// torque-rotation curves in free units, so that its solutions settle in a known number of
// iterations and its axial curve ends at a known force.
#pragma once

#include <string>

namespace terva::testing {

// One linear pile (straight-line p-y, load-settlement and torque-rotation curves, the axial
// curve ending at 1.0E6), under the load cases and combinations `loads` (the two sections),
// on a node grid of `increments` increments.
inline std::string linear_pile_input(const std::string& title, const std::string& loads, int increments) {
    return title + R"(
free units, straight-line curves
*** CONTROL PARAMETERS ***
3 3 0 0 1 1 1 0 0 0 0 0
*** PILE CAP ***
0.0 0.0 0.0
)" + loads + R"(*** DISTRIBUTED LOAD SETS ***
0
*** PILE GROUP ROWS ***
1
2 2 1 1 1 1
0.0 0.0 1.0 1.0 1.0 1.0 0.0
0.0 0.0 0.0 0.0 90.0 0.0
*** PILE PROPERTIES ***
1
0 1 )" + std::to_string(increments) + R"( 80.0 1000.0 1
0.0 80.0 1 0 0
*** CROSS SECTIONS ***
1
0 0 0
GENERAL
1.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0
0.0 1.0 1000.0 1000.0 0.0 1.0E6 0.0 0.0 0.0 0.0
*** SOIL LAYERS ***
0
*** USER P-Y CURVES ***
1
0 2
0.0
2
0.0 0.0
4000.0 10.0
100.0
2
0.0 0.0
4000.0 10.0
*** LOAD-SETTLEMENT CURVES ***
1
0 3
-1.0E6 -10.0
0.0 0.0
1.0E6 10.0
*** TORQUE-ROTATION CURVES ***
1
0 3
-1.0E6 -1.0
0.0 0.0
1.0E6 1.0
)";
}

}  // namespace terva::testing
