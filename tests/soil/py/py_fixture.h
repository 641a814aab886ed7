// A pile in a soil profile, set up from input records as the input echo derives them, with
// in-memory report files and the node grid that the per-pile dispatch prepares.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "driver/context.h"
#include "model/model.h"
#include "soil/py/py.h"

namespace py_test {

using namespace terva;

// Properties of a layer end: (unit weight, strength, friction angle in degrees, k, Er, e50, RQD).
inline SoilLayerValues values(double gamma, double c, double phi_degrees, double k, double er = 0.0,
                              double e50 = 0.0, double rqd = 0.0) {
    SoilLayerValues v;
    v.unit_weight = gamma;
    v.cohesion = c;
    v.friction_angle = phi_degrees;
    v.subgrade_modulus = k;
    v.rock_modulus = er;
    v.strain50 = e50;
    v.rqd = rqd;
    return v;
}

inline SoilLayer layer(SoilType type, double top, double bottom, const SoilLayerValues& at_top,
                       const SoilLayerValues& at_bottom) {
    SoilLayer l;
    l.soil_type = static_cast<int>(type);
    l.top = top;
    l.bottom = bottom;
    l.at_top = at_top;
    l.at_bottom = at_bottom;
    return l;
}

// Uniform layer: the same values at both ends.
inline SoilLayer layer(SoilType type, double top, double bottom, const SoilLayerValues& v) {
    return layer(type, top, bottom, v, v);
}

struct PileSetup {
    double width = 0.5;
    double length = 10.0;
    int increments = 20;
    double x_head = 0.0;
    double ground = 0.0;
    int units_system = 2;  // SI: kN and m
    int groups = 1;        // identical pile groups, all of property 1
};

// The nodes of group g as the per-pile dispatch places them: from the head down in equal
// increments, each node in the deepest layer whose top is not below it (a node on a boundary
// belongs to the lower layer).
inline void place_nodes(AnalysisContext& ctx, int g) {
    const PileGroup& group = ctx.model.groups[g - 1];
    const PileProperty& prop = ctx.model.pile_properties[group.property - 1];
    PileNodes& nodes = ctx.workspace.nodes;
    nodes = PileNodes{};
    nodes.group = g;
    nodes.node_count = prop.increments + 1;
    nodes.h = prop.length / prop.increments;
    for (int k = 0; k < nodes.node_count; ++k) nodes.x[k] = group.x + k * nodes.h;
    for (int k = 1; k <= nodes.node_count; ++k) {
        int in = 0;
        for (int i = 1; i <= static_cast<int>(ctx.model.soil_layers.size()); ++i) {
            if (ctx.model.soil_layers[i - 1].top <= nodes.x[k - 1]) in = i;
        }
        if (in == 0 || nodes.x[k - 1] > ctx.model.soil_layers.back().bottom) continue;
        if (nodes.first_node[in - 1] == 0) nodes.first_node[in - 1] = k;
        nodes.last_node[in - 1] = k;
    }
}

// One analysis context with one pile property (a single section of the given width), the
// pile groups, the soil layers, and report, runtime, plot and console files in memory.
class Pile {
public:
    Pile(std::vector<SoilLayer> layers, const PileSetup& setup = {}) {
        initialise_context(ctx);
        ctx.model.control.units_system = setup.units_system;
        ctx.model.control.analysis_type = 3;
        ctx.model.units = report::unit_labels_for(setup.units_system);
        ctx.files.report.memory = &report;
        ctx.files.runtime.memory = &runtime;
        ctx.files.plot.memory = &plot;
        ctx.files.console.memory = &console;
        ctx.model.cross_sections.resize(1);
        ctx.model.cross_sections[0].diameter = setup.width;
        ctx.model.pile_properties.resize(1);
        PileProperty& p = ctx.model.pile_properties[0];
        p.section_count = 1;
        p.increments = setup.increments;
        p.length = setup.length;
        p.modulus = 2e8;
        p.sections[0].from = 0.0;
        p.sections[0].to = setup.length;
        p.sections[0].cross_section = 1;
        ctx.model.pile_groups.resize(static_cast<std::size_t>(setup.groups));
        for (PileGroupRow& row : ctx.model.pile_groups) {
            row.property = 1;
            row.x = setup.x_head;
            row.ground = setup.ground;
        }
        ctx.model.soil_layers = std::move(layers);
        build_pile_groups(ctx.model);
        build_section_properties(ctx.model);
        build_soil_profile(ctx.model);
        size_chain(ctx.chain, ctx.model.groups.size());
        place_nodes(ctx, 1);
    }
    Pile(const Pile&) = delete;
    Pile& operator=(const Pile&) = delete;

    // Evaluates the moduli with every node at deflection y; the status of the call.
    int evaluate(double y) {
        for (int k = 0; k < ctx.workspace.nodes.node_count; ++k) ctx.workspace.nodes.node_deflection[k] = y;
        int status = -1;
        evaluate_py_moduli(py_context(ctx), 1, status);
        return status;
    }
    // Soil resistance at node k (1-based) for deflection y: the secant modulus times y (the
    // multipliers are 1 unless a test sets them).
    double p_at(int k, double y) {
        last_status = evaluate(y);
        return ctx.workspace.nodes.soil_modulus[k - 1] * y;
    }
    // The node (1-based) at coordinate x of the grid.
    int node_at(double x) const {
        return static_cast<int>((x - ctx.workspace.nodes.x[0]) / ctx.workspace.nodes.h + 0.5) + 1;
    }

    AnalysisContext ctx;
    std::string report, runtime, plot, console;
    int last_status = 0;
};

// Relative closeness for values written out from their formulas in double precision while
// the engine holds its constants in single precision.
inline double rel(double expected) { return 1e-6 * (expected < 0 ? -expected : expected) + 1e-12; }

}  // namespace py_test
