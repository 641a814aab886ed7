// The transformation between cap and plate components: a rigid motion of the cap strains no
// part of the plate, the components map as the axes say, and a stiffness keeps its work.
#include <gtest/gtest.h>

#include <vector>

#include "plate/cap_axes.h"
#include "plate_support.h"

namespace terva::plate {
namespace {

TEST(CapPlateAxes, RigidMotionOfTheCapStrainsNoPartOfThePlate) {
    // Each node of a 2 x 2 eight-node plate, placed off the cap origin, moves as a rigid cap:
    // d = t + r x p at its cap point p = (0, y, z) = (0, Y, X), with the cap rotation r as its
    // own rotation. In plate components no Gauss point may show a membrane stress, a
    // curvature or a transverse shear, and no node a membrane or plate force. A rotation
    // about y or z put into the wrong plate rotation would leave gamma_xz = dw/dX - theta1
    // nonzero. Only the drilling springs, which hold the rotation about the normal against
    // the ground, answer a rotation about x, each with its stiffness times -r_x.
    struct Row {
        const char* what;
        SixComponents motion;  // translation along x, y, z, rotation about x, y, z
    };
    const Row rows[] = {
        {"translation", {0.01, -0.02, 0.03, 0, 0, 0}},
        {"rotation about x (in the plane of the plate)", {0, 0, 0, 0.004, 0, 0}},
        {"rotation about y", {0, 0, 0, 0, -0.007, 0}},
        {"rotation about z", {0, 0, 0, 0, 0, 0.005}},
        {"all together", {0.01, -0.02, 0.03, 0.004, -0.007, 0.005}},
    };
    testing::RectangularMesh m = testing::rectangular_mesh(2, 2, 4.0, 3.0);
    for (double& x : m.x) x -= 1.5;
    for (double& y : m.y) y += 0.5;
    const PlateMesh mesh = m.view();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const double t[3] = {row.motion[0], row.motion[1], row.motion[2]};
        const double r[3] = {row.motion[3], row.motion[4], row.motion[5]};
        std::vector<double> u;
        for (std::size_t n = 0; n < m.x.size(); ++n) {
            const double p[3] = {0.0, m.y[n], m.x[n]};  // cap x, y, z of the node
            const SixComponents cap = {t[0] + r[1] * p[2] - r[2] * p[1], t[1] + r[2] * p[0] - r[0] * p[2],
                                       t[2] + r[0] * p[1] - r[1] * p[0], r[0], r[1], r[2]};
            for (double v : plate_from_cap(cap)) u.push_back(v);
        }
        for (int e = 1; e <= mesh.element_count; ++e) {
            std::vector<double> element_u;
            for (int k = 0; k < 8; ++k)
                for (int d = 0; d < 6; ++d) element_u.push_back(u[6 * (m.nodes[(e - 1) * 8 + k] - 1) + d]);
            const testing::FormedElement formed =
                testing::formed_element(element_geometry(mesh, e), {3.0e7, 0.2, 0.5}, 2, element_u, e);
            ASSERT_EQ(formed.status, 0);
            for (int p = 0; p < formed.recovery.point_count; ++p) {
                const auto s = gauss_point_resultants(formed.recovery, p, element_u);
                for (int k = 0; k < kStressComponents; ++k) EXPECT_NEAR(s[k], 0.0, 1e-6) << "point " << p << " " << k;
            }
            for (int i = 0; i < 48; ++i) {
                const double spring = i % 6 == 5 ? formed.k(i, i) * -r[0] : 0.0;
                EXPECT_NEAR(formed.f[i], spring, 1e-6) << i;
            }
        }
    }
}

TEST(CapPlateAxes, ComponentsMapAsTheAxesSay) {
    // cap x = -w, cap y = v, cap z = u, r_x = -drilling, r_y = -theta1, r_z = +theta2; the
    // cap point (y, z) lies at plate X = z, Y = y.
    struct Row {
        const char* what;
        SixComponents cap, plate;
    };
    const Row rows[] = {
        {"along x", {1, 0, 0, 0, 0, 0}, {0, 0, -1, 0, 0, 0}},
        {"along y", {0, 1, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}},
        {"along z", {0, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 0, 0}},
        {"about x", {0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 0, -1}},
        {"about y", {0, 0, 0, 0, 1, 0}, {0, 0, 0, -1, 0, 0}},
        {"about z", {0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 1, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(plate_from_cap(row.cap), row.plate);
        EXPECT_EQ(cap_from_plate(row.plate), row.cap);
    }
    const PlatePoint p = plate_point(2.5, -4.0);
    EXPECT_EQ(p.x, -4.0);
    EXPECT_EQ(p.y, 2.5);
}

TEST(CapPlateAxes, StiffnessTurnsWithTheComponents) {
    // A diagonal cap stiffness diag(k1 .. k6) becomes diag(k3, k2, k1, k5, k6, k4) in plate
    // order. The coupling of the force along y with the rotation about z (cap (2, 6)) keeps
    // its sign at plate (v, theta2); that of z with the rotation about y (cap (3, 5)) changes
    // it at plate (u, theta1). Any displacement does the same work in either frame.
    numeric::Mat<6> k{};
    for (std::size_t i = 0; i < 6; ++i) k(i, i) = 10.0 * (i + 1);
    k(1, 5) = k(5, 1) = 3.0;
    k(2, 4) = k(4, 2) = -7.0;
    const numeric::Mat<6> kp = plate_from_cap(k);
    const double diagonal[] = {30, 20, 10, 50, 60, 40};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(kp(i, i), diagonal[i]);
    EXPECT_EQ(kp(1, 4), 3.0);
    EXPECT_EQ(kp(4, 1), 3.0);
    EXPECT_EQ(kp(0, 3), 7.0);
    EXPECT_EQ(kp(3, 0), 7.0);

    const SixComponents d = {0.3, -1.2, 0.7, 0.05, -0.02, 0.11};
    const SixComponents dc = cap_from_plate(d);
    double work_plate = 0, work_cap = 0;
    for (std::size_t i = 0; i < 6; ++i)
        for (std::size_t j = 0; j < 6; ++j) {
            work_plate += d[i] * kp(i, j) * d[j];
            work_cap += dc[i] * k(i, j) * dc[j];
        }
    EXPECT_DOUBLE_EQ(work_plate, work_cap);
}

}  // namespace
}  // namespace terva::plate
