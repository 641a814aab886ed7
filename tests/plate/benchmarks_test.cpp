// The plate element and the frontal solver together against classical solutions: a
// cantilever strip under an end load against beam theory with shear deformation, and a
// square plate under a central point load against Timoshenko's coefficients. All with the
// 2 x 2 rule of the exported cap model.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plate_support.h"

namespace terva::plate {
namespace {

using testing::RectangularMesh;

struct Supports {
    std::vector<int> codes;
    std::vector<double> values, loads;
    explicit Supports(const RectangularMesh& m)
        : codes(6 * m.x.size(), 0), values(6 * m.x.size(), 0.0), loads(6 * m.x.size(), 0.0) {}
    void hold(int node, std::initializer_list<int> variables) {
        for (int v : variables) codes[6 * (node - 1) + v] = 1;
    }
};

constexpr int kU = 0, kV = 1, kW = 2, kTheta1 = 3, kTheta2 = 4, kDrill = 5;

// Cantilever strip along X, clamped at X = 0, loaded at X = L by a line load of total P in
// w, shared among the end nodes as the quadratic side interpolates it (1/6, 2/3, 1/6 of
// each side). Returns the mean deflection of the end nodes.
double cantilever_tip(int nx, int ny, double length, double width, const PlateMaterial& m, double p,
                      bool hold_drilling, testing::LinearSolution* solution = nullptr) {
    const RectangularMesh mesh = testing::rectangular_mesh(nx, ny, length, width);
    Supports s(mesh);
    for (int j = 0; j <= 2 * ny; ++j) {
        if (const int node = mesh.node_at(0, j)) s.hold(node, {kU, kV, kW, kTheta1, kTheta2, kDrill});
        if (hold_drilling)
            for (int i = 1; i <= 2 * nx; ++i)
                if (const int node = mesh.node_at(i, j)) s.hold(node, {kDrill});
    }
    const double side = p / ny;
    for (int e = 0; e < ny; ++e) {
        s.loads[6 * (mesh.node_at(2 * nx, 2 * e) - 1) + kW] += side / 6;
        s.loads[6 * (mesh.node_at(2 * nx, 2 * e + 1) - 1) + kW] += 2 * side / 3;
        s.loads[6 * (mesh.node_at(2 * nx, 2 * e + 2) - 1) + kW] += side / 6;
    }
    const testing::LinearSolution r = testing::solve_linear(mesh.view(), {m}, 2, s.codes, s.values, s.loads);
    EXPECT_EQ(r.status, 0) << r.listing;
    double sum = 0;
    for (int j = 0; j <= 2 * ny; ++j) sum += r.u[6 * (mesh.node_at(2 * nx, j) - 1) + kW];
    if (solution != nullptr) *solution = r;
    return sum / (2 * ny + 1);
}

TEST(PlateBenchmarks, CantileverStripAgainstBeamTheoryWithShear) {
    // With nu = 0 a strip under a uniform end line load bends as a Timoshenko beam:
    // w = P L^3 / (3 E I) + P L / (k G A), I = b t^3 / 12, k G A = (5/6) (E / 2) b t.
    // L = 10, b = 1, E = 1e4, P = 1. The thick strip (t = 2.5) has 3.6 % of its deflection
    // from shear, the thin one (t = 0.5) 0.04 %. The eight-node element with the 2 x 2 rule
    // reproduces the beam's cubic deflection at its nodes, so the match holds to rounding and
    // to the single-precision 2.4 of the shear rigidity (about 1e-9), far inside 2 %.
    struct Row {
        const char* what;
        double t;
        int nx, ny;
    };
    for (const Row row : {Row{"t = 2.5, 20 x 2 elements", 2.5, 20, 2}, Row{"t = 0.5, 20 x 2 elements", 0.5, 20, 2},
                          Row{"t = 0.5, 10 x 1 elements", 0.5, 10, 1}}) {
        SCOPED_TRACE(row.what);
        const double e = 1e4, l = 10, b = 1, p = 1;
        const double inertia = b * row.t * row.t * row.t / 12;
        const double shear_area_rigidity = 5.0 / 6 * (e / 2) * b * row.t;
        const double beam = p * l * l * l / (3 * e * inertia) + p * l / shear_area_rigidity;
        const double tip = cantilever_tip(row.nx, row.ny, l, b, {e, 0.0, row.t}, p, false);
        EXPECT_NEAR(tip, beam, 1e-6 * beam);
    }
}

TEST(PlateBenchmarks, DrillingSpringsLeaveTheMembraneAndPlateSolutionAsItIs) {
    // The drilling rotation is coupled to nothing: holding every drilling variable at 0
    // instead of leaving it to its springs changes no other variable of the solution.
    testing::LinearSolution free_drilling, held_drilling;
    const PlateMaterial m{1e4, 0.3, 1.0};
    (void)cantilever_tip(6, 2, 6.0, 1.0, m, 1.0, false, &free_drilling);
    (void)cantilever_tip(6, 2, 6.0, 1.0, m, 1.0, true, &held_drilling);
    ASSERT_EQ(free_drilling.u.size(), held_drilling.u.size());
    for (std::size_t i = 0; i < free_drilling.u.size(); ++i) {
        if (i % 6 == kDrill) {
            EXPECT_EQ(free_drilling.u[i], 0.0);
            continue;
        }
        EXPECT_EQ(free_drilling.u[i], held_drilling.u[i]) << i;
    }
}

// Square plate of side a under a point load P at its centre node, supported on all four
// sides: simply supported (w = 0 and the rotation along the side held) or clamped (w and
// both rotations held). The membrane is held on the edges; it carries no load.
double square_plate_centre(int n, bool clamped, const PlateMaterial& m) {
    const RectangularMesh mesh = testing::rectangular_mesh(n, n, 1.0, 1.0);
    Supports s(mesh);
    for (int j = 0; j <= 2 * n; ++j) {
        for (int i = 0; i <= 2 * n; ++i) {
            const int node = mesh.node_at(i, j);
            if (node == 0) continue;
            const bool x_edge = i == 0 || i == 2 * n;  // the sides X = 0 and X = a run along Y
            const bool y_edge = j == 0 || j == 2 * n;
            if (!x_edge && !y_edge) continue;
            s.hold(node, {kU, kV, kW});
            if (clamped) {
                s.hold(node, {kTheta1, kTheta2});
            } else {
                if (x_edge) s.hold(node, {kTheta2});
                if (y_edge) s.hold(node, {kTheta1});
            }
        }
    }
    const int centre = mesh.node_at(n, n);
    s.loads[6 * (centre - 1) + kW] = 1.0;
    const testing::LinearSolution r = testing::solve_linear(mesh.view(), {m}, 2, s.codes, s.values, s.loads);
    EXPECT_EQ(r.status, 0) << r.listing;
    return r.u.empty() ? 0.0 : r.u[6 * (centre - 1) + kW];
}

TEST(PlateBenchmarks, SquarePlateUnderACentralLoadAgainstTimoshenko) {
    // Thin-plate coefficients for a square plate of side a under a central load P:
    // w = 0.01160 P a^2 / D simply supported, 0.00560 P a^2 / D clamped, D = E t^3 / (12 (1 - nu^2)).
    // a = 1, nu = 0.3, t = 0.01 (a / t = 100: thin enough for the shear deflection under the
    // load, which grows without bound as the mesh is refined, to stay small), E chosen for
    // D = 1. The 2 x 2 rule does not lock at this thickness (errors below 0.6 %); the full
    // 3 x 3 rule would, by 9 % clamped on the 8 x 8 mesh.
    const double t = 0.01, nu = 0.3;
    const double e = 12 * (1 - nu * nu) / (t * t * t);
    struct Row {
        const char* what;
        bool clamped;
        int n;
        double coefficient;
    };
    for (const Row row : {Row{"simply supported, 8 x 8", false, 8, 0.01160}, Row{"clamped, 8 x 8", true, 8, 0.00560},
                          Row{"simply supported, 16 x 16", false, 16, 0.01160}, Row{"clamped, 16 x 16", true, 16, 0.00560}}) {
        SCOPED_TRACE(row.what);
        const double w = square_plate_centre(row.n, row.clamped, {e, nu, t});
        EXPECT_NEAR(w, row.coefficient, 0.03 * row.coefficient);
    }
}

}  // namespace
}  // namespace terva::plate
