// Stress recovery of the cap plate after a converged step: the Gauss-point stress table of
// every element, the extremes of the eight resultants, the nodal values by inverse-distance
// weighting, and the step-data block of the nodal displacements and resultants.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "plate/element.h"
#include "plate/mesh.h"
#include "report/text_file.h"

namespace terva::plate {

// Nodal values of the eight resultants, the Gauss-point values of all elements that share a
// node weighted by 1 / d^2 (d the distance from the point to the node). Sized once per
// analysis with `size_nodal_stresses`.
struct NodalStresses {
    int node_count = 0;
    std::vector<double> values;  // node n (from 1), component k at (n - 1) * 8 + k
    // Working sums: the weighted values and their weights, and, for a node on which a Gauss
    // point lies (d = 0, where the weight has no value), the sum and count of those points.
    std::vector<double> weighted;
    std::vector<double> weight;
    std::vector<double> coincident;
    std::vector<int> coincident_count;
};
void size_nodal_stresses(int node_count, NodalStresses& nodal);

// The largest and the smallest value of each resultant over all Gauss points, with the
// element label and the point number (from 1) where it occurs; ties keep the earlier point.
struct StressExtremes {
    std::array<double, kStressComponents> maximum{};
    std::array<double, kStressComponents> minimum{};
    std::array<int, kStressComponents> max_element{};
    std::array<int, kStressComponents> max_point{};
    std::array<int, kStressComponents> min_element{};
    std::array<int, kStressComponents> min_point{};
};

// Writes the stress tables of one converged step to the listing and forms the nodal values.
// `recovery` holds the data of every element in element order, `displacement` the six
// variables of every node (node n at 6 (n - 1)).
StressExtremes recover_stresses(const PlateMesh& mesh, std::span<const ElementRecovery> recovery,
                                std::span<const double> displacement, report::TextFile& listing,
                                NodalStresses& nodal);

// The step-data block of one converged step: the step line, then per node its number, its
// six displacements and its eight nodal resultants.
void write_step_data_block(report::TextFile& step_data, int step, std::span<const double> displacement,
                           const NodalStresses& nodal);

}  // namespace terva::plate
