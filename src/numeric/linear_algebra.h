// Small dense linear algebra of fixed size: vectors of N components and N x N matrices stored
// by columns (element (i, j), 0-based, at flat index i + N j), the product of a square matrix
// with a block of columns, in-place inversion, and the split norms of a vector.
//
// A vector is a std::array, so it passes wherever the engine takes a std::array of its size;
// a matrix is a std::array of N x N elements with the (i, j) access added. Both stay
// aggregates: Vec<3> v{} is zero, Vec<3> v = {1.0, 2.0, 3.0} lists the components. This module
// is the lowest layer of the engine and uses the standard library only.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <span>

namespace terva::numeric {

// A vector of N components.
template <std::size_t N>
using Vec = std::array<double, N>;

// An N x N matrix stored by columns: flat operator[], data(), size(), fill and iteration over
// the N x N elements, and operator()(i, j).
template <std::size_t N>
struct Mat : std::array<double, N * N> {
    constexpr double& operator()(std::size_t i, std::size_t j) { return (*this)[i + N * j]; }
    constexpr double operator()(std::size_t i, std::size_t j) const { return (*this)[i + N * j]; }
};

// C (N x n) := A (N x N) x B (N x n), all stored by columns. Each element of C is summed over
// k = 0 .. N-1 in order from 0.0. C shares no storage with A or B.
template <std::size_t N>
void matrix_product(std::span<double> c, const Mat<N>& a, std::span<const double> b, int n) {
    for (int col = 0; col < n; ++col) {
        for (std::size_t i = 0; i < N; ++i) {
            double sum = 0.0;
            for (std::size_t k = 0; k < N; ++k) sum += a(i, k) * b[k + N * col];
            c[i + N * col] = sum;
        }
    }
}

// Largest matrix that gauss_jordan_invert takes: its pivot bookkeeping is fixed in size.
inline constexpr int kMaxInvertOrder = 50;

// Inverts the n x n matrix `a` (stored by columns with leading dimension m) in place by
// Gauss-Jordan elimination with full pivoting. False when the matrix is singular (it is then
// left partly transformed) or n exceeds kMaxInvertOrder.
[[nodiscard]] bool gauss_jordan_invert(std::span<double> a, int n, int m);

template <std::size_t N>
[[nodiscard]] bool gauss_jordan_invert(Mat<N>& a) {
    static_assert(N <= kMaxInvertOrder);
    return gauss_jordan_invert(std::span<double>(a), static_cast<int>(N), static_cast<int>(N));
}

// Inverts the 3 x 3 matrix `a` in place by its cofactors. False, with `a` unchanged, when the
// magnitude of the determinant is not above `determinant_floor`.
[[nodiscard]] inline bool cofactor_invert(Mat<3>& a, double determinant_floor) {
    const Mat<3> m = a;
    Mat<3> c{};  // cofactor (i, j) of m
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) {
            const std::size_t i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            c(i, j) = m(i1, j1) * m(i2, j2) - m(i1, j2) * m(i2, j1);
        }
    }
    const double det = m(0, 0) * c(0, 0) + m(0, 1) * c(0, 1) + m(0, 2) * c(0, 2);
    if (!(std::abs(det) > determinant_floor)) return false;
    // The inverse is the transposed cofactor matrix over the determinant.
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) a(i, j) = c(j, i) / det;
    }
    return true;
}

// Which of the two norms of a vector each component belongs to: part 0 (the translations of
// a cap) or part 1 (its rotations).
template <std::size_t N>
using NormParts = std::array<int, N>;

// The Euclidean norms of the two parts of `v`, each summed over its components in order.
template <std::size_t N>
[[nodiscard]] std::array<double, 2> dof_norms(const Vec<N>& v, const NormParts<N>& parts) {
    std::array<double, 2> sum{};
    for (std::size_t i = 0; i < N; ++i) sum[parts[i]] += v[i] * v[i];
    return {std::sqrt(sum[0]), std::sqrt(sum[1])};
}

}  // namespace terva::numeric
