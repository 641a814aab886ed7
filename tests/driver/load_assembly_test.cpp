// Loads of a run: the equivalent concentrated load at the origin of cases and combinations,
// the distributed loads on the piles' node grids and the axial resultant at the pile heads.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/driver.h"
#include "driver/context.h"
#include "model/model.h"

namespace {

using namespace terva;
using Load = std::array<double, 6>;

constexpr double kDeg = std::numbers::pi / 180.0;

ConcentratedLoad load_at(double px, double py, double pz, double mx, double my, double mz, double x, double y,
                         double z) {
    ConcentratedLoad c;
    c.px = px, c.py = py, c.pz = pz, c.mx = mx, c.my = my, c.mz = mz, c.x = x, c.y = y, c.z = z;
    return c;
}

struct Pile {
    double x = 0.0, y = 0.0, z = 0.0;
    double alpha = 0.0, beta = 90.0;  // degrees
};

// A three-dimensional context of piles 10 long in 4 increments (nodes every 2.5), and the
// distributed-load set 1: (0, 8), (5, 4), (7.5, 2); set 2: 3 everywhere along the pile.
std::unique_ptr<AnalysisContext> make_context(const std::vector<Pile>& piles, int analysis_type = 3) {
    auto ctx = std::make_unique<AnalysisContext>();
    initialise_context(*ctx);
    ctx->model.control.analysis_type = analysis_type;
    ctx->model.constants.pi = std::numbers::pi;
    ctx->model.pile_properties.resize(1);
    ctx->model.pile_properties[0].increments = 4;
    ctx->model.pile_properties[0].length = 10.0;
    for (const Pile& p : piles) {
        PileGroup g;
        g.property = 1;
        g.x = p.x, g.y = p.y, g.z = p.z;
        g.alpha = p.alpha * kDeg;
        g.beta = p.beta * kDeg;
        ctx->model.groups.push_back(g);
    }
    DistributedLoadSet s1;
    s1.points[0] = {0.0, 8.0};
    s1.points[1] = {5.0, 4.0};
    s1.points[2] = {7.5, 2.0};
    s1.point_count = 3;
    DistributedLoadSet s2;
    s2.points[0] = {0.0, 3.0};
    s2.points[1] = {10.0, 3.0};
    s2.point_count = 2;
    ctx->model.distributed_sets = {s1, s2};
    return ctx;
}

LoadCase make_case(double scale, const std::vector<ConcentratedLoad>& loads) {
    LoadCase lc;
    lc.scale_factor = scale;
    for (const ConcentratedLoad& c : loads) lc.concentrated[lc.concentrated_count++] = c;
    return lc;
}

void expect_load(const Load& got, const Load& expected) {
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], expected[i], 1e-12) << "component " << i + 1;
}

