// The p-y framework: dispatch of the layers to their criteria, the site of a node, and the
// messages with which a criterion stops the evaluation.
#include "soil/py/py.h"

#include <algorithm>
#include <cmath>

#include "soil/py/criteria.h"

namespace terva {
namespace py {
namespace {

using report::write;

const Layout kLayerFault(
    "(/,5X,'**** FATAL ERROR ****',/,5X,'SOIL LAYER ',I3,' (',A,'):',/,5X,A,' AT X =',1P,E12.4,"
    "/,5X,A)");
const Layout kZeroYMultiplierFault(
    "(/,5X,'**** FATAL ERROR ****',/,5X,'PILE GROUP ',I5,' HAS A Y-MULTIPLIER OF 0, BY WHICH ',"
    "'THE SOIL MODULUS IS DIVIDED.',/,5X,'PLEASE ENTER THE CORRECT VALUE AND RUN IT AGAIN.')");

constexpr const char* kEnterCorrectValue = "PLEASE ENTER THE CORRECT VALUE AND RUN IT AGAIN.";
constexpr const char* kCheckLayer = "PLEASE CHECK THE PROPERTIES OF THE LAYER AND RUN IT AGAIN.";

const char* soil_name(SoilType type) {
    switch (type) {
        case SoilType::soft_clay: return "SOFT CLAY";
        case SoilType::stiff_clay_below_water: return "STIFF CLAY BELOW THE WATER TABLE";
        case SoilType::stiff_clay_above_water: return "STIFF CLAY ABOVE THE WATER TABLE";
        case SoilType::sand: return "SAND";
        case SoilType::user_curves: return "P-Y CURVES SPECIFIED BY THE USER";
        case SoilType::vuggy_limestone: return "VUGGY LIMESTONE";
        case SoilType::silt: return "SILT";
        case SoilType::api_sand: return "SAND USING API CRITERIA";
        case SoilType::weak_rock: return "WEAK ROCK";
        case SoilType::stiff_clay_initial_k: return "STIFF CLAY ABOVE THE WATER TABLE WITH INITIAL K";
        case SoilType::liquefied_sand: return "LIQUEFIED SAND";
    }
    return "SOFT CLAY";
}

void layer_message(const PyContext& ctx, int layer, const char* what, double x, const char* advice) {
    const char* name = soil_name(layer_soil_type(ctx, layer));
    write(ctx.files.report, kLayerFault, layer, name, what, x, advice);
    write(ctx.files.runtime, kLayerFault, layer, name, what, x, advice);
    report::flush(ctx.files.runtime);
}


// The criteria of every layer over its nodes.
void evaluate_layers(const PyContext& ctx, Frame& f, int& status) {
    PileNodes& nodes = ctx.nodes;
    const int layer_count = static_cast<int>(std::min<std::size_t>(ctx.model.soil_layers.size(), kMaxSoilLayers));
    for (int i = 1; i <= layer_count; ++i) {
        const int a = nodes.first_node[i - 1];
        const int b = nodes.last_node[i - 1];
        if (a == 0) continue;
        // A layer that holds only the tip node adds nothing to the analysis.
        if (is(ctx.py.curve_report_mode, CurveReportMode::analysis) && a == b && b == nodes.node_count) continue;
        if (a < 1 || b > nodes.node_count) {
            report_fault(ctx.files, "the node range of a soil layer lies outside the pile's node grid");
            status = status::kInvalidValue;
            return;
        }
        switch (layer_soil_type(ctx, i)) {
            case SoilType::soft_clay: soft_clay(ctx, f, i, status); break;
            case SoilType::stiff_clay_below_water: stiff_clay_below_water(ctx, f, i, status); break;
            case SoilType::stiff_clay_above_water: stiff_clay_above_water(ctx, f, i, status); break;
            case SoilType::sand: sand(ctx, f, i, status); break;
            case SoilType::user_curves:
                // User curves are read at the deflection itself: nothing of them can be kept.
                ctx.py.kept.recording = false;
                user_curves(ctx, f, i, status);
                break;
            case SoilType::vuggy_limestone: vuggy_limestone(ctx, f, i, status); break;
            case SoilType::silt: silt(ctx, f, i, status); break;
            case SoilType::api_sand: api_sand(ctx, f, i, status); break;
            case SoilType::weak_rock: weak_rock(ctx, f, i, status); break;
            case SoilType::stiff_clay_initial_k: stiff_clay_initial_k(ctx, f, i, status); break;
            case SoilType::liquefied_sand: liquefied_sand(ctx, f, i, status); break;
        }
        if (status != status::kOk) return;
    }
}

// The running values of the criteria, in a fixed order.
std::array<double*, KeptCurves::kRunningValues> running_values(PyScratch& st) {
    return {&st.strength_integral, &st.strength_prev, &st.strength_x_prev, &st.strength_x_first, &st.liquefied_pu_prev,
            &st.rock_integral,     &st.rock_strength_prev, &st.rock_x_prev, &st.rock_x_first};
}

std::array<double, KeptCurves::kFrameValues> frame_values(const PyContext& ctx, const Frame& f) {
    return {f.x_head, f.ground, f.pm, f.ym, f.first_spacing, f.increment, f.pi, f.cyclic ? 1.0 : 0.0, ctx.nodes.h};
}

template <typename T, std::size_t N>
bool same_values(const std::array<T, N>& kept, const T* values, int count) {
    for (int i = 0; i < count; ++i) {
        if constexpr (std::is_same_v<T, double>) {
            if (!same_bits(kept[static_cast<std::size_t>(i)], values[i])) return false;
        } else if (kept[static_cast<std::size_t>(i)] != values[i]) {
            return false;
        }
    }
    return true;
}

// The size of everything the message files of an evaluation hold, or -1 when one of them is
// not held in memory (then nothing is kept).
long long message_mark(const MessageFiles& files) {
    long long size = files.fault_reported ? 1 : 0;
    for (const report::TextFile* file :
         {&files.report, &files.runtime, &files.summary, &files.plot, &files.console, &files.errors}) {
        if (file->memory == nullptr) return -1;
        size += static_cast<long long>(file->memory->size());
    }
    return size;
}

// True when the kept curves were formed from exactly what this evaluation would form them from.
bool kept_curves_apply(const PyContext& ctx, const Frame& f, int property) {
    const KeptCurves& kept = ctx.py.kept;
    const PileNodes& nodes = ctx.nodes;
    if (!kept.valid || kept.model != &ctx.model || kept.group != nodes.group || kept.property != property ||
        kept.node_count != nodes.node_count) {
        return false;
    }
    const auto frame = frame_values(ctx, f);
    if (!same_values(kept.frame, frame.data(), KeptCurves::kFrameValues)) return false;
    if (!same_values(kept.x, nodes.x.data(), nodes.node_count)) return false;
    if (!same_values(kept.first_node, nodes.first_node.data(), kMaxSoilLayers) ||
        !same_values(kept.last_node, nodes.last_node.data(), kMaxSoilLayers)) {
        return false;
    }
    for (int i = 0; i < kCarriedValues; ++i) {
        if (!same_bits(kept.carry_in[static_cast<std::size_t>(i)], ctx.carry.at(i).value())) return false;
    }
    if (!same_values(kept.depths_in, ctx.equivalent_top_depth.data(), kMaxSoilLayers)) return false;
    PyScratch& st = ctx.py;
    const auto running = running_values(st);
    for (int i = 0; i < KeptCurves::kRunningValues; ++i) {
        if (!same_bits(kept.running_in[static_cast<std::size_t>(i)], *running[static_cast<std::size_t>(i)])) return false;
    }
    return true;
}


// The kept curves evaluated at the current deflections, with every value that their set-up
// left taken as it left it. False, with nothing changed, when they do not apply or a point is
// not finite (the evaluation is then made in full, which reports it).
bool evaluate_kept_curves(const PyContext& ctx, const Frame& f, int property) {
    if (!kept_curves_apply(ctx, f, property)) return false;
    KeptCurves& kept = ctx.py.kept;
    PileNodes& nodes = ctx.nodes;
    const CarriedValue small = ctx.carry.small_deflection;
    // The moduli go to the nodes at once: an evaluation made in full after a point that is not
    // finite writes every one of them again. The resistance at the cap is taken at the end.
    bool cap = false;
    double cap_p = 0.0;
    for (int e = 0; e < kept.count; ++e) {
        const KeptNodeCurve& c = kept.curves[static_cast<std::size_t>(e)];
        double es = 0.0;
        const double p = c.evaluate(ctx, f, c.curve.data(), std::abs(nodes.node_deflection[c.node - 1]), es);
        if (!std::isfinite(p) || !std::isfinite(es)) {
            ctx.carry.small_deflection = small;
            return false;
        }
        if (c.cap) {
            cap = true;
            cap_p = p;
        } else {
            nodes.soil_modulus[c.node - 1] = es;
        }
    }
    if (cap) ctx.carry.cap_resistance = cap_p;
    for (int i = 0; i < kCarriedValues; ++i) {
        if (i == PyCarry::kCapResistance) continue;  // taken at the cap's deflection above
        CarriedValue& v = ctx.carry.at(i);
        if (kept.read_first[static_cast<std::size_t>(i)]) static_cast<void>(static_cast<double>(v));
        if (kept.written[static_cast<std::size_t>(i)]) v = kept.carry_out[static_cast<std::size_t>(i)];
    }
    std::copy(kept.depths_out.begin(), kept.depths_out.end(), ctx.equivalent_top_depth.begin());
    const auto running = running_values(ctx.py);
    for (int i = 0; i < KeptCurves::kRunningValues; ++i) {
        *running[static_cast<std::size_t>(i)] = kept.running_out[static_cast<std::size_t>(i)];
    }
    return true;
}

// The layers evaluated in full, keeping what the evaluation is formed from and what it sets up
// when everything it did can be repeated from that: it wrote no message and did not change
// the small deflection (which the later nodes of an evaluation read).
void evaluate_and_keep_layers(const PyContext& ctx, Frame& f, int property, int& status) {
    KeptCurves& kept = ctx.py.kept;
    const PileNodes& nodes = ctx.nodes;
    kept.valid = false;
    kept.recording = true;
    kept.count = 0;
    kept.model = &ctx.model;
    kept.group = nodes.group;
    kept.property = property;
    kept.node_count = nodes.node_count;
    kept.frame = frame_values(ctx, f);
    std::copy_n(nodes.x.begin(), nodes.node_count, kept.x.begin());
    kept.first_node = nodes.first_node;
    kept.last_node = nodes.last_node;
    for (int i = 0; i < kCarriedValues; ++i) kept.carry_in[static_cast<std::size_t>(i)] = ctx.carry.at(i).value();
    std::copy(ctx.equivalent_top_depth.begin(), ctx.equivalent_top_depth.end(), kept.depths_in.begin());
    const auto running = running_values(ctx.py);
    for (int i = 0; i < KeptCurves::kRunningValues; ++i) {
        kept.running_in[static_cast<std::size_t>(i)] = *running[static_cast<std::size_t>(i)];
    }
    const long long messages_before = message_mark(ctx.files);

    // The use of the carried values by this evaluation alone, then merged with what the
    // evaluation of the pile did with them before.
    const PyCarry before = ctx.carry;
    ctx.carry.forget_use();
    evaluate_layers(ctx, f, status);
    for (int i = 0; i < kCarriedValues; ++i) {
        CarriedValue& v = ctx.carry.at(i);
        const std::size_t k = static_cast<std::size_t>(i);
        kept.read_first[k] = v.read_first();
        kept.written[k] = v.written();
        kept.carry_out[k] = v.value();
        v.follow(before.at(i));
    }
    std::copy(ctx.equivalent_top_depth.begin(), ctx.equivalent_top_depth.end(), kept.depths_out.begin());
    for (int i = 0; i < KeptCurves::kRunningValues; ++i) {
        kept.running_out[static_cast<std::size_t>(i)] = *running[static_cast<std::size_t>(i)];
    }
    kept.valid = kept.recording && status == status::kOk && messages_before >= 0 &&
                 message_mark(ctx.files) == messages_before && !kept.written[0];
    kept.recording = false;
}

}  // namespace

SoilType layer_soil_type(const PyContext& ctx, int layer) {
    return soil_type_of(ctx.model.soil_layers[layer - 1].soil_type);
}

void write_report_and_runtime(const PyContext& ctx, const Layout& layout) {
    write(ctx.files.report, layout);
    write(ctx.files.runtime, layout);
    report::flush(ctx.files.runtime);
}

void stop_at_layer(const PyContext& ctx, int code, int layer, const char* what, double x, int& status) {
    layer_message(ctx, layer, what, x, kEnterCorrectValue);
    status = code;
}

void stop_not_finite(const PyContext& ctx, int layer, double x, int& status) {
    layer_message(ctx, layer, "THE P-Y CURVE GIVES A VALUE THAT IS NOT A FINITE NUMBER", x, kCheckLayer);
    status = status::kPyNotFinite;
}

Site make_site(const PyContext& ctx, const Frame& f, int layer, int node, bool cap) {
    const PileNodes& nodes = ctx.nodes;
    const SoilLayer& soil = ctx.model.soil_layers[layer - 1];
    const int first = nodes.first_node[layer - 1];
    Site s;
    s.layer = layer;
    s.node = node;
    s.first = node == first;
    s.last = node == nodes.last_node[layer - 1];
    s.cap = cap;
    s.x = nodes.x[node - 1];
    // The spacing of the layer's first two nodes; a layer that starts at the last node has
    // no second node, and the increment length stands in for it.
    s.h = first < f.node_count ? nodes.x[first] - nodes.x[first - 1]
                               : nodes.h;
    s.z_raw = s.x - f.ground - f.x_head;
    s.z = s.z_raw < ctx.model.constants.small ? 0.0 : s.z_raw;
    s.b = cap ? ctx.model.cap_soil_width : section_width_at(ctx.model, f.property, s.x - f.x_head);
    s.top = soil.top;
    s.bottom = soil.bottom;
    return s;
}

}  // namespace py

void evaluate_py_moduli(const PyContext& ctx, int property, int& status) {
    using namespace py;
    status = status::kOk;
    PyScratch& state = ctx.py;
    PileNodes& nodes = ctx.nodes;
    const int group_count = static_cast<int>(std::min<std::size_t>(ctx.model.groups.size(), kMaxPileGroups));
    if (nodes.group < 1 || nodes.group > group_count || property < 1 ||
        property > static_cast<int>(ctx.model.pile_properties.size()) || nodes.node_count < 1 ||
        nodes.node_count > kMaxIncrements + 1) {
        report_fault(ctx.files, "the soil moduli were asked for a pile group without a prepared node grid");
        status = status::kInvalidValue;
        return;
    }
    const PileGroup& group = ctx.model.groups[nodes.group - 1];
    const PileProperty& pile = ctx.model.pile_properties[property - 1];

    Frame f;
    f.group = nodes.group;
    f.property = property;
    f.node_count = nodes.node_count;
    f.x_head = group.x;
    f.ground = group.ground;
    state.ground_offset = group.ground;
    f.report = state.report_pass != 0;
    f.cyclic = is(ctx.run.loading_type, Loading::cyclic);
    f.pi = ctx.model.constants.pi;
    f.first_spacing = nodes.node_count >= 2 ? nodes.x[1] - nodes.x[0] : nodes.h;
    f.increment = pile.increments > 0 ? pile.length / pile.increments : nodes.h;
    if (!f.report) state.reduction_group = nodes.group;
    const int k = std::clamp(state.reduction_group, 1, kMaxPileGroups);
    f.pm = ctx.multipliers.p_multiplier[k - 1];
    f.ym = ctx.multipliers.y_multiplier[k - 1];
    if (std::abs(f.ym) < ctx.model.constants.tiny) {
        write(ctx.files.report, kZeroYMultiplierFault, k);
        write(ctx.files.runtime, kZeroYMultiplierFault, k);
        report::flush(ctx.files.runtime);
        status = status::kZeroYMultiplier;
        return;
    }

    // Nodes outside every layer have no soil; the layers overwrite the rest.
    if (!f.report) std::fill_n(nodes.soil_modulus.begin(), nodes.node_count, 0.0);

    const bool analysis = !f.report && is(state.curve_report_mode, CurveReportMode::analysis);
    if (!analysis || !evaluate_kept_curves(ctx, f, property)) {
        if (analysis) {
            evaluate_and_keep_layers(ctx, f, property, status);
        } else {
            evaluate_layers(ctx, f, status);
        }
        if (status != status::kOk) return;
    }

    // No soil above the ground line. The ground offset is a distance from the pile head, so
    // it is compared with each node's distance from the head, as the depth below the ground
    // surface of the criteria is.
    if (!f.report) {
        for (int n = 0; n < nodes.node_count; ++n) {
            if (nodes.x[n] - f.x_head <= f.ground) nodes.soil_modulus[n] = 0.0;
        }
    }
}

}  // namespace terva
