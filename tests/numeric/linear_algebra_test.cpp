// The fixed-size linear algebra against hand calculations: products, inverses (one that needs
// the full pivoting, one whose inverse is exact) and singular matrices, and the split norms.
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numeric/linear_algebra.h"

namespace {

using terva::numeric::dof_norms;
using terva::numeric::gauss_jordan_invert;
using terva::numeric::Mat;
using terva::numeric::matrix_product;
using terva::numeric::Vec;

// A matrix stored by columns from its rows as written on paper.
template <std::size_t N>
Mat<N> from_rows(const std::array<std::array<double, N>, N>& rows) {
    Mat<N> m{};
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = 0; j < N; ++j) m(i, j) = rows[i][j];
    return m;
}

TEST(FixedSizeMatrix, ElementsAreStoredByColumns) {
    const Mat<3> m = from_rows<3>({{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}});
    EXPECT_EQ(m.size(), 9u);
    EXPECT_EQ(m[1], 4.0);  // (1, 0)
    EXPECT_EQ(m[3], 2.0);  // (0, 1)
    EXPECT_EQ(m[7], 6.0);  // (1, 2) at 1 + 3 x 2
    EXPECT_EQ(m.data()[8], 9.0);
    double sum = 0.0;
    for (double v : m) sum += v;
    EXPECT_EQ(sum, 45.0);
}

TEST(MatrixProduct, SquareMatrixTimesABlockOfColumns) {
    // [1 2 3; 4 5 6; 7 8 10] x [1 2; 0 1; -1 0] by hand:
    // column 1: 1 - 3, 4 - 6, 7 - 10; column 2: 2 + 2, 8 + 5, 14 + 8.
    const Mat<3> a = from_rows<3>({{{1, 2, 3}, {4, 5, 6}, {7, 8, 10}}});
    const std::array<double, 6> b = {1, 0, -1, 2, 1, 0};
    std::array<double, 6> c{};
    c.fill(99.0);
    matrix_product(c, a, b, 2);
    EXPECT_EQ(c, (std::array<double, 6>{-2, -2, -3, 4, 13, 22}));

    // A single column: the identity leaves a vector as it is.
    Mat<3> identity{};
    for (std::size_t i = 0; i < 3; ++i) identity(i, i) = 1.0;
    const Vec<3> v = {0.5, -2.0, 3.25};
    Vec<3> w{};
    matrix_product(w, identity, v, 1);
    EXPECT_EQ(w, v);
}

