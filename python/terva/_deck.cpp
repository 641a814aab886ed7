// The Python binding of the input model: an input data file read into nested dicts and lists
// (one dict per record, keyed by the field names of the file's records), the same written back
// as a file, and the input checks of a model. The package turns the dicts into dataclasses.
// The texts of the records (titles, names, headers) cross as Latin-1, one character a byte, as
// the file holds them.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "latin1.h"
#include "model/deck_records.h"
#include "model/model.h"

namespace py = pybind11;
using namespace terva;
using terva::python::latin1_bytes;
using terva::python::latin1_text;

namespace {

// The item of a record that a later item of the same record replaces; a dict holds it once.
bool overwritten(std::string_view name) { return name == "overwritten"; }

// A stored text without its padding, as Python text.
py::str trimmed(const std::string& text) { return latin1_text(text.substr(0, text.find_last_not_of(' ') + 1)); }

// A record's fields into a dict.
struct ToDict {
    py::dict d;
    ToDict& integer(int value, std::string_view name) {
        if (!overwritten(name)) d[py::str(std::string(name))] = value;
        return *this;
    }
    ToDict& real(double value, std::string_view name) {
        d[py::str(std::string(name))] = value;
        return *this;
    }
};

// A record's fields from a dict; a key that is missing leaves its field at its default.
struct FromDict {
    const py::dict& d;
    const std::string& where;
    template <typename T>
    void take(T& value, std::string_view name) {
        const py::str key{std::string(name)};
        if (overwritten(name) || !d.contains(key)) return;
        try {
            value = d[key].cast<T>();
        } catch (const py::cast_error&) {
            throw py::type_error(where + ": " + std::string(name) + " must be " +
                                 (std::is_same_v<T, int> ? "an integer" : "a number"));
        }
    }
    FromDict& integer(int& value, std::string_view name) {
        take(value, name);
        return *this;
    }
    FromDict& real(double& value, std::string_view name) {
        take(value, name);
        return *this;
    }
};

py::dict as_dict(const py::handle& h, const std::string& where) {
    if (!py::isinstance<py::dict>(h)) throw py::type_error(where + " must be a dict");
    return py::reinterpret_borrow<py::dict>(h);
}

py::list as_list(const py::dict& d, const char* key, const std::string& where) {
    if (!d.contains(key)) return py::list();
    const py::object value = d[key];
    if (!py::isinstance<py::list>(value) && !py::isinstance<py::tuple>(value)) {
        throw py::type_error(where + ": " + key + " must be a list");
    }
    return py::list(value);
}

std::string text_of(const py::dict& d, const char* key, const std::string& where) {
    return d.contains(key) ? latin1_bytes(d[key], where.empty() ? std::string(key) : where + ": " + key) : std::string();
}

// Texts are stored in their 80 characters, padded with blanks.
std::string stored(std::string text) {
    if (text.size() < static_cast<std::size_t>(kNameLength)) text.resize(kNameLength, ' ');
    return text;
}

std::string numbered(std::string_view table, std::size_t n) { return std::string(table) + " " + std::to_string(n + 1); }

int size_of(const auto& table) { return static_cast<int>(table.size()); }

// The first `count` entries of a table as a list, each made by `item`.
template <typename Table, typename Item>
py::list list_of(const Table& table, int count, Item item) {
    py::list out;
    for (int k = 0; k < count; ++k) out.append(item(table[k]));
    return out;
}
template <typename T, typename Item>
py::list list_of(const std::vector<T>& table, Item item) {
    return list_of(table, static_cast<int>(table.size()), item);
}

template <typename Curve>
py::list points_of(const Curve& c) {
    return list_of(c.points, c.point_count, [](const CurvePoint& p) { return py::make_tuple(p.a, p.b); });
}

// A record's fields as a dict, from its description.
template <typename Describe, typename T>
py::dict record_dict(Describe describe, const T& entry) {
    ToDict r;
    describe(r, entry);
    return r.d;
}
#define TERVA_RECORD(name) [](auto& r, const auto& t) { deck::name(r, t); }

const char* const kSectionKeys[kInputSections] = {
    "control", "pile_cap", "load_cases", "load_combinations", "distributed_load_sets", "pile_group_rows",
    "pile_properties", "cross_sections", "soil_layers", "py_print_requests", "user_py_curves",
    "load_settlement_curves", "torque_rotation_curves", "moment_curvature_sets",
};

// ---------------------------------------------------------------- model to dicts

template <typename Run>
py::dict run_dict(const Run& c) {
    ToDict r;
    deck::run_limits_record(r, c);
    deck::run_tolerances_record(r, c);
    r.d["name"] = trimmed(c.name);
    return r.d;
}

py::dict load_case_dict(const LoadCase& c) {
    py::dict d = run_dict(c);
    ToDict r{d};
    deck::load_case_options_record(r, c);
    deck::load_case_print_record(r, c);
    d["concentrated_loads"] = list_of(c.concentrated, c.concentrated_count,
                                      [](const auto& p) { return record_dict(TERVA_RECORD(concentrated_load_record), p); });
    d["distributed_loads"] = list_of(c.distributed, c.distributed_count,
                                     [](const auto& p) { return record_dict(TERVA_RECORD(distributed_load_record), p); });
    d["stiffness_levels"] = list_of(c.stiffness_levels, c.stiffness_level_count, [](double v) { return v; });
    return d;
}

py::dict combination_dict(const LoadCombination& c) {
    py::dict d = run_dict(c);
    ToDict r{d};
    deck::combination_factors_record(r, c, c.member_count);
    deck::combination_print_record(r, c);
    d["members"] = list_of(c.members, c.member_count,
                           [](const auto& member) { return record_dict(TERVA_RECORD(member_record), member); });
    return d;
}

py::dict pile_group_dict(const PileGroupRow& g) {
    ToDict r;
    deck::pile_row_3d_codes_record(r, g);
    deck::pile_row_3d_factors_record(r, g);
    deck::pile_row_3d_place_record(r, g);
    deck::pile_row_2d_codes_record(r, g);
    deck::pile_row_2d_factors_record(r, g);
    return r.d;
}

py::dict cross_section_dict(const CrossSection& s) {
    ToDict r;
    deck::cross_section_type_record(r, s);
    r.d["name"] = trimmed(s.name);
    deck::cross_section_dimensions_record(r, s);
    deck::cross_section_properties_record(r, s);
    return r.d;
}

py::dict soil_layer_dict(const SoilLayer& layer) {
    ToDict r;
    deck::soil_layer_type_record(r, layer);
    deck::soil_layer_bounds_record(r, layer);
    r.d["at_top"] = record_dict(TERVA_RECORD(soil_values_record), layer.at_top);
    r.d["at_bottom"] = record_dict(TERVA_RECORD(soil_values_record), layer.at_bottom);
    return r.d;
}

// A curve set (p-y, moment-curvature): its curves, each its own value (`first`) and points.
template <typename Set>
py::dict curve_set_dict(const Set& s, const char* first, auto value) {
    py::dict d;
    d["reserved"] = s.reserved;
    d["curves"] = list_of(s.curves, s.curve_count, [&](const auto& c) {
        py::dict curve;
        curve[first] = value(c);
        curve["points"] = points_of(c);
        return curve;
    });
    return d;
}

template <typename Curve>
py::dict axial_curve_dict(const Curve& c) {
    py::dict d;
    d["reserved"] = c.reserved;
    d["points"] = points_of(c);
    return d;
}

// A record of its own without the count that the Python lists stand for.
template <typename Describe, typename T>
py::dict without(Describe describe, const T& entry, const char* count) {
    py::dict d = record_dict(describe, entry);
    d.attr("pop")(count);
    return d;
}

py::dict to_dict(const Model& m) {
    py::dict out;
    out["title"] = trimmed(m.header.title);
    out["title2"] = trimmed(m.header.title2);
    py::dict headers;
    for (int s = 0; s < kInputSections; ++s) {
        if (!m.section_headers[s].empty()) headers[kSectionKeys[s]] = trimmed(m.section_headers[s]);
    }
    out["section_headers"] = headers;
    out["control"] = record_dict(TERVA_RECORD(control_record), m.control);
    out["cap"] = record_dict(TERVA_RECORD(pile_cap_record), m.cap);
    out["flexible_cap"] = record_dict(TERVA_RECORD(flexible_cap_record), m.flexible);
    out["case_envelope"] = without(TERVA_RECORD(load_case_set_record), m.case_set, "count");
    out["load_cases"] = list_of(m.load_cases, load_case_dict);
    out["combination_envelope"] = without(TERVA_RECORD(combination_set_record), m.combination_set, "count");
    out["combinations"] = list_of(m.combinations, combination_dict);
    out["distributed_load_sets"] = list_of(m.distributed_sets, [](const DistributedLoadSet& s) {
        py::dict d;
        d["points"] = list_of(s.points, s.point_count,
                              [](const DistributedLoadPoint& p) { return py::make_tuple(p.depth, p.load); });
        return d;
    });
    out["pile_groups"] = list_of(m.pile_groups, pile_group_dict);
    out["pile_properties"] = list_of(m.pile_properties, [](const PileProperty& p) {
        py::dict d = without(TERVA_RECORD(pile_property_record), p, "section_count");
        d["sections"] = list_of(p.sections, p.section_count,
                                [](const auto& s) { return record_dict(TERVA_RECORD(pile_section_record), s); });
        return d;
    });
    out["cross_sections"] = list_of(m.cross_sections, cross_section_dict);
    out["soil_layers"] = list_of(m.soil_layers, soil_layer_dict);
    out["py_print_requests"] = list_of(m.py_print_requests, [](const PyPrintRequest& q) {
        py::dict d = record_dict(TERVA_RECORD(py_print_request_record), q);
        d["deflections"] = list_of(q.deflections, q.deflection_count, [](double v) { return v; });
        return d;
    });
    out["py_curve_sets"] =
        list_of(m.py_sets, [](const PyCurveSet& s) { return curve_set_dict(s, "x", [](const PyCurve& c) { return c.x; }); });
    out["load_settlement_curves"] = list_of(m.ls_curves, axial_curve_dict<LoadSettlementCurve>);
    out["torque_rotation_curves"] = list_of(m.tr_curves, axial_curve_dict<TorqueRotationCurve>);
    out["moment_curvature_sets"] = list_of(m.mc_sets, [](const MomentCurvatureSet& s) {
        return curve_set_dict(s, "axial_load", [](const MomentCurvatureCurve& c) { return c.axial_load; });
    });
    return out;
}

// ---------------------------------------------------------------- dicts to model

// The entries of a fixed table from the list under `key` of `d`, each filled by
// `fill(entry, its dict or value, its place)`; returns their count.
template <typename Array, typename Fill>
int fill_entries(Array& table, const py::dict& d, const char* key, const std::string& where, const char* label,
                 Fill fill) {
    const py::list items = as_list(d, key, where);
    if (items.size() > table.size()) {
        throw py::value_error(where + ", " + key + ": " + std::to_string(items.size()) + " given, capacity " +
                              std::to_string(table.size()));
    }
    for (std::size_t k = 0; k < items.size(); ++k) fill(table[k], items[k], where + ", " + numbered(label, k));
    return static_cast<int>(items.size());
}

// A table of the model from the list under `key`, each entry's dict filled by `fill`.
template <typename T, typename Fill>
void fill_table(std::vector<T>& table, const py::dict& in, const char* key, const char* label, std::size_t capacity,
                Fill fill) {
    const py::list items = as_list(in, key, "model");
    if (items.size() > capacity) {
        throw py::value_error(std::string(key) + ": " + std::to_string(items.size()) + " given, capacity " +
                              std::to_string(capacity));
    }
    table.assign(items.size(), T{});
    for (std::size_t n = 0; n < items.size(); ++n) {
        const std::string where = numbered(label, n);
        fill(table[n], as_dict(items[n], where), where);
    }
}

// A record's fields from the dict of an item, from its description.
template <typename Describe>
auto from_record(Describe describe) {
    return [describe](auto& entry, const py::handle& item, const std::string& where) {
        const py::dict d = as_dict(item, where);
        FromDict r{d, where};
        describe(r, entry);
    };
}
#define TERVA_FILL(name) from_record([](auto& r, auto& t) { deck::name(r, t); })

void fill_value(double& value, const py::handle& item, const std::string& where) {
    try {
        value = item.cast<double>();
    } catch (const py::cast_error&) {
        throw py::type_error(where + " must be a number");
    }
}

template <typename Point>
void fill_point(Point& p, const py::handle& item, const std::string& where) {
    std::pair<double, double> pair;
    try {
        pair = item.cast<std::pair<double, double>>();
    } catch (const py::cast_error&) {
        throw py::type_error(where + " must be a pair of numbers");
    }
    p = {pair.first, pair.second};
}

template <typename Curve>
void fill_points(Curve& c, const py::dict& d, const std::string& where) {
    c.point_count = fill_entries(c.points, d, "points", where, "point", fill_point<CurvePoint>);
}

template <typename Run>
void fill_run(Run& c, const py::dict& d, const std::string& where) {
    FromDict r{d, where};
    deck::run_limits_record(r, c);
    deck::run_tolerances_record(r, c);
    c.name = stored(text_of(d, "name", where));
}

void fill_load_case(LoadCase& c, const py::dict& d, const std::string& where) {
    fill_run(c, d, where);
    FromDict r{d, where};
    deck::load_case_options_record(r, c);
    deck::load_case_print_record(r, c);
    c.concentrated_count = fill_entries(c.concentrated, d, "concentrated_loads", where, "concentrated load",
                                        TERVA_FILL(concentrated_load_record));
    c.distributed_count = fill_entries(c.distributed, d, "distributed_loads", where, "distributed load",
                                       TERVA_FILL(distributed_load_record));
    c.stiffness_level_count = fill_entries(c.stiffness_levels, d, "stiffness_levels", where, "stiffness level", fill_value);
}

void fill_combination(LoadCombination& c, const py::dict& d, const std::string& where) {
    fill_run(c, d, where);
    FromDict r{d, where};
    int unused = 0;
    deck::combination_factors_record(r, c, unused);
    deck::combination_print_record(r, c);
    c.member_count = fill_entries(c.members, d, "members", where, "member", TERVA_FILL(member_record));
}

void fill_pile_group(PileGroupRow& g, const py::dict& d, const std::string& where) {
    FromDict r{d, where};
    deck::pile_row_3d_codes_record(r, g);
    deck::pile_row_3d_factors_record(r, g);
    deck::pile_row_3d_place_record(r, g);
    deck::pile_row_2d_codes_record(r, g);
    deck::pile_row_2d_factors_record(r, g);
}

void fill_cross_section(CrossSection& s, const py::dict& d, const std::string& where) {
    FromDict r{d, where};
    deck::cross_section_type_record(r, s);
    s.name = stored(text_of(d, "name", where));
    deck::cross_section_dimensions_record(r, s);
    deck::cross_section_properties_record(r, s);
}

void fill_soil_layer(SoilLayer& layer, const py::dict& d, const std::string& where) {
    FromDict r{d, where};
    deck::soil_layer_type_record(r, layer);
    deck::soil_layer_bounds_record(r, layer);
    for (const auto& [end, v] : {std::pair{"at_top", &layer.at_top}, std::pair{"at_bottom", &layer.at_bottom}}) {
        if (d.contains(end)) TERVA_FILL(soil_values_record)(*v, d[end], where + ", " + end);
    }
}

// A curve set: the value of each curve under `first`, and its points.
template <typename Set, typename Value>
void fill_curve_set(Set& s, const py::dict& d, const std::string& where, const char* first, Value value) {
    if (d.contains("reserved")) s.reserved = d["reserved"].cast<int>();
    s.curve_count = fill_entries(s.curves, d, "curves", where, "curve",
                                 [&](auto& c, const py::handle& item, const std::string& at) {
                                     const py::dict curve = as_dict(item, at);
                                     if (curve.contains(first)) fill_value(value(c), curve[first], at + ", " + first);
                                     fill_points(c, curve, at);
                                 });
}

template <typename Curve>
void fill_axial_curve(Curve& c, const py::dict& d, const std::string& where) {
    if (d.contains("reserved")) c.reserved = d["reserved"].cast<int>();
    fill_points(c, d, where);
}

std::unique_ptr<Model> from_dict(const py::dict& in) {
    auto m = std::make_unique<Model>();
    initialise_model(*m);
    m->header.title = stored(text_of(in, "title", ""));
    m->header.title2 = stored(text_of(in, "title2", ""));
    if (in.contains("section_headers")) {
        const py::dict headers = as_dict(in["section_headers"], "section_headers");
        for (int s = 0; s < kInputSections; ++s) {
            if (headers.contains(kSectionKeys[s])) {
                m->section_headers[s] = stored(text_of(headers, kSectionKeys[s], "section_headers"));
            }
        }
    }
    auto record = [&](const char* key, auto fill, auto& entry) {
        if (in.contains(key)) fill(entry, in[key], key);
    };
    record("control", TERVA_FILL(control_record), m->control);
    record("cap", TERVA_FILL(pile_cap_record), m->cap);
    record("flexible_cap", TERVA_FILL(flexible_cap_record), m->flexible);
    record("case_envelope", TERVA_FILL(load_case_set_record), m->case_set);
    record("combination_envelope", TERVA_FILL(combination_set_record), m->combination_set);
    fill_table(m->load_cases, in, "load_cases", "load case", kMaxLoadCases, fill_load_case);
    m->case_set.count = size_of(m->load_cases);
    fill_table(m->combinations, in, "combinations", "load combination", kMaxCombinations, fill_combination);
    m->combination_set.count = size_of(m->combinations);
    fill_table(m->distributed_sets, in, "distributed_load_sets", "distributed-load set", kMaxDistributedSets,
               [](DistributedLoadSet& s, const py::dict& d, const std::string& where) {
                   s.point_count = fill_entries(s.points, d, "points", where, "point", fill_point<DistributedLoadPoint>);
               });
    fill_table(m->pile_groups, in, "pile_groups", "pile group", kMaxPileGroups, fill_pile_group);
    fill_table(m->pile_properties, in, "pile_properties", "pile property", kMaxPileProperties,
               [](PileProperty& p, const py::dict& d, const std::string& where) {
                   TERVA_FILL(pile_property_record)(p, d, where);
                   p.section_count = fill_entries(p.sections, d, "sections", where, "section", TERVA_FILL(pile_section_record));
               });
    fill_table(m->cross_sections, in, "cross_sections", "cross section", kMaxCrossSections, fill_cross_section);
    fill_table(m->soil_layers, in, "soil_layers", "soil layer", kMaxSoilLayers, fill_soil_layer);
    fill_table(m->py_print_requests, in, "py_print_requests", "p-y print request", kMaxPyPrintRequests,
               [](PyPrintRequest& q, const py::dict& d, const std::string& where) {
                   TERVA_FILL(py_print_request_record)(q, d, where);
                   q.deflection_count = fill_entries(q.deflections, d, "deflections", where, "deflection", fill_value);
               });
    fill_table(m->py_sets, in, "py_curve_sets", "p-y curve set", kMaxPySets,
               [](PyCurveSet& s, const py::dict& d, const std::string& where) {
                   fill_curve_set(s, d, where, "x", [](PyCurve& c) -> double& { return c.x; });
               });
    fill_table(m->ls_curves, in, "load_settlement_curves", "load-settlement curve", kMaxLoadSettlementCurves,
               fill_axial_curve<LoadSettlementCurve>);
    fill_table(m->tr_curves, in, "torque_rotation_curves", "torque-rotation curve", kMaxTorqueRotationCurves,
               fill_axial_curve<TorqueRotationCurve>);
    fill_table(m->mc_sets, in, "moment_curvature_sets", "moment-curvature set", kMaxMomentCurvatureSets,
               [](MomentCurvatureSet& s, const py::dict& d, const std::string& where) {
                   fill_curve_set(s, d, where, "axial_load", [](MomentCurvatureCurve& c) -> double& { return c.axial_load; });
               });
    return m;
}

// ---------------------------------------------------------------- the module's functions

// Reads a deck's bytes: (status, reason, model dict or None).
py::tuple read_text(const py::bytes& text) {
    auto m = std::make_unique<Model>();
    std::string reason;
    const int status = read_input_text(std::string(text), *m, reason);
    if (status != status::kOk) return py::make_tuple(status, latin1_text(reason), py::none());
    return py::make_tuple(status, latin1_text(reason), to_dict(*m));
}

py::tuple write_text(const py::dict& model, bool comments) {
    const std::unique_ptr<Model> m = from_dict(model);
    std::string deck, reason;
    const int status = write_input_deck(*m, deck, reason, DeckOptions{.comments = comments});
    return py::make_tuple(status, latin1_text(reason), latin1_text(deck));
}

// The warnings of the input checks: (table, entry, part, field, message, line) each.
py::list warnings_of(const Model& m) {
    py::list out;
    for (const InputWarning& w : check_input(m)) {
        out.append(py::make_tuple(latin1_text(w.table), w.entry, latin1_text(w.part), latin1_text(w.field),
                                  latin1_text(w.message), latin1_text(warning_line(w))));
    }
    return out;
}

py::list check(const py::dict& model) { return warnings_of(*from_dict(model)); }

// The checks of a deck's bytes as read: (status, reason, warnings); no warnings when the deck
// does not read.
py::tuple check_text(const py::bytes& text) {
    auto m = std::make_unique<Model>();
    std::string reason;
    const int status = read_input_text(std::string(text), *m, reason);
    return py::make_tuple(status, latin1_text(reason), status == status::kOk ? warnings_of(*m) : py::list());
}

}  // namespace

PYBIND11_MODULE(_deck, m) {
    m.doc() = "The input model of the TERVA engine: input data files read, written and checked";
    m.def("read_text", &read_text, py::arg("text"));
    m.def("write_text", &write_text, py::arg("model"), py::arg("comments") = true);
    m.def("check", &check, py::arg("model"));
    m.def("check_text", &check_text, py::arg("text"));
}
