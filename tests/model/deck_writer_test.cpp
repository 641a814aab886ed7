// Tests of the deck writer: every input file read, written and read again gives the same
// input tables and, analysed, the same output files; randomly built models survive the trip
// through the file; a model that a file cannot hold is refused with its place named.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

#include "model/model.h"
#include "run/example_folder.h"

namespace terva {
namespace {

namespace fs = std::filesystem;
using testing::ExampleInput;

struct Read {
    std::unique_ptr<Model> model = std::make_unique<Model>();
    int status = status::kOk;
    std::string log;  // the reason of a stop
};

Read read_deck(std::string_view text) {
    Read r;
    r.status = read_input_text(text, *r.model, r.log);
    return r;
}

std::string written(const Model& model, const DeckOptions& options = {}) {
    std::string deck, reason;
    const int status = write_input_deck(model, deck, reason, options);
    EXPECT_EQ(status, status::kOk) << reason;
    return deck;
}

class DeckRoundTrip : public ::testing::TestWithParam<ExampleInput> {};

// read(write(read(file))) holds the tables and the section headers of read(file), and writing
// that again gives the same text.
TEST_P(DeckRoundTrip, TheWrittenFileReadsBackToTheSameTables) {
    const Read first = read_deck(testing::read_file(GetParam().input));
    ASSERT_EQ(first.status, status::kOk) << first.log;
    const std::string deck = written(*first.model);
    const Read second = read_deck(deck);
    ASSERT_EQ(second.status, status::kOk) << second.log << "\n" << deck;
    EXPECT_TRUE(same_input_tables(*first.model, *second.model)) << deck;
    EXPECT_EQ(first.model->section_headers, second.model->section_headers);
    EXPECT_EQ(written(*second.model), deck);
    // Without comments the same tables come back as well.
    const Read bare = read_deck(written(*first.model, DeckOptions{.comments = false}));
    ASSERT_EQ(bare.status, status::kOk) << bare.log;
    EXPECT_TRUE(same_input_tables(*first.model, *bare.model));
}

// The written file, analysed under the original's name, writes every output file byte for byte
// as the original does (its expected files), the runtime log with its READING lines included.
TEST_P(DeckRoundTrip, TheAnalysisOfTheWrittenFileWritesTheSameFiles) {
    const ExampleInput& ex = GetParam();
    const Read first = read_deck(testing::read_file(ex.input));
    ASSERT_EQ(first.status, status::kOk) << first.log;
    const fs::path dir = testing::make_input_folder("deck_" + ex.input.stem().string(), ex.input.filename(),
                                                    written(*first.model));
    const std::int32_t status = testing::run_in_folder(dir);
    EXPECT_EQ(std::to_string(status) + "\n", testing::read_file(ex.expected / "status"));
    const auto got = testing::files_written(dir, ex.input);
    auto want = testing::files_written(ex.expected, ex.input);
    want.erase("status");
    ASSERT_EQ(got.size(), want.size());
    for (const auto& [name, text] : want) {
        const auto it = got.find(name);
        ASSERT_NE(it, got.end()) << name << " not written";
        EXPECT_TRUE(it->second == text) << name << " differs at " << testing::first_difference(text, it->second);
    }
    fs::remove_all(dir);
}

std::string input_name(const ::testing::TestParamInfo<ExampleInput>& input) {
    return testing::input_test_name(input.param);
}

INSTANTIATE_TEST_SUITE_P(AllInputs, DeckRoundTrip, ::testing::ValuesIn(testing::all_inputs()), input_name);

// The inputs of the fuzz target (its seeds and every hostile input kept): each one that reads
// (with CR line ends, NUL bytes, slashes ending every record, negative counts, repeat
// factors, ...) is written and reads back to the same tables.
TEST(DeckWriter, EveryFuzzInputThatReadsComesBackFromTheFileUnchanged) {
    int read = 0;
    for (const char* folder : {"corpus", "regressions"}) {
        for (const auto& entry : fs::directory_iterator(fs::path(TERVA_TEST_DATA) / ".." / "fuzz" / folder)) {
            SCOPED_TRACE(entry.path().filename().string());
            const Read first = read_deck(testing::read_file(entry.path()));
            if (first.status != status::kOk) continue;
            ++read;
            const std::string deck = written(*first.model);
            const Read second = read_deck(deck);
            ASSERT_EQ(second.status, status::kOk) << second.log << "\n" << deck;
            EXPECT_TRUE(same_input_tables(*first.model, *second.model)) << deck;
        }
    }
    EXPECT_GE(read, 20);  // the seeds and most hostile inputs read
}

// ---------------------------------------------------------------- random models

// Builds models that the grammar holds, with values chosen to trip a writer up: texts with
// quotes, commas, slashes, asterisks and exclamation marks, reals at the ends of the double
// range, negative zero, empty tables, switches that leave their tables out. Counts are never
// negative and soil types are among the codes, since the reader refuses anything else.
class ModelGenerator {
public:
    explicit ModelGenerator(unsigned seed) : random_(seed) {}

