// The reader of the cap model deck that the export writes: its records in plate axes, through
// the map of cap_axes.h, so that the deck reads back to the model that was exported.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "plate/cap_axes.h"
#include "plate/export.h"

namespace terva::plate {

struct PlateModelDeck {
    std::string title;  // the first line, at most 72 characters
    std::array<int, kCapModelControls> controls{};
    CapTimeStepping time;
    struct Element {
        int label = 0;
        int material = 0;
        std::array<int, kCapElementNodes> nodes{};
    };
    std::vector<Element> elements;  // element index e at [e - 1]
    std::vector<int> node_labels;   // node index n at [n - 1]
    std::vector<PlatePoint> nodes;  // plate X, Y; a node not given stays at (0, 0)
    struct Material {
        double modulus = 0.0, poisson = 0.0, thickness = 0.0;
    };
    std::vector<Material> materials;  // material m at [m - 1]
    struct Load {
        PlatePoint at;
        SixComponents values{};  // plate components
    };
    std::vector<Load> loads;
    std::vector<PlatePoint> piles;  // pile point k is pile group k
};

// Reads a deck of the records that the export writes (free format: numbers separated by
// blanks or commas, a record may continue over lines). A deck that asks for records of
// another kind (restrained nodes, nodal, distributed or edge loads and stiffnesses), other
// than eight-node elements, a number that does not read or an index outside its table gives
// false and the reason.
[[nodiscard]] bool read_cap_model_deck(std::string_view text, PlateModelDeck& deck, std::string& error);

}  // namespace terva::plate
