// Checks that every reference the analysis will follow names an existing table entry, so
// that no stage ever reads past a table, and that the lengths and widths the analysis divides
// by are positive. Runs before the analysis starts.
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "model/model.h"
#include "report/text_file.h"

namespace terva {
namespace {

struct Checker {
    const Model& model;
    Outputs& files;
    int& status;

    // True when `ref` is an entry 1..count; otherwise reports the dangling reference once.
    bool entry(int ref, int count, const std::string& where, const char* what) {
        if (status != status::kOk) return false;
        if (ref >= 1 && ref <= count) return true;
        report_fault(files, "reference error: " + where + " refers to " + what + " " + std::to_string(ref) +
                              ", which does not exist (" + std::to_string(count) + " given)");
        status = status::kDanglingReference;
        return false;
    }

    void invalid(const std::string& message) {
        if (status != status::kOk) return;
        report_fault(files, "input error: " + message);
        status = status::kInvalidValue;
    }
};

int size_of(const auto& table) { return static_cast<int>(table.size()); }

// A length or width as the user wrote it, in the fewest digits that show it.
std::string shown(double value) {
    return report::general_number(value);
}

// Pile properties whose generated axial curves and whose analysed piles read a section width.
struct WidthDemand {
    bool axial = false;      // a generated load-settlement or torque-rotation curve
    bool driven_tip = false; // a generated load-settlement curve of a driven pile
    bool nodes = false;      // p-y curves and stresses at the nodes of an analysed pile
};

// Checks the widths that the analysis divides by or scales with. A section whose own width
// is below the smallest one takes the last section's width at the nodes, so only the width
// that a node finally uses must be positive there.
void check_section_widths(const Model& model, Checker& check, int p, const WidthDemand& need) {
    const PileProperty& prop = model.pile_properties[p - 1];
    const std::string where = "pile property " + std::to_string(p);
    auto width_of = [&](int s) { return model.cross_sections[prop.sections[s - 1].cross_section - 1].diameter; };
    auto refuse = [&](int s, const char* user) {
        check.invalid("cross section " + std::to_string(prop.sections[s - 1].cross_section) + " (" + where +
                      ", section " + std::to_string(s) + ") has a diameter of " + shown(width_of(s)) + "; " + user +
                      " a width above 0");
    };
    const int last = prop.section_count;
    if (need.axial && width_of(1) <= 0.0) refuse(1, "the shaft of a generated axial curve needs");
    if (need.driven_tip && width_of(last) <= 0.0) {
        refuse(last, "the tip of a generated load-settlement curve of a driven pile needs");
    }
    if (!need.nodes) return;
    const double h = prop.length / prop.increments;
    for (int k = 0; k <= prop.increments && check.status == status::kOk; ++k) {
        int s = section_at(model, p, k * h);
        if (width_of(s) < model.constants.tolerance) s = last;
        if (width_of(s) <= 0.0) refuse(s, "the p-y curves and stresses along the pile need");
    }
}

}  // namespace

void validate_references(const Model& model, Outputs& files, int& status) {
    Checker check{model, files, status};
    const ControlParameters& c = model.control;
    const bool three_d = is(c.analysis_type, AnalysisType::three_dimensional);
    const int properties = size_of(model.pile_properties);
    const int groups = size_of(model.pile_groups);

    for (int p = 1; p <= properties && status == status::kOk; ++p) {
        const PileProperty& prop = model.pile_properties[p - 1];
        const std::string where = "pile property " + std::to_string(p);
        if (prop.increments < 1 || prop.increments > kMaxIncrements) {
            check.invalid(where + " has " + std::to_string(prop.increments) +
                          " increments; a pile takes 1 to " + std::to_string(kMaxIncrements));
        }
        if (prop.section_count < 1) check.invalid(where + " has no sections");
        if (prop.length <= 0.0) {
            check.invalid(where + " has a length of " + shown(prop.length) + "; a pile needs a length above 0");
        }
        for (int s = 1; s <= prop.section_count && status == status::kOk; ++s) {
            const PileSection& sec = prop.sections[s - 1];
            const std::string at = where + ", section " + std::to_string(s);
            check.entry(sec.cross_section, size_of(model.cross_sections), at, "cross section");
            if (is(c.nonlinear_bending, Switch::on)) {
                check.entry(sec.bending_set_y, size_of(model.mc_sets), at, "moment-curvature set");
                if (three_d) check.entry(sec.bending_set_z, size_of(model.mc_sets), at, "moment-curvature set");
            }
        }
    }

    // A negative curve reference names the generated curve of a property, which exists only
    // when some row asks for a generated curve (reference 0) of that property.
    auto generated = [&](bool load_settlement, int property) {
        for (const PileGroupRow& r : model.pile_groups) {
            const int reference = load_settlement ? r.ls_curve : r.tr_curve;
            if (r.property == property && refers_to_own_generated_curve(reference)) return true;
        }
        return false;
    };
    bool user_curve_layer = false;
    for (const SoilLayer& layer : model.soil_layers) {
        user_curve_layer = user_curve_layer || is(layer.soil_type, SoilType::user_curves);
    }
    for (int g = 1; g <= groups && status == status::kOk; ++g) {
        const PileGroupRow& row = model.pile_groups[g - 1];
        const std::string where = "pile group " + std::to_string(g);
        check.entry(row.property, properties, where, "pile property");
        // A group with a non-negative set uses user curves along its whole length; a layer of
        // user-specified curves reads the set of every group, whatever its sign.
        if (is(c.user_py_curves, Switch::on) && py_set_replaces_soil(row.py_set)) {
            check.entry(row.py_set, size_of(model.py_sets), where, "p-y curve set");
        } else if (user_curve_layer) {
            check.entry(std::abs(row.py_set), size_of(model.py_sets), where + " (layer of user p-y curves)",
                        "p-y curve set");
        }
        // Generated curves come from the soil profile: without soil layers there is none.
        const bool no_soil = model.soil_layers.empty();
        if (no_soil && refers_to_own_generated_curve(row.ls_curve)) {
            check.invalid(where + " asks for a generated load-settlement curve, but no soil layers are defined");
        }
        if (no_soil && three_d && refers_to_own_generated_curve(row.tr_curve)) {
            check.invalid(where + " asks for a generated torque-rotation curve, but no soil layers are defined");
        }
        const int user_ls = is(c.user_load_settlement, Switch::on) ? size_of(model.ls_curves) : 0;
        if (refers_to_user_curve(row.ls_curve)) check.entry(row.ls_curve, user_ls, where, "load-settlement curve");
        if (refers_to_generated_curve_of(row.ls_curve) && status == status::kOk && !generated(true, -row.ls_curve)) {
            check.entry(row.ls_curve, 0, where, "generated load-settlement curve");
        }
        if (three_d) {
            const int user_tr = is(c.user_torque_rotation, Switch::on) ? size_of(model.tr_curves) : 0;
            if (refers_to_user_curve(row.tr_curve)) check.entry(row.tr_curve, user_tr, where, "torque-rotation curve");
            if (refers_to_generated_curve_of(row.tr_curve) && status == status::kOk &&
                !generated(false, -row.tr_curve)) {
                check.entry(row.tr_curve, 0, where, "generated torque-rotation curve");
            }
        }
    }

    // The plate of a flexible cap: its mesh spacing divides by the divisions, its rigidities
    // by 1 - nu^2 (a negative modulus would make them negative), and the torsion ring's radius
    // is the smallest of its dimensions, which also give its elements their area and its
    // bending stiffness E t^3 / 12. A planar model analyses every cap as rigid (with a
    // warning), so its plate is never built.
    if (three_d && at_least(c.flexible_cap, FlexibleCap::plate) && status == status::kOk) {
        const FlexibleCapParameters& f = model.flexible;
        const std::string where = "flexible cap record";
        for (const auto& [value, name] : {std::pair{f.divisions_y, "divisions_y"}, std::pair{f.divisions_z, "divisions_z"}}) {
            if (value < 1) {
                check.invalid(where + " has " + name + " = " + std::to_string(value) +
                              "; the plate needs at least 1 division along each side");
            } else if (value > kMaxPlateDivisions && status == status::kOk) {
                report_fault(files, "capacity exceeded: " + where + " has " + name + " = " + std::to_string(value) +
                                      "; the plate takes at most " + std::to_string(kMaxPlateDivisions) +
                                      " divisions along each side");
                status = status::kCapacityExceeded;
            }
        }
        if (!(f.plate_modulus > 0.0)) {
            check.invalid(where + " has plate_modulus = " + shown(f.plate_modulus) +
                          "; the plate needs a Young's modulus above 0");
        }
        if (!(f.plate_poisson > -1.0 && f.plate_poisson < 1.0)) {
            check.invalid(where + " has plate_poisson = " + shown(f.plate_poisson) +
                          "; the plate needs a Poisson's ratio strictly between -1 and 1");
        }
        const PileCap& cap = model.cap;
        for (const auto& [value, name] : {std::pair{cap.length, "length"}, std::pair{cap.width, "width"},
                                          std::pair{cap.thickness, "thickness"}}) {
            if (!(value > 0.0)) {
                check.invalid("pile cap record has " + std::string(name) + " = " + shown(value) +
                              "; the plate of a flexible cap (and its torsion ring) needs a " + name + " above 0");
            }
        }
        // The analysis applies the cap load at the origin, and only what lies on the plate
        // (centred at y = cap_center_y, z = -cap_center_z); the export writes what it is given.
        if (is(c.flexible_cap, FlexibleCap::plate) && status == status::kOk &&
            (std::fabs(f.cap_center_y) > 0.5 * cap.length || std::fabs(f.cap_center_z) > 0.5 * cap.width)) {
            check.invalid(where + " has cap_center_y = " + shown(f.cap_center_y) + " and cap_center_z = " +
                          shown(f.cap_center_z) + ": the cap origin, where the cap load acts, lies off the plate");
        }
    }

    // The X coordinate grows downward: a layer's top lies at or above its bottom.
    for (int i = 1; i <= size_of(model.soil_layers) && status == status::kOk; ++i) {
        const SoilLayer& layer = model.soil_layers[i - 1];
        if (layer.top > layer.bottom) {
            check.invalid("soil layer " + std::to_string(i) + " has its top at X = " + shown(layer.top) +
                          ", below its bottom at X = " + shown(layer.bottom));
        }
    }

    for (int i = 1; i <= size_of(model.load_cases) && status == status::kOk; ++i) {
        const LoadCase& lc = model.load_cases[i - 1];
        for (int d = 1; d <= lc.distributed_count && status == status::kOk; ++d) {
            const DistributedLoadRef& ref = lc.distributed[d - 1];
            const std::string where =
                "load case " + std::to_string(i) + ", distributed load " + std::to_string(d);
            // A set number of 0 or less means no load in that direction.
            if (ref.set_y > 0) check.entry(ref.set_y, size_of(model.distributed_sets), where, "distributed-load set");
            if (three_d && ref.set_z > 0) {
                check.entry(ref.set_z, size_of(model.distributed_sets), where, "distributed-load set");
            }
            check.entry(ref.first_pile, groups, where, "pile group");
            if (ref.last_pile != 0) check.entry(ref.last_pile, groups, where, "pile group");
            if (ref.pile_step < 0) {
                check.invalid(where + " has a negative pile step " + std::to_string(ref.pile_step));
            }
        }
    }
    for (int i = 1; i <= size_of(model.combinations) && status == status::kOk; ++i) {
        const LoadCombination& lc = model.combinations[i - 1];
        for (int m = 1; m <= lc.member_count && status == status::kOk; ++m) {
            check.entry(lc.members[m - 1].case_number, size_of(model.load_cases),
                        "load combination " + std::to_string(i) + ", member " + std::to_string(m),
                        "load case");
        }
    }
    if (is(c.print_py_curves, Switch::on)) {
        for (int r = 1; r <= size_of(model.py_print_requests) && status == status::kOk; ++r) {
            check.entry(model.py_print_requests[r - 1].group, groups,
                        "p-y curve print request " + std::to_string(r), "pile group");
        }
    }

    // Widths, once every reference above is known to hold. Every pile of a run gets its p-y
    // moduli and stresses; a printed p-y curve reads the width of its group's pile too.
    if (status != status::kOk) return;
    std::vector<WidthDemand> demand(static_cast<std::size_t>(properties));
    const bool runs = !model.load_cases.empty() || !model.combinations.empty();
    const bool soil = !model.soil_layers.empty();
    for (const PileGroupRow& row : model.pile_groups) {
        WidthDemand& need = demand[static_cast<std::size_t>(row.property - 1)];
        const bool generated_ls = soil && refers_to_own_generated_curve(row.ls_curve);
        need.axial = need.axial || generated_ls || (soil && three_d && refers_to_own_generated_curve(row.tr_curve));
        // A driven pile: its tip curve in clay scales with the width of its last section.
        need.driven_tip = need.driven_tip ||
                          (generated_ls && is(model.pile_properties[row.property - 1].pile_type, PileType::driven));
        need.nodes = need.nodes || runs;
    }
    if (is(c.print_py_curves, Switch::on)) {
        for (const PyPrintRequest& request : model.py_print_requests) {
            demand[static_cast<std::size_t>(model.pile_groups[request.group - 1].property - 1)].nodes = true;
        }
    }
    for (int p = 1; p <= properties && status == status::kOk; ++p) {
        check_section_widths(model, check, p, demand[static_cast<std::size_t>(p - 1)]);
    }
}

}  // namespace terva