TEST(GaussJordanInvert, KnownInverses) {
    struct Row {
        const char* name;
        int n;
        std::vector<double> a;         // by columns
        std::vector<double> inverse;   // by columns
        double tolerance;
    };
    const Row rows[] = {
        // [4 7 2; 3 6 1; 2 5 3]: det = 4 (18 - 5) - 7 (9 - 2) + 2 (15 - 12) = 9; the inverse is
        // the adjugate / 9, rows [13 -11 -5; -7 8 2; 3 -6 3]. The largest element, 7, is off
        // the diagonal, so the pivoting moves rows and columns.
        {"3 x 3 by cofactors",
         3,
         {4, 3, 2, 7, 6, 5, 2, 1, 3},
         {13 / 9.0, -7 / 9.0, 3 / 9.0, -11 / 9.0, 8 / 9.0, -6 / 9.0, -5 / 9.0, 2 / 9.0, 3 / 9.0},
         1e-15},
        // A scaled permutation with zeros on its diagonal: rows [0 0 2 0; 0 0 0 4; 0.5 0 0 0;
        // 0 8 0 0]. Its inverse is the transpose with reciprocals, exact in binary: rows
        // [0 0 2 0; 0 0 0 0.125; 0.5 0 0 0; 0 0.25 0 0].
        {"4 x 4 permutation",
         4,
         {0, 0, 0.5, 0, 0, 0, 0, 8, 2, 0, 0, 0, 0, 4, 0, 0},
         {0, 0, 0.5, 0, 0, 0, 0, 0.25, 2, 0, 0, 0, 0, 0.125, 0, 0},
         0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<double> a = row.a;
        ASSERT_TRUE(gauss_jordan_invert(a, row.n, row.n));
        for (std::size_t i = 0; i < a.size(); ++i) {
            SCOPED_TRACE("element " + std::to_string(i));
            EXPECT_NEAR(a[i], row.inverse[i], row.tolerance);
        }
    }

    // The typed form on a Mat<3> is the same elimination.
    Mat<3> m = from_rows<3>({{{4, 7, 2}, {3, 6, 1}, {2, 5, 3}}});
    ASSERT_TRUE(gauss_jordan_invert(m));
    EXPECT_NEAR(m(0, 1), -11 / 9.0, 1e-15);
    EXPECT_NEAR(m(2, 0), 3 / 9.0, 1e-15);
}

TEST(GaussJordanInvert, SingularMatricesAreReported) {
    struct Row {
        const char* name;
        std::array<std::array<double, 3>, 3> rows;
    };
    const Row rows[] = {
        // No stiffness against the third component: a zero column.
        {"zero column", {{{2, 1, 0}, {1, 3, 0}, {0, 1, 0}}}},
        // The second row twice the first; with powers of two the elimination reaches an
        // exactly zero pivot.
        {"dependent rows", {{{1, 2, 4}, {2, 4, 8}, {1, 1, 1}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Mat<3> m = from_rows<3>(row.rows);
        EXPECT_FALSE(gauss_jordan_invert(m));
    }
}

TEST(DofNorms, EachPartIsTheEuclideanNormOfItsComponents) {
    // The rigid cap: translations 0 .. 2 and rotations 3 .. 5; |(3, 4, 0)| = 5, |(0, 0, 12)| = 12.
    const auto cap = dof_norms<6>({3, 4, 0, 0, 0, 12}, {0, 0, 0, 1, 1, 1});
    EXPECT_EQ(cap[0], 5.0);
    EXPECT_EQ(cap[1], 12.0);
    // A planar cap: vertical and horizontal translation, then the rotation.
    const auto planar = dof_norms<3>({3, -4, -2}, {0, 0, 1});
    EXPECT_EQ(planar[0], 5.0);
    EXPECT_EQ(planar[1], 2.0);
}

}  // namespace

namespace {

// The inverse by cofactors, worked by hand: A = [[2, 0, 1], [1, 3, 0], [0, 1, 4]] has the
// determinant 2 (12 - 0) - 0 + 1 (1 - 0) = 25 and the adjugate [[12, 1, -3], [-4, 8, 1],
// [1, -2, 6]]; a determinant at the floor (here 1e-14, a diagonal of 1e-7, 1e-7, 1) is
// refused and leaves the matrix as it was.
TEST(CofactorInvert, KnownInverseAndTheDeterminantFloor) {
    Mat<3> a = from_rows<3>({{{2.0, 0.0, 1.0}, {1.0, 3.0, 0.0}, {0.0, 1.0, 4.0}}});
    ASSERT_TRUE(terva::numeric::cofactor_invert(a, 1.0e-14));
    const Mat<3> expected = from_rows<3>({{{12.0, 1.0, -3.0}, {-4.0, 8.0, 1.0}, {1.0, -2.0, 6.0}}});
    for (std::size_t i = 0; i < 9; ++i) EXPECT_NEAR(a[i], expected[i] / 25.0, 1e-15) << i;

    Mat<3> small = from_rows<3>({{{1.0e-7, 0.0, 0.0}, {0.0, 1.0e-7, 0.0}, {0.0, 0.0, 1.0}}});
    const Mat<3> before = small;
    EXPECT_FALSE(terva::numeric::cofactor_invert(small, 1.0e-14));
    EXPECT_EQ(small, before);
    Mat<3> above = from_rows<3>({{{2.0e-7, 0.0, 0.0}, {0.0, 1.0e-7, 0.0}, {0.0, 0.0, 1.0}}});
    EXPECT_TRUE(terva::numeric::cofactor_invert(above, 1.0e-14));
}

}  // namespace
