// In-place inversion of a small dense matrix stored by columns.
#include "numeric/linear_algebra.h"

#include <array>
#include <cmath>
#include <utility>

namespace terva::numeric {

bool gauss_jordan_invert(std::span<double> a, int n, int m) {
    if (n < 1 || n > kMaxInvertOrder || m < n ||
        a.size() < static_cast<std::size_t>(m) * static_cast<std::size_t>(n - 1) + static_cast<std::size_t>(n)) {
        return false;
    }
    auto A = [&](int i, int j) -> double& { return a[static_cast<std::size_t>(i + m * j)]; };
    // Bookkeeping of the full pivoting: how often each column was the pivot column, and the
    // pivot row and column of every elimination step.
    std::array<int, kMaxInvertOrder> use{};
    std::array<int, kMaxInvertOrder> pivot_row{};
    std::array<int, kMaxInvertOrder> pivot_col{};
    for (int step = 0; step < n; ++step) {
        // The largest remaining element; among equal magnitudes the last one searched wins.
        double big = 0.0;
        int row = -1;
        int col = -1;
        for (int j = 0; j < n; ++j) {
            if (use[j] == 1) continue;
            for (int k = 0; k < n; ++k) {
                if (use[k] == 0) {
                    const double magnitude = std::abs(A(j, k));
                    if (magnitude >= big) {
                        big = magnitude;
                        row = j;
                        col = k;
                    }
                } else if (use[k] > 1) {
                    return false;
                }
            }
        }
        if (row < 0) return false;  // nothing but NaN left to pivot on
        ++use[col];
        if (row != col) {
            for (int l = 0; l < n; ++l) std::swap(A(row, l), A(col, l));
        }
        pivot_row[step] = row;
        pivot_col[step] = col;
        const double pivot = A(col, col);
        if (pivot == 0.0) return false;
        const double inverse = 1.0 / pivot;
        A(col, col) = 1.0;
        for (int l = 0; l < n; ++l) A(col, l) *= inverse;
        for (int l = 0; l < n; ++l) {
            if (l == col) continue;
            const double t = A(l, col);
            A(l, col) = 0.0;
            for (int q = 0; q < n; ++q) A(l, q) -= A(col, q) * t;
        }
    }
    // Undo the row interchanges as column interchanges, last step first.
    for (int step = n - 1; step >= 0; --step) {
        if (pivot_row[step] == pivot_col[step]) continue;
        for (int k = 0; k < n; ++k) std::swap(A(k, pivot_row[step]), A(k, pivot_col[step]));
    }
    return true;
}

}  // namespace terva::numeric
