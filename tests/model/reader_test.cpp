// Tests of the input data file reader: the free-format records, the grammar of the sections,
// the READING log and every way reading can stop.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/context.h"
#include "model/input_files.h"
#include "model/model.h"

namespace terva {
namespace {

// A context whose runtime file writes into a string.
struct Run {
    AnalysisContext ctx;
    std::string log;
    int status = status::kOk;
};

std::unique_ptr<Run> new_run() {
    auto run = std::make_unique<Run>();
    initialise_context(run->ctx);
    run->ctx.files.runtime.memory = &run->log;
    return run;
}

void read(Run& run, std::string_view text) {
    read_input_data(run.ctx.model, run.ctx.files, text, run.status);
}

std::unique_ptr<Run> read_text(std::string_view text) {
    auto run = new_run();
    read(*run, text);
    return run;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string padded(std::string_view text, std::size_t width = 80) {
    std::string s(text);
    s.resize(width, ' ');
    return s;
}

std::string reading(std::string_view header) {
    return "     READING " + padded(header);
}

// The text with the first occurrence of `from` replaced by `to`.
std::string with(std::string text, std::string_view from, std::string_view to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "fixture has no '" << from << "'";
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The first `count` lines of a text.
std::string first_lines(std::string_view text, int count) {
    std::size_t end = 0;
    for (int i = 0; i < count; ++i) end = text.find('\n', end) + 1;
    return std::string(text.substr(0, end));
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A small three-dimensional file with every switch 0: one load case, one pile, one soil layer.
// Line numbers used by the error table: 4 control record, 6 pile cap, 8 load case set,
// 9-17 load case 1, 23 pile row count, 24-26 pile row 1, 29 pile property 1, 34 section name,
// 38 soil layer count, 39-43 soil layer 1.
constexpr std::string_view kBase = R"(MINIMAL THREE-DIMENSIONAL GROUP
SECOND TITLE LINE
* CONTROL
1 3 0 0 0 0 0 0 0 7 0 9
* PILE CAP
96.0 96.0 36.0
* LOAD CASES
1 0 0 0
0 0 0 1 1 100 100
0.001 1.0E-5 1.0 0.1
LATERAL LOAD
0 0 0 0 0 0 0
2 5 1.0 0
1
300000.0 25000.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0
0
0
* LOAD COMBINATIONS
0 0 0 0
* DISTRIBUTED LOAD SETS
0
* PILE GROUP ROWS
1
2 2 1 0 0 0
0.0 0.0 1.0 1.0 1.0 1.0 1.0
0.0 0.0 0.0 0.0 0.0 0.0
* PILE PROPERTIES
1
0 1 50 600.0 29.0E6 1
0.0 600.0 1 0 0
* CROSS SECTIONS
1
1 1 1
'PIPE 12.75 X 0.50'
12.75 11.75 0 0 0 0 0 0
11.2E6 19.24 361.5 361.5 0 8.1E9 3.75E6 2.89E5 0 0
* SOIL LAYERS
1
0 4
0.0 720.0
2 9
0.0347 0 34 60 0 0 0 0 0
0.0347 0 34 60 0 0 0 0 0
)";
constexpr std::string_view kBaseControl = "1 3 0 0 0 0 0 0 0 7 0 9";
constexpr std::string_view kNotRead = "* LINES AFTER THE LAST SECTION ARE NOT READ\nnot a number\n";

// ---------------------------------------------------------------- complete files

TEST(ReadInputData, ReadsCompleteThreeDimensionalFile) {
    auto run = read_text(file_text(TERVA_TEST_DATA "/reader_full_3d.dat"));
    ASSERT_EQ(run->status, status::kOk) << run->log;
    const AnalysisContext& c = run->ctx;
    // Every expected value below is written in tests/data/reader_full_3d.dat.
    EXPECT_EQ(c.model.header.title,
              padded("FOUR-PILE GROUP, 12.75 IN STEEL PIPE PILES, SOFT CLAY OVER SAND"));
    EXPECT_EQ(c.model.header.title2, padded("BRIDGE PIER 3 - SERVICE AND WIND LOADS WITH USER CURVES"));

    const ControlParameters& k = c.model.control;
    EXPECT_EQ(k.units_system, 1);
    EXPECT_EQ(k.analysis_type, 3);
    EXPECT_EQ(k.flexible_cap, 0);
    EXPECT_EQ(k.user_py_curves, 1);
    EXPECT_EQ(k.user_load_settlement, 1);
    EXPECT_EQ(k.user_torque_rotation, 1);
    EXPECT_EQ(k.group_reduction, 1);
    EXPECT_EQ(k.nonlinear_bending, 1);
    EXPECT_EQ(k.print_py_curves, 1);
    // English units print lengths in inches and forces in pounds.
    EXPECT_EQ(c.model.units.length_label, " IN");
    EXPECT_EQ(c.model.units.force_label, "LBS");
    EXPECT_TRUE(c.model.summary_repeats_load_settlement);
    EXPECT_TRUE(c.model.summary_repeats_user_py);

    EXPECT_DOUBLE_EQ(c.model.cap.length, 120.0);
    EXPECT_DOUBLE_EQ(c.model.cap.width, 120.0);
    EXPECT_DOUBLE_EQ(c.model.cap.thickness, 48.0);

    EXPECT_EQ(c.model.case_set.count, 2);
    EXPECT_EQ(c.model.case_set.case_envelope_interval, 5);
    ASSERT_EQ(c.model.load_cases.size(), 2u);
    const LoadCase& c1 = c.model.load_cases[0];
    EXPECT_EQ(c1.loading_static, 1);
    EXPECT_DOUBLE_EQ(c1.load_increment, 0.25);
    EXPECT_EQ(c1.name, padded("DEAD PLUS LIVE, STATIC"));
    EXPECT_EQ(c1.print_option, 2);
    EXPECT_EQ(c1.concentrated_count, 1);
    EXPECT_DOUBLE_EQ(c1.concentrated[0].px, 400000.0);
    EXPECT_DOUBLE_EQ(c1.concentrated[0].py, 20000.0);
    EXPECT_EQ(c1.distributed_count, 0);
    EXPECT_EQ(c1.stiffness_level_count, 0);
    const LoadCase& c2 = c.model.load_cases[1];
    EXPECT_EQ(c2.loading_static, 0);
    EXPECT_EQ(c2.cycles, 100);
    EXPECT_EQ(c2.max_iter_pile, 150);
    EXPECT_EQ(c2.name, padded("WIND, CYCLIC, 100 CYCLES"));
    EXPECT_EQ(c2.load_type, 4);
    EXPECT_EQ(c2.stiffness_request, 1);
    const ConcentratedLoad& p = c2.concentrated[0];
    EXPECT_DOUBLE_EQ(p.mz, 600000.0);
    EXPECT_DOUBLE_EQ(p.pz, 15000.0);
    EXPECT_DOUBLE_EQ(p.my, -180000.0);
    EXPECT_DOUBLE_EQ(p.mx, 90000.0);
    ASSERT_EQ(c2.distributed_count, 1);
    EXPECT_EQ(c2.distributed[0].axis, 1);
    EXPECT_EQ(c2.distributed[0].last_pile, 4);
    EXPECT_EQ(c2.distributed[0].set_y, 1);
    EXPECT_DOUBLE_EQ(c2.distributed[0].factor_y, 1.0);
    ASSERT_EQ(c2.stiffness_level_count, 3);
    EXPECT_DOUBLE_EQ(c2.stiffness_levels[0], 0.25);
    EXPECT_DOUBLE_EQ(c2.stiffness_levels[2], 1.0);

    ASSERT_EQ(c.model.combinations.size(), 1u);
    const LoadCombination& m = c.model.combinations[0];
    EXPECT_EQ(m.name, padded("1.2 DEAD PLUS 1.6 WIND"));
    EXPECT_DOUBLE_EQ(m.bending_resistance_factor, 0.9);
    EXPECT_DOUBLE_EQ(m.shear_resistance_factor, 0.75);
    EXPECT_EQ(m.print_interval, 5);
    ASSERT_EQ(m.member_count, 2);
    EXPECT_EQ(m.members[1].case_number, 2);
    EXPECT_DOUBLE_EQ(m.members[1].case_factor, 1.6);

    ASSERT_EQ(c.model.distributed_sets.size(), 1u);
    EXPECT_EQ(c.model.distributed_sets[0].point_count, 3);
    EXPECT_DOUBLE_EQ(c.model.distributed_sets[0].points[1].depth, 60.0);
    EXPECT_DOUBLE_EQ(c.model.distributed_sets[0].points[1].load, 50.0);

    ASSERT_EQ(c.model.pile_groups.size(), 4u);
    const PileGroupRow& g1 = c.model.pile_groups[0];
    EXPECT_EQ(g1.connection_z, 2);
    EXPECT_EQ(g1.tr_curve, 1);
    EXPECT_DOUBLE_EQ(g1.y_factor_z, 1.0);
    EXPECT_DOUBLE_EQ(g1.y, -36.0);
    EXPECT_DOUBLE_EQ(g1.z, -36.0);
    EXPECT_DOUBLE_EQ(g1.alpha, 9.46);
    EXPECT_DOUBLE_EQ(g1.beta, 180.0);
    EXPECT_DOUBLE_EQ(c.model.pile_groups[3].z, 36.0);

    ASSERT_EQ(c.model.pile_properties.size(), 1u);
    const PileProperty& pp = c.model.pile_properties[0];
    EXPECT_EQ(pp.increments, 60);
    EXPECT_DOUBLE_EQ(pp.length, 600.0);
    EXPECT_DOUBLE_EQ(pp.modulus, 29.0e6);
    EXPECT_EQ(pp.pile_type, 1);
    ASSERT_EQ(pp.section_count, 1);
    EXPECT_DOUBLE_EQ(pp.sections[0].to, 600.0);
    EXPECT_EQ(pp.sections[0].bending_set_z, 1);

    ASSERT_EQ(c.model.cross_sections.size(), 1u);
    const CrossSection& s = c.model.cross_sections[0];
    EXPECT_EQ(s.section_type, 1);
    EXPECT_EQ(s.name, padded("PIPE 12.75 X 0.50"));
    EXPECT_DOUBLE_EQ(s.inner_diameter, 11.75);
    EXPECT_DOUBLE_EQ(s.inertia_y, 361.5);
    EXPECT_DOUBLE_EQ(s.torsional_rigidity, 8.10e9);
    EXPECT_DOUBLE_EQ(s.shear_capacity, 2.886e5);

    ASSERT_EQ(c.model.soil_layers.size(), 2u);
    EXPECT_EQ(c.model.soil_layers[0].soil_type, 1);
    EXPECT_DOUBLE_EQ(c.model.soil_layers[0].at_bottom.cohesion, 4.17);
    EXPECT_DOUBLE_EQ(c.model.soil_layers[0].at_top.strain50, 0.02);
    EXPECT_DOUBLE_EQ(c.model.soil_layers[1].top, 120.0);
    EXPECT_DOUBLE_EQ(c.model.soil_layers[1].at_bottom.friction_angle, 34.0);
    EXPECT_DOUBLE_EQ(c.model.soil_layers[1].at_top.subgrade_modulus, 60.0);

    ASSERT_EQ(c.model.py_print_requests.size(), 2u);
    EXPECT_EQ(c.model.py_print_requests[0].deflection_count, 4);
    EXPECT_DOUBLE_EQ(c.model.py_print_requests[0].deflections[3], 2.0);
    EXPECT_EQ(c.model.py_print_requests[1].group, 3);
    EXPECT_EQ(c.model.py_print_requests[1].deflection_count, 0);

    ASSERT_EQ(c.model.py_sets.size(), 1u);
    ASSERT_EQ(c.model.py_sets[0].curve_count, 2);
    const PyCurve& pc = c.model.py_sets[0].curves[1];
    EXPECT_DOUBLE_EQ(pc.x, 120.0);
    ASSERT_EQ(pc.point_count, 5);
    EXPECT_DOUBLE_EQ(pc.points[4].a, 1600.0);
    EXPECT_DOUBLE_EQ(pc.points[4].b, 3.0);

    ASSERT_EQ(c.model.ls_curves.size(), 1u);
    ASSERT_EQ(c.model.ls_curves[0].point_count, 6);
    EXPECT_DOUBLE_EQ(c.model.ls_curves[0].points[5].a, 190000.0);
    ASSERT_EQ(c.model.tr_curves.size(), 1u);
    ASSERT_EQ(c.model.tr_curves[0].point_count, 5);
    EXPECT_DOUBLE_EQ(c.model.tr_curves[0].points[4].b, 0.05);

    ASSERT_EQ(c.model.mc_sets.size(), 1u);
    ASSERT_EQ(c.model.mc_sets[0].curve_count, 2);
    // The point-count records hold "1 5" and "2 5": the second value is the count.
    EXPECT_EQ(c.model.mc_sets[0].curves[0].point_count, 5);
    const MomentCurvatureCurve& mc = c.model.mc_sets[0].curves[1];
    EXPECT_DOUBLE_EQ(mc.axial_load, 100000.0);
    ASSERT_EQ(mc.point_count, 5);
    EXPECT_DOUBLE_EQ(mc.points[4].a, 3.56e6);
    EXPECT_DOUBLE_EQ(mc.points[4].b, 2.5e-3);
}

TEST(ReadInputData, LogsTitleAndEverySectionHeader) {
    auto run = read_text(file_text(TERVA_TEST_DATA "/reader_full_3d.dat"));
    ASSERT_EQ(run->status, status::kOk);
    // Title line 1 indented by twelve blanks, two empty lines, the title marker, then one
    // line per header: five blanks, "READING " and the 80 characters of the header line.
    const std::vector<std::string> expected = {
        "            " + padded("FOUR-PILE GROUP, 12.75 IN STEEL PIPE PILES, SOFT CLAY OVER SAND"),
        "",
        "",
        "     READING * TITLE AND VERSION",
        reading("* CONTROL PARAMETERS"),
        reading("* PILE CAP: LENGTH, WIDTH, THICKNESS"),
        reading("* LOAD CASES"),
        reading("* LOAD COMBINATIONS"),
        reading("* DISTRIBUTED LOAD SETS: DEPTH, LOAD PER UNIT LENGTH"),
        reading("* PILE GROUP ROWS"),
        reading("* PILE PROPERTIES"),
        reading("* CROSS SECTIONS"),
        reading("* SOIL LAYERS"),
        reading("* P-Y CURVES TO PRINT"),
        reading("* USER P-Y CURVES"),
        reading("* LOAD-SETTLEMENT CURVES"),
        reading("* TORQUE-ROTATION CURVES"),
        reading("* MOMENT-CURVATURE SETS"),
    };
    EXPECT_EQ(lines_of(run->log), expected);
}

// Pile rows of a two-dimensional file have five, five and four values.
TEST(ReadInputData, ReadsTwoDimensionalPileRows) {
    constexpr std::string_view kTwoD = R"(TWO-PILE BENT, BORED PILES IN STIFF CLAY
SI UNITS
* CONTROL
2 2 0 0 0 0 0 0 0 0 0 0
* PILE CAP
0.0 0.0 0.0
* LOAD CASES
1 0 0 0
0 0 0 1 1 100 100
0.001 1.0E-5 1.0 0.1
VERTICAL AND LATERAL
0 0 0 0 0 0 0
1 1 1.0 0
1
1200.0 150.0 80.0 0 0 0 0 0 0
0
0
* LOAD COMBINATIONS
0 0 0 0
* DISTRIBUTED LOAD SETS
0
* PILE GROUP ROWS
2
2 3 1 0 0
0.0 1.8 0.8 1.0 1.0
0.0 -1.2 0.0 0.5
3 3 1 0 0
5.0E4 1.8 0.7 1.0 0.9
0.0 1.2 14.04 0.5
* PILE PROPERTIES
1
0 1 60 15.0 2.5E7 2
0.0 15.0 1 0 0
* CROSS SECTIONS
1
0 0 0
'BORED PILE 0.6 M'
0.6 0 0 0 0 0 0 0
0 0.283 6.36E-3 6.36E-3 0 0 0 0 0 0
* SOIL LAYERS
1
0 3
0.0 20.0
2 9
9.0 60.0 0 0 0 0.007 0 0 0
9.0 90.0 0 0 0 0.005 0 0 0
)";
    auto run = read_text(kTwoD);
    ASSERT_EQ(run->status, status::kOk) << run->log;
    const AnalysisContext& c = run->ctx;
    // SI units print lengths in metres.
    EXPECT_EQ(c.model.units.length_label, "  M");
    ASSERT_EQ(c.model.pile_groups.size(), 2u);
    const PileGroupRow& g = c.model.pile_groups[1];  // values from the second row of kTwoD
    EXPECT_EQ(g.connection_y, 3);
    EXPECT_EQ(g.pile_count, 3);
    EXPECT_EQ(g.property, 1);
    EXPECT_DOUBLE_EQ(g.spring_y, 5.0e4);
    EXPECT_DOUBLE_EQ(g.row_spacing, 1.8);
    EXPECT_DOUBLE_EQ(g.p_factor_y, 0.7);
    EXPECT_DOUBLE_EQ(g.axial_force_factor, 0.9);
    EXPECT_DOUBLE_EQ(g.y, 1.2);
    EXPECT_DOUBLE_EQ(g.alpha, 14.04);
    EXPECT_DOUBLE_EQ(g.ground, 0.5);
    // Fields of the three-dimensional form are not in a 2D row.
    EXPECT_EQ(g.connection_z, 0);
    EXPECT_EQ(g.tr_curve, 0);
    EXPECT_DOUBLE_EQ(g.z, 0.0);
    EXPECT_DOUBLE_EQ(g.beta, 0.0);
    // The next section lines up: the property record follows the last row.
    ASSERT_EQ(c.model.pile_properties.size(), 1u);
    EXPECT_EQ(c.model.pile_properties[0].increments, 60);
    EXPECT_EQ(c.model.pile_properties[0].pile_type, 2);
    EXPECT_DOUBLE_EQ(c.model.soil_layers[0].at_bottom.cohesion, 90.0);
}

// An analysis type other than 2 or 3 has the pile-row header and no records.
TEST(ReadInputData, OtherAnalysisTypeHasNoPileRows) {
    std::string text = with(std::string(kBase), kBaseControl, "1 4 0 0 0 0 0 0 0 7 0 9");
    text = with(text,
                "* PILE GROUP ROWS\n1\n2 2 1 0 0 0\n0.0 0.0 1.0 1.0 1.0 1.0 1.0\n"
                "0.0 0.0 0.0 0.0 0.0 0.0\n",
                "* PILE GROUP ROWS\n");
    auto run = read_text(text);
    ASSERT_EQ(run->status, status::kOk) << run->log;
    EXPECT_TRUE(run->ctx.model.pile_groups.empty());
    EXPECT_EQ(run->ctx.model.pile_properties.size(), 1u);
    EXPECT_EQ(run->ctx.model.soil_layers.size(), 1u);
}

// ---------------------------------------------------------------- free-format records

// Forms of one record. The pile cap record is preset to (1, 2, 3) and reserved_a and
// reserved_b of the control record to (-1, -2) before reading, so that values left unchanged
// by a null, a slash or a short record are seen. Expected values come from the written
// record read by the list-directed rules; kBase writes 7 and 9 for reserved_a and reserved_b.
TEST(ReadInputData, ReadsFreeFormatForms) {
    struct Row {
        const char* name;
        std::string_view from;
        std::string_view to;
        double length, width, thickness;
        int reserved_a, reserved_b;
    };
    const Row rows[] = {
        {"blanks", "96.0 96.0 36.0", "12.0 24.0 36.0", 12, 24, 36, 7, 9},
        {"commas with blanks", "96.0 96.0 36.0", "12.0, 24.0 ,36.0", 12, 24, 36, 7, 9},
        {"record over three lines", "96.0 96.0 36.0", "12.0\n24.0\n36.0", 12, 24, 36, 7, 9},
        {"tabs and an empty line", "96.0 96.0 36.0", "\t12.0\t24.0\n\n\t36.0", 12, 24, 36, 7, 9},
        {"integer and exponent forms", "96.0 96.0 36.0", "12 2.4E1 3.6D1", 12, 24, 36, 7, 9},
        {"signs, lower case, bare point", "96.0 96.0 36.0", "+1.2d+1 240e-1 .36E2",
         12, 24, 36, 7, 9},
        {"exponent with a sign only", "96.0 96.0 36.0", "1.2+1 2.4+1 -3.6-1", 12, 24, -0.36, 7, 9},
        {"repeat", "96.0 96.0 36.0", "3*12.0", 12, 12, 12, 7, 9},
        {"repeated nulls", "96.0 96.0 36.0", "2* 36.0", 1, 2, 36, 7, 9},
        {"null between commas", "96.0 96.0 36.0", "12.0,,36.0", 12, 2, 36, 7, 9},
        {"null first in the record", "96.0 96.0 36.0", ",24.0,36.0", 1, 24, 36, 7, 9},
        {"slash keeps the rest", "96.0 96.0 36.0", "12.0 / 99.0", 12, 2, 3, 7, 9},
        {"slash after a repeat", "96.0 96.0 36.0", "2*5.0/", 5, 5, 3, 7, 9},
        {"extra values ignored", "96.0 96.0 36.0", "12.0 24.0 36.0 48.0 abc", 12, 24, 36, 7, 9},
        {"control record six per line", kBaseControl, "1 3 0 0 0 0\n0 0 0 7 0 9", 96, 96, 36, 7, 9},
        {"control record with a repeat", kBaseControl, "1 3 7*0 7 0 9", 96, 96, 36, 7, 9},
        {"control record ended by a slash", kBaseControl, "1 3 0 0 0 0 0 0 0 /",
         96, 96, 36, -1, -2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto run = new_run();
        run->ctx.model.cap = PileCap{1.0, 2.0, 3.0};
        run->ctx.model.control.reserved_a = -1;
        run->ctx.model.control.reserved_b = -2;
        read(*run, with(std::string(kBase), row.from, row.to));
        ASSERT_EQ(run->status, status::kOk) << run->log;
        EXPECT_DOUBLE_EQ(run->ctx.model.cap.length, row.length);
        EXPECT_DOUBLE_EQ(run->ctx.model.cap.width, row.width);
        EXPECT_DOUBLE_EQ(run->ctx.model.cap.thickness, row.thickness);
        EXPECT_EQ(run->ctx.model.control.analysis_type, 3);
        EXPECT_EQ(run->ctx.model.control.reserved_a, row.reserved_a);
        EXPECT_EQ(run->ctx.model.control.reserved_b, row.reserved_b);
        // The records after it are read in step.
        ASSERT_EQ(run->ctx.model.load_cases.size(), 1u);
        EXPECT_EQ(run->ctx.model.load_cases[0].max_iter_pile, 100);
        EXPECT_EQ(run->ctx.model.soil_layers.size(), 1u);
    }
}

// Values after a record's last item, on its last line, do not shift the next record.
TEST(ReadInputData, IgnoresValuesAfterTheLastItem) {
    std::string text =
        with(std::string(kBase), "* LOAD CASES\n1 0 0 0", "* LOAD CASES\n1 0 0 0 5 6");
    text = with(text, "0 0 0 1 1 100 100", "0 0 0 1 1 100 100 8 8 8");
    auto run = read_text(text);
    ASSERT_EQ(run->status, status::kOk) << run->log;
    const LoadCase& c = run->ctx.model.load_cases[0];
    EXPECT_EQ(c.reserved_1, 0);               // not the 5 left on the set record
    EXPECT_DOUBLE_EQ(c.tol_reaction, 0.001);  // not the 8 left on record 1
    EXPECT_EQ(c.name, padded("LATERAL LOAD"));
}

// Titles, headers and names are the first 80 characters of their line; CR of a CRLF line end
// is not part of any value.
TEST(ReadInputData, TextLinesTakeEightyCharacters) {
    const std::string long_title(85, 'T');
    std::string text = with(std::string(kBase), "MINIMAL THREE-DIMENSIONAL GROUP", long_title);
    std::string crlf;
    for (char ch : text) {
        if (ch == '\n') crlf += '\r';
        crlf += ch;
    }
    auto run = read_text(crlf);
    ASSERT_EQ(run->status, status::kOk) << run->log;
    EXPECT_EQ(run->ctx.model.header.title, std::string(80, 'T'));
    EXPECT_EQ(run->ctx.model.header.title2, padded("SECOND TITLE LINE"));
    EXPECT_EQ(run->ctx.model.load_cases[0].name, padded("LATERAL LOAD"));
    EXPECT_EQ(run->ctx.model.cross_sections[0].name, padded("PIPE 12.75 X 0.50"));
    EXPECT_DOUBLE_EQ(run->ctx.model.soil_layers[0].at_bottom.subgrade_modulus, 60.0);
    EXPECT_EQ(run->log.find('\r'), std::string::npos);
}

// The cross-section name is a free-format text value: quoted (with a doubled quote standing
// for one) or a bare run without blanks, commas or slashes; stored in 80 characters.
TEST(ReadInputData, ReadsCrossSectionNames) {
    struct Row {
        const char* name;
        std::string to;
        std::string expected;
    };
    const std::string ninety(90, 'N');
    const Row rows[] = {
        {"apostrophes", "'HP 14 X 89'", "HP 14 X 89"},
        {"quotation marks", "\"HP 14 X 89\"", "HP 14 X 89"},
        {"doubled quote", "'O''NEILL PIPE'", "O'NEILL PIPE"},
        {"leading blanks inside quotes", "'  PIPE'", "  PIPE"},
        {"bare", "HP14X89", "HP14X89"},
        {"bare, rest of line ignored", "HP14X89, 12.75 11.75", "HP14X89"},
        {"bare ends at a slash", "PIPE/16", "PIPE"},
        {"slash leaves the name blank", "/", ""},
        {"longer than 80 characters", "'" + ninety + "'", std::string(80, 'N')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto run = read_text(with(std::string(kBase), "'PIPE 12.75 X 0.50'", row.to));
        ASSERT_EQ(run->status, status::kOk) << run->log;
        EXPECT_EQ(run->ctx.model.cross_sections[0].name, padded(row.expected));
        EXPECT_DOUBLE_EQ(run->ctx.model.cross_sections[0].diameter, 12.75);  // next record in step
    }
}

// The first value of a cross section's first record goes into `reserved` and the second
// replaces it at once; the third is the section type.
TEST(ReadInputData, CrossSectionFirstValueIsOverwritten) {
    struct Row {
        const char* name;
        const char* record;
        int reserved, section_type;
    };
    const Row rows[] = {
        {"second value replaces the first", "7 1 3", 1, 3},
        {"null second value leaves the first", "7,,3", 7, 3},
        {"slash after the first value", "7 /", 7, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto run = read_text(
            with(std::string(kBase), "1\n1 1 1\n", std::string("1\n") + row.record + "\n"));
        ASSERT_EQ(run->status, status::kOk) << run->log;
        EXPECT_EQ(run->ctx.model.cross_sections[0].reserved, row.reserved);
        EXPECT_EQ(run->ctx.model.cross_sections[0].section_type, row.section_type);
    }
}

// ---------------------------------------------------------------- grammar quirks

// The integer after the two resistance factors does not govern anything: the separate
// member-count record says how many member records follow.
TEST(ReadInputData, CombinationThirdValueHasNoEffect) {
    auto run = read_text(with(std::string(kBase), "* LOAD COMBINATIONS\n0 0 0 0\n",
                              "* LOAD COMBINATIONS\n1 0 0 0\n"
                              "0 0 0 1 1 100 100\n"
                              "0.001 1.0E-5 1.0 0.1\n"
                              "1.25 LATERAL\n"
                              "0.9 0.75 5\n"
                              "2 5 0 0\n"
                              "1\n"
                              "1 1.25\n"));
    ASSERT_EQ(run->status, status::kOk) << run->log;
    const LoadCombination& m = run->ctx.model.combinations.at(0);
    EXPECT_EQ(m.name, padded("1.25 LATERAL"));
    EXPECT_DOUBLE_EQ(m.bending_resistance_factor, 0.9);
    EXPECT_DOUBLE_EQ(m.shear_resistance_factor, 0.75);
    EXPECT_EQ(m.print_option, 2);
    EXPECT_EQ(m.print_interval, 5);
    EXPECT_EQ(m.member_count, 1);
    EXPECT_EQ(m.members[0].case_number, 1);
    EXPECT_DOUBLE_EQ(m.members[0].case_factor, 1.25);
    EXPECT_EQ(m.members[1].case_number, 0);
    EXPECT_EQ(run->ctx.model.pile_groups.size(), 1u);  // the sections after it line up
}

// A load case with no loads is its five fixed records and three records of a single 0.
TEST(ReadInputData, LoadCaseWithoutLoads) {
    auto run = read_text(with(std::string(kBase), "* LOAD CASES\n1 0 0 0\n",
                              "* LOAD CASES\n2 0 0 0\n"
                              "0 0 0 1 1 50 60\n"
                              "0.002 2.0E-5 0.5 0.05\n"
                              "DEAD LOAD ONLY\n"
                              "0 0 0 0 0 0 0\n"
                              "0 1 1.0 0\n"
                              "0\n"
                              "0\n"
                              "0\n"));
    ASSERT_EQ(run->status, status::kOk) << run->log;
    ASSERT_EQ(run->ctx.model.load_cases.size(), 2u);
    const LoadCase& c1 = run->ctx.model.load_cases[0];
    EXPECT_EQ(c1.max_iter_pile, 60);
    EXPECT_EQ(c1.name, padded("DEAD LOAD ONLY"));
    EXPECT_EQ(c1.concentrated_count, 0);
    EXPECT_EQ(c1.distributed_count, 0);
    EXPECT_EQ(c1.stiffness_level_count, 0);
    const LoadCase& c2 = run->ctx.model.load_cases[1];  // kBase's case follows
    EXPECT_EQ(c2.name, padded("LATERAL LOAD"));
    EXPECT_EQ(c2.concentrated_count, 1);
    EXPECT_DOUBLE_EQ(c2.concentrated[0].px, 300000.0);
}

// The flexible-cap record follows the cap record when flexible_cap is 1 or 2, in a planar
// model too (which then analyses the cap as rigid, with a warning).
TEST(ReadInputData, FlexibleCapRecord) {
    for (const char* control : {"1 3 0 2 0 0 0 0 0 7 0 9", "1 3 0 1 0 0 0 0 0 7 0 9", "1 2 0 1 0 0 0 0 0 7 0 9"}) {
        SCOPED_TRACE(control);
        std::string text = with(std::string(kBase), kBaseControl, control);
        text = with(text, "96.0 96.0 36.0\n", "96.0 96.0 36.0\n48.0 -48.0 8 6 3.6E6 0.2\n");
        auto run = read_text(text);
        ASSERT_EQ(run->status, status::kOk) << run->log;
        const FlexibleCapParameters& f = run->ctx.model.flexible;
        EXPECT_DOUBLE_EQ(f.cap_center_y, 48.0);
        EXPECT_DOUBLE_EQ(f.cap_center_z, -48.0);
        EXPECT_EQ(f.divisions_y, 8);
        EXPECT_EQ(f.divisions_z, 6);
        EXPECT_DOUBLE_EQ(f.plate_modulus, 3.6e6);
        EXPECT_DOUBLE_EQ(f.plate_poisson, 0.2);
        EXPECT_EQ(run->ctx.model.load_cases.size(), 1u);
    }
}

// Each optional section is read exactly when its switch is 1 and nothing after the last
// section called for is read (every row ends with lines that would not parse).
TEST(ReadInputData, OptionalSectionsFollowTheirSwitches) {
    struct Row {
        const char* name;
        const char* control;
        const char* sections;
        const char* last_header;
        std::size_t print, py, ls, tr, mc;  // expected table sizes
    };
    const Row rows[] = {
        {"all switches 0", "1 3 0 0 0 0 0 0 0 7 0 9", "", "* SOIL LAYERS", 0, 0, 0, 0, 0},
        {"p-y curves to print", "1 3 0 0 0 0 0 0 0 7 1 9", "* P-Y PRINT\n1\n1 24.0\n0\n",
         "* P-Y PRINT", 1, 0, 0, 0, 0},
        {"user p-y curves", "1 3 0 0 1 0 0 0 0 7 0 9",
         "* USER P-Y\n1\n0 1\n0.0\n2\n0.0 0.0\n100.0 1.0\n", "* USER P-Y", 0, 1, 0, 0, 0},
        {"load-settlement curves", "1 3 0 0 0 1 0 0 0 7 0 9",
         "* LOAD-SETTLEMENT\n1\n0 2\n0.0 0.0\n100000.0 0.5\n", "* LOAD-SETTLEMENT", 0, 0, 1, 0, 0},
        {"torque-rotation curves", "1 3 0 0 0 0 1 0 0 7 0 9",
         "* TORQUE-ROTATION\n1\n0 2\n0.0 0.0\n5.0E5 0.01\n", "* TORQUE-ROTATION", 0, 0, 0, 1, 0},
        {"moment-curvature sets", "1 3 0 0 0 0 0 0 1 7 0 9",
         "* MOMENT-CURVATURE\n1\n0 1\n0.0\n0 2\n0.0 0.0\n3.0E6 1.0E-3\n", "* MOMENT-CURVATURE",
         0, 0, 0, 0, 1},
        {"switch values of 2 read nothing", "1 3 0 0 2 2 2 0 2 7 2 9", "", "* SOIL LAYERS",
         0, 0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto run = read_text(with(std::string(kBase), kBaseControl, row.control) + row.sections +
                             std::string(kNotRead));
        ASSERT_EQ(run->status, status::kOk) << run->log;
        EXPECT_EQ(lines_of(run->log).back(), reading(row.last_header));
        EXPECT_EQ(run->ctx.model.py_print_requests.size(), row.print);
        EXPECT_EQ(run->ctx.model.py_sets.size(), row.py);
        EXPECT_EQ(run->ctx.model.ls_curves.size(), row.ls);
        EXPECT_EQ(run->ctx.model.tr_curves.size(), row.tr);
        EXPECT_EQ(run->ctx.model.mc_sets.size(), row.mc);
    }
}

// The summary switches: the load-settlement table exactly when its switch is 1, the user p-y
// table when its switch is 1 or more.
TEST(ReadInputData, SummarySwitches) {
    auto run = read_text(with(std::string(kBase), kBaseControl, "1 3 0 0 2 2 0 0 0 7 0 9"));
    ASSERT_EQ(run->status, status::kOk) << run->log;
    EXPECT_FALSE(run->ctx.model.summary_repeats_load_settlement);
    EXPECT_TRUE(run->ctx.model.summary_repeats_user_py);
}

// Soil layer property rows: "rows values" then that many rows of that many reals; rows 1 and
// 2 keep values 1 to 9, the rest is read and dropped (negative counts are refused, see the
// table of counts). A second
// layer follows each time to show that the rows stay in step. Rows write value k of row r as
// 10 (r - 1) + k, so the expected numbers follow from the row and value kept.
TEST(ReadInputData, SoilLayerPropertyRows) {
    struct Row {
        const char* name;
        const char* rows;
        double top_first, top_fifth, top_ninth, bottom_first, bottom_ninth;
    };
    const Row rows[] = {
        {"two rows of nine", "2 9\n1 2 3 4 5 6 7 8 9\n11 12 13 14 15 16 17 18 19\n",
         1, 5, 9, 11, 19},
        {"values beyond nine dropped",
         "2 11\n1 2 3 4 5 6 7 8 9 10 10\n11 12 13 14 15 16 17 18 19 20 20\n", 1, 5, 9, 11, 19},
        {"third row dropped",
         "3 9\n1 2 3 4 5 6 7 8 9\n11 12 13 14 15 16 17 18 19\n21 22 23 24 25 26 27 28 29\n",
         1, 5, 9, 11, 19},
        {"one row: bottom stays 0", "1 9\n1 2 3 4 5 6 7 8 9\n", 1, 5, 9, 0, 0},
        {"five values: the rest stays 0", "2 5\n1 2 3 4 5\n11 12 13 14 15\n", 1, 5, 0, 11, 0},
        // Each row is still one record: a row of no values takes its line, unread.
        {"no values: empty rows", "2 0\nnot read\nnot read either\n", 0, 0, 0, 0, 0},
    };
    const std::string kSecondLayer =
        "0 4\n120.0 720.0\n2 9\n0.0347 0 34 60 0 0 0 0 0\n"
        "0.0347 0 34 60 0 0 0 0 0\n";
    const std::size_t soil = kBase.find("* SOIL LAYERS");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto run = read_text(std::string(kBase.substr(0, soil)) +
                             "* SOIL LAYERS\n2\n0 1\n0.0 120.0\n" + row.rows + kSecondLayer);
        ASSERT_EQ(run->status, status::kOk) << run->log;
        ASSERT_EQ(run->ctx.model.soil_layers.size(), 2u);
        const SoilLayer& l = run->ctx.model.soil_layers[0];
        EXPECT_DOUBLE_EQ(l.at_top.unit_weight, row.top_first);
        EXPECT_DOUBLE_EQ(l.at_top.rock_modulus, row.top_fifth);
        EXPECT_DOUBLE_EQ(l.at_top.tip_resistance, row.top_ninth);
        EXPECT_DOUBLE_EQ(l.at_bottom.unit_weight, row.bottom_first);
        EXPECT_DOUBLE_EQ(l.at_bottom.tip_resistance, row.bottom_ninth);
        EXPECT_EQ(run->ctx.model.soil_layers[1].soil_type, 4);
        EXPECT_DOUBLE_EQ(run->ctx.model.soil_layers[1].at_bottom.friction_angle, 34.0);
    }
}

// ---------------------------------------------------------------- errors

std::string with_control(std::string_view control) {
    return with(std::string(kBase), kBaseControl, control);
}

// A way reading can stop: the input, the status, the reason and the last section header
// reached ("" when none was). The runtime file then ends with that header line and one reason
// line; nothing after the bad value is read.
struct StopRow {
    const char* name;
    std::string text;
    int status;
    const char* reason;
    const char* last_header;
};

void expect_stop(const StopRow& row) {
    SCOPED_TRACE(row.name);
    auto run = read_text(row.text);
    EXPECT_EQ(run->status, row.status);
    const std::vector<std::string> lines = lines_of(run->log);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), std::string("     *** ERROR: ") + row.reason);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("***") != std::string::npos; }),
              1);
    if (*row.last_header == '\0') {
        EXPECT_EQ(lines.size(), 1u);
    } else {
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], reading(row.last_header));
    }
}

