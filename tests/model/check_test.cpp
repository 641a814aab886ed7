// Tests of the input checks: each warning on a small model spoiled to show it, with the table,
// entry, part and field it names, and no warning on a model that is right.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/input_files.h"
#include "model/model.h"
#include "run/example_folder.h"

namespace terva {
namespace {

// Two vertical pipe piles (beta 90) of 600 in through soft clay (0 to 120) into sand (to 720),
// both with side friction, one load case with a lateral load, one combination of it, a user
// load-settlement curve. Nothing in it draws a warning.
constexpr std::string_view kRight = R"(CHECKED GROUP
TWO PILES, CLAY OVER SAND
* CONTROL
1 3 0 0 0 1 0 0 0 0 0 0
* CAP
0 0 0
* CASES
1 0 0 0
0 0 0 1 0 100 100
0.001 1.0E-5 1.0 0.1
LATERAL
0 0 0 0 0 0 0
0 1 1.0 0
1
0 25000 0 0 0 0 0 0 0
0
0
* COMBINATIONS
1 0 0 0
0 0 0 1 0 100 100
0.001 1.0E-5 1.0 0.1
FACTORED
1.0 1.0 1
0 1 0 0
1
1 1.5
* SETS
0
* ROWS
2
2 2 1 0 1 0
0 0 1 1 1 1 1
0 -36 0 0 90 0
2 2 1 0 1 0
0 0 1 1 1 1 1
0 36 0 0 90 0
* PROPERTIES
1
0 1 50 600.0 29.0E6 1
0.0 600.0 1 0 0
* SECTIONS
1
1 1 1
'PIPE'
12.75 11.75 0 0 0 0 0 0
11.2E6 19.24 361.5 361.5 0 8.1E9 3.754E6 2.886E5 0 0
* SOIL
2
0 1
0.0 120.0
2 9
0.0208 4.0 0 0 0 0.02 0 2.0 0
0.0208 8.0 0 0 0 0.02 0 4.0 0
0 4
120.0 720.0
2 9
0.0336 0 34 90 0 0 0 3.0 0
0.0336 0 36 90 0 0 0 6.0 0
* LOAD-SETTLEMENT CURVES
1
0 3
-100000 -0.5
0 0
100000 0.5
)";

std::unique_ptr<Model> read_model(std::string_view text) {
    auto m = std::make_unique<Model>();
    std::string reason;
    EXPECT_EQ(read_input_text(text, *m, reason), status::kOk) << reason;
    return m;
}

// The model as a two-dimensional one: rows of one pile each.
void two_dimensional(Model& m) {
    m.control.analysis_type = 2;
    for (PileGroupRow& g : m.pile_groups) g.pile_count = 1;
}

TEST(InputChecks, ARightModelHasNoWarnings) {
    for (const auto& spoil : {std::function<void(Model&)>([](Model&) {}), std::function<void(Model&)>(two_dimensional)}) {
        const auto m = read_model(kRight);
        spoil(*m);
        for (const InputWarning& w : check_input(*m)) ADD_FAILURE() << warning_line(w);
    }
}

TEST(InputChecks, EachWarningNamesItsTableEntryAndField) {
    struct Case {
        const char* name;
        std::function<void(Model&)> spoil;
        const char* table;
        int entry;
        const char* part;
        const char* field;
        const char* says;
    };
    const Case cases[] = {
        // Pile group rows.
        {"a vertical pile given beta = 0", [](Model& m) { m.pile_groups[0].beta = 0.0; },
         "pile group", 1, "", "beta", "beta = 0 lays the pile axis horizontal"},
        {"a pile pointing up", [](Model& m) { m.pile_groups[0].beta = -80.0; },
         "pile group", 1, "", "beta", "points the pile axis upward"},
        {"a batter beyond 45 degrees", [](Model& m) { m.pile_groups[1].beta = 30.0; },
         "pile group", 2, "", "beta", "more than 45 degrees from the vertical"},
        {"a two-dimensional batter beyond 45 degrees", [](Model& m) { two_dimensional(m); m.pile_groups[0].alpha = 60.0; },
         "pile group", 1, "", "alpha", "more than 45 degrees from the vertical"},
        {"a connection code that is none", [](Model& m) { m.pile_groups[0].connection_z = 5; },
         "pile group", 1, "", "connection_z", "connection_z = 5 is none of 1 (pinned), 2 (fixed), 3 (elastic)"},
        {"an elastic head without a spring", [](Model& m) { m.pile_groups[1].connection_y = 3; },
         "pile group", 2, "", "spring_y", "spring_y = 0 for an elastic head connection: the head is pinned"},
        {"a row of no piles", [](Model& m) { two_dimensional(m); m.pile_groups[1].pile_count = 0; },
         "pile group", 2, "", "pile_count", "the row stands for no piles"},
        {"a user multiplier of 0", [](Model& m) { m.control.group_reduction = 2; m.pile_groups[0].y_factor_z = 0.0; },
         "pile group", 1, "", "y_factor_z", "leaves the pile without soil resistance"},
        {"a pile tip above the ground line", [](Model& m) { m.pile_groups[0].ground = 600.0; },
         "pile group", 1, "", "ground", "the pile tip does not reach the ground surface"},
        // Head at X = -700: the tip, 600 further, stays 100 above the top of the soil at X = 0.
        {"a pile tip above the soil", [](Model& m) { m.pile_groups[1].x = -700.0; },
         "pile group", 2, "", "x", "the pile tip at X = -100 lies above the top of the soil at X = 0"},
        {"a pile tip below the deepest layer", [](Model& m) { m.pile_groups[0].x = 200.0; },
         "pile group", 1, "", "x", "the pile tip at X = 800 lies below the bottom of the deepest soil layer at X = 720"},
        {"two heads at one point", [](Model& m) { m.pile_groups[1].y = -36.0; },
         "pile group", 2, "", "x y z", "the same point as the head of pile group 1"},
        // Piles and cross sections.
        {"a pile without stiffness", [](Model& m) { m.pile_properties[0].modulus = 0.0; },
         "pile property", 1, "", "modulus", "a pile without bending stiffness"},
        {"a pile type that is none", [](Model& m) { m.pile_properties[0].pile_type = 3; },
         "pile property", 1, "", "pile_type", "neither 1 (driven pile) nor 2 (drilled shaft)"},
        {"a gap between sections", [](Model& m) {
             PileProperty& p = m.pile_properties[0];
             p.section_count = 2;
             p.sections[0].to = 300.0;
             p.sections[1] = {310.0, 600.0, 1, 0, 0};
         },
         "pile property", 1, "section 2", "from", "from = 310 leaves a gap after section 1, which ends at 300"},
        {"sections short of the pile", [](Model& m) { m.pile_properties[0].sections[0].to = 500.0; },
         "pile property", 1, "section 1", "to", "to = 500 of the last section is not the pile's length of 600"},
        {"a section without area", [](Model& m) { m.cross_sections[0].area = 0.0; },
         "cross section", 1, "", "area", "a pile without axial stiffness"},
        {"a pipe as thick as it is wide", [](Model& m) { m.cross_sections[0].inner_diameter = 12.75; },
         "cross section", 1, "", "inner_diameter", "is not smaller than the diameter 12.75"},
        // Soil layers.
        {"a soil type that is none", [](Model& m) { m.soil_layers[1].soil_type = 12; },
         "soil layer", 2, "", "soil_type", "soil_type = 12 is none of the soil types 1 to 11"},
        {"a layer without unit weight", [](Model& m) { m.soil_layers[0].at_bottom.unit_weight = 0.0; },
         "soil layer", 1, "", "unit_weight (bottom)", "unit_weight = 0: a soil without weight"},
        {"a unit weight in lb/ft3", [](Model& m) { m.soil_layers[1].at_top.unit_weight = 120.0; },
         "soil layer", 2, "", "unit_weight (top)", "120 lb/in3 is heavier than any soil"},
        {"a unit weight in N/m3", [](Model& m) { m.control.units_system = 2; m.soil_layers[0].at_top.unit_weight = 18000.0; },
         "soil layer", 1, "", "unit_weight (top)", "18000 kN/m3 is heavier than any soil"},
        {"a layer of no thickness", [](Model& m) { m.soil_layers[0].bottom = 0.0; m.soil_layers[1].top = 0.0; },
         "soil layer", 1, "", "bottom", "equals the top: a layer of no thickness"},
        {"layers that overlap", [](Model& m) { m.soil_layers[1].top = 100.0; },
         "soil layer", 2, "", "top", "top = 100 overlaps soil layer 1, which ends at 120"},
        {"layers with a gap", [](Model& m) { m.soil_layers[1].top = 130.0; },
         "soil layer", 2, "", "top", "top = 130 leaves a gap below soil layer 1, which ends at 120"},
        {"a clay without strength", [](Model& m) { m.soil_layers[0].at_top.cohesion = 0.0; },
         "soil layer", 1, "", "cohesion (top)", "a clay without undrained strength"},
        {"a clay without e50", [](Model& m) { m.soil_layers[0].at_bottom.strain50 = 0.0; },
         "soil layer", 1, "", "strain50 (bottom)", "needs a strain at 50% stress above 0"},
        {"an e50 in percent", [](Model& m) { m.soil_layers[0].at_top.strain50 = 2.0; },
         "soil layer", 1, "", "strain50 (top)", "strain50 = 2 looks like a percentage"},
        {"a sand without friction", [](Model& m) { m.soil_layers[1].at_top.friction_angle = 0.0; },
         "soil layer", 2, "", "friction_angle (top)", "a sand or silt without friction angle"},
        {"a friction angle in radians", [](Model& m) { m.soil_layers[1].at_bottom.friction_angle = 0.6; },
         "soil layer", 2, "", "friction_angle (bottom)", "0.6 looks like radians"},
        {"a friction angle of no soil", [](Model& m) { m.soil_layers[1].at_bottom.friction_angle = 55.0; },
         "soil layer", 2, "", "friction_angle (bottom)", "55 degrees is above the friction angle of any soil"},
        // Both layers read the unit weight of a layer of user p-y curves above them: the curves
        // below take the mean unit weight from the top of the soil.
        {"a user-curve layer without weight above the sand", [](Model& m) {
             m.soil_layers[0].soil_type = 5;
             m.soil_layers[0].at_top.unit_weight = 0.0;
         },
         "soil layer", 1, "", "unit_weight (top)", "unit_weight = 0: a soil without weight"},
        // The torque-rotation curve generated for the piles (tr_curve 0) takes no default.
        {"no side friction along the piles", [](Model& m) {
             for (SoilLayer& l : m.soil_layers) l.at_top.side_friction = l.at_bottom.side_friction = 0.0;
         },
         "pile property", 1, "", "side_friction", "side_friction is 0 in every soil layer along the pile"},
        // Loads.
        {"a cap tolerance of 0.1", [](Model& m) { m.load_cases[0].tol_reaction = 0.1; },
         "load case", 1, "", "tol_reaction", "tol_reaction = 0.1 accepts nearly any second iteration of the cap"},
        {"a cap tolerance of 1", [](Model& m) { m.combinations[0].tol_reaction = 1.0; },
         "load combination", 1, "", "tol_reaction", "tol_reaction = 1 accepts nearly any second iteration"},
        {"a load case of no load", [](Model& m) { m.load_cases[0].concentrated[0].py = 0.0; },
         "load case", 1, "", "loads", "every load of the case is 0"},
        {"a load case scaled to 0", [](Model& m) { m.load_cases[0].scale_factor = 0.0; },
         "load case", 1, "", "scale_factor", "scale_factor = 0 makes every load of the case 0"},
        {"a tolerance never met", [](Model& m) { m.combinations[0].tol_reaction = 0.0; },
         "load combination", 1, "", "tol_reaction", "tol_reaction = 0 is never met"},
        {"no pile iteration", [](Model& m) { m.load_cases[0].max_iter_pile = 0; },
         "load case", 1, "", "max_iter_pile", "a pile is not allowed a single iteration"},
        {"a load increment above 1", [](Model& m) { m.load_cases[0].load_increment = 1.5; },
         "load case", 1, "", "load_increment", "load_increment = 1.5 lies outside (0, 1]"},
        {"a minimum increment of 0", [](Model& m) { m.combinations[0].load_increment_min = 0.0; },
         "load combination", 1, "", "load_increment_min", "is not above 0"},
        {"a loading code that is none", [](Model& m) { m.load_cases[0].loading_static = 3; },
         "load case", 1, "", "loading_static", "neither 0 (cyclic) nor 1 (static)"},
        {"a cyclic load of no cycles", [](Model& m) { m.load_cases[0].loading_static = 0; },
         "load case", 1, "", "cycles", "a cyclic load of no cycles"},
        {"a load the plane model does not use", [](Model& m) { two_dimensional(m); m.load_cases[0].concentrated[0].pz = 5.0; },
         "load case", 1, "concentrated load 1", "pz", "pz = 5 is not used by a two-dimensional analysis"},
        {"a distributed load times 0", [](Model& m) {
             m.distributed_sets.resize(1);
             LoadCase& c = m.load_cases[0];
             c.distributed_count = 1;
             c.distributed[0] = {0, 1, 1, 2, 1, 1, 0.0, 0, 0.0};
         },
         "load case", 1, "distributed load 1", "factor_y", "factor_y = 0 multiplies distributed-load set 1 by 0"},
        {"a combination of no cases", [](Model& m) { m.combinations[0].member_count = 0; },
         "load combination", 1, "", "member_count", "a combination of no load cases"},
        {"a member factor of 0", [](Model& m) { m.combinations[0].members[0].case_factor = 0.0; },
         "load combination", 1, "member 1", "case_factor", "case_factor = 0 leaves load case 1 out"},
        {"a case named twice", [](Model& m) { m.combinations[0].member_count = 2; m.combinations[0].members[1] = {1, 1.0}; },
         "load combination", 1, "member 2", "case_number", "load case 1 is named again (first by member 1)"},
        // User curves.
        {"a curve going back", [](Model& m) { m.ls_curves[0].points[2].b = -1.0; },
         "load-settlement curve", 1, "point 3", "settlement", "settlement = -1 does not grow from point 2 (0)"},
        {"a curve of one point", [](Model& m) { m.ls_curves[0].point_count = 1; },
         "load-settlement curve", 1, "", "point_count", "a curve needs at least 2 points"},
        // Control and cap.
        {"a units system that is none", [](Model& m) { m.control.units_system = 4; },
         "control record", 0, "", "units_system", "units_system = 4 is none of 1 (English), 2 (SI), 3 (free units)"},
        {"an analysis type that is none", [](Model& m) { m.control.analysis_type = 4; },
         "control record", 0, "", "analysis_type", "the file's pile group rows are not read"},
        {"a table switch of 2", [](Model& m) { m.control.print_py_curves = 2; },
         "control record", 0, "", "print_py_curves", "only 1 reads its table from the file"},
        {"a reduction code that is none", [](Model& m) { m.control.group_reduction = 3; },
         "control record", 0, "", "group_reduction", "none of 0 (none), 1 (computed), 2 (the rows' factors)"},
        {"an embedded cap of no thickness", [](Model& m) { m.control.cap_embedded = 1; },
         "pile cap", 0, "", "thickness", "the cap meets no passive soil resistance"},
        {"a flexible plate of no stiffness", [](Model& m) { m.control.flexible_cap = 1; },
         "flexible cap record", 0, "", "plate_modulus", "a plate without stiffness"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto m = read_model(kRight);
        c.spoil(*m);
        const std::vector<InputWarning> warnings = check_input(*m);
        std::string all;
        for (const InputWarning& w : warnings) all += "\n  " + warning_line(w);
        EXPECT_EQ(warnings.size(), 1u) << all;
        if (warnings.size() != 1) continue;
        const InputWarning& w = warnings[0];
        EXPECT_EQ(w.table, c.table);
        EXPECT_EQ(w.entry, c.entry);
        EXPECT_EQ(w.part, c.part);
        EXPECT_EQ(w.field, c.field);
        EXPECT_NE(w.message.find(c.says), std::string::npos) << w.message;
    }
}

// Values that nothing reads, or that lie within the bounds, draw no warning.
TEST(InputChecks, NoWarningWhereTheValueIsNotReadOrWithinItsBounds) {
    const std::pair<const char*, std::function<void(Model&)>> cases[] = {
        // The deepest layer holds user p-y curves, which read no unit weight, and no curve lies
        // below it; the piles' load-settlement curve is the user's.
        {"a user-curve layer without weight at the bottom", [](Model& m) {
             m.soil_layers[1].soil_type = 5;
             m.soil_layers[1].at_top.unit_weight = m.soil_layers[1].at_bottom.unit_weight = 0.0;
         }},
        // Nor do the generated axial curves read it there: a user-curve layer takes no default
        // side friction, and the tip capacity in it is its tip resistance or 9 c.
        {"the same with generated load-settlement curves", [](Model& m) {
             m.soil_layers[1].soil_type = 5;
             m.soil_layers[1].at_top.unit_weight = m.soil_layers[1].at_bottom.unit_weight = 0.0;
             for (PileGroupRow& g : m.pile_groups) g.ls_curve = 0;
         }},
        // The sand below still gives the piles side friction.
        {"no side friction in the clay alone", [](Model& m) {
             m.soil_layers[0].at_top.side_friction = m.soil_layers[0].at_bottom.side_friction = 0.0;
         }},
        {"a cap tolerance just below 0.1", [](Model& m) { m.load_cases[0].tol_reaction = 0.099; }},
    };
    for (const auto& [name, spoil] : cases) {
        SCOPED_TRACE(name);
        const auto m = read_model(kRight);
        spoil(*m);
        for (const InputWarning& w : check_input(*m)) ADD_FAILURE() << warning_line(w);
    }
}

std::string replaced(std::string_view text, std::string_view from, std::string_view to) {
    std::string s(text);
    const std::size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

std::vector<std::string> warning_lines(const Model& m) {
    std::vector<std::string> lines;
    for (const InputWarning& w : check_input(m)) lines.push_back(warning_line(w));
    return lines;
}

// What a record line holds after the record's last value is not read: values there are lost
// (a decimal comma splits a number in two), a comment or a slash is not.
TEST(InputChecks, ValuesBeyondTheFieldsOfARecordLineAreWarnedOf) {
    const struct {
        const char* name;
        const char* from;
        const char* to;
        std::vector<std::string> want;
    } cases[] = {
        // "6,0 4,5 1,5" is the six values 6 0 4 5 1 5: the cap takes 6, 0 and 4.
        {"decimal commas", "* CAP\n0 0 0\n", "* CAP\n6,0 4,5 1,5\n",
         {"pile cap record (thickness): input line 6 holds 3 values beyond the record's 3 fields, which are not "
          "read ('5 1,5'); a comma separates values, so 6,0 reads as the two values 6 and 0, not as 6.0"}},
        {"a value too many", "0 0 1 1 1 1 1\n0 -36", "0 0 1 1 1 1 1 1\n0 -36",
         {"pile group row 1, record 2 (axial_force_factor): input line 32 holds 1 value beyond the record's 7 "
          "fields, which is not read ('1')"}},
        // 4*0 is four values for three fields.
        {"a repeat beyond the fields", "* CAP\n0 0 0\n", "* CAP\n4*0\n",
         {"pile cap record (thickness): input line 6 holds 1 value beyond the record's 3 fields, which is not "
          "read"}},
        {"a comment", "* CAP\n0 0 0\n", "* CAP\n0 0 0   ! length width thickness 3 4\n", {}},
        {"words after the values", "* CAP\n0 0 0\n", "* CAP\n0 0 0 cap of 2 piles\n", {}},
        {"a slash", "* CAP\n0 0 0\n", "* CAP\n0 0 / 5 5\n", {}},
        {"a closing comma", "* CAP\n0 0 0\n", "* CAP\n0,0,0,\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(warning_lines(*read_model(replaced(kRight, c.from, c.to))), c.want);
    }
}

// A section left out puts every later record out of step, and the stop comes far from it, in
// a record of another section; the reason then names the section whose empty form (a header
// line and a count of 0) lets the whole file read.
TEST(InputChecks, AStopNamesTheSectionThatAppearsToBeMissing) {
    const struct {
        const char* name;
        std::string text;
        const char* ends;
    } cases[] = {
        // The rows' header (line 27) is taken for the distributed-load sets' header, the count
        // of 2 rows for 2 sets, and the rows' records for the sets' points.
        {"an empty section left out", replaced(kRight, "* SETS\n0\n", ""),
         "; a section appears to be missing: with an empty one (a header line and a count of 0) as the "
         "distributed-load sets section before input line 27, the whole file reads"},
        {"a section that a switch calls for", std::string(kRight.substr(0, kRight.find("* LOAD-SETTLEMENT"))),
         "input line 59, load-settlement curves section (header): expected a line of text, found end of file; a "
         "section appears to be missing: with an empty one (a header line and a count of 0) as the load-settlement "
         "curves section at the end of the file (which user_load_settlement = 1 calls for), the whole file reads"},
        // A mistyped value is no missing section.
        {"a typing mistake", replaced(kRight, "12.75 11.75", "12.75 1l.75"),
         "cross section 1, record 3 (inner_diameter): expected a real, found '1l.75'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model m;
        std::string reason;
        EXPECT_EQ(read_input_text(c.text, m, reason), status::kInputMalformed);
        EXPECT_TRUE(reason.ends_with(c.ends)) << reason;
    }
}

// A file that reads, but whose sections are out of step with their places: a header line
// taken from a data record, lines left after the last section read.
TEST(InputChecks, SectionsOutOfStepWithTheirPlacesAreWarnedOf) {
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> want;
    } cases[] = {
        // "1" becomes the header and "0 3" a count of no curves; the three points stay unread.
        {"a header line left out", replaced(kRight, "* LOAD-SETTLEMENT CURVES\n", ""),
         {"load-settlement curves record (count): input line 60 holds 1 value beyond the record's 1 field, which is "
          "not read ('3')",
          "load-settlement curves section (header): the header line (input line 59) holds only numbers ('1'): a "
          "data record was taken for the header, so a section before it may be missing, or hold more or fewer "
          "records than its counts call for",
          "input data file (end): 3 lines after the last section read, from input line 61 ('-100000 -0.5'), are not "
          "read: a section whose switch in the control record is not 1, a count smaller than its entries, or a "
          "section missing before them"}},
        {"a section under a switch of 0", replaced(kRight, "1 3 0 0 0 1 0", "1 3 0 0 0 0 0"),
         {"input data file (end): 6 lines after the last section read, from input line 59 ('* LOAD-SETTLEMENT "
          "CURVES'), are not read: a section whose switch in the control record is not 1, a count smaller than its "
          "entries, or a section missing before them"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(warning_lines(*read_model(c.text)), c.want);
    }
}

TEST(InputChecks, AWarningLineNamesThePlaceBeforeTheMessage) {
    EXPECT_EQ(warning_line({"pile property", 2, "section 3", "from", "from = 310 leaves a gap"}),
              "pile property 2, section 3 (from): from = 310 leaves a gap");
    EXPECT_EQ(warning_line({"control record", 0, "", "units_system", "units_system = 4 is none"}),
              "control record (units_system): units_system = 4 is none");
}

// ---------------------------------------------------------------- terva check and the run

// The text with the first occurrence of `from` replaced by `to`.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "fixture has no '" << from << "'";
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The exit code and the output (both streams) of `terva check input`.
std::pair<int, std::string> check_command(const std::string& input) {
    const std::string command = std::string(TERVA_RUNNER) + " check '" + input + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {-1, "cannot start " + command};
    std::string output;
    char buffer[4096];
    for (std::size_t n = 0; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// terva check reads the input as the run does and stops with the run's status: a folder named
// as the input (102), an input that never ends (104), a count or a code refused where it is
// read (107). The run's own status is the one expected; the row gives it as a number too.
TEST(CheckCommand, StopsWithTheStatusOfTheRun) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("terva_check_run_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "a folder");
    testing::EndlessPipe pipe(dir / "endless.dat");
    ASSERT_TRUE(pipe.made()) << "no named pipe could be made in " << dir;
    const std::string right(kRight);
    const std::string planar = replaced(right, "1 3 0 0 0 1 0 0 0 0 0 0", "1 2 0 0 0 1 0 0 0 0 0 0");
    struct Row {
        const char* name;
        std::string input;  // a path, or the text of an input written to a file
        bool text;
        int status;
        int exit_code;
    };
    const Row rows[] = {
        {"a folder", (dir / "a folder").string(), false, status::kFileOpenFailed, 2},
        {"a device that never ends", "/dev/zero", false, status::kInputMalformed, 1},
        {"a pipe that never ends", pipe.path().string(), false, status::kInputMalformed, 1},
        {"a negative count of load levels", replaced(right, "0\n0\n* COMBINATIONS", "0\n-1\n* COMBINATIONS"), true,
         status::kInvalidValue, 1},
        {"a negative planar pile count", replaced(planar, "2 2 1 0 1 0", "2 -3 1 0 1"), true, status::kInvalidValue, 1},
        {"a soil type that is none", replaced(right, "0 1\n0.0 120.0", "0 13\n0.0 120.0"), true,
         status::kInvalidValue, 1},
        {"a flexible cap code that is none", replaced(right, "1 3 0 0 0 1", "1 3 0 4 0 1"), true,
         status::kInvalidValue, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string input = row.text ? (dir / "input.dat").string() : row.input;
        if (row.text) std::ofstream(input, std::ios::binary) << row.input;
        std::string errors;
        EXPECT_EQ(testing::run_on_input(dir, input, errors), row.status) << errors;
        const auto [exit_code, output] = check_command(input);
        EXPECT_EQ(exit_code, row.exit_code) << output;
        EXPECT_NE(output.find("(status " + std::to_string(row.status) + ")"), std::string::npos) << output;
    }
    fs::remove_all(dir);
}

// What each input is warned of, by hand from its file: the reader's input of every table lays
// its four piles flat (beta 180 and 0); and six three-dimensional examples generate the torque-rotation curve of pile property 1 (rows with tr_curve 0) in
// soil whose every row gives a side friction (eighth value) of 0.
std::vector<std::string> warned_places(const std::string& stem) {
    const std::string torsion = "pile property 1 (side_friction)";
    if (stem == "reader_full_3d") {
        return {"pile group 1 (beta)", "pile group 2 (beta)", "pile group 3 (beta)", "pile group 4 (beta)"};
    }
    if (stem == "cap_export_3d" || stem == "flexible_cap_3d" || stem == "group_3d" || stem == "group_100_piles" ||
        stem == "group_2x3_battered" || stem == "group_2x3_embedded_cap") {
        return {torsion};
    }
    return {};
}

std::vector<std::string> places(const Model& m) {
    std::vector<std::string> found;
    for (const InputWarning& w : check_input(m)) found.push_back(warning_line({w.table, w.entry, w.part, w.field, ""}));
    for (std::string& p : found) p.resize(p.size() - 2);  // the ": " before the empty message
    return found;
}

// The inputs draw only the warnings of their mistakes, and so do the files that the deck
// writer writes of them, whose comments follow every record's last value.
class InputChecksOnInputs : public ::testing::TestWithParam<testing::ExampleInput> {};

TEST_P(InputChecksOnInputs, OnlyTheMistakesOfAnInputAreWarnedOf) {
    const auto m = read_model(testing::read_file(GetParam().input));
    const std::vector<std::string> want = warned_places(GetParam().input.stem().string());
    EXPECT_EQ(places(*m), want);
    std::string deck;
    std::string reason;
    ASSERT_EQ(write_input_deck(*m, deck, reason), status::kOk) << reason;
    EXPECT_EQ(places(*read_model(deck)), want);
}

std::string input_name(const ::testing::TestParamInfo<testing::ExampleInput>& input) {
    return testing::input_test_name(input.param);
}

INSTANTIATE_TEST_SUITE_P(AllInputs, InputChecksOnInputs, ::testing::ValuesIn(testing::all_inputs()), input_name);

}  // namespace
}  // namespace terva