    std::unique_ptr<Model> next() {
        auto m = std::make_unique<Model>();
        initialise_model(*m);
        m->header.title = text();
        m->header.title2 = text();
        for (std::string& h : m->section_headers) {
            if (chance(2)) h = text();
        }
        ControlParameters& c = m->control;
        c.units_system = pick(0, 4);
        c.analysis_type = chance(10) ? pick(-1, 5) : pick(2, 3);
        c.cap_embedded = pick(0, 2);
        c.flexible_cap = pick(0, 2);
        c.user_py_curves = pick(0, 2);
        c.user_load_settlement = pick(0, 2);
        c.user_torque_rotation = pick(0, 2);
        c.group_reduction = pick(0, 2);
        c.nonlinear_bending = pick(0, 2);
        c.reserved_a = integer();
        c.print_py_curves = pick(0, 2);
        c.reserved_b = integer();
        m->cap = {real(), real(), real()};
        if (c.flexible_cap >= 1) m->flexible = {real(), real(), integer(), integer(), real(), real()};

        m->case_set = {0, integer(), integer(), integer()};
        m->case_set.count = table(m->load_cases, 3, [&](LoadCase& lc) { load_case(lc); });
        m->combination_set = {0, integer(), integer(), integer()};
        m->combination_set.count = table(m->combinations, 3, [&](LoadCombination& lc) { combination(lc); });
        table(m->distributed_sets, 3, [&](DistributedLoadSet& s) {
            s.point_count = count(4);
            for (int k = 0; k < s.point_count; ++k) s.points[k] = {real(), real()};
        });
        const bool two_d = c.analysis_type == 2;
        if (two_d || c.analysis_type == 3) table(m->pile_groups, 4, [&](PileGroupRow& g) { pile_row(g, two_d); });
        table(m->pile_properties, 3, [&](PileProperty& p) {
            p = {integer(), count(3), pick(0, kMaxIncrements), real(), real(), integer(), {}};
            for (int k = 0; k < p.section_count; ++k) {
                p.sections[k] = {real(), real(), integer(), integer(), integer()};
            }
        });
        table(m->cross_sections, 3, [&](CrossSection& s) {
            s = {integer(), integer(), text(), real(), real(), real(), real(), real(), real(), real(), real(),
                 real(), real(), real(), real(), real(), real(), real(), real(), real(), real()};
        });
        table(m->soil_layers, 3, [&](SoilLayer& layer) {
            layer = {integer(), pick(1, 11), real(), real(), layer_values(), layer_values()};
        });
        if (c.print_py_curves == 1) {
            table(m->py_print_requests, 3, [&](PyPrintRequest& q) {
                q = {integer(), real(), count(4), {}};
                for (int k = 0; k < q.deflection_count; ++k) q.deflections[k] = real();
            });
        }
        if (c.user_py_curves == 1) {
            table(m->py_sets, 2, [&](PyCurveSet& s) {
                s.reserved = integer();
                s.curve_count = count(3);
                for (int k = 0; k < s.curve_count; ++k) {
                    PyCurve& curve = s.curves[k];
                    curve.x = real();
                    curve.point_count = count(4);
                    points(curve.points, curve.point_count);
                }
            });
        }
        auto axial = [&](auto& curve) {
            curve.reserved = integer();
            curve.point_count = count(4);
            points(curve.points, curve.point_count);
        };
        if (c.user_load_settlement == 1) table(m->ls_curves, 2, axial);
        if (c.user_torque_rotation == 1) table(m->tr_curves, 2, axial);
        if (c.nonlinear_bending == 1) {
            table(m->mc_sets, 2, [&](MomentCurvatureSet& s) {
                s.reserved = integer();
                s.curve_count = count(3);
                for (int k = 0; k < s.curve_count; ++k) {
                    s.curves[k].axial_load = real();
                    s.curves[k].point_count = count(4);
                    points(s.curves[k].points, s.curves[k].point_count);
                }
            });
        }
        return m;
    }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    bool chance(int one_in) { return pick(1, one_in) == 1; }