// Every way reading can stop. Line numbers are those of kBase (see its comment) or of the
// lines appended to it.
TEST(ReadInputData, ErrorsStopReadingWithOneReason) {
    const StopRow rows[] = {
        {"end of file at the second title", "ONLY ONE TITLE\n", status::kInputMalformed,
         "input line 2, title line 2 (title2): expected a line of text, found end of file", ""},
        {"end of file at a section header", first_lines(kBase, 4), status::kInputMalformed,
         "input line 5, pile cap section (header): expected a line of text, found end of file",
         "* CONTROL"},
        {"end of file inside a record", first_lines(kBase, 3) + "1 3 0 0 0 0\n",
         status::kInputMalformed,
         "input line 5, control record (user_torque_rotation): expected an integer, "
         "found end of file",
         "* CONTROL"},
        {"end of file at a case name", first_lines(kBase, 10), status::kInputMalformed,
         "input line 11, load case 1, record 3 (name): expected a line of text, found end of file",
         "* LOAD CASES"},
        {"real where an integer is expected", with_control("1 3.0 0 0 0 0 0 0 0 7 0 9"),
         status::kInputMalformed,
         "input line 4, control record (analysis_type): expected an integer, found '3.0'",
         "* CONTROL"},
        {"two signs on an integer", with_control("1 +-3 0 0 0 0 0 0 0 7 0 9"),
         status::kInputMalformed,
         "input line 4, control record (analysis_type): expected an integer, found '+-3'",
         "* CONTROL"},
        {"exponent where an integer is expected",
         with(std::string(kBase), "0 0 0 1 1 100 100", "0 0 0 1 1 1E2 100"),
         status::kInputMalformed,
         "input line 9, load case 1, record 1 (max_iter_foundation): expected an integer, "
         "found '1E2'",
         "* LOAD CASES"},
        {"text where a real is expected",
         with(std::string(kBase), "0.001 1.0E-5 1.0 0.1", "0.001 abc 1.0 0.1"),
         status::kInputMalformed,
         "input line 10, load case 1, record 2 (tol_deflection): expected a real, found 'abc'",
         "* LOAD CASES"},
        {"quoted text where an integer is expected",
         with(std::string(kBase), "2 2 1 0 0 0", "2 2 'one' 0 0 0"), status::kInputMalformed,
         "input line 24, pile group row 1, record 1 (property): expected an integer, "
         "found the quoted text 'one'",
         "* PILE GROUP ROWS"},
        {"integer beyond 32 bits", with(std::string(kBase), "2 2 1 0 0 0", "2 2 1 0 0 3000000000"),
         status::kInputMalformed,
         "input line 24, pile group row 1, record 1 (tr_curve): expected an integer, "
         "found '3000000000'",
         "* PILE GROUP ROWS"},
        {"unterminated quote",
         with(std::string(kBase), "'PIPE 12.75 X 0.50'", "'PIPE 12.75 X 0.50"),
         status::kInputMalformed,
         "input line 34, cross section 1, record 2 (name): expected a text value, "
         "found an unterminated quoted text 'PIPE 12.75 X 0.50",
         "* CROSS SECTIONS"},
        {"repeat count of zero", with(std::string(kBase), "\n0 4\n", "\n0*1 4\n"),
         status::kInputMalformed,
         "input line 39, soil layer 1, record 1 (reserved): expected a repeat count of 1 or more, "
         "found '0*1'",
         "* SOIL LAYERS"},
        {"end of file in a property row", first_lines(kBase, 42), status::kInputMalformed,
         "input line 43, soil layer 1, property row 2 (unit_weight): expected a real, "
         "found end of file",
         "* SOIL LAYERS"},
        {"end of file at an empty property row", with(first_lines(kBase, 42), "\n2 9\n", "\n2 0\n"),
         status::kInputMalformed,
         "input line 43, soil layer 1, property row 2: expected a record, found end of file",
         "* SOIL LAYERS"},
        {"soil type above the codes", with(std::string(kBase), "\n0 4\n", "\n0 12\n"), status::kInvalidValue,
         "input line 39, soil layer 1, record 1 (soil_type): expected a soil type from 1 to 11, found 12",
         "* SOIL LAYERS"},
        {"soil type 0", with(std::string(kBase), "\n0 4\n", "\n0 0\n"), status::kInvalidValue,
         "input line 39, soil layer 1, record 1 (soil_type): expected a soil type from 1 to 11, found 0",
         "* SOIL LAYERS"},
        {"flexible cap code that is none", with_control("1 3 0 3 0 0 0 0 0 7 0 9"), status::kInvalidValue,
         "input line 4, control record (flexible_cap): expected 0 (rigid cap), 1 (flexible cap) or 2 (flexible cap "
         "exported), found 3",
         "* CONTROL"},
        {"negative flexible cap code", with_control("1 3 0 -1 0 0 0 0 0 7 0 9"), status::kInvalidValue,
         "input line 4, control record (flexible_cap): expected 0 (rigid cap), 1 (flexible cap) or 2 (flexible cap "
         "exported), found -1",
         "* CONTROL"},
        // Longer than any input within the capacities: refused before a value is read.
        {"longer than any input", std::string(kMaxInputBytes + 1, '\n'), status::kInputMalformed,
         "the input data file holds more than 67108864 bytes, more than any input within the capacities of its "
         "tables; it is not read",
         ""},
    };
    for (const StopRow& row : rows) expect_stop(row);
}

