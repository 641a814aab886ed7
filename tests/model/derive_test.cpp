// Working tables derived from the input: section lookup, per-section properties, pile groups
// in analysis form, the soil profile, and the reference checks that guard the analysis.
#include <cmath>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "model/model.h"

namespace {

using namespace terva;

// A pile property of three sections: 0-10, 10-25, 25-40 along a 40-long pile.
Model three_section_pile() {
    // Shared by the section tests, which then change single diameters or inertias. Section and
    // cross section numbers count from 1, while the vectors that hold them count from 0.
    Model ctx;
    initialise_model(ctx);
    ctx.control.analysis_type = 3;
    ctx.cross_sections.resize(3);
    ctx.cross_sections[0].diameter = 2.0;
    ctx.cross_sections[1].diameter = 1.5;
    ctx.cross_sections[2].diameter = 0.0;  // no width: falls back to the last section's
    ctx.pile_properties.resize(1);
    PileProperty& p = ctx.pile_properties[0];
    p.section_count = 3;
    p.increments = 40;
    p.length = 40.0;
    p.modulus = 100.0;
    // Four bounds make three sections, each ending where the next begins: section s runs from
    // bounds[s] to bounds[s + 1]. No gap is left, so only the rule for the boundary itself decides
    // where 10 and 25 belong.
    const double bounds[4] = {0.0, 10.0, 25.0, 40.0};
    const int cs[3] = {1, 2, 3};
    for (int s = 0; s < 3; ++s) {
        p.sections[s].from = bounds[s];
        p.sections[s].to = bounds[s + 1];
        p.sections[s].cross_section = cs[s];
    }
    return ctx;
}

// The sections act as half-open ranges, with 0 up to but not including 10 in the first and 10 up
// to but not including 25 in the second. Positions outside the pile are not an error: above the
// head gives the first section, below the tip the last.
TEST(SectionAt, BoundariesBelongToTheDeeperSection) {
    Model ctx = three_section_pile();
    struct Case {
        double s;
        int section;
        const char* why;
    };
    const Case cases[] = {
        {0.0, 1, "head"},
        {9.999, 1, "just above the first boundary"},
        {10.0, 2, "on the first boundary: deeper section"},
        {24.9, 2, "inside the second section"},
        {25.0, 3, "on the second boundary"},
        {40.0, 3, "tip"},
        {47.9, 3, "below the tip, within 1.2 L"},
        {60.0, 3, "far below the tip still the last section"},
        {-1.0, 1, "above the head"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(section_at(ctx, 1, c.s), c.section);
    }
}

// One axis of each section is given and the other is missing, in both orders, except that the tiny
// value in the second counts as missing too. This shows that each axis falls back on its own,
// without touching a value that was given.
TEST(SectionProperties, MissingInertiaUsesTheSolidCircleRule) {
    Model ctx = three_section_pile();
    ctx.cross_sections[0].inertia_z = 0.0;   // missing: 0.0491 D^4 = 0.0491 * 16
    ctx.cross_sections[0].inertia_y = 3.0;
    ctx.cross_sections[1].inertia_z = 5e-11;  // below 1e-10 counts as missing
    ctx.cross_sections[1].inertia_y = 0.0;
    // Has to run after the inputs above are set, as it works the rule out once and stores the
    // results in section_props.
    build_section_properties(ctx);
    const SectionProperties& s1 = ctx.section_props[0].sections[0];
    const SectionProperties& s2 = ctx.section_props[0].sections[1];
    EXPECT_DOUBLE_EQ(s1.inertia_z, 0.0491 * 16.0);
    EXPECT_DOUBLE_EQ(s1.inertia_y, 3.0);
    // The rigidity uses the inertia after the fallback: 0.0491 times 16 is 0.7856, and with the
    // modulus of 100 that makes 78.56. Taken from the missing input, it would be 0.
    EXPECT_DOUBLE_EQ(s1.rigidity_z, 100.0 * 0.0491 * 16.0);
    EXPECT_DOUBLE_EQ(s1.rigidity_y, 300.0);
    EXPECT_DOUBLE_EQ(s2.inertia_z, 0.0491 * std::pow(1.5, 4));
    EXPECT_DOUBLE_EQ(s2.inertia_y, 0.0491 * std::pow(1.5, 4));
    // With a single pile property the minimum is simply that property's 40 increments.
    EXPECT_EQ(ctx.min_increments, 40);

    // Depth 5 lies in the first section and 12 in the second, so each takes the diameter of its
    // own cross section and no fallback comes into play.
    EXPECT_DOUBLE_EQ(section_width_at(ctx, 1, 5.0), 2.0);
    EXPECT_DOUBLE_EQ(section_width_at(ctx, 1, 12.0), 1.5);
}

TEST(SectionProperties, WidthBelowTheSmallestFallsBackToTheLastSection) {
    Model ctx = three_section_pile();
    ctx.cross_sections[0].diameter = 0.0;
    // The shared model leaves the last section without a width, which would leave nothing to fall
    // back to, so it gets 0.8 here.
    ctx.cross_sections[2].diameter = 0.8;
    build_section_properties(ctx);
    EXPECT_DOUBLE_EQ(section_width_at(ctx, 1, 5.0), 0.8);
    // Depth 30 is in the last section itself, so this 0.8 is its own width, while the one at depth
    // 5 is borrowed.
    EXPECT_DOUBLE_EQ(section_width_at(ctx, 1, 30.0), 0.8);
}

TEST(PileGroups, AnglesInRadiansAndMultipliersByReductionOption) {
    Model ctx;
    initialise_model(ctx);
    ctx.control.analysis_type = 3;
    ctx.pile_groups.resize(1);
    PileGroupRow& row = ctx.pile_groups[0];
    row.alpha = 30.0;
    row.beta = 90.0;
    row.p_factor_y = 0.7;
    row.y_factor_y = 1.1;
    row.p_factor_z = 0.6;
    row.y_factor_z = 1.2;
    row.pile_count = 5;  // ignored in three dimensions

    build_pile_groups(ctx);
    // The same expression is compared exactly with the stored constant, so the constant may not
    // differ even in the last bit.
    const double pi = 2.0 * std::asin(1.0);
    EXPECT_EQ(ctx.constants.pi, pi);
    EXPECT_DOUBLE_EQ(ctx.groups[0].alpha, pi / 6.0);
    EXPECT_DOUBLE_EQ(ctx.groups[0].beta, pi / 2.0);
    // The row asks for 5 piles, yet a three-dimensional row counts as a single pile.
    EXPECT_EQ(ctx.groups[0].pile_count, 1.0);
    EXPECT_EQ(ctx.groups[0].gamma, 0.0);
    // No reduction asked for: the multipliers stay 1.0.
    EXPECT_EQ(ctx.multipliers.p_multiplier[0], 1.0);
    EXPECT_EQ(ctx.multipliers.y_multiplier_z[0], 1.0);

    // The first build ignored the factors of the row, and the second one picks them up. The model
    // is built again in place, so this also shows that a rebuild replaces the multipliers of 1.0
    // left by the first.
    ctx.control.group_reduction = 2;
    build_pile_groups(ctx);
    EXPECT_EQ(ctx.multipliers.p_multiplier[0], 0.7);
    EXPECT_EQ(ctx.multipliers.y_multiplier[0], 1.1);
    // The factor in y appears twice, in p_multiplier and in p_multiplier_y, and both have to
    // follow the row.
    EXPECT_EQ(ctx.multipliers.p_multiplier_y[0], 0.7);
    EXPECT_EQ(ctx.multipliers.p_multiplier_z[0], 0.6);
    EXPECT_EQ(ctx.multipliers.y_multiplier_z[0], 1.2);
}

TEST(PileAxes, DirectionCosinesOfTheBatteredPile) {
    // The pile axis by hand: beta is its angle from the horizontal Y-Z plane, alpha the
    // direction of the batter in that plane from +Y towards +Z.
    struct Row {
        const char* what;
        double alpha, beta;  // degrees
        double axis[3];
    };
    // A rake of 1:5 goes 5 down for 1 across, a length of sqrt(1 + 25). That gives 5 / 5.099 =
    // 0.981 along X and -0.196 along Y, and atan(5), about 78.7 degrees, is the matching angle
    // from the horizontal.
    const double r26 = std::sqrt(26.0);
    const Row rows[] = {
        {"vertical pile", 0.0, 90.0, {1.0, 0.0, 0.0}},
        // 1:5 towards -Y: five down for one along -Y.
        {"raked 1:5 towards -Y", 180.0, std::atan(5.0) * 180.0 / std::numbers::pi, {5.0 / r26, -1.0 / r26, 0.0}},
        {"horizontal towards +Z", 90.0, 0.0, {0.0, 0.0, 1.0}},
        {"45 degrees down, between +Y and +Z", 45.0, 45.0, {std::sqrt(0.5), 0.5, 0.5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PileGroup grp;
        // pile_axes takes radians, as build_pile_groups would have stored them, while the table is
        // in degrees to be readable.
        grp.alpha = row.alpha * std::numbers::pi / 180.0;
        grp.beta = row.beta * std::numbers::pi / 180.0;
        const auto& q = pile_axes(grp).cosines;
        // The first row of the matrix is the pile axis: sin(beta), cos(beta) cos(alpha), cos(beta)
        // sin(alpha). For 45 and 45 degrees that is 0.707, 0.5 and 0.5. The tolerance is needed
        // since the cosine of 90 degrees in radians comes out near 6e-17 and not as 0.
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(q[0][j], row.axis[j], 1e-15) << j;
        // The two bending directions complete a right-handed set of unit vectors (axis x first
        // = second), and the second stays horizontal.
        for (int i = 0; i < 3; ++i) {
            for (int k = 0; k < 3; ++k) {
                double dot = 0.0;
                // The dot product of each pair of rows must be 1 for a row with itself and 0 for
                // two different ones, which tests unit length and right angles at once.
                for (int j = 0; j < 3; ++j) dot += q[i][j] * q[k][j];
                EXPECT_NEAR(dot, i == k ? 1.0 : 0.0, 1e-15) << i << "," << k;
            }
        }
        // The three components of the cross product of rows 0 and 1, which must give row 2. The
        // dot products alone cannot tell a right-handed set from its mirror image, and a mirrored
        // set would flip the sign of one bending direction.
        EXPECT_NEAR(q[0][1] * q[1][2] - q[0][2] * q[1][1], q[2][0], 1e-15);
        EXPECT_NEAR(q[0][2] * q[1][0] - q[0][0] * q[1][2], q[2][1], 1e-15);
        EXPECT_NEAR(q[0][0] * q[1][1] - q[0][1] * q[1][0], q[2][2], 1e-15);
        // Exact, unlike the others: the X part of the second bending direction has to be a true
        // zero, with no rounding residue.
        EXPECT_EQ(q[2][0], 0.0);
    }
}

TEST(SoilProfile, PropertiesNotUsedByTheSoilTypeAreCleared) {
    // Every property is given as 1 at the top and 2 at the bottom (friction angle 90 and 180
    // degrees); the table lists, per soil type, which of them survive.
    enum { kC = 1, kPhi = 2, kK = 4, kEr = 8, kE50 = 16, kRqd = 32 };
    // The bits in kept are combined per soil type, so sand with kPhi | kK is 2 + 4 = 6 and kept &
    // kC gives 0 for it.
    struct Case {
        int type;
        int kept;
        const char* name;
    };
    const Case cases[] = {
        {1, kC | kEr | kE50, "soft clay"},
        {3, kC | kEr | kE50, "stiff clay above water"},
        {2, kC | kK | kEr | kE50, "stiff clay below water"},
        {10, kC | kK | kEr | kE50, "stiff clay with initial k"},
        {4, kPhi | kK, "sand"},
        {8, kPhi | kK, "API sand"},
        {5, 0, "user curves"},
        {11, 0, "liquefied sand"},
        {6, kC, "vuggy limestone (e50 set to 0.0005)"},
        {7, kC | kPhi | kK | kRqd, "silt"},
        {9, kC | kEr | kE50 | kRqd, "weak rock"},
        {0, kC | kEr | kE50, "unknown code: soft clay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model ctx;
        ctx.soil_layers.resize(1);
        SoilLayer& layer = ctx.soil_layers[0];
        layer.soil_type = c.type;
        layer.top = 0.0;
        layer.bottom = 10.0;
        for (SoilLayerValues* v : {&layer.at_top, &layer.at_bottom}) {
            // The values at the bottom are twice those at the top, so a mix-up of the two ends
            // would show. The friction angle is scaled by 90 so that the bottom has 180 degrees,
            // which is pi after conversion.
            const double x = v == &layer.at_top ? 1.0 : 2.0;
            *v = SoilLayerValues{x, x, 90.0 * x, x, x, x, x, x, x};
        }
        build_soil_profile(ctx);
        const SoilProfile& p = ctx.profile;
        // A single layer gives two points, its top at index 0 and its bottom at index 1. The
        // checks read index 1, so the count has to be asserted first.
        ASSERT_EQ(p.point_count, 2);
        ASSERT_EQ(p.unit_weight_point_count, 2);
        EXPECT_EQ(p.depth[1], 10.0);
        EXPECT_EQ(p.unit_weight_depth[1], 10.0);
        // Unit weight, side friction and tip resistance have no bit in the table, as they must
        // survive for every soil type, even those where all the other properties are cleared.
        EXPECT_EQ(p.unit_weight[1], 2.0);
        EXPECT_EQ(p.side_friction[1], 2.0);
        EXPECT_EQ(p.tip_resistance[0], 1.0);
        EXPECT_EQ(p.strength[1], (c.kept & kC) ? 2.0 : 0.0);
        EXPECT_DOUBLE_EQ(p.friction_angle[1], (c.kept & kPhi) ? 2.0 * std::asin(1.0) : 0.0);
        EXPECT_EQ(p.subgrade_modulus[1], (c.kept & kK) ? 2.0 : 0.0);
        EXPECT_EQ(p.rock_modulus[1], (c.kept & kEr) ? 2.0 : 0.0);
        // Type 6 gets a fixed value here whatever the input says, so its bit for e50 is not set in
        // the table and the case is handled first.
        EXPECT_EQ(p.e50[1], c.type == 6 ? 0.0005 : (c.kept & kE50) ? 2.0 : 0.0);
        EXPECT_EQ(p.rqd[1], (c.kept & kRqd) ? 2.0 : 0.0);
    }
}

// A small valid three-dimensional model: one pile group on one property with one section.
Model valid_model() {
    // Every case below starts from a model that passes the checks and spoils one aspect of it, so
    // a refusal can come only from that change. The axial curve references stay at 0, which asks
    // for generated curves; hence the soil layer is part of what makes the model valid.
    Model ctx;
    initialise_model(ctx);
    ctx.control.analysis_type = 3;
    ctx.cross_sections.resize(1);
    ctx.cross_sections[0].diameter = 1.0;
    ctx.pile_properties.resize(1);
    ctx.pile_properties[0].section_count = 1;
    ctx.pile_properties[0].increments = 50;
    ctx.pile_properties[0].length = 50.0;
    ctx.pile_properties[0].sections[0].to = 50.0;
    ctx.pile_properties[0].sections[0].cross_section = 1;
    ctx.soil_layers.resize(1);
    ctx.soil_layers[0].soil_type = 1;
    // Two rows, so that a case can spoil the second one alone, and so that group 2 is a good
    // reference and group 3 is the first bad one.
    ctx.pile_groups.resize(2);
    for (PileGroupRow& r : ctx.pile_groups) r.property = 1;
    ctx.load_cases.resize(1);
    ctx.combinations.resize(1);
    ctx.combinations[0].member_count = 1;
    ctx.combinations[0].members[0].case_number = 1;
    return ctx;
}

// The checks run on the valid model spoiled by `spoil`: the status, the runtime file and
// standard error.
struct Checked {
    // Starts as kOk because validate_references reports through this variable; for a valid model
    // it has to be kOk still when the checks are done.
    int status = status::kOk;
    std::string log;
    std::string err;
};
// Takes a plain function pointer, which a lambda converts to only when it captures nothing, so
// each spoil depends on the model alone.
Checked check_spoiled(void (*spoil)(Model&)) {
    Model ctx = valid_model();
    Outputs files;
    Checked out;
    // Sends the runtime log into the string of the result and not to a file. It has to be set
    // before the checks run, as they write their reason there.
    files.runtime.memory = &out.log;
    spoil(ctx);
    ::testing::internal::CaptureStderr();
    validate_references(ctx, files, out.status);
    // Ends the capture started before the checks. GoogleTest allows one capture of standard error
    // at a time, so nothing between the two calls may return early.
    out.err = ::testing::internal::GetCapturedStderr();
    return out;
}

TEST(References, DanglingReferencesStopTheRunWithAMessage) {
    struct Case {
        const char* name;
        void (*spoil)(Model&);
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"valid model", [](Model&) {}, status::kOk, ""},
        {"pile property", [](Model& c) { c.pile_groups[1].property = 2; },
         status::kDanglingReference, "pile group 2 refers to pile property 2, which does not exist (1 given)"},
        {"cross section", [](Model& c) { c.pile_properties[0].sections[0].cross_section = 0; },
         status::kDanglingReference, "pile property 1, section 1 refers to cross section 0"},
        {"moment-curvature set",
         [](Model& c) { c.control.nonlinear_bending = 1; },
         status::kDanglingReference, "refers to moment-curvature set 0"},
        {"p-y set with user curves on",
         [](Model& c) { c.control.user_py_curves = 1; },
         status::kDanglingReference, "pile group 1 refers to p-y curve set 0"},
        {"p-y set of a negative reference is not used", [](Model& c) {
             // With user curves on, a reference of 0 is refused, as the case before shows, but a
             // negative one is accepted although no set is given.
             c.control.user_py_curves = 1;
             for (PileGroupRow& r : c.pile_groups) r.py_set = -1;
         }, status::kOk, ""},
        {"layer of user curves reads the set of a negative reference", [](Model& c) {
             // Here the sign no longer helps: a layer of type 5 takes its curves from the set with
             // the number behind the sign, so -1 leads to set 1, which does not exist.
             c.soil_layers[0].soil_type = 5;
             for (PileGroupRow& r : c.pile_groups) r.py_set = -1;
         }, status::kDanglingReference, "(layer of user p-y curves) refers to p-y curve set 1"},
        {"user load-settlement curve", [](Model& c) { c.pile_groups[0].ls_curve = 1; },
         status::kDanglingReference, "refers to load-settlement curve 1, which does not exist (0 given)"},
        {"generated curve of a property nobody generates", [](Model& c) {
             // Both rows are changed, so no row is left with 0, the value that asks for a curve to
             // be generated, and -1 finds nothing to share.
             for (PileGroupRow& r : c.pile_groups) r.ls_curve = -1;
         }, status::kDanglingReference, "generated load-settlement curve -1"},
        {"user torque-rotation curve", [](Model& c) {
             c.control.user_torque_rotation = 1;
             c.tr_curves.resize(1);
             // One curve is given, so 2 is the first number past the end of the table.
             c.pile_groups[1].tr_curve = 2;
         }, status::kDanglingReference, "pile group 2 refers to torque-rotation curve 2"},
        {"combination member", [](Model& c) { c.combinations[0].members[0].case_number = 3; },
         status::kDanglingReference, "load combination 1, member 1 refers to load case 3"},
        {"distributed-load set", [](Model& c) {
             c.load_cases[0].distributed_count = 1;
             // The third and fourth values are the first and last pile group, the fifth is the
             // step between them and the sixth the set number. Groups 1 to 2 are fine here, so
             // only set 4 is left to refuse.
             c.load_cases[0].distributed[0] = DistributedLoadRef{0, 1, 1, 2, 1, 4, 1.0, 0, 0.0};
         }, status::kDanglingReference, "load case 1, distributed load 1 refers to distributed-load set 4"},
        {"set number 0 means no load", [](Model& c) {
             c.load_cases[0].distributed_count = 1;
             c.load_cases[0].distributed[0] = DistributedLoadRef{0, 1, 1, 2, 1, 0, 1.0, -1, 0.0};
         }, status::kOk, ""},
        {"distributed-load pile range", [](Model& c) {
             c.load_cases[0].distributed_count = 1;
             // The set number is 0, which means no load, and still the range up to group 3 is
             // refused: the groups are checked whether or not a set is named.
             c.load_cases[0].distributed[0] = DistributedLoadRef{0, 1, 1, 3, 1, 0, 1.0, 0, 0.0};
         }, status::kDanglingReference, "refers to pile group 3"},
        {"negative pile step", [](Model& c) {
             c.load_cases[0].distributed_count = 1;
             // The range and the set are acceptable, so the step alone decides. It is an invalid
             // value and not a dangling reference, hence the other status.
             c.load_cases[0].distributed[0] = DistributedLoadRef{0, 1, 1, 2, -1, 0, 1.0, 0, 0.0};
         }, status::kInvalidValue, "negative pile step"},
        {"print request", [](Model& c) {
             // The switch is turned on together with the request, so that the request table is in
             // use.
             c.control.print_py_curves = 1;
             c.py_print_requests.resize(1);
             c.py_print_requests[0].group = 9;
         }, status::kDanglingReference, "p-y curve print request 1 refers to pile group 9"},
        {"generated curve without soil", [](Model& c) { c.soil_layers.clear(); },
         status::kInvalidValue, "pile group 1 asks for a generated load-settlement curve, but no soil layers"},
        {"increments beyond the node grid", [](Model& c) { c.pile_properties[0].increments = 101; },
         status::kInvalidValue, "pile property 1 has 101 increments; a pile takes 1 to 100"},
        {"property without sections", [](Model& c) { c.pile_properties[0].section_count = 0; },
         status::kInvalidValue, "pile property 1 has no sections"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Checked result = check_spoiled(c.spoil);
        EXPECT_EQ(result.status, c.status);
        // An accepted case has no message to look for, so only its status is checked here. The
        // test of lengths and widths further down also asks for an empty log.
        if (c.status != status::kOk) {
            EXPECT_NE(result.log.find(c.message), std::string::npos) << result.log;
        }
    }
}

// The valid model with user axial curves, so that only the piles' p-y curves and stresses
// read the section widths.
void use_user_axial_curves(Model& c) {
    // Without this, a width of 0 is refused first for the shaft of a generated axial curve, and
    // the check of the widths along the pile could not be seen on its own.
    c.control.user_load_settlement = 1;
    c.control.user_torque_rotation = 1;
    c.ls_curves.resize(1);
    c.tr_curves.resize(1);
    // Number 1 is the single curve added to each table, so the new references do not dangle.
    for (PileGroupRow& r : c.pile_groups) r.ls_curve = r.tr_curve = 1;
}

// Two sections of 25 each: section 1 on cross section 1, section 2 on cross section 2.
void two_sections(Model& c, double width_1, double width_2) {
    // The two sections together cover the 50 of the pile length in valid_model, so only the widths
    // passed in can make the pile unusable.
    c.cross_sections.resize(2);
    c.cross_sections[0].diameter = width_1;
    c.cross_sections[1].diameter = width_2;
    PileProperty& p = c.pile_properties[0];
    p.section_count = 2;
    p.sections[0] = PileSection{0.0, 25.0, 1, 0, 0};
    p.sections[1] = PileSection{25.0, 50.0, 2, 0, 0};
}

// Several cases come in pairs that differ in one condition, one refused and one accepted, to pin
// down when a check applies as well as what it says. The log has to match as a whole here, not
// just in part.
TEST(References, LengthsWidthsAndLayersTheAnalysisCannotUseAreRefused) {
    struct Case {
        const char* name;
        void (*spoil)(Model&);
        int status;
        const char* line;  // the whole runtime line of the reason; empty when accepted
    };
    const Case cases[] = {
        {"pile length 0", [](Model& c) { c.pile_properties[0].length = 0.0; },
         status::kInvalidValue,
         "     *** ERROR: input error: pile property 1 has a length of 0; a pile needs a length above 0"},
        {"negative pile length", [](Model& c) { c.pile_properties[0].length = -5.0; },
         status::kInvalidValue,
         "     *** ERROR: input error: pile property 1 has a length of -5; a pile needs a length above 0"},
        {"width 0 on the shaft of a generated axial curve", [](Model& c) {
             c.cross_sections[0].diameter = 0.0;
         }, status::kInvalidValue,
         "     *** ERROR: input error: cross section 1 (pile property 1, section 1) has a diameter of 0; "
         "the shaft of a generated axial curve needs a width above 0"},
        {"width 0 at the tip of a driven pile's generated curve", [](Model& c) {
             // The shaft has a width and the tip has none. The driven type is what makes the tip
             // count; the drilled shaft below, with the same widths, is accepted.
             two_sections(c, 1.0, 0.0);
             c.pile_properties[0].pile_type = 1;
         }, status::kInvalidValue,
         "     *** ERROR: input error: cross section 2 (pile property 1, section 2) has a diameter of 0; "
         "the tip of a generated load-settlement curve of a driven pile needs a width above 0"},
        {"width 0 along an analysed pile", [](Model& c) {
             use_user_axial_curves(c);
             c.cross_sections[0].diameter = 0.0;
         }, status::kInvalidValue,
         "     *** ERROR: input error: cross section 1 (pile property 1, section 1) has a diameter of 0; "
         "the p-y curves and stresses along the pile need a width above 0"},
        {"negative width of the last section, which the first one falls back to", [](Model& c) {
             // The first section has no width and takes that of the last, -2, so the message names
             // section 2, where the bad number was given, and not section 1.
             use_user_axial_curves(c);
             two_sections(c, 0.0, -2.0);
         }, status::kInvalidValue,
         "     *** ERROR: input error: cross section 2 (pile property 1, section 2) has a diameter of -2; "
         "the p-y curves and stresses along the pile need a width above 0"},
        // A section below the smallest width takes the last section's width along the pile.
        {"width 0 of a section that falls back to the last one", [](Model& c) {
             use_user_axial_curves(c);
             two_sections(c, 0.0, 1.0);
         }, status::kOk, ""},
        {"width 0 at the tip of a drilled shaft's generated curve", [](Model& c) {
             two_sections(c, 1.0, 0.0);
             c.pile_properties[0].pile_type = 2;
             // Leaves no run that would analyse the pile, so the widths along it are not needed
             // and the case tests the generated curve alone.
             c.load_cases.clear();
             c.combinations.clear();
         }, status::kOk, ""},
        {"width 0 of a cross section no pile uses", [](Model& c) {
             c.cross_sections.resize(2);
         }, status::kOk, ""},
        {"width 0 of a pile that no run analyses", [](Model& c) {
             use_user_axial_curves(c);
             c.cross_sections[0].diameter = 0.0;
             c.load_cases.clear();
             // The combination refers to load case 1, so it has to go along with the load cases or
             // it would be refused as a dangling reference.
             c.combinations.clear();
         }, status::kOk, ""},
        {"width 0 of a pile whose p-y curve is printed", [](Model& c) {
             use_user_axial_curves(c);
             c.cross_sections[0].diameter = 0.0;
             c.load_cases.clear();
             c.combinations.clear();
             c.control.print_py_curves = 1;
             // Nothing is analysed in this case either, but printing a p-y curve needs the width
             // just the same. The request names group 2, a valid row, so the width is all there is
             // to refuse.
             c.py_print_requests.resize(1);
             c.py_print_requests[0].group = 2;
         }, status::kInvalidValue,
         "     *** ERROR: input error: cross section 1 (pile property 1, section 1) has a diameter of 0; "
         "the p-y curves and stresses along the pile need a width above 0"},
        // X grows downward: the top of a layer is its smaller coordinate.
        {"soil layer top below its bottom", [](Model& c) {
             c.soil_layers[0].top = 20.0;
             c.soil_layers[0].bottom = 0.0;
         }, status::kInvalidValue,
         "     *** ERROR: input error: soil layer 1 has its top at X = 20, below its bottom at X = 0"},
        {"soil layer from 0 down to 20", [](Model& c) { c.soil_layers[0].bottom = 20.0; },
         status::kOk, ""},
        // The plate of a flexible cap needs a size; a planar model ignores the flexible cap.
        {"flexible cap of no size", [](Model& c) {
             c.control.flexible_cap = 1;
             // The message is about the length in the pile cap record, which this case does not
             // set; the flexible cap record filled here holds the divisions and material of the
             // plate.
             c.flexible = {0.0, 0.0, 2, 2, 3.6e6, 0.2};
         }, status::kInvalidValue,
         "     *** ERROR: input error: pile cap record has length = 0; the plate of a flexible cap (and its torsion "
         "ring) needs a length above 0"},
        {"flexible cap of no size in a planar model", [](Model& c) {
             c.control.analysis_type = 2;
             c.control.flexible_cap = 1;
             // In a planar model the row's own pile count is used, unlike in three dimensions, so
             // each row gets one pile to keep the model valid.
             for (PileGroupRow& r : c.pile_groups) r.pile_count = 1;
         }, status::kOk, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Checked result = check_spoiled(c.spoil);
        EXPECT_EQ(result.status, c.status);
        // The expected text for standard error is cut from this line: from "input error" to the
        // end, with "terva: " in front in place of the blanks and the ERROR mark. An accepted case
        // has an empty line, and then both outputs must be empty.
        const std::string line = c.line;
        EXPECT_EQ(result.log, line.empty() ? "" : line + "\n");
        // Standard error carries the same reason after the program's name.
        EXPECT_EQ(result.err, line.empty() ? "" : "terva: " + line.substr(line.find("input error")) + "\n");
    }
}

}  // namespace