    // A count of a fixed table, 0..most.
    int count(int most) { return pick(0, most); }

    // A table of 0..most entries; returns the count written.
    template <typename T, typename Fill>
    int table(std::vector<T>& entries, int most, Fill fill) {
        const int n = count(most);
        entries.assign(static_cast<std::size_t>(n), T{});
        for (T& entry : entries) fill(entry);
        return n;
    }

    int integer() {
        switch (pick(0, 5)) {
            case 0: return INT_MIN;
            case 1: return INT_MAX;
            case 2: return std::uniform_int_distribution<int>(INT_MIN, INT_MAX)(random_);
            default: return pick(-5, 200);
        }
    }

    double real() {
        switch (pick(0, 9)) {
            case 0: return 0.0;
            case 1: return -0.0;
            case 2: return chance(2) ? DBL_MAX : -DBL_MAX;
            case 3: return chance(2) ? DBL_TRUE_MIN : DBL_MIN;
            case 4: return pick(-1000, 1000);
            case 5: return pick(-100000, 100000) / 1000.0;
            case 6: return std::nextafter(1.0, 2.0) * pick(1, 99);
            default: {
                // Any finite double: a random mantissa and exponent.
                const double mantissa = std::uniform_real_distribution<double>(-1.0, 1.0)(random_);
                return std::ldexp(mantissa, pick(-1070, 1023));
            }
        }
    }

    // A text as the reader stores it: up to 80 characters, padded with blanks; now and then a
    // control character other than the line ends and the tab (which the reader stores as a
    // blank), NUL included.
    std::string text() {
        static constexpr std::string_view kTricky = "'\"''\",/*! 1-2.5E3  ";
        std::string s;
        const int length = chance(6) ? kNameLength : pick(0, kNameLength);
        for (int i = 0; i < length; ++i) {
            char c = static_cast<char>(pick(0x20, 0x7e));
            if (chance(3)) c = kTricky[static_cast<std::size_t>(pick(0, int(kTricky.size()) - 1))];
            if (chance(40)) c = static_cast<char>(pick(0x00, 0x1f));
            if (c == '\t' || c == '\n' || c == '\r') c = '\x01';
            s.push_back(c);
        }
        s.resize(kNameLength, ' ');
        return s;
    }

    template <typename Run>
    void run_controls(Run& c) {
        c.reserved_1 = integer();
        c.reserved_2 = integer();
        c.reserved_3 = integer();
        c.loading_static = integer();
        c.cycles = integer();
        c.max_iter_foundation = integer();
        c.max_iter_pile = integer();
        c.tol_reaction = real();
        c.tol_deflection = real();
        c.load_increment = real();
        c.load_increment_min = real();
        c.name = text();
        c.print_option = integer();
        c.print_interval = integer();
        c.reserved_4 = integer();
        c.reserved_5 = integer();
    }