TEST(AssembleCaseLoad, ReducesConcentratedLoadsToTheOrigin) {
    struct Row {
        const char* name;
        int analysis_type;
        LoadCase lc;
        Load expected;  // by hand: forces, and M = M0 + r x F
    };
    const Row rows[] = {
        {"py = 10 at z = 2", 3, make_case(1.0, {load_at(0, 10, 0, 0, 0, 0, 0, 0, 2)}), {0, 10, 0, -20, 0, 0}},
        // M_y = z px = -200, M_z = -y px = -300.
        {"px = 100 at y = 3, z = -2", 3, make_case(1.0, {load_at(100, 0, 0, 0, 0, 0, 0, 3, -2)}),
         {100, 0, 0, 0, -200, -300}},
        // (0, 0, 8, 4 + 1 x 8, 0, 0) halved.
        {"scale factor 0.5", 3, make_case(0.5, {load_at(0, 0, 8, 4, 0, 0, 0, 1, 0)}), {0, 0, 4, 6, 0, 0}},
        // Two dimensions: px, py and M_z = 3 + x py - y px = 3 + 8 - 5; the rest is ignored.
        {"two-dimensional", 2, make_case(1.0, {load_at(1, 2, 7, 7, 7, 3, 4, 5, 7)}), {1, 2, 0, 0, 0, 6}},
        {"two loads add", 3, make_case(1.0, {load_at(1, 0, 0, 0, 0, 0, 0, 0, 0), load_at(0, 0, 2, 0, 0, 0, 1, 0, 0)}),
         {1, 0, 2, 0, -2, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto ctx = make_context({}, row.analysis_type);
        ctx->model.load_cases = {row.lc};
        assemble_case_load(*ctx, 1);
        expect_load(ctx->run.case_load, row.expected);
    }
}

TEST(AssembleCombinationLoad, SumsTheScaledCasesWithTheirFactors) {
    auto ctx = make_context({});
    ctx->model.load_cases = {make_case(2.0, {load_at(10, 0, 0, 0, 0, 0, 0, 1, 0)}),  // (20, 0, 0, 0, 0, -20)
                       make_case(1.0, {load_at(0, 5, 0, 0, 0, 0, 0, 0, 0)})};  // (0, 5, 0, 0, 0, 0)
    LoadCombination comb;
    comb.members[0] = {1, 1.5};
    comb.members[1] = {2, -1.0};
    comb.member_count = 2;
    ctx->model.combinations = {comb};
    assemble_combination_load(*ctx, 1);
    expect_load(ctx->run.case_load, {30, -5, 0, 0, 0, -30});
}

DistributedLoadRef reference(int axis, int first, int last, int step, int set_y, double factor_y, int set_z = 0,
                             double factor_z = 0.0) {
    DistributedLoadRef r;
    r.axis = axis, r.first_pile = first, r.last_pile = last, r.pile_step = step;
    r.set_y = set_y, r.factor_y = factor_y, r.set_z = set_z, r.factor_z = factor_z;
    return r;
}

TEST(DistributeCaseLoads, LoadsTheRangeOfPiles) {
    struct Row {
        const char* name;
        int first, last, step;
        std::vector<int> loaded;
    };
    const Row rows[] = {
        {"last 0: the first pile alone", 5, 0, 0, {5}},
        {"reversed range with a step", 8, 2, 3, {2, 5, 8}},
        {"step 0: both ends", 2, 6, 0, {2, 6}},
        {"a step past the end", 1, 4, 5, {1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto ctx = make_context(std::vector<Pile>(9));
        LoadCase lc = make_case(1.0, {});
        lc.distributed[lc.distributed_count++] = reference(0, row.first, row.last, row.step, 1, 1.0);
        ctx->model.load_cases = {lc};
        distribute_case_loads(*ctx, 1);
        for (int g = 1; g <= 9; ++g) {
            const bool loaded = std::find(row.loaded.begin(), row.loaded.end(), g) != row.loaded.end();
            EXPECT_EQ(ctx->run.load_profiles[g - 1].node_count, loaded ? 5 : 0) << "group " << g;
        }
    }
}

TEST(DistributeCaseLoads, ReadsTheSetAtTheNodesAndProjectsGlobalLoads) {
    // Set 1 at the nodes 0, 2.5, 5, 7.5, 10: 8, 6, 4 (on a point), 2 (the last point), 0
    // (beyond the set). Factor 2 and scale 0.5 leave the values.
    const std::array<double, 5> set1 = {8.0, 6.0, 4.0, 2.0, 0.0};
    struct Row {
        const char* name;
        Pile pile;
        int axis;
        std::array<double, 5> local_y, local_z;  // expected profiles
    };
    const double s60 = std::sin(60.0 * kDeg);
    const Row rows[] = {
        {"local axes, battered pile", {.alpha = 30.0, .beta = 60.0}, 0, set1, {}},
        {"global Y on a vertical pile: all bending along local y", {}, 1, set1, {}},
        // Local y = sin(beta) (w_y cos(alpha) + w_z sin(alpha)); local z = w_z cos(alpha) - w_y sin(alpha).
        {"global Y on a pile battered along Y", {.alpha = 0.0, .beta = 60.0}, 1,
         {8 * s60, 6 * s60, 4 * s60, 2 * s60, 0}, {}},
        {"global Y on a pile battered along Z", {.alpha = 90.0, .beta = 60.0}, 1, {}, {-8, -6, -4, -2, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto ctx = make_context({row.pile});
        LoadCase lc = make_case(0.5, {});
        lc.distributed[lc.distributed_count++] = reference(row.axis, 1, 0, 0, 1, 2.0);
        ctx->model.load_cases = {lc};
        distribute_case_loads(*ctx, 1);
        const DistributedLoadProfile& p = ctx->run.load_profiles[0];
        ASSERT_EQ(p.node_count, 5);
        for (int k = 0; k < 5; ++k) {
            SCOPED_TRACE("node " + std::to_string(k));
            EXPECT_DOUBLE_EQ(p.x[k], 2.5 * k);
            EXPECT_NEAR(p.load_y[k], row.local_y[k], 1e-12);
            EXPECT_NEAR(p.load_z[k], row.local_z[k], 1e-12);
        }
        EXPECT_EQ(ctx->run.axial_head_load_present, 0);  // the case does not ask for it
    }
}

TEST(AddDistributedResultant, CarriesTheAxialPartOfGlobalLoadsToThePileHeads) {
    // Set 2 (3 per unit length along global Y, factor 1) on a pile battered along Y with
    // beta = 60 degrees, head at (0, 2, 1): the axial part 3 cos(60) along the 10-long pile
    // sums to c = 15, a force c (sin 60, cos 60, 0) at the head.
    auto ctx = make_context({{.x = 0.0, .y = 2.0, .z = 1.0, .alpha = 0.0, .beta = 60.0}, {}});
    LoadCase lc = make_case(1.0, {load_at(100, 0, 0, 0, 0, 0, 0, 0, 0)});
    lc.global_axial_at_head = 1;
    lc.distributed[lc.distributed_count++] = reference(1, 1, 2, 1, 2, 1.0);
    ctx->model.load_cases = {lc};
    assemble_case_load(*ctx, 1);
    distribute_case_loads(*ctx, 1);
    EXPECT_EQ(ctx->run.axial_head_load_present, 1);
    EXPECT_NEAR(ctx->run.axial_head_load[0], 15.0, 1e-12);
    EXPECT_NEAR(ctx->run.axial_head_load[1], 0.0, 1e-12);  // vertical pile: nothing along its axis
    add_distributed_resultant(*ctx);
    const double fx = 15.0 * std::sin(60.0 * kDeg);
    const double fy = 7.5;
    // Moments r x F about the origin: (y fz - z fy, z fx - x fz, x fy - y fx).
    expect_load(ctx->run.case_load, {100 + fx, fy, 0, -1.0 * fy, 1.0 * fx, -2.0 * fx});

    // A new assembly clears the profiles and the resultants.
    ctx->model.load_cases[0].distributed_count = 0;
    distribute_case_loads(*ctx, 1);
    EXPECT_EQ(ctx->run.axial_head_load_present, 0);
    EXPECT_EQ(ctx->run.axial_head_load[0], 0.0);
    EXPECT_EQ(ctx->run.load_profiles[0].node_count, 0);
}

TEST(DistributeCombinationLoads, ScalesEachMemberByItsCaseAndCombinationFactors) {
    auto ctx = make_context({{}});
    LoadCase a = make_case(2.0, {});
    a.distributed[a.distributed_count++] = reference(0, 1, 0, 0, 2, 1.0);  // 3 along y
    LoadCase b = make_case(1.0, {});
    b.distributed[b.distributed_count++] = reference(0, 1, 0, 0, 0, 0.0, 2, 1.0);  // 3 along z
    ctx->model.load_cases = {a, b};
    LoadCombination comb;
    comb.members[0] = {1, 0.5};
    comb.members[1] = {2, -2.0};
    comb.member_count = 2;
    ctx->model.combinations = {comb};
    distribute_combination_loads(*ctx, 1);
    const DistributedLoadProfile& p = ctx->run.load_profiles[0];
    for (int k = 0; k < 5; ++k) {
        EXPECT_DOUBLE_EQ(p.load_y[k], 3.0);   // 2 x 0.5 x 3
        EXPECT_DOUBLE_EQ(p.load_z[k], -6.0);  // 1 x -2 x 3
    }
}

}  // namespace
