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

// Indices of the control values of a model deck (PlateModelDeck::controls), in their order
// on the deck's control record.
namespace deck_control {
enum Index : int {
    kNodes = 0,
    kElements = 1,
    kMaterials = 2,
    kNodesPerElement = 3,
    kGauss = 4,
    kRestrained = 5,
    kNodalLoads = 6,
    kNodalStiffnesses = 7,
    kDistributedLoads = 8,
    kDistributedStiffnesses = 9,
    kConcentratedLoads = 10,
    kConcentratedStiffnesses = 11,
    kEdgeLoads = 12,
    kEdgeStiffnesses = 13,
    kPilePoints = 14,
    kPileSwitch = 15,
};
}  // namespace deck_control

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

// The whole model deck of the plate analysis, in plate axes and plate components: every
// record of the deck is written in the cap's axes (coordinates x, y, z; six values in the
// order of the cap load) and read through the one map of cap_axes.h. A restraint code or a
// spring of a cap component goes to the plate component it maps to; an edge record's
// degree of freedom (1 to 6, cap order) likewise, its values with the map's sign.
struct PlateDeck {
    std::string title;  // the first line, at most 72 characters
    std::array<int, kCapModelControls> controls{};
    CapTimeStepping time;
    int nodes_per_element = 0;
    std::vector<int> element_labels;     // element e at [e - 1]
    std::vector<int> element_materials;  // element e at [e - 1]
    std::vector<int> element_nodes;      // node k of element e at [(e - 1) NNODE + k]
    std::vector<int> node_labels;        // node n at [n - 1]
    std::vector<double> x, y;            // plate X, Y of node n at [n - 1]; (0, 0) when not given
    struct Restraint {
        int node = 0;
        int label = 0;  // the node's label at the time of reading, for the echo
        std::array<int, 6> codes{};
        SixComponents values{};
    };
    std::vector<Restraint> restraints;
    struct Material {
        double modulus = 0.0, poisson = 0.0, thickness = 0.0;
    };
    std::vector<Material> materials;  // material m at [m - 1]
    struct Indexed {
        int index = 0;  // a node (nodal records) or an element (distributed records)
        SixComponents values{};
    };
    std::vector<Indexed> nodal_loads, nodal_stiffnesses, distributed_loads, distributed_stiffnesses;
    struct Point {
        PlatePoint at;
        double offset = 0.0;     // the cap's x of the record: a pile head's depth below the plate
        SixComponents values{};  // plate components (a pile record's values are not mapped)
    };
    std::vector<Point> concentrated_loads, concentrated_stiffnesses, piles;
    struct Edge {
        int element = 0, side = 0;
        int dof = 0;          // plate component 0 .. 5
        int cap_dof = 0;      // as read, 1 .. 6
        double sign = 1.0;    // of the map from the cap component to the plate one
        std::array<double, 3> values{};  // as read, cap sign
    };
    std::vector<Edge> edge_loads, edge_stiffnesses;
};

// Where the reading of a deck stands: the header (title, control values, time stepping) is
// read first, the rest after the count check. `rest()` is the text after the line of the
// last number read, which a failed check lists.
class DeckCursor {
public:
    explicit DeckCursor(std::string_view text) : text_(text) {}
    [[nodiscard]] std::string_view text() const { return text_; }
    [[nodiscard]] std::size_t position() const { return at_; }
    void move_to(std::size_t at) { at_ = at; }
    [[nodiscard]] std::string_view rest() const;

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// The title, the sixteen control values and the time-stepping line. False with the reason
// when a value does not read or a count is negative.
[[nodiscard]] bool read_plate_deck_header(DeckCursor& in, PlateDeck& deck, std::string& error);
// The records that the counts of the header ask for. False with the reason when a value does
// not read, the deck ends early or an index lies outside its table.
[[nodiscard]] bool read_plate_deck_body(DeckCursor& in, PlateDeck& deck, std::string& error);

// Reads a deck of the records that the export writes (free format: numbers separated by
// blanks or commas, a record may continue over lines). A deck that asks for records of
// another kind (restrained nodes, nodal, distributed or edge loads and stiffnesses), other
// than eight-node elements, a number that does not read or an index outside its table gives
// false and the reason.
[[nodiscard]] bool read_cap_model_deck(std::string_view text, PlateModelDeck& deck, std::string& error);

}  // namespace terva::plate