    void load_case(LoadCase& lc) {
        run_controls(lc);
        lc.load_type = integer();
        lc.stiffness_request = integer();
        lc.stiffness_switch_a = integer();
        lc.stiffness_switch_b = integer();
        lc.global_axial_at_head = integer();
        lc.scale_factor = real();
        lc.reserved_6 = integer();
        lc.concentrated_count = count(3);
        for (int k = 0; k < lc.concentrated_count; ++k) {
            lc.concentrated[k] = {real(), real(), real(), real(), real(), real(), real(), real(), real()};
        }
        lc.distributed_count = count(3);
        for (int k = 0; k < lc.distributed_count; ++k) {
            lc.distributed[k] = {integer(), integer(), integer(), integer(), integer(), integer(), real(), integer(), real()};
        }
        lc.stiffness_level_count = count(kMaxStiffnessLevels);
        for (int k = 0; k < lc.stiffness_level_count; ++k) lc.stiffness_levels[k] = real();
    }

    void combination(LoadCombination& lc) {
        run_controls(lc);
        lc.bending_resistance_factor = real();
        lc.shear_resistance_factor = real();
        lc.member_count = count(4);
        for (int k = 0; k < lc.member_count; ++k) lc.members[k] = {integer(), real()};
    }

    // The fields of the other analysis type's rows stay 0: the file does not hold them.
    void pile_row(PileGroupRow& g, bool two_d) {
        g.connection_y = integer();
        g.property = integer();
        g.py_set = integer();
        g.ls_curve = integer();
        g.spring_y = real();
        g.p_factor_y = real();
        g.y_factor_y = real();
        g.axial_force_factor = real();
        g.x = real();
        g.y = real();
        g.alpha = real();
        g.ground = real();
        if (two_d) {
            g.pile_count = chance(6) ? INT_MAX : pick(0, 200);
            g.row_spacing = real();
            return;
        }
        g.connection_z = integer();
        g.tr_curve = integer();
        g.spring_z = real();
        g.p_factor_z = real();
        g.y_factor_z = real();
        g.z = real();
        g.beta = real();
    }

    SoilLayerValues layer_values() {
        return {real(), real(), real(), real(), real(), real(), real(), real(), real()};
    }

    template <typename Points>
    void points(Points& p, int n) {
        for (int k = 0; k < n; ++k) p[k] = {real(), real()};
    }

