// The reader of the cap model deck.
#include "plate/model_deck.h"

#include <cmath>

#include "model/free_format.h"

namespace terva::plate {
namespace {

constexpr std::size_t kTitleWidth = 72;

using namespace deck_control;

// The numbers of a free-format text, one after another, from the cursor's position.
class Numbers {
public:
    explicit Numbers(DeckCursor& cursor) : cursor_(cursor) {}

    [[nodiscard]] bool real(double& value, std::string& error, const std::string& what) {
        const std::string token = next();
        if (token.empty()) {
            error = "the deck ends before " + what;
            return false;
        }
        // The forms of the input reader, which include the E13.5 of an exponent beyond two
        // digits (0.12346+101) and the D exponent; a value beyond the double range is refused.
        if (!free_format::parse_real(token, value) || !std::isfinite(value)) {
            error = what + ": '" + token + "' is not a number";
            return false;
        }
        return true;
    }

    [[nodiscard]] bool integer(int& value, std::string& error, const std::string& what) {
        double v = 0.0;
        if (!real(v, error, what)) return false;
        if (v != std::floor(v) || std::fabs(v) > 2.0e9) {
            error = what + ": " + std::to_string(v) + " is not an integer";
            return false;
        }
        value = static_cast<int>(v);
        return true;
    }

private:
    std::string next() {
        const std::string_view text = cursor_.text();
        std::size_t at = cursor_.position();
        auto separator = [](char c) { return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r'; };
        while (at < text.size() && separator(text[at])) ++at;
        const std::size_t start = at;
        while (at < text.size() && !separator(text[at])) ++at;
        cursor_.move_to(at);
        return std::string(text.substr(start, at - start));
    }

    DeckCursor& cursor_;
};

[[nodiscard]] bool index_in(int value, int count, std::string& error, const std::string& what) {
    if (value >= 1 && value <= count) return true;
    error = what + " " + std::to_string(value) + " lies outside 1 to " + std::to_string(count);
    return false;
}

template <std::size_t M>
[[nodiscard]] bool read_values(Numbers& in, std::array<double, M>& v, std::string& error, const std::string& what) {
    for (double& value : v) {
        if (!in.real(value, error, what)) return false;
    }
    return true;
}

SixComponents six(const double* v) { return {v[0], v[1], v[2], v[3], v[4], v[5]}; }

// The diagonal of a cap-component spring (or restraint code) in plate order: the map turns a
// diagonal matrix into a diagonal one, the signs squared away.
SixComponents plate_diagonal(const SixComponents& cap) {
    numeric::Mat<6> d{};
    for (int i = 0; i < 6; ++i) d(i, i) = cap[i];
    const numeric::Mat<6> p = plate_from_cap(d);
    SixComponents out{};
    for (int i = 0; i < 6; ++i) out[i] = p(i, i);
    return out;
}

// Records of an index (a node or an element) and six values, nodal or distributed.
[[nodiscard]] bool read_indexed(Numbers& in, int count, int table, bool spring, const char* kind, const char* of,
                                std::vector<PlateDeck::Indexed>& out, std::string& error) {
    std::array<double, 6> v{};
    for (int k = 1; k <= count; ++k) {
        const std::string what = std::string(kind) + " record " + std::to_string(k);
        PlateDeck::Indexed r;
        if (!in.integer(r.index, error, what) || !index_in(r.index, table, error, what + ": " + of) ||
            !read_values(in, v, error, what)) {
            return false;
        }
        r.values = spring ? plate_diagonal(six(v.data())) : plate_from_cap(six(v.data()));
        out.push_back(r);
    }
    return true;
}

// Point records: the cap's x, y, z and six values.
[[nodiscard]] bool read_points(Numbers& in, int count, bool spring, bool mapped, const char* kind,
                               std::vector<PlateDeck::Point>& out, std::string& error) {
    std::array<double, 9> v{};
    for (int k = 1; k <= count; ++k) {
        if (!read_values(in, v, error, std::string(kind) + " record " + std::to_string(k))) return false;
        PlateDeck::Point p;
        p.at = plate_point(v[1], v[2]);
        p.offset = v[0];
        const SixComponents values = six(&v[3]);
        p.values = !mapped ? values : spring ? plate_diagonal(values) : plate_from_cap(values);
        out.push_back(p);
    }
    return true;
}

// Edge records: element, side, degree of freedom and three values along the side.
[[nodiscard]] bool read_edges(Numbers& in, int count, int elements, int sides, const char* kind,
                              std::vector<PlateDeck::Edge>& out, std::string& error) {
    for (int k = 1; k <= count; ++k) {
        const std::string what = std::string(kind) + " record " + std::to_string(k);
        PlateDeck::Edge e;
        if (!in.integer(e.element, error, what) || !index_in(e.element, elements, error, what + ": element") ||
            !in.integer(e.side, error, what) || !index_in(e.side, sides, error, what + ": side") ||
            !in.integer(e.cap_dof, error, what) || !index_in(e.cap_dof, 6, error, what + ": degree of freedom") ||
            !read_values(in, e.values, error, what)) {
            return false;
        }
        SixComponents unit{};
        unit[e.cap_dof - 1] = 1.0;
        const SixComponents mapped = plate_from_cap(unit);
        for (int i = 0; i < 6; ++i) {
            if (mapped[i] != 0.0) {
                e.dof = i;
                e.sign = mapped[i];
            }
        }
        out.push_back(e);
    }
    return true;
}

}  // namespace

std::string_view DeckCursor::rest() const {
    const std::size_t line_end = text_.find('\n', at_);
    return line_end == std::string_view::npos ? std::string_view{} : text_.substr(line_end + 1);
}

bool read_plate_deck_header(DeckCursor& cursor, PlateDeck& deck, std::string& error) {
    deck = PlateDeck{};
    const std::string_view text = cursor.text();
    const std::size_t line_end = text.find('\n');
    std::string_view title = text.substr(0, line_end);
    if (!title.empty() && title.back() == '\r') title.remove_suffix(1);
    deck.title = std::string(title.substr(0, kTitleWidth));
    cursor.move_to(line_end == std::string_view::npos ? text.size() : line_end + 1);
    Numbers in(cursor);

    auto& c = deck.controls;
    for (int i = 0; i < kCapModelControls; ++i) {
        if (!in.integer(c[i], error, "control value " + std::to_string(i + 1))) return false;
    }
    for (int i = 0; i < kCapModelControls; ++i) {
        if (c[i] < 0) {
            error = "control value " + std::to_string(i + 1) + " is negative";
            return false;
        }
    }
    deck.nodes_per_element = c[kNodesPerElement];
    CapTimeStepping& t = deck.time;
    return in.real(t.dt, error, "DT") && in.real(t.tini, error, "TINI") && in.real(t.tend, error, "TEND") &&
           in.real(t.dtmin, error, "DTMIN") && in.integer(t.max_iterations, error, "MAXITER") &&
           in.real(t.tolerance, error, "TOL");
}

bool read_plate_deck_body(DeckCursor& cursor, PlateDeck& deck, std::string& error) {
    Numbers in(cursor);
    const auto& c = deck.controls;
    const int nodes = c[kNodes];
    const int elements = c[kElements];
    const int per_element = c[kNodesPerElement];

    deck.element_labels.assign(static_cast<std::size_t>(elements), 0);
    deck.element_materials.assign(static_cast<std::size_t>(elements), 0);
    deck.element_nodes.assign(static_cast<std::size_t>(elements) * static_cast<std::size_t>(per_element), 0);
    for (int e = 1; e <= elements; ++e) {
        const std::string what = "element record " + std::to_string(e);
        int index = 0, label = 0, material = 0;
        if (!in.integer(index, error, what) || !index_in(index, elements, error, what + ": element") ||
            !in.integer(label, error, what) || !in.integer(material, error, what) ||
            !index_in(material, c[kMaterials], error, what + ": material")) {
            return false;
        }
        deck.element_labels[static_cast<std::size_t>(index - 1)] = label;
        deck.element_materials[static_cast<std::size_t>(index - 1)] = material;
        for (int k = 0; k < per_element; ++k) {
            int node = 0;
            if (!in.integer(node, error, what) || !index_in(node, nodes, error, what + ": node")) return false;
            deck.element_nodes[static_cast<std::size_t>((index - 1) * per_element + k)] = node;
        }
    }

    // Node records until the one of the last node: index, label and the cap's x, y, z.
    deck.node_labels.assign(static_cast<std::size_t>(nodes), 0);
    deck.x.assign(static_cast<std::size_t>(nodes), 0.0);
    deck.y.assign(static_cast<std::size_t>(nodes), 0.0);
    for (int index = 0, record = 1; nodes > 0 && index != nodes; ++record) {
        const std::string what = "node record " + std::to_string(record);
        int label = 0;
        std::array<double, 3> xyz{};
        if (!in.integer(index, error, what) || !index_in(index, nodes, error, what + ": node") ||
            !in.integer(label, error, what) || !read_values(in, xyz, error, what)) {
            return false;
        }
        const PlatePoint p = plate_point(xyz[1], xyz[2]);
        deck.node_labels[static_cast<std::size_t>(index - 1)] = label;
        deck.x[static_cast<std::size_t>(index - 1)] = p.x;
        deck.y[static_cast<std::size_t>(index - 1)] = p.y;
    }

    for (int k = 1; k <= c[kRestrained]; ++k) {
        const std::string what = "restrained-node record " + std::to_string(k);
        PlateDeck::Restraint r;
        std::array<double, 12> v{};
        if (!in.integer(r.node, error, what) || !index_in(r.node, nodes, error, what + ": node") ||
            !read_values(in, v, error, what)) {
            return false;
        }
        r.label = deck.node_labels[static_cast<std::size_t>(r.node - 1)];
        // Code 1 holds the variable; the codes follow the map like the diagonal of a spring.
        SixComponents held{};
        for (int i = 0; i < 6; ++i) held[i] = v[i] == 1.0 ? 1.0 : 0.0;
        const SixComponents plate_held = plate_diagonal(held);
        for (int i = 0; i < 6; ++i) r.codes[i] = plate_held[i] != 0.0 ? 1 : 0;
        r.values = plate_from_cap(six(&v[6]));
        deck.restraints.push_back(r);
    }

    deck.materials.resize(static_cast<std::size_t>(c[kMaterials]));
    for (int m = 1; m <= c[kMaterials]; ++m) {
        const std::string what = "material record " + std::to_string(m);
        int number = 0;
        PlateDeck::Material material;
        if (!in.integer(number, error, what) || !index_in(number, c[kMaterials], error, what + ": material") ||
            !in.real(material.modulus, error, what) || !in.real(material.poisson, error, what) ||
            !in.real(material.thickness, error, what)) {
            return false;
        }
        deck.materials[static_cast<std::size_t>(number - 1)] = material;
    }

    const int sides = 4;
    return read_indexed(in, c[kNodalLoads], nodes, false, "nodal-load", "node", deck.nodal_loads, error) &&
           read_indexed(in, c[kNodalStiffnesses], nodes, true, "nodal-stiffness", "node", deck.nodal_stiffnesses,
                        error) &&
           read_indexed(in, c[kDistributedLoads], elements, false, "distributed-load", "element",
                        deck.distributed_loads, error) &&
           read_indexed(in, c[kDistributedStiffnesses], elements, true, "distributed-stiffness", "element",
                        deck.distributed_stiffnesses, error) &&
           read_points(in, c[kConcentratedLoads], false, true, "concentrated-load", deck.concentrated_loads, error) &&
           read_points(in, c[kConcentratedStiffnesses], true, true, "concentrated-stiffness",
                       deck.concentrated_stiffnesses, error) &&
           read_edges(in, c[kEdgeLoads], elements, sides, "edge-load", deck.edge_loads, error) &&
           read_edges(in, c[kEdgeStiffnesses], elements, sides, "edge-stiffness", deck.edge_stiffnesses, error) &&
           read_points(in, c[kPilePoints], false, false, "pile", deck.piles, error);
}

bool read_cap_model_deck(std::string_view text, PlateModelDeck& deck, std::string& error) {
    deck = PlateModelDeck{};
    DeckCursor cursor(text);
    PlateDeck all;
    if (!read_plate_deck_header(cursor, all, error)) return false;
    const auto& c = all.controls;
    // From the restrained nodes to the distributed stiffnesses: records a cap model deck has none of.
    for (int i = kRestrained; i < kConcentratedLoads; ++i) {
        if (c[i] != 0) {
            error = "control value " + std::to_string(i + 1) + " asks for records that a cap model deck does not hold";
            return false;
        }
    }
    if (c[kConcentratedStiffnesses] != 0 || c[kEdgeLoads] != 0 || c[kEdgeStiffnesses] != 0) {
        error = "the deck asks for concentrated stiffnesses or edge records, which a cap model deck does not hold";
        return false;
    }
    if (c[kNodesPerElement] != kCapElementNodes) {
        error = "the deck has " + std::to_string(c[kNodesPerElement]) + " nodes per element; a cap model has 8";
        return false;
    }
    if (!read_plate_deck_body(cursor, all, error)) return false;

    deck.title = all.title;
    deck.controls = all.controls;
    deck.time = all.time;
    deck.elements.resize(all.element_labels.size());
    for (std::size_t e = 0; e < deck.elements.size(); ++e) {
        deck.elements[e].label = all.element_labels[e];
        deck.elements[e].material = all.element_materials[e];
        for (int k = 0; k < kCapElementNodes; ++k) deck.elements[e].nodes[k] = all.element_nodes[e * kCapElementNodes + k];
    }
    deck.node_labels = all.node_labels;
    for (std::size_t n = 0; n < all.x.size(); ++n) deck.nodes.push_back({all.x[n], all.y[n]});
    for (const PlateDeck::Material& m : all.materials) deck.materials.push_back({m.modulus, m.poisson, m.thickness});
    for (const PlateDeck::Point& p : all.concentrated_loads) deck.loads.push_back({p.at, p.values});
    for (const PlateDeck::Point& p : all.piles) deck.piles.push_back(p.at);
    return true;
}

}  // namespace terva::plate