// Every count is checked where it is read: a negative one is refused (107) with its place and
// field, one above the capacity of its table (105) with the table and the capacity, before
// anything is stored. Line numbers are those of kBase (see its comment) or of the lines
// appended to it.
TEST(ReadInputData, EveryCountIsCheckedWhereItIsRead) {
    const std::string two_d = with_control("1 2 0 0 0 0 0 0 0 7 0 9");
    const StopRow rows[] = {
        {"negative load cases", with(std::string(kBase), "* LOAD CASES\n1 0 0 0", "* LOAD CASES\n-1 0 0 0"),
         status::kInvalidValue, "input line 8, load cases record (count): expected a count of 0 or more, found -1",
         "* LOAD CASES"},
        {"negative concentrated loads", with(std::string(kBase), "\n1\n300000.0", "\n-2\n300000.0"),
         status::kInvalidValue,
         "input line 14, load case 1, record 6 (concentrated_count): expected a count of 0 or more, found -2",
         "* LOAD CASES"},
        // The load levels of the stiffness estimation: the last record of kBase's load case.
        {"negative load levels", with(std::string(kBase), "0\n0\n* LOAD COMBINATIONS", "0\n-1\n* LOAD COMBINATIONS"),
         status::kInvalidValue,
         "input line 17, load case 1, record 8 (stiffness_level_count): expected a count of 0 or more, found -1",
         "* LOAD CASES"},
        {"negative combination members",
         with(std::string(kBase), "* LOAD COMBINATIONS\n0 0 0 0",
              "* LOAD COMBINATIONS\n1 0 0 0\n0 0 0 1 1 100 100\n0.001 1.0E-5 1.0 0.1\nCOMBINATION\n1 1 0\n0 1 0 0\n-1"),
         status::kInvalidValue,
         "input line 25, load combination 1, record 6 (member_count): expected a count of 0 or more, found -1",
         "* LOAD COMBINATIONS"},
        {"negative distributed-load sets", with(std::string(kBase), "* DISTRIBUTED LOAD SETS\n0", "* DISTRIBUTED LOAD SETS\n-1"),
         status::kInvalidValue,
         "input line 21, distributed-load sets record (count): expected a count of 0 or more, found -1",
         "* DISTRIBUTED LOAD SETS"},
        {"negative pile group rows", with(std::string(kBase), "* PILE GROUP ROWS\n1", "* PILE GROUP ROWS\n-1"),
         status::kInvalidValue,
         "input line 23, pile group rows record (count): expected a count of 0 or more, found -1",
         "* PILE GROUP ROWS"},
        // A two-dimensional row stands for pile_count piles out of the plane.
        {"negative piles in a planar row", with(two_d, "2 2 1 0 0 0", "2 -3 1 0 0"), status::kInvalidValue,
         "input line 24, pile group row 1, record 1 (pile_count): expected a count of 0 or more, found -3",
         "* PILE GROUP ROWS"},
        {"negative sections", with(std::string(kBase), "0 1 50 600.0", "0 -1 50 600.0"), status::kInvalidValue,
         "input line 29, pile property 1, record 1 (section_count): expected a count of 0 or more, found -1",
         "* PILE PROPERTIES"},
        {"negative increments", with(std::string(kBase), "0 1 50 600.0", "0 1 -50 600.0"), status::kInvalidValue,
         "input line 29, pile property 1, record 1 (increments): expected a count of 0 or more, found -50",
         "* PILE PROPERTIES"},
        {"negative cross sections", with(std::string(kBase), "* CROSS SECTIONS\n1", "* CROSS SECTIONS\n-1"),
         status::kInvalidValue,
         "input line 32, cross sections record (count): expected a count of 0 or more, found -1", "* CROSS SECTIONS"},
        {"negative soil layers", with(std::string(kBase), "* SOIL LAYERS\n1", "* SOIL LAYERS\n-1"),
         status::kInvalidValue, "input line 38, soil layers record (count): expected a count of 0 or more, found -1",
         "* SOIL LAYERS"},
        {"negative property rows", with(std::string(kBase), "\n2 9\n", "\n-1 9\n"), status::kInvalidValue,
         "input line 41, soil layer 1, record 3 (property_rows): expected a count of 0 or more, found -1",
         "* SOIL LAYERS"},
        {"negative values per row", with(std::string(kBase), "\n2 9\n", "\n2 -3\n"), status::kInvalidValue,
         "input line 41, soil layer 1, record 3 (values_per_row): expected a count of 0 or more, found -3",
         "* SOIL LAYERS"},
        {"negative print requests", with_control("1 3 0 0 0 0 0 0 0 7 1 9") + "* P-Y PRINT\n-1\n",
         status::kInvalidValue,
         "input line 45, p-y print requests record (count): expected a count of 0 or more, found -1", "* P-Y PRINT"},
        {"negative print deflections", with_control("1 3 0 0 0 0 0 0 0 7 1 9") + "* P-Y PRINT\n1\n1 24.0\n-1\n",
         status::kInvalidValue,
         "input line 47, p-y print request 1, record 2 (deflection_count): expected a count of 0 or more, found -1",
         "* P-Y PRINT"},
        {"negative p-y curves", with_control("1 3 0 0 1 0 0 0 0 7 0 9") + "* USER P-Y\n1\n0 -1\n",
         status::kInvalidValue,
         "input line 46, p-y curve set 1, record 1 (curve_count): expected a count of 0 or more, found -1",
         "* USER P-Y"},
        {"negative p-y points", with_control("1 3 0 0 1 0 0 0 0 7 0 9") + "* USER P-Y\n1\n0 1\n0.0\n-4\n",
         status::kInvalidValue,
         "input line 48, p-y curve set 1, curve 1, record 2 (point_count): expected a count of 0 or more, found -4",
         "* USER P-Y"},
        {"negative load-settlement points", with_control("1 3 0 0 0 1 0 0 0 7 0 9") + "* LOAD-SETTLEMENT\n1\n0 -2\n",
         status::kInvalidValue,
         "input line 46, load-settlement curve 1, record 1 (point_count): expected a count of 0 or more, found -2",
         "* LOAD-SETTLEMENT"},
        {"negative torque-rotation curves", with_control("1 3 0 0 0 0 1 0 0 7 0 9") + "* TORQUE-ROTATION\n-1\n",
         status::kInvalidValue,
         "input line 45, torque-rotation curves record (count): expected a count of 0 or more, found -1",
         "* TORQUE-ROTATION"},
        // The second integer of the point-count record is the count.
        {"negative moment-curvature points",
         with_control("1 3 0 0 0 0 0 0 1 7 0 9") + "* MOMENT-CURVATURE\n1\n0 1\n0.0\n5 -5\n", status::kInvalidValue,
         "input line 48, moment-curvature set 1, curve 1, record 2 (point_count): expected a count of 0 or more, "
         "found -5",
         "* MOMENT-CURVATURE"},
        {"load cases above capacity",
         with(std::string(kBase), "* LOAD CASES\n1 0 0 0", "* LOAD CASES\n150 0 0 0"),
         status::kCapacityExceeded, "input line 8, LOAD CASES: 150 given, capacity 100",
         "* LOAD CASES"},
        {"concentrated loads above capacity",
         with(std::string(kBase), "\n1\n300000.0", "\n101\n300000.0"), status::kCapacityExceeded,
         "input line 14, load case 1, CONCENTRATED LOADS: 101 given, capacity 100", "* LOAD CASES"},
        {"load levels above capacity",
         with(std::string(kBase), "0\n0\n* LOAD COMBINATIONS", "0\n11\n* LOAD COMBINATIONS"), status::kCapacityExceeded,
         "input line 17, load case 1, STIFFNESS LOAD LEVELS: 11 given, capacity 10", "* LOAD CASES"},
        {"pile group rows above capacity",
         with(std::string(kBase), "* PILE GROUP ROWS\n1", "* PILE GROUP ROWS\n2001"),
         status::kCapacityExceeded, "input line 23, PILE GROUP ROWS: 2001 given, capacity 2000",
         "* PILE GROUP ROWS"},
        {"sections above capacity", with(std::string(kBase), "0 1 50 600.0", "0 21 50 600.0"),
         status::kCapacityExceeded,
         "input line 29, pile property 1, SECTIONS: 21 given, capacity 20", "* PILE PROPERTIES"},
        {"increments above the node tables",
         with(std::string(kBase), "0 1 50 600.0", "0 1 101 600.0"), status::kCapacityExceeded,
         "input line 29, pile property 1, INCREMENTS: 101 given, capacity 100",
         "* PILE PROPERTIES"},
        {"print deflections above capacity",
         with_control("1 3 0 0 0 0 0 0 0 7 1 9") + "* P-Y PRINT\n1\n1 24.0\n21\n",
         status::kCapacityExceeded,
         "input line 47, p-y print request 1, DEFLECTIONS: 21 given, capacity 20", "* P-Y PRINT"},
        {"moment-curvature points above capacity",
         with_control("1 3 0 0 0 0 0 0 1 7 0 9") + "* MOMENT-CURVATURE\n1\n0 1\n0.0\n5 26\n",
         status::kCapacityExceeded,
         "input line 48, moment-curvature set 1, curve 1, POINTS: 26 given, capacity 25",
         "* MOMENT-CURVATURE"},
    };
    for (const StopRow& row : rows) expect_stop(row);
}