    std::mt19937 random_;
};

TEST(DeckWriter, RandomModelsComeBackFromTheFileUnchanged) {
    ModelGenerator generate(20261218u);
    for (int n = 1; n <= 400; ++n) {
        SCOPED_TRACE("model " + std::to_string(n));
        const std::unique_ptr<Model> model = generate.next();
        std::string deck, reason;
        ASSERT_EQ(write_input_deck(*model, deck, reason), status::kOk) << reason;
        const Read back = read_deck(deck);
        ASSERT_EQ(back.status, status::kOk) << back.log << "\n" << deck;
        ASSERT_TRUE(same_input_tables(*model, *back.model)) << deck;
        for (int s = 0; s < kInputSections; ++s) {
            const std::string& header = model->section_headers[static_cast<std::size_t>(s)];
            // A header of a section that the file holds comes back as it was set.
            const std::string& got = back.model->section_headers[static_cast<std::size_t>(s)];
            if (!header.empty() && !got.empty()) {
                EXPECT_EQ(got, header) << "section " << s;
            }
        }
    }
}

// ---------------------------------------------------------------- the text of a file

// A small three-dimensional model: one load case of one load, one pile, one layer.
constexpr std::string_view kSmall = R"(SMALL GROUP
SECOND LINE
* CONTROL
1 3 0 0 0 0 0 0 0 0 0 0
* CAP
0 0 0
* CASES
1 0 0 0
0 0 0 1 0 100 100
0.001 1.0E-5 1.0 0.1
LATERAL 'A'
0 0 0 0 0 0 0
0 1 1.0 0
1
0.0 25000.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0
0
0
* COMBINATIONS
0 0 0 0
* SETS
0
* ROWS
1
2 2 1 0 0 0
0.0 0.0 1.0 1.0 1.0 1.0 1.0
0.0 0.0 0.0 0.0 90.0 0.0
* PROPERTIES
1
0 1 50 600.0 29.0E6 1
0.0 600.0 1 0 0
* SECTIONS
1
1 1 1
'O''NEIL PIPE'
12.75 11.75 0 0 0 0 0 0
11.2E6 19.24 361.5 361.5 0 8.1E9 3.754E6 2.886E5 0 0
* SOIL
1
0 4
0.0 720.0
2 9
0.0347 0 32 60 0 0 0 0 0
0.0347 0 34 60 0 0 0 0 0
)";

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every record is one line: its values in their shortest exact form (a real with a decimal
// point or an exponent), then at column 40, or three blanks after a longer record, a comment
// naming the entry and the fields in order; whole lines (titles, headers, names) stand as read.
TEST(DeckWriter, EveryRecordIsOneLineWithACommentNamingItsFields) {
    const Read r = read_deck(kSmall);
    ASSERT_EQ(r.status, status::kOk) << r.log;
    const std::vector<std::string> lines = lines_of(written(*r.model));
    const std::vector<std::string> want = {
        "SMALL GROUP",
        "SECOND LINE",
        "* CONTROL",
        "1 3 0 0 0 0 0 0 0 0 0 0                 ! control: units_system analysis_type cap_embedded flexible_cap"
        " user_py_curves user_load_settlement user_torque_rotation group_reduction nonlinear_bending reserved_a"
        " print_py_curves reserved_b",
        "* CAP",
        "0.0 0.0 0.0                             ! pile cap: length width thickness",
        "* CASES",
        "1 0 0 0                                 ! load cases: count case_envelope case_envelope_print"
        " case_envelope_interval",
        "0 0 0 1 0 100 100                       ! load case 1: reserved_1 reserved_2 reserved_3 loading_static"
        " cycles max_iter_foundation max_iter_pile",
        "0.001 1e-05 1.0 0.1                     ! load case 1: tol_reaction tol_deflection load_increment"
        " load_increment_min; the name on the next line",
        "LATERAL 'A'",
    };
    ASSERT_GE(lines.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(lines[i], want[i]) << "line " << i + 1;
    // A name in apostrophes, the one inside doubled; a long record's comment three blanks on.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "'O''NEIL PIPE'                          ! cross section 1: name"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "0.0 25000.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0   ! load case 1, concentrated load 1: px py mz pz my mx x y z"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "11200000.0 19.24 361.5 361.5 0.0 8.1e+09 3754000.0 288600.0 0.0 0.0   ! cross section 1: shear_modulus"
                        " area inertia_z inertia_y reserved_r1 torsional_rigidity moment_capacity shear_capacity"
                        " reserved_r2 reserved_r3"),
              lines.end());

    // Without comments a record is its values alone.
    const std::vector<std::string> bare = lines_of(written(*r.model, DeckOptions{.comments = false}));
    ASSERT_GE(bare.size(), 4u);
    EXPECT_EQ(bare[3], "1 3 0 0 0 0 0 0 0 0 0 0");
}

TEST(DeckWriter, SectionsReadWithoutAHeaderGetADescriptiveOne) {
    Read r = read_deck(kSmall);
    ASSERT_EQ(r.status, status::kOk) << r.log;
    for (std::string& h : r.model->section_headers) h.clear();
    const std::vector<std::string> lines = lines_of(written(*r.model));
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[2], "*** CONTROL PARAMETERS ***");
    EXPECT_EQ(lines[4], "*** PILE CAP: LENGTH (Y), WIDTH (Z), THICKNESS (X) ***");
}

