// Stress recovery against hand-written listings and hand calculations: the Gauss-point
// table and the extremes of a step, the tie rule, the inverse-distance nodal values, and the
// step-data block.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plate/stress_recovery.h"
#include "plate_support.h"

namespace terva::plate {
namespace {

using testing::MemoryFile;
using testing::RectangularMesh;

// The recovery data of every element of the mesh, each element with its own material.
std::vector<ElementRecovery> recovery_of(const PlateMesh& mesh, const std::vector<PlateMaterial>& materials,
                                         int order) {
    std::vector<ElementRecovery> out;
    for (int e = 1; e <= mesh.element_count; ++e) {
        const testing::FormedElement r = testing::formed_element(
            element_geometry(mesh, e), materials[mesh.element_materials[e - 1] - 1], order, {}, e);
        EXPECT_EQ(r.status, 0);
        out.push_back(r.recovery);
    }
    return out;
}

// The six variables of every node from a field of its X, Y.
template <typename Field>
std::vector<double> field_on(const RectangularMesh& m, Field field) {
    std::vector<double> u;
    for (std::size_t n = 0; n < m.x.size(); ++n)
        for (double v : field(m.x[n], m.y[n])) u.push_back(v);
    return u;
}

using Six = std::array<double, 6>;

// Two four-node unit squares side by side, labels 11 and 12, with recovery data made by
// hand: at every point only node 1 of the element carries a stress, SIGMA_XX to SIGMA_XY
// per unit u and the five plate resultants per unit w. With u = w = 1 at the two nodes
// that are node 1 of an element (mesh nodes 1 and 2) and 0 elsewhere, each point shows
// exactly the eight values of the table below.
struct HandMadeStep : testing::TwoSquares {
    std::vector<ElementRecovery> recovery = std::vector<ElementRecovery>(2);
    std::vector<double> u = std::vector<double>(36, 0.0);

    // values[e][p]: the eight resultants of point p (from 0) of element e (from 0). Points
    // lie at X, Y = 0.25 and 0.75 within the element, X the outer loop.
    static constexpr double values[2][4][8] = {
        {{1, 0, -2, 0.25, 10, -1, 0, 0}, {2, 0, 5, 0.25, 20, -2, 0, 0},
         {3, 0, 1, 0.25, 30, -3, 0, -7.5}, {4, 0, 1, 0.25, 40, -4, 0, 0}},
        {{4, 0, 5, 0.25, 50, -5, 0, 0}, {0, 0, 5, 0.25, 60, -6, 0.001, 0},
         {0, 0, -2, 1.5, 70, -7, 0, 0}, {-1, 0, 0, 0.25, 80, -8, 0, 0}},
    };

