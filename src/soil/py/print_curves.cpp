// Table N: the generated p-y curves that the input asks to print, each tabulated by its
// criterion at the requested depth of a pile group.
#include "soil/py/py.h"

#include <algorithm>
#include <string>

#include "model/model.h"
#include "soil/py/criteria.h"

namespace terva {
namespace {

using report::Layout;
using report::write;

const Layout kHeading("(/,/,5X,\"* GENERATED P-Y CURVES *\",/,/,5X,\"NUMBER OF CURVES  :\",I5)");
const Layout kPlotHeading("(5X,\"* GENERATED P-Y CURVES *\",/,5X,I5)");
const Layout kOnlyOneAtCap(
    "(/,/,9X,\"CURVE NUMBER              =\",I5,/,/,9X,\"AT PILE CAP LEVEL, DEPTH  =\",F10.2,1X,A2,/,"
    "/,9X,\"CURVE NOT GENERATED SINCE ONLY ONE CURVE \",/,9X,\"AT PILE CAP LEVEL CAN BE PRINTED \")");
const Layout kAboveSoil(
    "(/,/,9X,\"CURVE NUMBER              =\",I5,/,/,9X,\"PILE GROUP NUMBER         =\",I5,/,/,9X,"
    "\"CURVE NOT GENERATED SINCE REQUIRED DEPTH,  \",F10.2,1X,A2,\",\",/,9X,\"IS ABOVE OR EQUAL TO "
    "THE DEFINED SOIL TOP, \",F10.2,1X,A2)");
const Layout kBelowSoil(
    "(/,/,9X,\"CURVE NUMBER              =\",I5,/,/,9X,\"PILE GROUP NUMBER         =\",I5,/,/,9X,"
    "\"CURVE NOT GENERATED SINCE REQUIRED DEPTH,     \",F10.2,1X,A2,\",\",/,9X,\"IS BELOW OR EQUAL TO "
    "THE DEFINED SOIL BOTTOM, \",F10.2,1X,A2)");
const Layout kInUserLayer(
    "(/,/,9X,\"CURVE NUMBER              =\",I5,/,/,9X,\"PILE GROUP NUMBER         =\",I5,/,/,9X,"
    "\"CURVE NOT GENERATED SINCE REQUIRED DEPTH,     \",F10.2,1X,A2,\",\",/,9X,\"IS WITHIN LAYER \",I3,"
    "\", WHICH IS SET AS USER DEFINED P-Y CURVES\")");
const Layout kAtCap(
    "(/,/,9X,\"CURVE NUMBER              =\",I5,/,/,9X,\"AT PILE CAP LEVEL, DEPTH  =\",F10.2,1X,A2,/,"
    "/,9X,\"NUMBER OF POINTS ON CURVE =\",I5)");
const Layout kCurve(
    "(/,/,9X,\"CURVE NUMBER              =\",I5,/,/,9X,\"PILE GROUP NUMBER         =\",I5,/,/,9X,"
    "\"DEPTH                     =\",F10.2,1X,A2,/,/,9X,\"NUMBER OF POINTS ON CURVE =\",I5)");
const Layout kPlotRecord("(I5,I5,I5)");

// A request at the cap: the cap is embedded and the depth lies within its thickness below the
// ground line of the request's group.
bool at_cap_level(const PyContext& ctx, const PyPrintRequest& request) {
    if (!is(ctx.model.control.cap_embedded, Switch::on)) return false;
    const PileGroup& group = ctx.model.groups[request.group - 1];
    return request.depth - group.ground - group.x <= ctx.model.cap.thickness;
}

// The layer whose range holds depth d: the deepest layer whose top is not below d (a depth on a
// boundary belongs to the lower layer, as a node there does).
int layer_at(const PyContext& ctx, double d) {
    int layer = 1;
    for (int i = 1; i <= static_cast<int>(ctx.model.soil_layers.size()); ++i) {
        if (ctx.model.soil_layers[i - 1].top <= d) layer = i;
    }
    return layer;
}

}  // namespace

void print_requested_py_curves(const PyContext& ctx, const std::vector<LayerDepths>& equivalent_top_depth,
                               int& status) {
    status = status::kOk;
    PyScratch& st = ctx.py;
    st.report_pass = 1;
    st.curve_report_mode = code_of(CurveReportMode::printed_curves);
    const int count = static_cast<int>(ctx.model.py_print_requests.size());
    const int group_count = static_cast<int>(ctx.model.groups.size());
    // The pile group of every request is checked with the other references before the
    // analysis starts; this bound only keeps a caller that skipped that check from reading
    // past the table of groups.
    for (int j = 1; j <= count; ++j) {
        const int g = ctx.model.py_print_requests[j - 1].group;
        if (g >= 1 && g <= group_count) continue;
        report_fault(ctx.files, "reference error: p-y curve print request " + std::to_string(j) +
                              " refers to pile group " + std::to_string(g) + ", which does not exist (" +
                              std::to_string(group_count) + " given)");
        status = status::kDanglingReference;
        return;
    }
    // Only the first request at cap level is printed.
    int first_at_cap = 0;
    for (int j = 1; j <= count && first_at_cap == 0; ++j) {
        if (at_cap_level(ctx, ctx.model.py_print_requests[j - 1])) first_at_cap = j;
    }

    const std::string& length = ctx.model.units.length_short;
    write(ctx.files.report, kHeading, count);
    write(ctx.files.plot, kPlotHeading, count);
    const int layer_count = static_cast<int>(ctx.model.soil_layers.size());
    for (int j = 1; j <= count; ++j) {
        const PyPrintRequest& request = ctx.model.py_print_requests[j - 1];
        const int g = request.group;
        const double d = request.depth;
        const PileGroup& group = ctx.model.groups[g - 1];
        const int property = group.property;
        double h = 0.0;
        if (property >= 1 && property <= static_cast<int>(ctx.model.pile_properties.size())) {
            const PileProperty& pile = ctx.model.pile_properties[property - 1];
            h = pile.increments > 0 ? pile.length / pile.increments : pile.length;
        }

        // A grid of one node at the depth; the second node only gives the spacing.
        PileNodes& nodes = ctx.nodes;
        nodes.group = g;
        nodes.node_count = 2;
        nodes.h = h;
        nodes.x[0] = d;
        nodes.x[1] = d + h;
        nodes.first_node.fill(0);
        nodes.last_node.fill(0);
        st.reduction_group = g;
        ctx.equivalent_top_depth = equivalent_depths_of(equivalent_top_depth, g);
        const int own = std::min(request.deflection_count, kMaxPyPrintDeflections);
        st.report_deflection_count = std::max(own, 0);
        std::copy_n(request.deflections.begin(), st.report_deflection_count, st.report_deflections.begin());
        const int points = own > 0 ? own : py::kSchedulePoints;

        const bool cap_level = at_cap_level(ctx, request);
        const int layer = layer_at(ctx, d);
        bool generate = false;
        if (cap_level && j != first_at_cap) {
            write(ctx.files.report, kOnlyOneAtCap, j, d, length);
        } else if (layer_count == 0 || d <= ctx.model.soil_layers[0].top) {
            const double top = layer_count == 0 ? 0.0 : ctx.model.soil_layers[0].top;
            write(ctx.files.report, kAboveSoil, j, g, d, length, top, length);
        } else if (d >= ctx.model.soil_layers[layer_count - 1].bottom) {
            write(ctx.files.report, kBelowSoil, j, g, d, length, ctx.model.soil_layers[layer_count - 1].bottom, length);
        } else if (py::layer_soil_type(ctx, layer) == SoilType::user_curves) {
            write(ctx.files.report, kInUserLayer, j, g, d, length, layer);
        } else if (cap_level) {
            write(ctx.files.report, kAtCap, j, d, length, points);
            generate = true;
        } else {
            write(ctx.files.report, kCurve, j, g, d, length, points);
            generate = true;
        }
        write(ctx.files.plot, kPlotRecord, j, g, generate ? points : 0);
        if (!generate) continue;

        nodes.first_node[layer - 1] = 1;
        nodes.last_node[layer - 1] = 1;
        evaluate_py_moduli(ctx, property, status);
        if (status != status::kOk) return;
    }
}

}  // namespace terva
