// The reader of the input data file: the titles, then up to fourteen sections of free-format
// records in a fixed order, the optional ones under the switches of the control record.
// Sections are known by their position only; the text of a header line is logged, never
// interpreted.
#include "model/model.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "model/check.h"
#include "model/deck_records.h"
#include "model/free_format.h"
#include "report/report.h"
#include "report/text_file.h"

namespace terva {
namespace {

// Where in the file a record sits, for the message that ends a faulty read: up to three
// levels such as "load case 2, concentrated load 5" or "p-y curve set 1, curve 3, point 7".
// A number of 0 prints the label alone.
struct Place {
    std::array<std::string_view, 3> label{};
    std::array<int, 3> number{};

    Place() = default;
    Place(std::string_view a, int na = 0, std::string_view b = {}, int nb = 0,  // NOLINT
          std::string_view c = {}, int nc = 0)
        : label{a, b, c}, number{na, nb, nc} {}

    // The place without its last level: the entry that owns a counted table.
    std::string owner() const {
        Place p = *this;
        for (int k = 2; k >= 0; --k) {
            if (!p.label[k].empty()) {
                p.label[k] = {};
                break;
            }
        }
        return p.text();
    }

    std::string text() const {
        std::string s;
        for (int k = 0; k < 3; ++k) {
            if (label[k].empty()) continue;
            if (!s.empty()) s += ", ";
            s += label[k];
            if (number[k] > 0) s += " " + std::to_string(number[k]);
        }
        return s;
    }
};

// The tables the reader fills and the files its log goes to.
struct ReaderTarget {
    Model& model;
    Outputs& files;
};

struct InputReader {
    ReaderTarget ctx;
    free_format::Reader in;
    Place place;
    int status = status::kOk;
    std::string reason;
};

// Builds one record item by item: Record(r, place).integer(...).real(...).end().
class Record {
public:
    Record(InputReader& r, const Place& place) : r_(r) {
        if (r_.in.failed()) return;  // keep the place of the first fault
        r_.place = place;
        r_.in.begin_record();
    }
    Record& integer(int& value, std::string_view item) {
        r_.in.read_integer(value, item);
        return field(item);
    }
    Record& real(double& value, std::string_view item) {
        r_.in.read_real(value, item);
        return field(item);
    }
    Record& text(std::string& value, std::string_view item) {
        r_.in.read_text(value, kNameLength, item);
        return field(item);
    }
    [[nodiscard]] bool end() {
        r_.in.end_record();
        if (r_.in.failed()) return false;
        if (r_.in.unread_values() > 0) note_unread_values();
        return true;
    }

private:
    Record& field(std::string_view item) {
        ++fields_;
        last_item_ = item;
        return *this;
    }
    // Values beyond the record's fields on its last line, which the input checks report.
    void note_unread_values() {
        const Place& p = r_.place;
        ReadingNotes::UnreadValues u;
        u.line = r_.in.unread_line();
        u.table = p.label[0];
        u.entry = p.number[0];
        u.part = Place(p.label[1], p.number[1], p.label[2], p.number[2]).text();
        u.last_field = last_item_;
        u.fields = fields_;
        u.count = r_.in.unread_values();
        u.text = r_.in.unread_text();
        u.line_text = r_.in.unread_line_text();
        r_.ctx.model.reading.unread_values.push_back(std::move(u));
    }

