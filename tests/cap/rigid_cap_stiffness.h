// The rigid-cap stiffness of a group of linear piles in closed form: the pile-head stiffness
// of a long beam on a Winkler foundation with the straight-line axial and torsional curves of
// the fixture, carried to the cap origin as the sum of T^T R^T K_head R T.
#pragma once

#include <array>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "cap/cap_fixture.h"

namespace cap_test {

using Vec = std::array<double, 6>;
using Mat = std::array<std::array<double, 6>, 6>;  // row-major [row][column]

// Head stiffness of one linear pile in its own axes (axial, y, z, twist, about y, about z):
// forces the cap applies to the head = K ul. Semi-infinite beam on a Winkler foundation with
// lambda = (k / 4EI)^(1/4): the force 4EI lambda^3 y + 2EI lambda^2 y', the moment
// 2EI lambda^2 y + 2EI lambda y' for the head deflection y and slope y'. In the y-plane the
// slope is the rotation about local z; in the z-plane the slope dz/dx is minus the rotation
// about local y, and the moment about +y is minus the moment of that plane.
inline Mat local_head_stiffness() {
    const double l = lambda();
    const double kyy = 4.0 * kRigidity * l * l * l;
    const double kyt = 2.0 * kRigidity * l * l;
    const double ktt = 2.0 * kRigidity * l;
    Mat k{};
    k[0][0] = kAxialSlope;
    k[3][3] = kTorsionSlope;
    k[1][1] = kyy;
    k[1][5] = k[5][1] = kyt;
    k[5][5] = ktt;
    k[2][2] = kyy;
    k[2][4] = k[4][2] = -kyt;
    k[4][4] = ktt;
    return k;
}

// Rotation into the pile's axes (rows: pile axis, the two bending directions) for the batter
// angles in degrees, twice on the diagonal.
inline Mat rotation(double alpha_deg, double beta_deg) {
    const double a = alpha_deg * std::numbers::pi / 180.0;
    const double b = beta_deg * std::numbers::pi / 180.0;
    const double q[3][3] = {{std::sin(b), std::cos(a) * std::cos(b), std::sin(a) * std::cos(b)},
                            {-std::cos(b), std::cos(a) * std::sin(b), std::sin(a) * std::sin(b)},
                            {0.0, -std::sin(a), std::cos(a)}};
    Mat r{};
    for (int blk = 0; blk < 2; ++blk)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r[3 * blk + i][3 * blk + j] = q[i][j];
    return r;
}

// Rigid transfer of the cap displacement to a head at (0, y, z): head translation = cap
// translation + (cap rotation) x (head position).
inline Mat transfer(double y, double z) {
    Mat t{};
    for (int i = 0; i < 6; ++i) t[i][i] = 1.0;
    t[0][4] = z;   // u_x += theta_y z - theta_z y
    t[0][5] = -y;
    t[1][3] = -z;  // u_y += theta_z x - theta_x z
    t[2][3] = y;   // u_z += theta_x y - theta_y x
    return t;
}

inline Mat multiply(const Mat& a, const Mat& b) {
    Mat c{};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            for (int k = 0; k < 6; ++k) c[i][j] += a[i][k] * b[k][j];
    return c;
}

inline Mat transpose(const Mat& a) {
    Mat t{};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) t[i][j] = a[j][i];
    return t;
}

// Gaussian elimination with partial pivoting.
inline Vec solve(Mat a, Vec b) {
    for (int c = 0; c < 6; ++c) {
        int p = c;
        for (int r = c + 1; r < 6; ++r)
            if (std::abs(a[r][c]) > std::abs(a[p][c])) p = r;
        std::swap(a[p], a[c]);
        std::swap(b[p], b[c]);
        for (int r = c + 1; r < 6; ++r) {
            const double f = a[r][c] / a[c][c];
            for (int k = c; k < 6; ++k) a[r][k] -= f * a[c][k];
            b[r] -= f * b[c];
        }
    }
    Vec x{};
    for (int r = 5; r >= 0; --r) {
        double s = b[r];
        for (int k = r + 1; k < 6; ++k) s -= a[r][k] * x[k];
        x[r] = s / a[r][r];
    }
    return x;
}

// Rigid-cap stiffness of the group: sum of T^T R^T K R T.
inline Mat cap_stiffness(const std::vector<LinearPile>& piles) {
    Mat total{};
    const Mat k = local_head_stiffness();
    for (const LinearPile& p : piles) {
        const Mat rt = multiply(rotation(p.alpha, p.beta), transfer(p.y, p.z));
        const Mat kp = multiply(transpose(rt), multiply(k, rt));
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) total[i][j] += kp[i][j];
    }
    return total;
}

}  // namespace cap_test
