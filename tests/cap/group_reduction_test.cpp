// Group reduction factors for closely spaced piles: the pair factors of piles in line, side by
// side and skewed, the distances from which a neighbour no longer shields a pile, the piles of
// a two-dimensional row, the combination of the two directions, the failures, and the tables.
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cap/group_reduction.h"
#include "model/model.h"
#include "model/status.h"

namespace {

using namespace terva;

// Factors of a pile with a neighbour 3 widths away (0.70 3^0.26, 0.48 3^0.38, 0.64 3^0.34).
constexpr double kLeading3 = 0.9314;
constexpr double kTrailing3 = 0.7287;
constexpr double kSide3 = 0.9298;
constexpr double kDesignDigits = 5e-5;  // the design states these to four decimals

struct Head {
    double y = 0.0;
    double z = 0.0;        // 3D: third coordinate
    int pile_count = 1;    // 2D: piles in the row
    double spacing = 0.0;  // 2D: spacing of the row's piles across the plane
};

// A pile group of identical piles of width `width` (pile property 1, one section); one group
// row per head, with user factors 1.0 unless set later.
AnalysisContext make_group(int analysis_type, int option, double width, const std::vector<Head>& heads) {
    AnalysisContext ctx;
    initialise_context(ctx);
    ctx.control.analysis_type = analysis_type;
    ctx.control.group_reduction = option;
    ctx.cross_sections.resize(1);
    ctx.cross_sections[0].diameter = width;
    ctx.pile_properties.resize(1);
    PileProperty& p = ctx.pile_properties[0];
    p.section_count = 1;
    p.increments = 10;
    p.length = 20.0;
    p.modulus = 1.0;
    p.sections[0].to = 20.0;
    p.sections[0].cross_section = 1;
    for (const Head& h : heads) {
        PileGroupRow row;
        row.property = 1;
        row.y = h.y;
        row.z = h.z;
        row.pile_count = h.pile_count;
        row.row_spacing = h.spacing;
        row.p_factor_y = row.y_factor_y = row.p_factor_z = row.y_factor_z = 1.0;
        ctx.pile_groups.push_back(row);
    }
    build_pile_groups(ctx);
    build_section_properties(ctx);
    return ctx;
}

// Two piles of width 2 at a centre distance of 6 (3 widths): group 1 at Y = 0, group 2 at
// Y = 6, so group 2 is the front pile when the cap moves towards +Y.
AnalysisContext two_piles_in_line_along_y() { return make_group(3, 1, 2.0, {{0.0, 0.0}, {6.0, 0.0}}); }

TEST(DirectionalReductionFactors, TwoPilesThreeWidthsApart) {
    struct Case {
        const char* name;
        std::vector<Head> heads;
        MovementDirection direction;
        double sense;
        double group1, group2;  // expected p-factors
    };
    const Case cases[] = {
        // In line along Y: the front pile leads (0.9314), the rear one trails (0.7287).
        {"in line along Y, moving +Y: group 2 in front", {{0, 0}, {6, 0}}, MovementDirection::y, 1.0,
         kTrailing3, kLeading3},
        {"in line along Y, moving -Y: the values change places", {{0, 0}, {6, 0}}, MovementDirection::y, -1.0,
         kLeading3, kTrailing3},
        // Side by side: the same for both senses.
        {"side by side across Y, moving +Y", {{0, 0}, {0, 6}}, MovementDirection::y, 1.0, kSide3, kSide3},
        {"side by side across Y, moving -Y", {{0, 0}, {0, -6}}, MovementDirection::y, -1.0, kSide3, kSide3},
        // The Z computation measures along Z and across along Y.
        {"in line along Z, moving +Z: group 2 in front", {{0, 0}, {0, 6}}, MovementDirection::z, 1.0,
         kTrailing3, kLeading3},
        {"in line along Z, moving -Z", {{0, 0}, {0, 6}}, MovementDirection::z, -1.0, kLeading3, kTrailing3},
        {"side by side across Z", {{0, 0}, {6, 0}}, MovementDirection::z, 1.0, kSide3, kSide3},
        // 3 widths along and 4 across (s = 5): side-by-side and leading terms reach 1; the rear
        // pile gets sqrt((0.48 5^0.38 * 0.6)^2 + (1 * 0.8)^2) = 0.9601.
        {"skewed 3 along and 4 across, moving +Y", {{0, 0}, {6, 8}}, MovementDirection::y, 1.0, 0.9601, 1.0},
        {"skewed 3 along and 4 across, moving -Y", {{0, 0}, {6, 8}}, MovementDirection::y, -1.0, 1.0, 0.9601},
        // Two piles at the same head position shield each other completely.
        {"coincident piles", {{1, 1}, {1, 1}}, MovementDirection::y, 1.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnalysisContext ctx = make_group(3, 1, 2.0, c.heads);
        // Factors left from before must be replaced; the y-factor is always 1.0.
        ctx.y_multiplier[0] = ctx.y_multiplier[1] = ctx.y_multiplier_z[0] = ctx.y_multiplier_z[1] = 0.5;
        int status = status::kOk;
        directional_reduction_factors(ctx, c.direction, c.sense, status);
        ASSERT_EQ(status, status::kOk);
        const bool along_y = c.direction == MovementDirection::y;
        const auto& p = along_y ? ctx.p_multiplier : ctx.p_multiplier_z;
        const auto& y = along_y ? ctx.y_multiplier : ctx.y_multiplier_z;
        EXPECT_NEAR(p[0], c.group1, kDesignDigits);
        EXPECT_NEAR(p[1], c.group2, kDesignDigits);
        EXPECT_EQ(y[0], 1.0);
        EXPECT_EQ(y[1], 1.0);
        // The other direction's tables are left alone.
        const auto& other = along_y ? ctx.p_multiplier_z : ctx.p_multiplier;
        EXPECT_EQ(other[0], 1.0);
        EXPECT_EQ(other[1], 1.0);
    }
}

TEST(DirectionalReductionFactors, NeighbourStopsShieldingBeyondItsDistance) {
    // The factors reach 1 at (1/0.64)^(1/0.34) = 3.716 widths side by side,
    // (1/0.70)^(1/0.26) = 3.943 leading and (1/0.48)^(1/0.38) = 6.900 trailing. Width 1 here,
    // so the distances are in widths. Moving +Y: group 2 (at the larger Y) leads.
    struct Case {
        const char* name;
        double dy, dz;  // position of group 2 relative to group 1
        int group;      // group whose factor is checked
        bool reduced;   // below 1 (true) or exactly 1 (false)
    };
    const Case cases[] = {
        {"side by side at 3.70", 0.0, 3.70, 1, true},
        {"side by side at 3.73", 0.0, 3.73, 1, false},
        {"side by side at 5.5 (beyond the side-by-side limit)", 0.0, 5.5, 1, false},
        {"leading at 3.93", 3.93, 0.0, 2, true},
        {"leading at 3.95", 3.95, 0.0, 2, false},
        {"trailing at 6.89", 6.89, 0.0, 1, true},
        {"trailing at 6.91", 6.91, 0.0, 1, false},
        {"trailing at 8.5 (beyond the in-line limit)", 8.5, 0.0, 1, false},
        // Skewed at s = 7.5 behind: both terms are 1 (7.5 > 6.9), so the mix is 1.
        {"skewed behind at s = 7.5", 4.5, 6.0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnalysisContext ctx = make_group(3, 1, 1.0, {{0.0, 0.0}, {c.dy, c.dz}});
        int status = status::kOk;
        directional_reduction_factors(ctx, MovementDirection::y, 1.0, status);
        ASSERT_EQ(status, status::kOk);
        const double f = ctx.p_multiplier[c.group - 1];
        if (c.reduced) {
            EXPECT_LT(f, 1.0);
            EXPECT_GT(f, 0.99);
        } else {
            EXPECT_EQ(f, 1.0);
        }
    }
}

TEST(DirectionalReductionFactors, PileFactorIsTheProductAndGroupFactorTheMean) {
    // A lone pile has no neighbour.
    {
        AnalysisContext ctx = make_group(3, 1, 2.0, {{5.0, 5.0}});
        int status = status::kOk;
        directional_reduction_factors(ctx, MovementDirection::y, 1.0, status);
        ASSERT_EQ(status, status::kOk);
        EXPECT_EQ(ctx.p_multiplier[0], 1.0);
    }
    // Three piles side by side 3 widths apart (Z = -6, 0, +6, width 2): the middle pile has
    // two neighbours at 3 widths, 0.9298^2 = 0.8646; the outer piles one at 3 and one at 6
    // widths (beyond 5: 1.0), 0.9298.
    {
        AnalysisContext ctx = make_group(3, 1, 2.0, {{0.0, -6.0}, {0.0, 0.0}, {0.0, 6.0}});
        int status = status::kOk;
        directional_reduction_factors(ctx, MovementDirection::y, 1.0, status);
        ASSERT_EQ(status, status::kOk);
        EXPECT_NEAR(ctx.p_multiplier[0], kSide3, kDesignDigits);
        EXPECT_NEAR(ctx.p_multiplier[1], 0.8646, kDesignDigits);
        EXPECT_NEAR(ctx.p_multiplier[2], kSide3, kDesignDigits);
    }
    // The same three piles as one two-dimensional row of 3 at spacing 6 (offsets 0, +6, -6):
    // the group factor is the mean (0.8646 + 2 * 0.9298) / 3 = 0.9081.
    {
        AnalysisContext ctx = make_group(2, 1, 2.0, {{0.0, 0.0, 3, 6.0}});
        int status = status::kOk;
        directional_reduction_factors(ctx, MovementDirection::y, 1.0, status);
        ASSERT_EQ(status, status::kOk);
        EXPECT_NEAR(ctx.p_multiplier[0], 0.9081, kDesignDigits);
        EXPECT_EQ(ctx.y_multiplier[0], 1.0);
    }
    // Two-dimensional rows shield the piles of other rows too: two rows of 2 piles (offsets
    // +-3, so each pile has a neighbour 3 widths across) 6 apart in the plane (3 widths in
    // line). A front pile: 0.9314 (behind it) * 0.9298 (beside it) * f(3 along, 3 across);
    // skewed at s = sqrt 18 = 4.243, theta = 45 deg: leading 0.70 s^0.26 = 1.019 and
    // side-by-side 0.64 s^0.34 = 1.046 are cut to 1, so the skewed factor is 1; in all
    // 0.9314 * 0.9298 = 0.8661. A rear pile: 0.7287 * 0.9298 * the mix of trailing
    // 0.48 s^0.38 = 0.8313 and 1, sqrt(0.5 * (0.8313^2 + 1)) = 0.9195; in all 0.6230.
    {
        AnalysisContext ctx = make_group(2, 1, 2.0, {{0.0, 0.0, 2, 6.0}, {6.0, 0.0, 2, 6.0}});
        int status = status::kOk;
        directional_reduction_factors(ctx, MovementDirection::y, 1.0, status);
        ASSERT_EQ(status, status::kOk);
        EXPECT_NEAR(ctx.p_multiplier[1], 0.8661, kDesignDigits);
        EXPECT_NEAR(ctx.p_multiplier[0], 0.6230, kDesignDigits);
    }
}

TEST(RowPileOffset, PilesLieSymmetricallyAboutThePlane) {
    struct Case {
        int m;
        std::vector<double> offsets;  // in spacings, j = 1 .. m
    };
    const Case cases[] = {
        {1, {0.0}},
        {2, {0.5, -0.5}},
        {3, {0.0, 1.0, -1.0}},
        {4, {0.5, -0.5, 1.5, -1.5}},
        {5, {0.0, 1.0, -1.0, 2.0, -2.0}},
    };
    const double s = 2.5;
    for (const Case& c : cases) {
        SCOPED_TRACE("row of " + std::to_string(c.m));
        for (int j = 1; j <= c.m; ++j) EXPECT_DOUBLE_EQ(row_pile_offset(j, c.m, s), c.offsets[j - 1] * s);
    }
}

TEST(UpdateReductionFactors, FollowsTheCapDisplacementThenTheLoad) {
    // Group 1 at Y = 0, group 2 at Y = 6 (3 widths in line along Y; side by side for Z).
    // Combined at 45 degrees: sqrt(0.5 * (0.9314^2 + 0.9298^2)) = 0.9306 for the front pile
    // and sqrt(0.5 * (0.7287^2 + 0.9298^2)) = 0.8353 for the rear one.
    struct Case {
        const char* name;
        std::array<double, 6> disp;
        std::array<double, 6> load;
        double group1, group2;
        bool in_line_along_z = false;  // group 2 at Z = 6 instead of Y = 6
    };
    const Case cases[] = {
        {"cap moving +Y: the factors along Y", {0, 1e-3, 0, 0, 0, 0}, {0, -5, 7, 0, 0, 0}, kTrailing3, kLeading3},
        {"cap moving -Y: the factors change places", {0, -1e-3, 0, 0, 0, 0}, {}, kLeading3, kTrailing3},
        {"cap moving +Z: the factors along Z", {0, 0, 2e-3, 0, 0, 0}, {}, kSide3, kSide3},
        {"cap at rest, load along Z: the load gives the direction", {}, {0, 0, -5, 0, 0, 0}, kSide3, kSide3},
        {"cap at rest, load along -Y: only the weight follows the load, the sense stays +",
         {}, {0, -5, 0, 0, 0, 0}, kTrailing3, kLeading3},
        {"cap at rest, no lateral load: along Y", {}, {9, 0, 0, 3, 3, 3}, kTrailing3, kLeading3},
        {"cap moving at 45 degrees towards +Y and -Z", {0, 1e-3, -1e-3, 0, 0, 0}, {}, 0.8353, 0.9306},
        {"in line along Z, cap moving -Z: group 1 in front", {0, 0, -1e-3, 0, 0, 0}, {}, kLeading3, kTrailing3,
         true},
        {"in line along Z, cap moving towards -Y and +Z", {0, -1e-3, 1e-3, 0, 0, 0}, {}, 0.8353, 0.9306, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnalysisContext ctx =
            c.in_line_along_z ? make_group(3, 1, 2.0, {{0.0, 0.0}, {0.0, 6.0}}) : two_piles_in_line_along_y();
        ctx.cap_load = c.load;
        int status = status::kOk;
        update_reduction_factors(ctx, c.disp, status);
        ASSERT_EQ(status, status::kOk);
        EXPECT_NEAR(ctx.p_multiplier[0], c.group1, kDesignDigits);
        EXPECT_NEAR(ctx.p_multiplier[1], c.group2, kDesignDigits);
        EXPECT_NEAR(ctx.y_multiplier[0], 1.0, 1e-15);
        EXPECT_NEAR(ctx.y_multiplier[1], 1.0, 1e-15);
    }
}

TEST(UpdateReductionFactors, UserFactorsAreCombinedAndNeverRecomputed) {
    AnalysisContext ctx = two_piles_in_line_along_y();
    ctx.control.group_reduction = 2;
    ctx.p_multiplier_y[0] = 0.8;
    ctx.p_multiplier_z[0] = 0.6;
    ctx.y_multiplier_y[0] = 0.9;
    ctx.y_multiplier_z[0] = 0.9;
    int status = status::kOk;

    // 45 degrees: sqrt((0.8 / sqrt 2)^2 + (0.6 / sqrt 2)^2) = sqrt(0.5).
    update_reduction_factors(ctx, {0, 1e-3, 1e-3, 0, 0, 0}, status);
    ASSERT_EQ(status, status::kOk);
    EXPECT_NEAR(ctx.p_multiplier[0], 0.70710678, 1e-8);
    EXPECT_NEAR(ctx.y_multiplier[0], 0.9, 1e-15);
    EXPECT_EQ(ctx.p_multiplier_y[0], 0.8);
    EXPECT_EQ(ctx.p_multiplier_z[0], 0.6);

    // Purely along -Y: the factors along Y themselves.
    update_reduction_factors(ctx, {0, -1e-3, 0, 0, 0, 0}, status);
    EXPECT_EQ(ctx.p_multiplier[0], 0.8);

    // Without reduction nothing is touched.
    ctx.control.group_reduction = 0;
    ctx.p_multiplier[0] = 1.0;
    update_reduction_factors(ctx, {0, 0, 1e-3, 0, 0, 0}, status);
    EXPECT_EQ(ctx.p_multiplier[0], 1.0);
}

TEST(DirectionalReductionFactors, RefusesModelsItCannotMeasure) {
    struct Case {
        const char* name;
        int analysis_type;
        double width;
        std::vector<Head> heads;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"reference width 0", 3, 0.0, {{0, 0}, {6, 0}}, status::kReductionNoWidth, "has a width of 0"},
        {"negative reference width", 3, -2.0, {{0, 0}, {6, 0}}, status::kReductionNoWidth, "has a width of -2"},
        {"two 2D rows of 1500 and 501 piles", 2, 2.0, {{0, 0, 1500, 3.0}, {6, 0, 501, 3.0}},
         status::kReductionTooManyPiles, "hold 2001 individual piles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnalysisContext ctx = make_group(c.analysis_type, 1, c.width, c.heads);
        std::string log;
        ctx.files.runtime.memory = &log;
        int status = status::kOk;
        directional_reduction_factors(ctx, MovementDirection::y, 1.0, status);
        EXPECT_EQ(status, c.status);
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        EXPECT_EQ(ctx.p_multiplier[0], 1.0);  // nothing written
    }
    // 2000 individual piles are accepted (two rows of 1000 far apart in the plane).
    AnalysisContext ctx = make_group(2, 1, 2.0, {{0, 0, 1000, 100.0}, {1000, 0, 1000, 100.0}});
    int status = status::kOk;
    directional_reduction_factors(ctx, MovementDirection::y, 1.0, status);
    EXPECT_EQ(status, status::kOk);
    EXPECT_EQ(ctx.p_multiplier[0], 1.0);
}

TEST(DirectionalReductionFactors, ReferenceWidthFallsBackToTheLastSectionLikeTheLookup) {
    // The first section gives no width, the second (the last) a width of 2: distances are
    // measured in widths of 2, so the piles 6 apart are 3 widths apart.
    AnalysisContext ctx = two_piles_in_line_along_y();
    ctx.cross_sections.resize(2);
    ctx.cross_sections[1] = ctx.cross_sections[0];
    ctx.cross_sections[0].diameter = 0.0;
    PileProperty& p = ctx.pile_properties[0];
    p.section_count = 2;
    p.sections[0].to = 5.0;
    p.sections[1].from = 5.0;
    p.sections[1].to = 20.0;
    p.sections[1].cross_section = 2;
    build_section_properties(ctx);
    int status = status::kOk;
    directional_reduction_factors(ctx, MovementDirection::y, 1.0, status);
    ASSERT_EQ(status, status::kOk);
    EXPECT_NEAR(ctx.p_multiplier[0], kTrailing3, kDesignDigits);
    EXPECT_NEAR(ctx.p_multiplier[1], kLeading3, kDesignDigits);
}

// ------------------------------------------------------------------- tables

const std::string kBlank33(33, ' ');
const std::string kColumns = "            GROUP NO     P-FACTOR     Y-FACTOR        \n";

TEST(WriteReductionTable, CombinedFactorsToReportAndSummary) {
    AnalysisContext ctx = two_piles_in_line_along_y();
    int status = status::kOk;
    update_reduction_factors(ctx, {0, 1e-3, 0, 0, 0, 0}, status);
    ASSERT_EQ(status, status::kOk);
    std::string report_text, summary_text;
    ctx.files.report.memory = &report_text;
    ctx.files.summary.memory = &summary_text;
    write_reduction_table(ctx);
    const std::string expected =
        "\n"
        "       REDUCTION FACTORS FOR CLOSELY-SPACED PILE GROUPS, COMBINED Y AND Z DIRECTIONS\n"
        "       ESTIMATED USING MOVEMENT IN THE DIRECTION OF PILE CAP DISPLACEMENTS\n"
        "       " + kBlank33 + "\n" + kColumns +
        "\n"
        "                1           0.7287       1.0000 \n"
        "                2           0.9314       1.0000 \n";
    EXPECT_EQ(report_text, expected);
    EXPECT_EQ(summary_text, expected);

    // Nothing without reduction.
    ctx.control.group_reduction = 0;
    report_text.clear();
    write_reduction_table(ctx);
    EXPECT_EQ(report_text, "");
}

TEST(WriteReductionFactors, TableKOfTheInputEcho) {
    const std::string table_k = "\n\n\n     * TABLE K *   REDUCTION FACTORS        \n";
    const std::string title = "       REDUCTION FACTORS FOR CLOSELY-SPACED PILE GROUPS";
    const std::string columns = "       " + kBlank33 + "\n" + kColumns + "\n";

    // 3D, computed: the load of case 1 pushes towards -Y and has no Z force, so group 1 (at
    // Y = 0) is in front along Y; along Z the two piles stand side by side.
    {
        AnalysisContext ctx = two_piles_in_line_along_y();
        ctx.load_cases.resize(1);
        ctx.load_cases[0].scale_factor = 1.0;
        ctx.load_cases[0].concentrated_count = 1;
        ctx.load_cases[0].concentrated[0].py = -10.0;
        std::string text;
        ctx.files.report.memory = &text;
        int status = status::kOk;
        write_reduction_factors(ctx, status);
        ASSERT_EQ(status, status::kOk);
        const std::string expected =
            table_k + "\n" + title + " ALONG Y-DIRECTION\n" +
            "       ESTIMATED ASSUMING MOVEMENT IN THE DIRECTION OF Y-FORCE (-)\n" + columns +
            "                1           0.9314       1.0000 \n"
            "                2           0.7287       1.0000 \n"
            "\n" + title + " ALONG Z-DIRECTION\n" +
            "       ESTIMATED ASSUMING MOVEMENT IN THE DIRECTION OF Z-FORCE (+)\n" + columns +
            "                1           0.9298       1.0000 \n"
            "                2           0.9298       1.0000 \n";
        EXPECT_EQ(text, expected);
        // Combined by the load's direction, purely along Y.
        EXPECT_NEAR(ctx.p_multiplier[0], kLeading3, kDesignDigits);
        EXPECT_NEAR(ctx.p_multiplier[1], kTrailing3, kDesignDigits);
        EXPECT_NEAR(ctx.p_multiplier_y[1], kTrailing3, kDesignDigits);
    }
    // 3D, computed, loads without horizontal forces (senses +): the moment about Z weighs
    // the factors along Y, the moment about Y those along Z; without moments equal weights,
    // sqrt(0.5 * (0.7287^2 + 0.9298^2)) = 0.8353 behind and 0.9306 in front.
    {
        struct Case {
            const char* name;
            ConcentratedLoad load;
            double group1, group2;
        };
        ConcentratedLoad about_z, about_y, vertical;
        about_z.mz = 50.0;
        about_y.my = -50.0;
        vertical.px = 100.0;
        const Case cases[] = {
            {"moment about Z only", about_z, kTrailing3, kLeading3},
            {"moment about Y only", about_y, kSide3, kSide3},
            {"vertical load only", vertical, 0.8353, 0.9306},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            AnalysisContext ctx = two_piles_in_line_along_y();
            ctx.load_cases.resize(1);
            ctx.load_cases[0].scale_factor = 1.0;
            ctx.load_cases[0].concentrated_count = 1;
            ctx.load_cases[0].concentrated[0] = c.load;
            std::string text;
            ctx.files.report.memory = &text;
            int status = status::kOk;
            write_reduction_factors(ctx, status);
            ASSERT_EQ(status, status::kOk);
            EXPECT_NEAR(ctx.p_multiplier[0], c.group1, kDesignDigits);
            EXPECT_NEAR(ctx.p_multiplier[1], c.group2, kDesignDigits);
        }
    }
    // 3D, user factors: printed along Y, then along Z, as given.
    {
        AnalysisContext ctx = make_group(3, 2, 2.0, {{0, 0}});
        ctx.p_multiplier_y[0] = 0.8;
        ctx.y_multiplier_y[0] = 1.25;
        ctx.p_multiplier_z[0] = 0.6;
        std::string text;
        ctx.files.report.memory = &text;
        int status = status::kOk;
        write_reduction_factors(ctx, status);
        ASSERT_EQ(status, status::kOk);
        const std::string expected = table_k + "\n" + title + " ALONG Y-DIRECTION\n" + columns +
                                     "                1           0.8000       1.2500 \n"
                                     "\n" + title + " ALONG Z-DIRECTION\n" + columns +
                                     "                1           0.6000       1.0000 \n";
        EXPECT_EQ(text, expected);
    }
    // 2D, computed: one row of 3 piles at 3 widths (0.9081, see above) and a lone row far off.
    {
        AnalysisContext ctx = make_group(2, 1, 2.0, {{0, 0, 3, 6.0}, {100, 0, 1, 0.0}});
        ctx.load_cases.resize(1);
        ctx.load_cases[0].scale_factor = 1.0;
        std::string text;
        ctx.files.report.memory = &text;
        int status = status::kOk;
        write_reduction_factors(ctx, status);
        ASSERT_EQ(status, status::kOk);
        const std::string expected = table_k + "\n" + title + "\n" + columns +
                                     "                1           0.9081       1.0000 \n"
                                     "                2           1.0000       1.0000 \n";
        EXPECT_EQ(text, expected);
    }
    // No reduction: no TABLE K.
    for (int type : {2, 3}) {
        AnalysisContext ctx = make_group(type, 0, 2.0, {{0, 0}});
        std::string text;
        ctx.files.report.memory = &text;
        int status = status::kOk;
        write_reduction_factors(ctx, status);
        EXPECT_EQ(text, "");
    }
}

TEST(WriteReductionFactors, AZeroWidthStopsTheEcho) {
    AnalysisContext ctx = make_group(3, 1, 0.0, {{0, 0}, {6, 0}});
    ctx.load_cases.resize(1);
    std::string text;
    ctx.files.report.memory = &text;
    int status = status::kOk;
    write_reduction_factors(ctx, status);
    EXPECT_EQ(status, status::kReductionNoWidth);
    EXPECT_EQ(text, "");
}

}  // namespace