    InputReader& r_;
    int fields_ = 0;
    std::string_view last_item_;
};

// A whole line of text (title, case or combination name), first 80 characters.
[[nodiscard]] bool read_text_line(InputReader& r, std::string& value, const Place& place,
                                  std::string_view item) {
    if (r.in.failed()) return false;
    r.place = place;
    return r.in.read_line(value, kTitleLength, item);
}

// A section header: read, kept with the model, and logged to the runtime file as five blanks,
// "READING " and the 80 characters of the line, so that a run that stops while reading shows
// where.
[[nodiscard]] bool read_header(InputReader& r, std::string_view section, InputSection which) {
    std::string& header = r.ctx.model.section_headers[static_cast<std::size_t>(which)];
    if (!read_text_line(r, header, Place(section), "header")) return false;
    r.ctx.model.reading.header_lines[static_cast<std::size_t>(which)] = r.in.value_line();
    report::TextFile& log = r.ctx.files.runtime;
    report::put(log, "     READING ");
    report::put(log, header);
    report::new_line(log);
    report::flush(log);
    return true;
}

// Stops the reading at a value read just before that the analysis cannot work with (status
// `code`), naming its place and field as a malformed value is named.
[[nodiscard]] bool refuse_value(InputReader& r, int code, std::string_view item, std::string_view expected,
                                int found) {
    r.status = code;
    r.reason = "input line " + std::to_string(r.in.value_line()) + ", " + r.place.text() + " (" +
               std::string(item) + "): expected " + std::string(expected) + ", found " + std::to_string(found);
    return false;
}

// A count read just before (field `item`): a negative count counts nothing, and would be read
// as no entries while the analysis takes it as a number (a load level count, the piles of a
// row), so it is refused.
[[nodiscard]] bool non_negative(InputReader& r, std::string_view item, int count) {
    return count >= 0 || refuse_value(r, status::kInvalidValue, item, "a count of 0 or more", count);
}

// The same, and refused when above the capacity of its table, since nothing may be stored
// past a table's end.
[[nodiscard]] bool valid_count(InputReader& r, std::string_view item, int count, std::string_view table,
                               int capacity) {
    if (!non_negative(r, item, count)) return false;
    if (count <= capacity) return true;
    const std::string owner = r.place.owner();
    r.status = status::kCapacityExceeded;
    r.reason = "input line " + std::to_string(r.in.value_line()) + ", " +
               (owner.empty() ? std::string() : owner + ", ") + std::string(table) + ": " +
               std::to_string(count) + " given, capacity " + std::to_string(capacity);
    return false;
}

// A record holding one count, checked as above.
[[nodiscard]] bool read_count(InputReader& r, const Place& place, int& count,
                              std::string_view item, std::string_view table, int capacity) {
    return Record(r, place).integer(count, item).end() && valid_count(r, item, count, table, capacity);
}

template <typename T>
void size_table(std::vector<T>& table, int count) {
    table.assign(static_cast<std::size_t>(count), T{});
}

// ---------------------------------------------------------------- titles, control, cap

[[nodiscard]] bool read_titles(InputReader& r) {
    RunHeader& h = r.ctx.model.header;
    if (!read_text_line(r, h.title, Place("title line", 1), "title")) return false;
    if (!read_text_line(r, h.title2, Place("title line", 2), "title2")) return false;
    report::TextFile& log = r.ctx.files.runtime;
    report::put(log, "            ");
    report::put(log, h.title);
    report::new_line(log);
    report::new_line(log);
    report::new_line(log);
    report::put(log, "     READING * TITLE AND VERSION");
    report::new_line(log);
    report::flush(log);
    return true;
}

[[nodiscard]] bool read_control(InputReader& r) {
    ControlParameters& c = r.ctx.model.control;
    if (!read_header(r, "control section", InputSection::control)) return false;
    if (!deck::control_record(Record(r, Place("control record")), c).end()) {
        return false;
    }
    // The cap is rigid (0), a plate analysed (1) or a plate whose model is exported (2); any
    // other value would silently take one of these meanings.
    if (c.flexible_cap < code_of(FlexibleCap::rigid) || c.flexible_cap > code_of(FlexibleCap::exported_plate)) {
        return refuse_value(r, status::kInvalidValue, "flexible_cap",
                            "0 (rigid cap), 1 (flexible cap) or 2 (flexible cap exported)", c.flexible_cap);
    }
    r.ctx.model.units = report::unit_labels_for(c.units_system);
    // The two-dimensional summary always repeats the load, pile and soil tables; these two
    // only when the input has the tables.
    r.ctx.model.summary_repeats_load_settlement = is(c.user_load_settlement, Switch::on);
    r.ctx.model.summary_repeats_user_py = at_least(c.user_py_curves, Switch::on);
    return true;
}

[[nodiscard]] bool read_pile_cap(InputReader& r) {
    PileCap& cap = r.ctx.model.cap;
    if (!read_header(r, "pile cap section", InputSection::pile_cap)) return false;
    if (!deck::pile_cap_record(Record(r, Place("pile cap record")), cap).end()) {
        return false;
    }
    if (!at_least(r.ctx.model.control.flexible_cap, FlexibleCap::plate)) return true;
    FlexibleCapParameters& f = r.ctx.model.flexible;
    return deck::flexible_cap_record(Record(r, Place("flexible cap record")), f).end();
}

// ---------------------------------------------------------------- loads

// The first three records of a load case and of a combination: the loading and the
// iteration controls, the tolerances and load increments, and the name line.
template <typename Run>
[[nodiscard]] bool read_run_controls(InputReader& r, Run& c, std::string_view kind, int n) {
    return deck::run_limits_record(Record(r, Place(kind, n, "record", 1)), c).end() &&
           deck::run_tolerances_record(Record(r, Place(kind, n, "record", 2)), c).end() &&
           read_text_line(r, c.name, Place(kind, n, "record", 3), "name");
}

[[nodiscard]] bool read_load_case(InputReader& r, LoadCase& c, int n) {
    constexpr std::string_view kCase = "load case";
    if (!read_run_controls(r, c, kCase, n) ||
        !deck::load_case_options_record(Record(r, Place(kCase, n, "record", 4)), c).end() ||
        !deck::load_case_print_record(Record(r, Place(kCase, n, "record", 5)), c).end()) {
        return false;
    }

    if (!read_count(r, Place(kCase, n, "record", 6), c.concentrated_count, "concentrated_count",
                    "CONCENTRATED LOADS", kMaxConcentratedLoads)) {
        return false;
    }
    for (int k = 0; k < c.concentrated_count; ++k) {
        ConcentratedLoad& p = c.concentrated[k];
        if (!deck::concentrated_load_record(Record(r, Place(kCase, n, "concentrated load", k + 1)), p).end()) {
            return false;
        }
    }

    if (!read_count(r, Place(kCase, n, "record", 7), c.distributed_count, "distributed_count",
                    "DISTRIBUTED LOADS", kMaxDistributedRefs)) {
        return false;
    }
    for (int k = 0; k < c.distributed_count; ++k) {
        DistributedLoadRef& d = c.distributed[k];
        if (!deck::distributed_load_record(Record(r, Place(kCase, n, "distributed load", k + 1)), d).end()) {
            return false;
        }
    }

    if (!read_count(r, Place(kCase, n, "record", 8), c.stiffness_level_count,
                    "stiffness_level_count", "STIFFNESS LOAD LEVELS", kMaxStiffnessLevels)) {
        return false;
    }
    for (int k = 0; k < c.stiffness_level_count; ++k) {
        if (!Record(r, Place(kCase, n, "stiffness level", k + 1))
                 .real(c.stiffness_levels[k], "level")
                 .end()) {
            return false;
        }
    }
    return true;
}

[[nodiscard]] bool read_load_cases(InputReader& r) {
    LoadCaseSet& set = r.ctx.model.case_set;
    if (!read_header(r, "load cases section", InputSection::load_cases)) return false;
    if (!deck::load_case_set_record(Record(r, Place("load cases record")), set).end() ||
        !valid_count(r, "count", set.count, "LOAD CASES", kMaxLoadCases)) {
        return false;
    }
    size_table(r.ctx.model.load_cases, set.count);
    for (int n = 1; n <= set.count; ++n) {
        if (!read_load_case(r, r.ctx.model.load_cases[n - 1], n)) return false;
    }
    return true;
}

[[nodiscard]] bool read_combination(InputReader& r, LoadCombination& c, int n) {
    constexpr std::string_view kCombination = "load combination";
    // The integer after the two resistance factors is overwritten by the member count that
    // follows two records later, so it is read and dropped.
    int overwritten = 0;
    if (!read_run_controls(r, c, kCombination, n) ||
        !deck::combination_factors_record(Record(r, Place(kCombination, n, "record", 4)), c, overwritten).end() ||
        !deck::combination_print_record(Record(r, Place(kCombination, n, "record", 5)), c).end() ||
        !read_count(r, Place(kCombination, n, "record", 6), c.member_count, "member_count",
                    "MEMBER LOAD CASES", kMaxCombinationMembers)) {
        return false;
    }
    for (int k = 0; k < c.member_count; ++k) {
        CombinationMember& m = c.members[k];
        if (!deck::member_record(Record(r, Place(kCombination, n, "member", k + 1)), m).end()) {
            return false;
        }
    }
    return true;
}

[[nodiscard]] bool read_combinations(InputReader& r) {
    LoadCombinationSet& set = r.ctx.model.combination_set;
    if (!read_header(r, "load combinations section", InputSection::load_combinations)) return false;
    if (!deck::combination_set_record(Record(r, Place("load combinations record")), set).end() ||
        !valid_count(r, "count", set.count, "LOAD COMBINATIONS", kMaxCombinations)) {
        return false;
    }
    size_table(r.ctx.model.combinations, set.count);
    for (int n = 1; n <= set.count; ++n) {
        if (!read_combination(r, r.ctx.model.combinations[n - 1], n)) return false;
    }
    return true;
}

[[nodiscard]] bool read_distributed_sets(InputReader& r) {
    if (!read_header(r, "distributed-load sets section", InputSection::distributed_load_sets)) return false;
    int count = 0;
    if (!read_count(r, Place("distributed-load sets record"), count, "count",
                    "DISTRIBUTED-LOAD SETS", kMaxDistributedSets)) {
        return false;
    }
    size_table(r.ctx.model.distributed_sets, count);
    for (int n = 1; n <= count; ++n) {
        DistributedLoadSet& s = r.ctx.model.distributed_sets[n - 1];
        if (!read_count(r, Place("distributed-load set", n, "record", 1), s.point_count,
                        "point_count", "POINTS", kMaxDistributedPoints)) {
            return false;
        }
        for (int k = 0; k < s.point_count; ++k) {
            if (!deck::distributed_point_record(Record(r, Place("distributed-load set", n, "point", k + 1)), s.points[k]).end()) {
                return false;
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------- piles

[[nodiscard]] bool read_pile_row_2d(InputReader& r, PileGroupRow& g, int n) {
    constexpr std::string_view kRow = "pile group row";
    return deck::pile_row_2d_codes_record(Record(r, Place(kRow, n, "record", 1)), g).end() &&
           // The row stands for this many piles out of the plane; the group reduction counts
           // them against its capacity of individual piles.
           non_negative(r, "pile_count", g.pile_count) &&
           deck::pile_row_2d_factors_record(Record(r, Place(kRow, n, "record", 2)), g).end() &&
           deck::pile_row_2d_place_record(Record(r, Place(kRow, n, "record", 3)), g).end();
}

[[nodiscard]] bool read_pile_row_3d(InputReader& r, PileGroupRow& g, int n) {
    constexpr std::string_view kRow = "pile group row";
    return deck::pile_row_3d_codes_record(Record(r, Place(kRow, n, "record", 1)), g).end() &&
           deck::pile_row_3d_factors_record(Record(r, Place(kRow, n, "record", 2)), g).end() &&
           deck::pile_row_3d_place_record(Record(r, Place(kRow, n, "record", 3)), g).end();
}

[[nodiscard]] bool read_pile_groups(InputReader& r) {
    if (!read_header(r, "pile group rows section", InputSection::pile_group_rows)) return false;
    const int type = r.ctx.model.control.analysis_type;
    const bool two_d = is(type, AnalysisType::two_dimensional);
    // Only the two analysis types have pile rows; any other type leaves the section empty.
    if (!two_d && !is(type, AnalysisType::three_dimensional)) return true;
    int count = 0;
    if (!read_count(r, Place("pile group rows record"), count, "count", "PILE GROUP ROWS",
                    kMaxPileGroups)) {
        return false;
    }
    size_table(r.ctx.model.pile_groups, count);
    for (int n = 1; n <= count; ++n) {
        PileGroupRow& g = r.ctx.model.pile_groups[n - 1];
        if (!(two_d ? read_pile_row_2d(r, g, n) : read_pile_row_3d(r, g, n))) return false;
    }
    return true;
}

[[nodiscard]] bool read_pile_properties(InputReader& r) {
    if (!read_header(r, "pile properties section", InputSection::pile_properties)) return false;
    int count = 0;
    if (!read_count(r, Place("pile properties record"), count, "count", "PILE PROPERTIES",
                    kMaxPileProperties)) {
        return false;
    }
    size_table(r.ctx.model.pile_properties, count);
    for (int n = 1; n <= count; ++n) {
        PileProperty& p = r.ctx.model.pile_properties[n - 1];
        if (!deck::pile_property_record(Record(r, Place("pile property", n, "record", 1)), p).end() ||
            !valid_count(r, "section_count", p.section_count, "SECTIONS", kMaxSectionsPerProperty) ||
            // The node tables of the pile solver hold at most this many increments.
            !valid_count(r, "increments", p.increments, "INCREMENTS", kMaxIncrements)) {
            return false;
        }
        for (int k = 0; k < p.section_count; ++k) {
            PileSection& s = p.sections[k];
            if (!deck::pile_section_record(Record(r, Place("pile property", n, "section", k + 1)), s).end()) {
                return false;
            }
        }
    }
    return true;
}

[[nodiscard]] bool read_cross_sections(InputReader& r) {
    if (!read_header(r, "cross sections section", InputSection::cross_sections)) return false;
    int count = 0;
    if (!read_count(r, Place("cross sections record"), count, "count", "CROSS SECTIONS",
                    kMaxCrossSections)) {
        return false;
    }
    size_table(r.ctx.model.cross_sections, count);
    constexpr std::string_view kSection = "cross section";
    for (int n = 1; n <= count; ++n) {
        CrossSection& s = r.ctx.model.cross_sections[n - 1];
        s.name.assign(kNameLength, ' ');  // a null name stays blank
        // The first value goes into `reserved` and the second at once replaces it.
        if (!deck::cross_section_type_record(Record(r, Place(kSection, n, "record", 1)), s).end() ||
            !Record(r, Place(kSection, n, "record", 2)).text(s.name, "name").end() ||
            !deck::cross_section_dimensions_record(Record(r, Place(kSection, n, "record", 3)), s).end() ||
            !deck::cross_section_properties_record(Record(r, Place(kSection, n, "record", 4)), s).end()) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- soil

// One property row of a soil layer: rows 1 and 2 are the top and bottom of the layer and keep
// their first nine values; further rows and values are read and dropped.
[[nodiscard]] bool read_soil_row(InputReader& r, SoilLayer& layer, int n, int row, int values) {
    SoilLayerValues* kept = row == 1 ? &layer.at_top : row == 2 ? &layer.at_bottom : nullptr;
    Record record(r, Place("soil layer", n, "property row", row));
    double dropped = 0.0;
    for (int k = 1; k <= values; ++k) {
        if (kept == nullptr || k > kSoilPropertyValues) {
            record.real(dropped, "extra value");
            continue;
        }
        switch (k) {
            case 1: record.real(kept->unit_weight, "unit_weight"); break;
            case 2: record.real(kept->cohesion, "cohesion"); break;
            case 3: record.real(kept->friction_angle, "friction_angle"); break;
            case 4: record.real(kept->subgrade_modulus, "subgrade_modulus"); break;
            case 5: record.real(kept->rock_modulus, "rock_modulus"); break;
            case 6: record.real(kept->strain50, "strain50"); break;
            case 7: record.real(kept->rqd, "rqd"); break;
            case 8: record.real(kept->side_friction, "side_friction"); break;
            default: record.real(kept->tip_resistance, "tip_resistance"); break;
        }
        if (r.in.failed()) break;
    }
    return record.end();
}

[[nodiscard]] bool read_soil_layers(InputReader& r) {
    if (!read_header(r, "soil layers section", InputSection::soil_layers)) return false;
    int count = 0;
    if (!read_count(r, Place("soil layers record"), count, "count", "SOIL LAYERS",
                    kMaxSoilLayers)) {
        return false;
    }
    size_table(r.ctx.model.soil_layers, count);
    for (int n = 1; n <= count; ++n) {
        SoilLayer& layer = r.ctx.model.soil_layers[n - 1];
        int rows = 0;
        int values = 0;
        if (!deck::soil_layer_type_record(Record(r, Place("soil layer", n, "record", 1)), layer).end()) {
            return false;
        }
        // Every layer is analysed by the criterion of its type; a code that is none of them
        // would take another type's curves.
        if (layer.soil_type < code_of(SoilType::soft_clay) || layer.soil_type > code_of(SoilType::liquefied_sand)) {
            return refuse_value(r, status::kInvalidValue, "soil_type", "a soil type from 1 to 11", layer.soil_type);
        }
        if (!deck::soil_layer_bounds_record(Record(r, Place("soil layer", n, "record", 2)), layer).end() ||
            !deck::soil_row_count_record(Record(r, Place("soil layer", n, "record", 3)), rows, values).end() ||
            !non_negative(r, "property_rows", rows) || !non_negative(r, "values_per_row", values)) {
            return false;
        }
        // Each row is one record, even one of no values, which still takes its line.
        for (int row = 1; row <= rows; ++row) {
            if (!read_soil_row(r, layer, n, row, values)) return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- optional sections

[[nodiscard]] bool read_py_print_requests(InputReader& r) {
    if (!read_header(r, "p-y curves to print section", InputSection::py_print_requests)) return false;
    int count = 0;
    if (!read_count(r, Place("p-y print requests record"), count, "count", "P-Y CURVES TO PRINT",
                    kMaxPyPrintRequests)) {
        return false;
    }
    size_table(r.ctx.model.py_print_requests, count);
    for (int n = 1; n <= count; ++n) {
        PyPrintRequest& q = r.ctx.model.py_print_requests[n - 1];
        if (!deck::py_print_request_record(Record(r, Place("p-y print request", n, "record", 1)), q).end() ||
            !read_count(r, Place("p-y print request", n, "record", 2), q.deflection_count,
                        "deflection_count", "DEFLECTIONS", kMaxPyPrintDeflections)) {
            return false;
        }
        if (q.deflection_count < 1) continue;  // the generator's own deflections
        Record record(r, Place("p-y print request", n, "record", 3));
        for (int k = 0; k < q.deflection_count; ++k) record.real(q.deflections[k], "deflection");
        if (!record.end()) return false;
    }
    return true;
}

[[nodiscard]] bool read_user_py_curves(InputReader& r) {
    if (!read_header(r, "user p-y curves section", InputSection::user_py_curves)) return false;
    int count = 0;
    if (!read_count(r, Place("p-y curve sets record"), count, "count", "P-Y CURVE SETS",
                    kMaxPySets)) {
        return false;
    }
    size_table(r.ctx.model.py_sets, count);
    constexpr std::string_view kSet = "p-y curve set";
    for (int n = 1; n <= count; ++n) {
        PyCurveSet& s = r.ctx.model.py_sets[n - 1];
        if (!deck::curve_set_record(Record(r, Place(kSet, n, "record", 1)), s).end() ||
            !valid_count(r, "curve_count", s.curve_count, "CURVES", kMaxCurvesPerPySet)) {
            return false;
        }
        for (int k = 1; k <= s.curve_count; ++k) {
            PyCurve& c = s.curves[k - 1];
            if (!Record(r, Place(kSet, n, "curve", k, "record", 1)).real(c.x, "x").end() ||
                !read_count(r, Place(kSet, n, "curve", k, "record", 2), c.point_count,
                            "point_count", "POINTS", kMaxPointsPerPyCurve)) {
                return false;
            }
            for (int j = 1; j <= c.point_count; ++j) {
                if (!deck::curve_point_record(Record(r, Place(kSet, n, "curve", k, "point", j)), c.points[j - 1],
                                              "p", "y")
                         .end()) {
                    return false;
                }
            }
        }
    }
    return true;
}

// Load-settlement and torque-rotation curves share one layout: a count, then per curve a
// record (reserved, point count) and the points.
struct AxialCurveTable {
    std::string_view section;       // section label
    InputSection which;
    std::string_view count_record;  // label of the count record
    std::string_view entry;         // label of one curve
    std::string_view table;         // table name in a capacity message
    std::string_view first;         // names of the two values of a point
    std::string_view second;
    int capacity;
};
constexpr AxialCurveTable kLoadSettlementTable{
    "load-settlement curves section", InputSection::load_settlement_curves, "load-settlement curves record", "load-settlement curve",
    "LOAD-SETTLEMENT CURVES", "load", "settlement", kMaxLoadSettlementCurves};
constexpr AxialCurveTable kTorqueRotationTable{
    "torque-rotation curves section", InputSection::torque_rotation_curves, "torque-rotation curves record", "torque-rotation curve",
    "TORQUE-ROTATION CURVES", "torque", "rotation", kMaxTorqueRotationCurves};

template <typename Curve>
[[nodiscard]] bool read_axial_curves(InputReader& r, std::vector<Curve>& curves,
                                     const AxialCurveTable& t) {
    if (!read_header(r, t.section, t.which)) return false;
    int count = 0;
    if (!read_count(r, Place(t.count_record), count, "count", t.table, t.capacity)) return false;
    size_table(curves, count);
    for (int n = 1; n <= count; ++n) {
        Curve& c = curves[n - 1];
        if (!deck::axial_curve_record(Record(r, Place(t.entry, n, "record", 1)), c).end() ||
            !valid_count(r, "point_count", c.point_count, "POINTS", kMaxPointsPerAxialCurve)) {
            return false;
        }
        for (int k = 1; k <= c.point_count; ++k) {
            if (!deck::curve_point_record(Record(r, Place(t.entry, n, "point", k)), c.points[k - 1], t.first,
                                          t.second)
                     .end()) {
                return false;
            }
        }
    }
    return true;
}

[[nodiscard]] bool read_moment_curvature(InputReader& r) {
    if (!read_header(r, "moment-curvature sets section", InputSection::moment_curvature_sets)) return false;
    int count = 0;
    if (!read_count(r, Place("moment-curvature sets record"), count, "count",
                    "MOMENT-CURVATURE SETS", kMaxMomentCurvatureSets)) {
        return false;
    }
    size_table(r.ctx.model.mc_sets, count);
    constexpr std::string_view kSet = "moment-curvature set";
    for (int n = 1; n <= count; ++n) {
        MomentCurvatureSet& s = r.ctx.model.mc_sets[n - 1];
        if (!deck::curve_set_record(Record(r, Place(kSet, n, "record", 1)), s).end() ||
            !valid_count(r, "curve_count", s.curve_count, "CURVES", kMaxCurvesPerMomentCurvatureSet)) {
            return false;
        }
        for (int k = 1; k <= s.curve_count; ++k) {
            MomentCurvatureCurve& c = s.curves[k - 1];
            // The point-count record holds two integers; the second replaces the first.
            if (!Record(r, Place(kSet, n, "curve", k, "record", 1))
                     .real(c.axial_load, "axial_load")
                     .end() ||
                !deck::moment_curvature_count_record(Record(r, Place(kSet, n, "curve", k, "record", 2)), c).end() ||
                !valid_count(r, "point_count", c.point_count, "POINTS", kMaxPointsPerMomentCurvature)) {
                return false;
            }
            for (int j = 1; j <= c.point_count; ++j) {
                if (!deck::curve_point_record(Record(r, Place(kSet, n, "curve", k, "point", j)), c.points[j - 1],
                                              "moment", "curvature")
                         .end()) {
                    return false;
                }
            }
        }
    }
    return true;
}

[[nodiscard]] bool read_all(InputReader& r) {
    const ControlParameters& c = r.ctx.model.control;
    if (!read_titles(r) || !read_control(r) || !read_pile_cap(r) || !read_load_cases(r) ||
        !read_combinations(r) || !read_distributed_sets(r) || !read_pile_groups(r) ||
        !read_pile_properties(r) || !read_cross_sections(r) || !read_soil_layers(r)) {
        return false;
    }
    if (is(c.print_py_curves, Switch::on) && !read_py_print_requests(r)) return false;
    if (is(c.user_py_curves, Switch::on) && !read_user_py_curves(r)) return false;
    if (is(c.user_load_settlement, Switch::on) &&
        !read_axial_curves(r, r.ctx.model.ls_curves, kLoadSettlementTable)) {
        return false;
    }
    if (is(c.user_torque_rotation, Switch::on) &&
        !read_axial_curves(r, r.ctx.model.tr_curves, kTorqueRotationTable)) {
        return false;
    }
    if (is(c.nonlinear_bending, Switch::on) && !read_moment_curvature(r)) return false;
    // Whatever follows the last section called for is not read.
    return true;
}

}  // namespace

void read_input_data(Model& model, Outputs& files, std::string_view text, int& status) {
    if (text.size() > kMaxInputBytes) {
        report_fault(files, "the input data file holds more than " + std::to_string(kMaxInputBytes) +
                                " bytes, more than any input within the capacities of its tables; it is not read");
        status = status::kInputMalformed;
        return;
    }
    InputReader r{{model, files}, free_format::Reader(text), Place(), status::kOk, {}};
    model.reading = ReadingNotes{};
    if (read_all(r)) {
        note_unread_lines(model.reading, r.in.rest(), r.in.line_number());
        if (model.reading.unread_lines > 0) model.reading.missing_section = missing_section_hint(text, model);
        return;
    }
    if (r.status == status::kOk) {
        // A malformed value: say where, what was expected and what was found.
        const free_format::Fault& f = r.in.fault();
        std::string where = r.place.text();
        if (!f.item.empty()) where += " (" + std::string(f.item) + ")";
        r.status = status::kInputMalformed;
        r.reason = "input line " + std::to_string(f.line) + ", " + where + ": expected " +
                   std::string(f.expected) + ", found " + f.found;
    }
    // A stop far from its cause is most often a section left out before it.
    r.reason += missing_section_hint(text, model);
    report_fault(files, r.reason);
    status = r.status;
}

int read_input_text(std::string_view text, Model& model, std::string& reason) {
    initialise_model(model);
    Outputs files;
    std::string log;
    files.runtime.memory = &log;
    int status = status::kOk;
    read_input_data(model, files, text, status);
    if (status == status::kOk) return status;
    // The reason is the last line of the log, after its mark.
    constexpr std::string_view kMark = "*** ERROR: ";
    const std::size_t at = log.rfind(kMark);
    reason = at == std::string::npos ? std::string(status::meaning(status)) : log.substr(at + kMark.size());
    while (!reason.empty() && reason.back() == '\n') reason.pop_back();
    return status;
}

}  // namespace terva
