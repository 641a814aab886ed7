// The reader of the cap model deck.
#include "plate/model_deck.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace terva::plate {
namespace {

constexpr std::size_t kTitleWidth = 72;

// Indices of the control values.
enum Control : int {
    kNodes = 0,
    kElements = 1,
    kMaterialCount = 2,
    kNodesPerElement = 3,
    kFirstOtherRecord = 5,  // NVFIX .. NDSTI
    kConcentratedLoads = 10,
    kConcentratedStiffnesses = 11,
    kEdgeLoads = 12,
    kEdgeStiffnesses = 13,
    kPilePoints = 14,
};

// The numbers of a free-format text, one after another.
class Numbers {
public:
    explicit Numbers(std::string_view text) : text_(text) {}

    [[nodiscard]] bool real(double& value, std::string& error, const std::string& what) {
        const std::string token = next();
        if (token.empty()) {
            error = "the deck ends before " + what;
            return false;
        }
        char* end = nullptr;
        errno = 0;
        value = std::strtod(token.c_str(), &end);
        if (end == token.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(value)) {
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
        auto separator = [](char c) { return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r'; };
        while (at_ < text_.size() && separator(text_[at_])) ++at_;
        const std::size_t start = at_;
        while (at_ < text_.size() && !separator(text_[at_])) ++at_;
        return std::string(text_.substr(start, at_ - start));
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

[[nodiscard]] bool index_in(int value, int count, std::string& error, const std::string& what) {
    if (value >= 1 && value <= count) return true;
    error = what + " " + std::to_string(value) + " lies outside 1 to " + std::to_string(count);
    return false;
}

// x, y, z and six values of a load or pile record.
[[nodiscard]] bool read_point(Numbers& in, std::array<double, 9>& v, std::string& error, const std::string& what) {
    for (double& value : v) {
        if (!in.real(value, error, what)) return false;
    }
    return true;
}

}  // namespace

bool read_cap_model_deck(std::string_view text, PlateModelDeck& deck, std::string& error) {
    deck = PlateModelDeck{};
    const std::size_t line_end = text.find('\n');
    std::string_view title = text.substr(0, line_end);
    if (!title.empty() && title.back() == '\r') title.remove_suffix(1);
    deck.title = std::string(title.substr(0, kTitleWidth));
    Numbers in(line_end == std::string_view::npos ? std::string_view{} : text.substr(line_end + 1));

    auto& c = deck.controls;
    for (int i = 0; i < kCapModelControls; ++i) {
        if (!in.integer(c[i], error, "control value " + std::to_string(i + 1))) return false;
    }
    for (int i = kFirstOtherRecord; i < kConcentratedLoads; ++i) {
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
    for (int i : {kNodes, kElements, kMaterialCount, kConcentratedLoads, kPilePoints}) {
        if (c[i] < 0) {
            error = "control value " + std::to_string(i + 1) + " is negative";
            return false;
        }
    }

    CapTimeStepping& t = deck.time;
    if (!in.real(t.dt, error, "DT") || !in.real(t.tini, error, "TINI") || !in.real(t.tend, error, "TEND") ||
        !in.real(t.dtmin, error, "DTMIN") || !in.integer(t.max_iterations, error, "MAXITER") ||
        !in.real(t.tolerance, error, "TOL")) {
        return false;
    }

    deck.elements.resize(static_cast<std::size_t>(c[kElements]));
    for (int e = 1; e <= c[kElements]; ++e) {
        const std::string what = "element record " + std::to_string(e);
        int index = 0;
        PlateModelDeck::Element element;
        if (!in.integer(index, error, what) || !index_in(index, c[kElements], error, what + ": element") ||
            !in.integer(element.label, error, what) || !in.integer(element.material, error, what) ||
            !index_in(element.material, c[kMaterialCount], error, what + ": material")) {
            return false;
        }
        for (int& node : element.nodes) {
            if (!in.integer(node, error, what) || !index_in(node, c[kNodes], error, what + ": node")) return false;
        }
        deck.elements[static_cast<std::size_t>(index - 1)] = element;
    }

    // Node records until the one of the last node: index, label and the cap's x, y, z.
    deck.node_labels.assign(static_cast<std::size_t>(c[kNodes]), 0);
    deck.nodes.assign(static_cast<std::size_t>(c[kNodes]), PlatePoint{});
    for (int index = 0, record = 1; c[kNodes] > 0 && index != c[kNodes]; ++record) {
        const std::string what = "node record " + std::to_string(record);
        int label = 0;
        double x = 0.0, y = 0.0, z = 0.0;
        if (!in.integer(index, error, what) || !index_in(index, c[kNodes], error, what + ": node") ||
            !in.integer(label, error, what) || !in.real(x, error, what) || !in.real(y, error, what) ||
            !in.real(z, error, what)) {
            return false;
        }
        deck.node_labels[static_cast<std::size_t>(index - 1)] = label;
        deck.nodes[static_cast<std::size_t>(index - 1)] = plate_point(y, z);
    }

    deck.materials.resize(static_cast<std::size_t>(c[kMaterialCount]));
    for (int m = 1; m <= c[kMaterialCount]; ++m) {
        const std::string what = "material record " + std::to_string(m);
        int number = 0;
        PlateModelDeck::Material material;
        if (!in.integer(number, error, what) || !index_in(number, c[kMaterialCount], error, what + ": material") ||
            !in.real(material.modulus, error, what) || !in.real(material.poisson, error, what) ||
            !in.real(material.thickness, error, what)) {
            return false;
        }
        deck.materials[static_cast<std::size_t>(number - 1)] = material;
    }

    std::array<double, 9> v{};
    for (int k = 1; k <= c[kConcentratedLoads]; ++k) {
        if (!read_point(in, v, error, "concentrated-load record " + std::to_string(k))) return false;
        deck.loads.push_back({plate_point(v[1], v[2]), plate_from_cap(SixComponents{v[3], v[4], v[5], v[6], v[7], v[8]})});
    }
    for (int k = 1; k <= c[kPilePoints]; ++k) {
        if (!read_point(in, v, error, "pile record " + std::to_string(k))) return false;
        deck.piles.push_back(plate_point(v[1], v[2]));
    }
    return true;
}

}  // namespace terva::plate
