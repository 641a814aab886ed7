// The tables of the foundation-stiffness estimation read back from the results data file, for
// the tests of the spatial and the planar model.
#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cap/cap_fixture.h"
#include "cap/rigid_cap_stiffness.h"

namespace cap_test {

// The lines of `text` after the first line equal to `heading`.
inline std::vector<std::string> lines_after(const std::string& text, const std::string& heading) {
    const std::vector<std::string> lines = lines_of(text);
    auto at = std::find(lines.begin(), lines.end(), heading);
    EXPECT_NE(at, lines.end()) << heading;
    if (at == lines.end()) return {};
    return std::vector<std::string>(at + 1, lines.end());
}

inline std::vector<double> numbers_of(const std::string& line) {
    std::istringstream in(line);
    std::vector<double> v;
    double x = 0.0;
    while (in >> x) v.push_back(x);
    return v;
}

// The stiffness matrices of every level as the results data file gives them: after the
// heading, per level its factor line, the diagonal and one row per degree of freedom (its
// number first).
inline std::vector<Mat> stiffness_matrices(const std::string& results, int levels, int n) {
    const std::vector<std::string> lines = lines_after(results, "     * PILE CAP STIFFNESS ESTIMATION *");
    std::vector<Mat> k(static_cast<std::size_t>(levels));
    std::size_t at = 0;
    for (int l = 0; l < levels; ++l) {
        at += 2;  // the factor line and the diagonal
        for (int i = 0; i < n; ++i, ++at) {
            if (at >= lines.size()) {
                ADD_FAILURE() << "the matrices end early";
                return k;
            }
            const std::vector<double> row = numbers_of(lines[at]);
            EXPECT_EQ(row.size(), static_cast<std::size_t>(n) + 1) << lines[at];
            for (int j = 0; j < n && j + 1 < static_cast<int>(row.size()); ++j) k[l][i][j] = row[j + 1];
        }
    }
    return k;
}

// The rows of the forces and displacements of pass `heading` ("CAP FLEX., 2, FORCE Y") in the
// results data file, one per level: the label, the force, the displacement in the loaded
// degree of freedom and the displacements of every degree of freedom.
inline std::vector<std::vector<double>> pass_rows(const std::string& results, const std::string& heading, int levels) {
    const std::vector<std::string> lines = lines_after(results, "     " + heading);
    std::vector<std::vector<double>> rows;
    for (int l = 0; l < levels && l < static_cast<int>(lines.size()); ++l) rows.push_back(numbers_of(lines[l]));
    return rows;
}

}  // namespace cap_test
