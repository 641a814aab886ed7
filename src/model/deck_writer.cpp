// The writer of the input data file: the input tables of a model as the records of the file,
// in the order and the form in which the reader takes them. Every record stands on a line of
// its own, and a comment after its last value names the entry and its fields: the reader
// discards what follows a record's last value on its line, so the comment is free text.
// Whole lines (titles, section headers, case and combination names) take no comment.
#include "model/model.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/deck_records.h"

namespace terva {
namespace {

// Column at which the comment of a record starts when its values leave room.
constexpr std::size_t kCommentColumn = 40;

// Header lines of the sections that the model holds none for, in the order of InputSection.
constexpr std::array<std::string_view, kInputSections> kDefaultHeaders = {
    "*** CONTROL PARAMETERS ***",
    "*** PILE CAP: LENGTH (Y), WIDTH (Z), THICKNESS (X) ***",
    "*** LOAD CASES ***",
    "*** LOAD COMBINATIONS ***",
    "*** DISTRIBUTED LOAD SETS ***",
    "*** PILE GROUP ROWS ***",
    "*** PILE PROPERTIES ***",
    "*** CROSS SECTIONS ***",
    "*** SOIL LAYERS ***",
    "*** GENERATED P-Y CURVES TO PRINT ***",
    "*** USER P-Y CURVES ***",
    "*** LOAD-SETTLEMENT CURVES ***",
    "*** TORQUE-ROTATION CURVES ***",
    "*** MOMENT-CURVATURE SETS ***",
};

// Strips blanks and nothing else. The length test in fits() and the output in line() and text()
// all go through it, so the length that is tested is the length that is written.
std::string_view trimmed_right(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// The shortest decimal form that reads back to the same double, with a decimal point where
// it would look like an integer, so that a reader of the file tells the reals apart.
std::string real_text(double value) {
    // The longest shortest form of a double, such as -2.2250738585072014e-308, takes 24
    // characters, so to_chars cannot run out of room in 32 and its error code needs no test.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    std::string s(text, result.ptr);
    // 5.0 comes out of to_chars as "5" and becomes "5.0", while "0.25" and "1e+30" already look
    // real and stay as they are. Infinity and NaN reach this function through the refusal
    // messages, and the finite test keeps them from turning into "inf.0" or "nan.0".
    if (std::isfinite(value) && s.find_first_of(".e") == std::string::npos) s.append(".0");
    return s;
}

// The deck being written, with the first refusal.
struct Deck {
    // Refers to the caller's string, which has to outlive the deck. Records and whole lines both
    // append here.
    std::string& text;
    const DeckOptions& options;
    int status = status::kOk;
    std::string reason;

    // The writers poll this instead of passing a result up: once it is false, line() and
    // Record::end() append nothing, so code that carries on after a refusal does no harm to the
    // text.
    bool ok() const { return status == status::kOk; }

    void refuse(int code, const std::string& why) {
        // The first refusal wins. Later ones may only follow from it, and replacing it would hide
        // the entry that has to be corrected.
        if (!ok()) return;
        status = code;
        reason = why;
    }

    // A text that the deck holds in its 80 stored characters, or a refusal.
    bool fits(std::string_view value, const std::string& where) {
        // Blanks at the end do not count: 78 characters followed by 10 blanks pass, because the
        // blanks are not written.
        if (trimmed_right(value).size() > static_cast<std::size_t>(kNameLength)) {
            refuse(status::kInvalidValue, where + ": the text is longer than the " +
                                              std::to_string(kNameLength) + " characters it is stored in");
            return false;
        }
        // A line end would split the line, and the reader stores a tab as a blank.
        for (const char c : value) {
            if (c == '\n' || c == '\r' || c == '\t') {
                refuse(status::kInvalidValue, where + ": the text holds a line end or a tab (code " +
                                                  std::to_string(static_cast<int>(c)) + "), which a deck line cannot keep");
                return false;
            }
        }
        return true;
    }

    // A whole line of text: a title, a section header, a name.
    void line(std::string_view value, const std::string& where) {
        // The order matters little to the result but saves work: after an earlier refusal the text
        // is not examined at all. An empty value still produces an empty line, which keeps the
        // lines after it in their places.
        if (!ok() || !fits(value, where)) return;
        text.append(trimmed_right(value));
        text.push_back('\n');
    }

    void header(const Model& model, InputSection which) {
        // The enumerator serves as the index both here and in kDefaultHeaders, so a new section
        // needs its place in the same order in each.
        const std::string& kept = model.section_headers[static_cast<std::size_t>(which)];
        // A header of length zero takes the default. One made of blanks is not empty in this
        // sense, and is written as an empty line.
        if (kept.empty()) line(kDefaultHeaders[static_cast<std::size_t>(which)], "section header");
        else line(kept, "section header");
    }
};

// One record: its values on one line, then the comment naming them.
class Record {
public:
    // Values and names gather in the record itself and reach the deck in end(). A record that is
    // built but not ended leaves no trace in the file.
    Record(Deck& deck, std::string entry) : deck_(deck), entry_(std::move(entry)) {}

    Record& integer(int value, std::string_view name) {
        add(std::to_string(value), name);
        return *this;
    }
    Record& real(double value, std::string_view name) {
        // A refusal here does not cut the chain of calls short. The value is still added, and
        // end() then drops the whole line.
        check_finite(value, place(name));
        add(real_text(value), name);
        return *this;
    }
    // A run of values of one field, named once in the comment ("deflection 1 to 4").
    Record& reals(const double* values, int count, std::string_view name) {
        for (int k = 0; k < count; ++k) {
            check_finite(values[k], place(std::string(name) + " " + std::to_string(k + 1)));
            // The values go in without a name, and the call after the loop adds one name without a
            // value. With 0.5 and 1.0 the record holds "0.5 1.0" and its comment reads "deflection
            // 1 to 2".
            add(real_text(values[k]), {});
        }
        add({}, std::string(name) + " 1 to " + std::to_string(count));
        return *this;
    }
    // A text value in apostrophes, a doubled apostrophe standing for one.
    Record& text(const std::string& value, std::string_view name) {
        // The limit applies to the text before quoting, so doubled apostrophes and the enclosing
        // pair do not count towards it.
        deck_.fits(value, place(name));
        // The quotes are written even around an empty text. The value is then '' rather than
        // nothing, so add() does not take it for a name alone and the field keeps its place on the
        // line.
        std::string quoted = "'";
        for (const char c : trimmed_right(value)) {
            quoted.push_back(c);
            // The text 6' pipe is written as '6'' pipe'. A single apostrophe inside would
            // otherwise look like the end of the value.
            if (c == '\'') quoted.push_back('\'');
        }
        quoted.push_back('\'');
        add(quoted, name);
        return *this;
    }
    // Ends the record's line; `note` follows the field names in the comment.
    void end(std::string_view note = {}) {
        // This is where a refused record is discarded, so the methods that add values need not
        // test the deck's state themselves.
        if (!deck_.ok()) return;
        std::string& out = deck_.text;
        out.append(values_);
        if (deck_.options.comments) {
            // Values of 12 characters get 28 blanks, which puts the exclamation mark at offset 40.
            // With 38 characters two blanks still fit. From 39 on the column is given up and three
            // blanks separate the comment from the values.
            out.append(values_.size() + 2 <= kCommentColumn ? kCommentColumn - values_.size() : 3, ' ');
            out.append("! ");
            out.append(entry_);
            out.append(": ");
            out.append(names_);
            out.append(note);
        }
        // The line end is written with or without comments, since each record must have a line of
        // its own.
        out.push_back('\n');
    }

private:
    // Rejects infinities and NaN. It reports through the deck and returns nothing, so its callers
    // go on adding values.
    void check_finite(double value, const std::string& where) {
        if (std::isfinite(value)) return;
        deck_.refuse(status::kInvalidValue,
                     where + ": the value " + real_text(value) + " is not a finite number, which a deck cannot hold");
    }
    // A value, or a name alone (empty value), or a value alone (empty name).
    void add(std::string_view value, std::string_view name) {
        // Values and names are kept in two strings because all the names follow all the values on
        // the finished line. The separating blank goes before an item, so neither string begins or
        // ends with one.
        if (!value.empty()) {
            if (!values_.empty()) values_.push_back(' ');
            values_.append(value);
        }
        if (name.empty()) return;
        if (!names_.empty()) names_.push_back(' ');
        names_.append(name);
    }
    // Gives the place quoted in a refusal, for example "p-y print request 2 (deflection 3)".
    std::string place(std::string_view name) const { return entry_ + " (" + std::string(name) + ")"; }

    Deck& deck_;
    std::string entry_;
    std::string values_;
    std::string names_;
};

std::string numbered(std::string_view label, int n) { return std::string(label) + " " + std::to_string(n); }

// Converts to int so that table lengths compare with the counts and capacities, which are int,
// without mixing signed and unsigned values.
int size_of(const auto& table) { return static_cast<int>(table.size()); }

// A count within its table's capacity, or a refusal.
bool within_capacity(Deck& d, int count, int capacity, const std::string& table) {
    // Tests the upper bound alone. Zero and negative counts pass, and the loops that run from 1 to
    // the count then do nothing.
    if (count <= capacity) return true;
    d.refuse(status::kCapacityExceeded,
             table + ": " + std::to_string(count) + " given, capacity " + std::to_string(capacity));
    return false;
}

// A record holding one count, then the entries it governs, entry k (from 1) written by
// `entry(k)`. A count below 1 governs no entries.
template <typename Entry>
void write_counted(Deck& d, const std::string& owner, std::string_view count_name, int count, int capacity,
                   const std::string& table, Entry entry) {
    // This has to come before the loop, because the callers' functions index their tables with k -
    // 1. When the count is too large, not even the count record is written.
    if (!within_capacity(d, count, capacity, table)) return;
    // The count is written as the model holds it, a negative one included, rather than being
    // raised to 0.
    Record(d, owner).integer(count, count_name).end();
    // Stops after the entry that caused a refusal. In nested tables the same test ends the outer
    // loop too, as both look at one deck.
    for (int k = 1; k <= count && d.ok(); ++k) entry(k);
}

// A table of the model written as a count and its entries.
template <typename T, typename Entry>
void write_table(Deck& d, const std::vector<T>& table, int capacity, const std::string& name, Entry entry) {
    // Here the count is the length of the vector, so it cannot disagree with the entries. The
    // entry function receives the element together with its number from 1, which it uses to name
    // the entry.
    write_counted(d, name, "count", size_of(table), capacity, name, [&](int n) { entry(table[n - 1], n); });
}

// The count of a table that the model keeps beside it (load cases, combinations): equal to the
// table's length, a count below 1 standing for an empty table.
bool count_matches(Deck& d, int count, int length, const std::string& table) {
    // A count of -1 with an empty table matches, as 0 equals 0, while a count of 3 with 2 entries
    // is refused. The test is needed because the set record is built from the model's own count
    // but the entries are written by the table's length.
    if (std::max(count, 0) == length) return true;
    d.refuse(status::kInvalidValue, table + ": the count is " + std::to_string(count) + " but the table holds " +
                                        std::to_string(length) + " entries");
    return false;
}

// An optional table under its switch: written only when the switch is 1, and refused when it
// has entries that the file would then not hold.
bool table_switched_on(Deck& d, int switch_value, std::size_t entries, std::string_view table,
                       std::string_view switch_name) {
    // Any value other than 1 counts as off. With the switch at 0 and no entries the result is
    // false without a refusal, and the caller leaves out the section; with 2 entries the same
    // switch gives a refusal.
    if (is(switch_value, Switch::on)) return true;
    if (entries > 0) {
        d.refuse(status::kInvalidValue, std::string(table) + ": " + std::to_string(entries) + " given, but " +
                                            std::string(switch_name) + " is " + std::to_string(switch_value) +
                                            " and the file holds the table only when it is 1");
    }
    return false;
}

// ---------------------------------------------------------------- control, cap

void write_control(Deck& d, const Model& m) {
    const ControlParameters& c = m.control;
    d.header(m, InputSection::control);
    deck::control_record(Record(d, "control"), c).end();
}

void write_pile_cap(Deck& d, const Model& m) {
    d.header(m, InputSection::pile_cap);
    deck::pile_cap_record(Record(d, "pile cap"), m.cap).end();
    const FlexibleCapParameters& f = m.flexible;
    // Below this level the file has no flexible cap record, so writing one would shift every
    // record after it.
    if (!at_least(m.control.flexible_cap, FlexibleCap::plate)) {
        // Comparing with a default-constructed object shows whether anything was set. One field
        // that differs from its default is enough for a refusal, since the file would drop it.
        if (!(f == FlexibleCapParameters{})) {
            d.refuse(status::kInvalidValue, "flexible cap record: given, but flexible_cap is " +
                                                std::to_string(m.control.flexible_cap) +
                                                " and the file holds it only when it is 1 or more");
        }
        return;
    }
    deck::flexible_cap_record(Record(d, "flexible cap"), f).end();
}

// ---------------------------------------------------------------- loads

// The first three records of a load case and of a combination.
template <typename Run>
void write_run_controls(Deck& d, const Run& c, const std::string& entry) {
    deck::run_limits_record(Record(d, entry), c).end();
    // The name is a whole line and can carry no comment of its own, so the record before it
    // announces it.
    deck::run_tolerances_record(Record(d, entry), c).end("; the name on the next line");
    d.line(c.name, entry + " (name)");
}

void write_load_case(Deck& d, const LoadCase& c, int n) {
    // This prefix starts the name of each record in the case, so a refusal deep inside reads like
    // "load case 2, distributed loads: ...".
    const std::string entry = numbered("load case", n);
    write_run_controls(d, c, entry);
    deck::load_case_options_record(Record(d, entry), c).end();
    deck::load_case_print_record(Record(d, entry), c).end();
    // Three counted groups follow one another, each with its own count record. A group without
    // entries still writes its count, which tells the reader that the next group begins.
    write_counted(d, entry, "concentrated_count", c.concentrated_count, kMaxConcentratedLoads,
                  entry + ", concentrated loads", [&](int k) {
                      deck::concentrated_load_record(Record(d, entry + ", " + numbered("concentrated load", k)),
                                                     c.concentrated[k - 1])
                          .end();
                  });
    write_counted(d, entry, "distributed_count", c.distributed_count, kMaxDistributedRefs,
                  entry + ", distributed loads", [&](int k) {
                      deck::distributed_load_record(Record(d, entry + ", " + numbered("distributed load", k)),
                                                    c.distributed[k - 1])
                          .end();
                  });
    write_counted(d, entry, "stiffness_level_count", c.stiffness_level_count, kMaxStiffnessLevels,
                  entry + ", stiffness load levels", [&](int k) {
                      Record(d, entry + ", " + numbered("stiffness level", k))
                          .real(c.stiffness_levels[k - 1], "level")
                          .end();
                  });
}

void write_load_cases(Deck& d, const Model& m) {
    d.header(m, InputSection::load_cases);
    // The capacity is tested first, so a count that is both too large and different from the
    // table's length is reported as exceeding the capacity. Both tests come before the set record,
    // which carries the count.
    if (!within_capacity(d, m.case_set.count, kMaxLoadCases, "load cases") ||
        !count_matches(d, m.case_set.count, size_of(m.load_cases), "load cases")) {
        return;
    }
    deck::load_case_set_record(Record(d, "load cases"), m.case_set).end();
    // The loop can run over the table's length because count_matches() has shown it to equal the
    // count, or both to stand for an empty table.
    for (int n = 1; n <= size_of(m.load_cases) && d.ok(); ++n) write_load_case(d, m.load_cases[n - 1], n);
}

void write_combination(Deck& d, const LoadCombination& c, int n) {
    const std::string entry = numbered("load combination", n);
    write_run_controls(d, c, entry);
    // The third value is overwritten by the member count two records later; it gets the same.
    deck::combination_factors_record(Record(d, entry), c, c.member_count).end();
    deck::combination_print_record(Record(d, entry), c).end();
    write_counted(d, entry, "member_count", c.member_count, kMaxCombinationMembers, entry + ", members",
                  [&](int k) { deck::member_record(Record(d, entry + ", " + numbered("member", k)), c.members[k - 1]).end(); });
}

void write_combinations(Deck& d, const Model& m) {
    d.header(m, InputSection::load_combinations);
    // The same pair of tests as for the load cases: this table also has its count stored beside
    // it.
    if (!within_capacity(d, m.combination_set.count, kMaxCombinations, "load combinations") ||
        !count_matches(d, m.combination_set.count, size_of(m.combinations), "load combinations")) {
        return;
    }
    deck::combination_set_record(Record(d, "load combinations"), m.combination_set).end();
    for (int n = 1; n <= size_of(m.combinations) && d.ok(); ++n) write_combination(d, m.combinations[n - 1], n);
}

void write_distributed_sets(Deck& d, const Model& m) {
    d.header(m, InputSection::distributed_load_sets);
    // Two counted levels: the number of sets, then for each set its number of points and the
    // points. The outer count comes from the vector, the inner one from the set itself.
    write_table(d, m.distributed_sets, kMaxDistributedSets, "distributed-load sets",
                [&](const DistributedLoadSet& s, int n) {
                    const std::string entry = numbered("distributed-load set", n);
                    write_counted(d, entry, "point_count", s.point_count, kMaxDistributedPoints, entry + ", points",
                                  [&](int k) {
                                      deck::distributed_point_record(Record(d, entry + ", " + numbered("point", k)),
                                                                     s.points[k - 1])
                                          .end();
                                  });
                });
}

// ---------------------------------------------------------------- piles

// The fields of a pile group row that the rows of one analysis type do not hold must be 0,
// or the file would lose them.
void check_row_form(Deck& d, const PileGroupRow& g, bool two_d, const std::string& entry) {
    struct Unheld {
        double value;
        const char* name;
    };
    // Integer codes are widened to double so that one list and one test serve both kinds of field.
    // An int fits in a double exactly, so the comparison with 0 is not affected.
    const std::vector<Unheld> unheld =
        two_d ? std::vector<Unheld>{{double(g.connection_z), "connection_z"}, {double(g.tr_curve), "tr_curve"},
                                    {g.spring_z, "spring_z"}, {g.p_factor_z, "p_factor_z"},
                                    {g.y_factor_z, "y_factor_z"}, {g.z, "z"}, {g.beta, "beta"}}
              : std::vector<Unheld>{{double(g.pile_count), "pile_count"}, {g.row_spacing, "row_spacing"}};
    for (const Unheld& u : unheld) {
        // A two-dimensional row of group 2 with beta 15 is refused as "pile group 2 (beta): 15.0
        // given". NaN is unequal to 0 and is refused here as well, while -0.0 passes.
        if (u.value != 0.0) {
            d.refuse(status::kInvalidValue, entry + " (" + u.name + "): " + real_text(u.value) + " given, but the rows of a " +
                                                (two_d ? "two" : "three") + "-dimensional analysis do not hold it");
            return;
        }
    }
}

void write_pile_groups(Deck& d, const Model& m) {
    d.header(m, InputSection::pile_group_rows);
    const int type = m.control.analysis_type;
    const bool two_d = is(type, AnalysisType::two_dimensional);
    // With any other analysis type there is no row layout to choose. An empty table then leaves
    // the section as its header line alone, without a count record.
    if (!two_d && !is(type, AnalysisType::three_dimensional)) {
        if (!m.pile_groups.empty()) {
            d.refuse(status::kInvalidValue, "pile group rows: " + std::to_string(m.pile_groups.size()) +
                                                " given, but analysis_type is " + std::to_string(type) +
                                                " and the file holds rows only for 2 or 3");
        }
        return;
    }
    write_table(d, m.pile_groups, kMaxPileGroups, "pile group rows", [&](const PileGroupRow& g, int n) {
        const std::string entry = numbered("pile group", n);
        // The result is not tested here: if the row is refused, the records below are built but
        // end() drops them, and the table's loop stops before the next row.
        check_row_form(d, g, two_d, entry);
        // Both layouts use three records for a row but different fields, so the choice must agree
        // with the flag given to check_row_form().
        if (two_d) {
            deck::pile_row_2d_codes_record(Record(d, entry), g).end();
            deck::pile_row_2d_factors_record(Record(d, entry), g).end();
            deck::pile_row_2d_place_record(Record(d, entry), g).end();
            return;
        }
        deck::pile_row_3d_codes_record(Record(d, entry), g).end();
        deck::pile_row_3d_factors_record(Record(d, entry), g).end();
        deck::pile_row_3d_place_record(Record(d, entry), g).end();
    });
}

void write_pile_properties(Deck& d, const Model& m) {
    d.header(m, InputSection::pile_properties);
    write_table(d, m.pile_properties, kMaxPileProperties, "pile properties", [&](const PileProperty& p, int n) {
        const std::string entry = numbered("pile property", n);
        // The node tables of the pile solver hold at most this many increments; the reader
        // refuses more.
        if (!within_capacity(d, p.section_count, kMaxSectionsPerProperty, entry + ", sections") ||
            !within_capacity(d, p.increments, kMaxIncrements, entry + ", increments")) {
            return;
        }
        deck::pile_property_record(Record(d, entry), p).end();
        // The section count was checked above, before it is used as an index bound. A refusal does
        // not end this loop, but the remaining records are then dropped by end().
        for (int k = 1; k <= p.section_count; ++k) {
            deck::pile_section_record(Record(d, entry + ", " + numbered("section", k)), p.sections[k - 1]).end();
        }
    });
}

void write_cross_sections(Deck& d, const Model& m) {
    d.header(m, InputSection::cross_sections);
    write_table(d, m.cross_sections, kMaxCrossSections, "cross sections", [&](const CrossSection& s, int n) {
        const std::string entry = numbered("cross section", n);
        deck::cross_section_type_record(Record(d, entry), s).end();
        // This name is a quoted value in a record, unlike the names of load cases, which are whole
        // lines. It can therefore hold apostrophes and be followed by a comment.
        Record(d, entry).text(s.name, "name").end();
        deck::cross_section_dimensions_record(Record(d, entry), s).end();
        deck::cross_section_properties_record(Record(d, entry), s).end();
    });
}

// ---------------------------------------------------------------- soil

void write_soil_layers(Deck& d, const Model& m) {
    d.header(m, InputSection::soil_layers);
    write_table(d, m.soil_layers, kMaxSoilLayers, "soil layers", [&](const SoilLayer& layer, int n) {
        const std::string entry = numbered("soil layer", n);
        deck::soil_layer_type_record(Record(d, entry), layer).end();
        deck::soil_layer_bounds_record(Record(d, entry), layer).end();
        // The two sizes are constants of the format, not data of the layer, so each layer gets the
        // same values here. The note gives the order of the two rows that follow.
        deck::soil_row_count_record(Record(d, entry), kSoilPropertyRows, kSoilPropertyValues)
            .end("; the top row, then the bottom row");
        deck::soil_values_record(Record(d, entry + ", top"), layer.at_top).end();
        deck::soil_values_record(Record(d, entry + ", bottom"), layer.at_bottom).end();
    });
}

// ---------------------------------------------------------------- optional sections

void write_py_print_requests(Deck& d, const Model& m) {
    const auto& requests = m.py_print_requests;
    // Tested before the header is written, so a section that is switched off leaves nothing in the
    // file, not even its header line.
    if (!table_switched_on(d, m.control.print_py_curves, requests.size(), "p-y curves to print", "print_py_curves")) {
        return;
    }
    d.header(m, InputSection::py_print_requests);
    write_table(d, requests, kMaxPyPrintRequests, "p-y curves to print", [&](const PyPrintRequest& q, int n) {
        const std::string entry = numbered("p-y print request", n);
        if (!within_capacity(d, q.deflection_count, kMaxPyPrintDeflections, entry + ", deflections")) return;
        deck::py_print_request_record(Record(d, entry), q).end();
        Record(d, entry)
            .integer(q.deflection_count, "deflection_count")
            .end(q.deflection_count < 1 ? "; 0: the generator's own deflections" : "");
        // Without this return, reals() would produce a record with no values and the name
        // "deflection 1 to 0", adding a line that the count does not announce.
        if (q.deflection_count < 1) return;
        // All the deflections share one record, in contrast to the curve points, which take a line
        // each.
        Record(d, entry).reals(q.deflections.data(), q.deflection_count, "deflection").end();
    });
}

// The points of a user curve (its count checked), each a record of its two values.
template <typename Curve, typename Name>
void write_points(Deck& d, const Curve& c, const std::string& entry, Name first, Name second) {
    // Does not test the capacity itself: callers must do so first, as the count bounds the index
    // into the points. A count below 1 writes nothing.
    for (int k = 1; k <= c.point_count; ++k) {
        deck::curve_point_record(Record(d, entry + ", " + numbered("point", k)), c.points[k - 1], first, second).end();
    }
}

void write_user_py_curves(Deck& d, const Model& m) {
    if (!table_switched_on(d, m.control.user_py_curves, m.py_sets.size(), "user p-y curve sets", "user_py_curves")) {
        return;
    }
    d.header(m, InputSection::user_py_curves);
    write_table(d, m.py_sets, kMaxPySets, "user p-y curve sets", [&](const PyCurveSet& s, int n) {
        const std::string entry = numbered("p-y curve set", n);
        // The return leaves the function for this one set. What ends the whole table is the
        // refusal recorded in the deck, which the loop in write_counted() sees.
        if (!within_capacity(d, s.curve_count, kMaxCurvesPerPySet, entry + ", curves")) return;
        deck::curve_set_record(Record(d, entry), s).end();
        for (int k = 1; k <= s.curve_count && d.ok(); ++k) {
            const PyCurve& c = s.curves[k - 1];
            const std::string curve = entry + ", " + numbered("curve", k);
            Record(d, curve).real(c.x, "x").end();
            // The record with x has already been appended by now. That does no harm, because the
            // text of a refused deck is not handed over.
            if (!within_capacity(d, c.point_count, kMaxPointsPerPyCurve, curve + ", points")) return;
            Record(d, curve).integer(c.point_count, "point_count").end();
            write_points(d, c, curve, "p", "y");
        }
    });
}

// Load-settlement and torque-rotation curves share one layout.
struct AxialCurveForm {
    // The views in this struct point to string literals in the two constants below. A form built
    // from temporary strings would be left with dangling views.
    InputSection section;
    std::string_view table;
    std::string_view switch_name;
    std::string_view entry;
    std::string_view first, second;
    int capacity;
};

// Serves both curve types, which need a point count, a list of points and a record function that
// accepts them. Whatever differs in wording, section or capacity comes from the form.
template <typename Curve>
void write_axial_curves(Deck& d, const Model& m, int switch_value, const std::vector<Curve>& curves,
                        const AxialCurveForm& form) {
    if (!table_switched_on(d, switch_value, curves.size(), form.table, form.switch_name)) return;
    d.header(m, form.section);
    write_table(d, curves, form.capacity, std::string(form.table), [&](const Curve& c, int n) {
        const std::string entry = numbered(form.entry, n);
        if (!within_capacity(d, c.point_count, kMaxPointsPerAxialCurve, entry + ", points")) return;
        deck::axial_curve_record(Record(d, entry), c).end();
        // The form's two names label the values in the comments, for example load and settlement,
        // and have no effect on the values.
        write_points(d, c, entry, form.first, form.second);
    });
}

void write_moment_curvature(Deck& d, const Model& m) {
    if (!table_switched_on(d, m.control.nonlinear_bending, m.mc_sets.size(), "moment-curvature sets",
                           "nonlinear_bending")) {
        return;
    }
    d.header(m, InputSection::moment_curvature_sets);
    write_table(d, m.mc_sets, kMaxMomentCurvatureSets, "moment-curvature sets", [&](const MomentCurvatureSet& s, int n) {
        const std::string entry = numbered("moment-curvature set", n);
        if (!within_capacity(d, s.curve_count, kMaxCurvesPerMomentCurvatureSet, entry + ", curves")) return;
        deck::curve_set_record(Record(d, entry), s).end();
        // Each curve has its own point count, checked inside the loop, so a refusal at one curve
        // must stop the next from being started.
        for (int k = 1; k <= s.curve_count && d.ok(); ++k) {
            const MomentCurvatureCurve& c = s.curves[k - 1];
            const std::string curve = entry + ", " + numbered("curve", k);
            Record(d, curve).real(c.axial_load, "axial_load").end();
            if (!within_capacity(d, c.point_count, kMaxPointsPerMomentCurvature, curve + ", points")) return;
            deck::moment_curvature_count_record(Record(d, curve), c).end();
            write_points(d, c, curve, "moment", "curvature");
        }
    });
}

// The switch name here is used in the refusal message alone. The switch's value is a separate
// argument of write_axial_curves(), and the two have to be kept in step.
constexpr AxialCurveForm kLoadSettlementForm{InputSection::load_settlement_curves,
                                             "load-settlement curves",
                                             "user_load_settlement",
                                             "load-settlement curve",
                                             "load",
                                             "settlement",
                                             kMaxLoadSettlementCurves};
constexpr AxialCurveForm kTorqueRotationForm{InputSection::torque_rotation_curves,
                                             "torque-rotation curves",
                                             "user_torque_rotation",
                                             "torque-rotation curve",
                                             "torque",
                                             "rotation",
                                             kMaxTorqueRotationCurves};

}  // namespace

int write_input_deck(const Model& model, std::string& deck, std::string& reason, const DeckOptions& options) {
    // The deck is built in a local string, so the caller's string stays unchanged when the model
    // is refused.
    std::string text;
    Deck d{text, options, status::kOk, {}};
    // The two title lines come first and have no section header. An empty title still takes up its
    // line.
    d.line(model.header.title, "title line 1");
    d.line(model.header.title2, "title line 2");
    // The order of these calls is the order of the sections in the file. After a refusal the later
    // writers still run, but they append nothing and cannot replace the first reason.
    write_control(d, model);
    write_pile_cap(d, model);
    write_load_cases(d, model);
    write_combinations(d, model);
    write_distributed_sets(d, model);
    write_pile_groups(d, model);
    write_pile_properties(d, model);
    write_cross_sections(d, model);
    write_soil_layers(d, model);
    write_py_print_requests(d, model);
    write_user_py_curves(d, model);
    write_axial_curves(d, model, model.control.user_load_settlement, model.ls_curves, kLoadSettlementForm);
    write_axial_curves(d, model, model.control.user_torque_rotation, model.tr_curves, kTorqueRotationForm);
    write_moment_curvature(d, model);
    // One test at the end is enough, because the deck keeps its first refusal. On success the
    // caller's reason is left as it was.
    if (!d.ok()) {
        reason = d.reason;
        return d.status;
    }
    // The deck object still refers to this string, so it must not be written to after the move.
    deck = std::move(text);
    return status::kOk;
}

// Compares the titles and the tables, but not the section headers. Two models that differ only in
// their header lines therefore count as the same input.
bool same_input_tables(const Model& a, const Model& b) {
    return a.header == b.header && a.control == b.control && a.cap == b.cap && a.flexible == b.flexible &&
           a.case_set == b.case_set && a.load_cases == b.load_cases && a.combination_set == b.combination_set &&
           a.combinations == b.combinations && a.distributed_sets == b.distributed_sets &&
           a.pile_groups == b.pile_groups && a.pile_properties == b.pile_properties &&
           a.cross_sections == b.cross_sections && a.soil_layers == b.soil_layers &&
           a.py_print_requests == b.py_print_requests && a.py_sets == b.py_sets && a.ls_curves == b.ls_curves &&
           a.tr_curves == b.tr_curves && a.mc_sets == b.mc_sets;
}

}  // namespace terva