// ---------------------------------------------------------------- refusals

TEST(DeckWriter, AModelThatAFileCannotHoldIsRefusedWithItsPlace) {
    struct Case {
        const char* name;
        std::function<void(Model&)> spoil;
        int status;
        const char* reason;
    };
    const Case cases[] = {
        {"not a finite number", [](Model& m) { m.pile_groups[0].beta = NAN; },
         status::kInvalidValue, "pile group 1 (beta): the value nan is not a finite number"},
        {"infinite load", [](Model& m) { m.load_cases[0].concentrated[0].py = INFINITY; },
         status::kInvalidValue, "load case 1, concentrated load 1 (py): the value inf"},
        {"a name longer than 80", [](Model& m) { m.cross_sections[0].name = std::string(81, 'X'); },
         status::kInvalidValue, "cross section 1 (name): the text is longer than the 80 characters"},
        {"a line break in a case name", [](Model& m) { m.load_cases[0].name = "ONE\nTWO"; },
         status::kInvalidValue, "load case 1 (name): the text holds a line end or a tab (code 10)"},
        {"a tab in a title", [](Model& m) { m.header.title = "A\tB"; },
         status::kInvalidValue, "title line 1: the text holds a line end or a tab (code 9)"},
        {"a count unlike its table", [](Model& m) { m.case_set.count = 2; },
         status::kInvalidValue, "load cases: the count is 2 but the table holds 1 entries"},
        {"a count above its capacity", [](Model& m) { m.load_cases[0].concentrated_count = kMaxConcentratedLoads + 1; },
         status::kCapacityExceeded, "load case 1, concentrated loads: 101 given, capacity 100"},
        {"more increments than a pile takes", [](Model& m) { m.pile_properties[0].increments = kMaxIncrements + 1; },
         status::kCapacityExceeded, "pile property 1, increments: 101 given, capacity 100"},
        {"too many soil layers", [](Model& m) { m.soil_layers.resize(kMaxSoilLayers + 1); },
         status::kCapacityExceeded, "soil layers: 21 given, capacity 20"},
        {"user curves under a switch of 0", [](Model& m) { m.ls_curves.resize(1); },
         status::kInvalidValue, "load-settlement curves: 1 given, but user_load_settlement is 0"},
        {"flexible cap parameters of a rigid cap", [](Model& m) { m.flexible.divisions_y = 4; },
         status::kInvalidValue, "flexible cap record: given, but flexible_cap is 0"},
        {"a three-dimensional row given a row spacing", [](Model& m) { m.pile_groups[0].row_spacing = 36.0; },
         status::kInvalidValue, "pile group 1 (row_spacing): 36.0 given, but the rows of a three-dimensional"},
        {"a two-dimensional row given a z", [](Model& m) {
             m.control.analysis_type = 2;
             PileGroupRow& g = m.pile_groups[0];
             g.connection_z = 0;
             g.p_factor_z = g.y_factor_z = g.beta = 0.0;
             g.z = 12.0;
         },
         status::kInvalidValue, "pile group 1 (z): 12.0 given, but the rows of a two-dimensional"},
        {"rows under an analysis type without rows", [](Model& m) { m.control.analysis_type = 4; },
         status::kInvalidValue, "pile group rows: 1 given, but analysis_type is 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Read r = read_deck(kSmall);
        ASSERT_EQ(r.status, status::kOk) << r.log;
        c.spoil(*r.model);
        std::string deck = "untouched", reason;
        EXPECT_EQ(write_input_deck(*r.model, deck, reason), c.status);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_EQ(deck, "untouched");
    }
}

}  // namespace
}  // namespace terva