// ---------------------------------------------------------------- the input data file of a run

// An input data file that never ends, a device or a pipe whose writer goes on, is read only
// as far as the bound of the reader and refused with 104 and its reason.
TEST(ReadInputFile, AnInputThatNeverEndsIsRefusedAtTheBound) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("terva_endless_input_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    testing::EndlessPipe pipe(dir / "endless.dat");
    ASSERT_TRUE(pipe.made()) << "no named pipe could be made in " << dir;
    for (const std::string& input : {std::string("/dev/zero"), pipe.path().string()}) {
        SCOPED_TRACE(input);
        std::string errors;
        EXPECT_EQ(testing::run_on_input(dir, input, errors), status::kInputMalformed);
        const std::string reason =
            "the input data file holds more than 67108864 bytes, more than any input within the capacities of its "
            "tables; it is not read";
        EXPECT_EQ(errors, "terva: " + reason + "\n");
        EXPECT_EQ(lines_of(file_text((dir / "e.run").string())).back(), "     *** ERROR: " + reason);
    }
    EXPECT_GT(pipe.bytes_written(), static_cast<long long>(kMaxInputBytes));
    fs::remove_all(dir);
}

// ---------------------------------------------------------------- context

TEST(AnalysisContext, InitialValues) {
    auto ctx = std::make_unique<AnalysisContext>();
    ctx->multipliers.p_multiplier.fill(0.0);
    ctx->multipliers.y_multiplier_z.fill(0.0);
    ctx->model.constants.pi = 0.0;
    initialise_context(*ctx);
    // pi starts as 3.14159 held in single precision.
    EXPECT_EQ(ctx->model.constants.pi, static_cast<double>(3.14159f));
    EXPECT_EQ(ctx->model.constants.tiny, 1e-14);
    EXPECT_EQ(ctx->multipliers.p_multiplier[0], 1.0);
    EXPECT_EQ(ctx->multipliers.y_multiplier_z[kMaxPileGroups - 1], 1.0);
}

// Load type names, from the table of load type codes; any other code is a special load.
TEST(AnalysisContext, LoadTypeNames) {
    struct Row {
        int code;
        const char* name;
    };
    const Row rows[] = {{0, "Dead, DL"},
                        {7, "Soils, Hsl"},
                        {11, "Temperature, Tm"},
                        {12, "Special, Sp"},
                        {-1, "Special, Sp"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(load_type_name(row.code), padded(row.name, 32));
    }
}

}  // namespace
}  // namespace terva