    HandMadeStep() : TwoSquares(0.0) {
        labels = {11, 12};
        for (int e = 0; e < 2; ++e) {
            ElementRecovery& r = recovery[e];
            r.node_count = 4;
            r.point_count = 4;
            for (int p = 0; p < 4; ++p) {
                PointRecovery& point = r.points[p];
                point.x = e + (p < 2 ? 0.25 : 0.75);
                point.y = p % 2 == 0 ? 0.25 : 0.75;
                for (int k = 0; k < 3; ++k) point.membrane[0][k] = values[e][p][k];      // per unit u
                for (int k = 0; k < 5; ++k) point.plate[0][k] = values[e][p][3 + k];    // per unit w
            }
        }
        for (int node : {1, 2}) {
            u[6 * (node - 1)] = 1.0;
            u[6 * (node - 1) + 2] = 1.0;
        }
    }
};

TEST(PlateStressRecovery, ListsEveryGaussPointAndTheExtremesWithTheirPlaces) {
    // Extremes by hand from the table (ties keep the earlier point):
    //   SIGMA_XX  max 4 at 11/4 (12/1 ties), min -1 at 12/4
    //   SIGMA_YY  all 0: both at 11/1
    //   SIGMA_XY  max 5 at 11/2, min -2 at 11/1 (12/3 ties)
    //   X-MOMENT  max 1.5 at 12/3, min 0.25 at 11/1
    //   Y-MOMENT  max 80 at 12/4, min 10 at 11/1
    //   XY-MOMENT max -1 at 11/1, min -8 at 12/4
    //   XZ shear  max 0.001 at 12/2, min 0 at 11/1
    //   YZ shear  max 0 at 11/1, min -7.5 at 11/3
    HandMadeStep step;
    NodalStresses nodal;
    size_nodal_stresses(6, nodal);
    MemoryFile listing;
    (void)recover_stresses(step.mesh(), step.recovery, step.u, listing.file, nodal);

    const std::string columns =
        "SIGMA_XX    SIGMA_YY    SIGMA_XY   X-MOMENT    Y-MOMENT   XY-MOMENT  XZ-S,FORCE  YZ-S,FORCE\n";
    const std::string expected =
        "\n          STRESSES\n\n"
        "\n G,P.  X-COORD.  Y-COORD.   " + columns +
        "\n     ELEMENT NO.=   11\n"
        "    1    0.2500    0.2500  0.10000E+01  0.00000E+00 -0.20000E+01  0.25000E+00  0.10000E+02 -0.10000E+01  0.00000E+00  0.00000E+00\n"
        "    2    0.2500    0.7500  0.20000E+01  0.00000E+00  0.50000E+01  0.25000E+00  0.20000E+02 -0.20000E+01  0.00000E+00  0.00000E+00\n"
        "    3    0.7500    0.2500  0.30000E+01  0.00000E+00  0.10000E+01  0.25000E+00  0.30000E+02 -0.30000E+01  0.00000E+00 -0.75000E+01\n"
        "    4    0.7500    0.7500  0.40000E+01  0.00000E+00  0.10000E+01  0.25000E+00  0.40000E+02 -0.40000E+01  0.00000E+00  0.00000E+00\n"
        "\n     ELEMENT NO.=   12\n"
        "    1    1.2500    0.2500  0.40000E+01  0.00000E+00  0.50000E+01  0.25000E+00  0.50000E+02 -0.50000E+01  0.00000E+00  0.00000E+00\n"
        "    2    1.2500    0.7500  0.00000E+00  0.00000E+00  0.50000E+01  0.25000E+00  0.60000E+02 -0.60000E+01  0.10000E-02  0.00000E+00\n"
        "    3    1.7500    0.2500  0.00000E+00  0.00000E+00 -0.20000E+01  0.15000E+01  0.70000E+02 -0.70000E+01  0.00000E+00  0.00000E+00\n"
        "    4    1.7500    0.7500 -0.10000E+01  0.00000E+00  0.00000E+00  0.25000E+00  0.80000E+02 -0.80000E+01  0.00000E+00  0.00000E+00\n"
        "\n          MAXIMUM STRESSES\n\n"
        "                            " + columns +
        "          STRESS           0.40000E+01  0.00000E+00  0.50000E+01  0.15000E+01  0.80000E+02 -0.10000E+01  0.10000E-02  0.00000E+00\n"
        "          ELEM.              11          11          11          12          12          11          12          11\n"
        "          IP                  4           1           2           3           4           1           2           1\n"
        "\n          MINIMUM STRESSES\n\n"
        "                            " + columns +
        "          STRESS          -0.10000E+01  0.00000E+00 -0.20000E+01  0.25000E+00  0.10000E+02 -0.80000E+01  0.00000E+00 -0.75000E+01\n"
        "          ELEM.              12          11          11          11          11          12          11          11\n"
        "          IP                  4           1           1           1           1           4           1           3\n";
    EXPECT_EQ(listing.text, expected);
}

TEST(PlateStressRecovery, NodalValuesWeightTheGaussPointsByInverseSquareDistance) {
    // Node 1 (0, 0) belongs to element 11 only; its points lie at squared distances 1/8,
    // 5/8, 5/8 and 9/8, so SIGMA_XX = (8 x 1 + 1.6 x 2 + 1.6 x 3 + 8/9 x 4) / (8 + 3.2 + 8/9).
    // Node 2 (1, 0) is shared: element 11's points 3, 4 and element 12's points 1, 2 lie at
    // 1/8 and 5/8, its points 1, 2 and element 12's 3, 4 at 5/8 and 9/8.
    HandMadeStep step;
    NodalStresses nodal;
    size_nodal_stresses(6, nodal);
    MemoryFile listing;
    (void)recover_stresses(step.mesh(), step.recovery, step.u, listing.file, nodal);
    const auto& v = HandMadeStep::values;
    for (int k = 0; k < kStressComponents; ++k) {
        SCOPED_TRACE(k);
        const double node1 = (8 * v[0][0][k] + 1.6 * v[0][1][k] + 1.6 * v[0][2][k] + 8.0 / 9 * v[0][3][k]) /
                             (8 + 3.2 + 8.0 / 9);
        EXPECT_NEAR(nodal.values[k], node1, 1e-14);
        const double near = 8 * (v[0][2][k] + v[1][0][k]) + 1.6 * (v[0][3][k] + v[1][1][k]);
        const double far = 1.6 * (v[0][0][k] + v[1][2][k]) + 8.0 / 9 * (v[0][1][k] + v[1][3][k]);
        EXPECT_NEAR(nodal.values[8 + k], (near + far) / (2 * (8 + 1.6 + 1.6 + 8.0 / 9)), 1e-13);
    }
}

TEST(PlateStressRecovery, NodalValuesOfElementsOfDifferentStiffness) {
    // Two eight-node unit squares, the second twice as stiff, stretched by u = 0.001 X with
    // the 2 x 2 rule: SIGMA_XX is c eps = 1000 / 0.91 x 0.001 in the first and twice that in
    // the second. The nodes of the shared side see both elements' points at mirrored
    // distances and take the mean, 1.5 c eps; the others take their element's value.
    const RectangularMesh m = [] {
        RectangularMesh r = testing::rectangular_mesh(2, 1, 2.0, 1.0);
        r.materials = {1, 2};
        return r;
    }();
    const PlateMesh mesh = m.view();
    const auto recovery = recovery_of(mesh, {{1000, 0.3, 0.1}, {2000, 0.3, 0.1}}, 2);
    const auto u = field_on(m, [](double x, double) { return Six{0.001 * x, 0, 0, 0, 0, 0}; });
    NodalStresses nodal;
    size_nodal_stresses(mesh.node_count, nodal);
    MemoryFile listing;
    (void)recover_stresses(mesh, recovery, u, listing.file, nodal);
    const double c_eps = 1000 / 0.91 * 0.001;
    for (int n = 1; n <= mesh.node_count; ++n) {
        SCOPED_TRACE(n);
        const double x = m.x[n - 1];
        const double expected = x < 1 ? c_eps : x > 1 ? 2 * c_eps : 1.5 * c_eps;
        EXPECT_NEAR(nodal.values[(n - 1) * 8], expected, 1e-12);
        EXPECT_NEAR(nodal.values[(n - 1) * 8 + 1], 0.3 * expected, 1e-12);
    }
}

TEST(PlateStressRecovery, LinearStressFieldAndAPointOnTheCentreNode) {
    // One nine-node unit square with u = X^2: SIGMA_XX = 2 c X at every point (c = E / (1 -
    // nu^2), nu = 0 here, so c = E = 1000). The 3 x 3 rule has its middle point on the centre
    // node (0.5, 0.5), which takes that point's value, 1000. The corner (0, 0) weights the
    // nine points by 1 / d^2 with the points at X, Y = (1 + g) / 2, g = -r, 0, r, r the
    // single-precision sqrt(3/5).
    RectangularMesh m = testing::rectangular_mesh(1, 1, 1.0, 1.0);
    m.x.push_back(0.5);
    m.y.push_back(0.5);
    m.nodes.push_back(9);
    PlateMesh mesh = m.view();
    mesh.nodes_per_element = 9;
    const auto recovery = recovery_of(mesh, {{1000, 0.0, 0.1}}, 3);
    const auto u = field_on(m, [](double x, double) { return Six{x * x, 0, 0, 0, 0, 0}; });
    NodalStresses nodal;
    size_nodal_stresses(mesh.node_count, nodal);
    MemoryFile listing;
    (void)recover_stresses(mesh, recovery, u, listing.file, nodal);
    EXPECT_NEAR(nodal.values[8 * 8], 1000.0, 1e-9);

    const double r = 0.77459669113159180;
    const double at[] = {(1 - r) / 2, 0.5, (1 + r) / 2};
    double sum = 0, weight = 0;
    for (double px : at)
        for (double py : at) {
            const double w = 1 / (px * px + py * py);
            sum += w * 2000 * px;
            weight += w;
        }
    EXPECT_NEAR(nodal.values[0], sum / weight, 1e-9);
}

TEST(PlateStressRecovery, StepDataBlockListsDisplacementsAndNodalValues) {
    NodalStresses nodal;
    size_nodal_stresses(2, nodal);
    for (int k = 0; k < 8; ++k) nodal.values[8 + k] = -(k + 1) * 0.5;
    std::vector<double> u(12, 0.0);
    u[6] = 0.001;
    u[11] = -2.5e-7;
    MemoryFile out;
    write_step_data_block(out.file, 3, u, nodal);
    EXPECT_EQ(out.text,
              "STEP       3\n"
              "    1  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00"
              "  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00\n"
              "    2  0.1000E-02  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00 -0.2500E-06"
              " -0.5000E+00 -0.1000E+01 -0.1500E+01 -0.2000E+01 -0.2500E+01 -0.3000E+01 -0.3500E+01 -0.4000E+01\n");
}

}  // namespace
}  // namespace terva::plate
