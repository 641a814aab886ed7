// The mesh of the cap plate as the element, the solver and the stress recovery read it: node
// coordinates and element connectivity in plain arrays owned by the caller.
#pragma once

#include <span>

namespace terva::plate {

struct PlateMesh {
    int node_count = 0;         // nodes, numbered from 1
    int element_count = 0;      // elements, numbered from 1 in the order of assembly
    int nodes_per_element = 0;  // 4, 8 or 9
    std::span<const double> x;  // node n at x[n - 1]
    std::span<const double> y;
    // Node k (from 0) of element e (from 1) at element_nodes[(e - 1) * nodes_per_element + k]:
    // corners counter-clockwise, then the mid-side nodes, then the centre.
    std::span<const int> element_nodes;
    std::span<const int> element_materials;  // material number of element e at [e - 1]
    std::span<const int> element_labels;     // the number the reports show for element e
};

}  // namespace terva::plate
