// Helpers of the plate tests: an output file in memory, single elements on simple geometry,
// and the eigenvalues of a symmetric matrix.
#pragma once

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "plate/element.h"
#include "plate/frontal_solver.h"
#include "plate/mesh.h"
#include "report/text_file.h"

namespace terva::plate::testing {

// An output file that collects its text in memory.
struct MemoryFile {
    std::string text;
    report::TextFile file;
    MemoryFile() { file.memory = &text; }
};

// Natural coordinates of the element nodes, as the element family numbers them.
inline constexpr double kXi[] = {-1, 1, 1, -1, 0, 1, 0, -1, 0};
inline constexpr double kEta[] = {-1, -1, 1, 1, -1, 0, 1, 0, 0};

// An element of `nodes` nodes on the quadrilateral of the four corners (counter-clockwise
// for a positive area), with straight sides: mid-side nodes at the middle of the sides and
// the centre node at the mean of the corners.
inline ElementGeometry quadrilateral(int nodes, const double (&cx)[4], const double (&cy)[4]) {
    ElementGeometry g;
    g.node_count = nodes;
    for (int i = 0; i < nodes; ++i) {
        // Bilinear map of the corners at the node's natural position.
        double x = 0, y = 0;
        for (int k = 0; k < 4; ++k) {
            const double w = (1 + kXi[i] * kXi[k]) * (1 + kEta[i] * kEta[k]) / 4;
            x += w * cx[k];
            y += w * cy[k];
        }
        g.x[i] = x;
        g.y[i] = y;
    }
    return g;
}

inline ElementGeometry unit_square(int nodes) {
    return quadrilateral(nodes, {0, 1, 1, 0}, {0, 0, 1, 1});
}

// One element's stiffness, internal force and recovery data for a displacement (none: no
// internal force), with its status and what it wrote to the listing.
struct FormedElement {
    ElementMatrix k{};
    ElementVector f{};
    ElementRecovery recovery{};
    int status = 0;
    std::string listing;
};

inline FormedElement formed_element(const ElementGeometry& g, const PlateMaterial& m, int order,
                                    std::span<const double> u = {}, int element = 1) {
    FormedElement r;
    GaussRule rule;
    (void)gauss_rule(order, rule);
    MemoryFile listing;
    element_matrices(element, g, m, rule, u, r.k, r.f, r.recovery, listing.file, r.status);
    r.listing = listing.text;
    return r;
}

// Two four-node unit squares side by side from X = x0: elements 1-2-5-4 and 2-3-6-5.
struct TwoSquares {
    std::vector<double> x, y = {0, 0, 0, 1, 1, 1};
    std::vector<int> nodes = {1, 2, 5, 4, 2, 3, 6, 5};
    std::vector<int> materials = {1, 1};
    std::vector<int> labels = {1, 2};
    explicit TwoSquares(double x0) : x{x0, x0 + 1, x0 + 2, x0, x0 + 1, x0 + 2} {}
    PlateMesh mesh() const { return {static_cast<int>(x.size()), 2, 4, x, y, nodes, materials, labels}; }
};

// A rectangle [0, lx] x [0, ly] of nx x ny eight-node elements. Nodes are numbered row by
// row in increasing Y, and within a row in increasing X: rows of corners and mid-sides
// (2 nx + 1 nodes) alternate with rows of mid-sides only (nx + 1 nodes). Elements are
// numbered row by row likewise; all have material 1, and element e has label e.
struct RectangularMesh {
    int nx = 0, ny = 0;
    std::vector<double> x, y;
    std::vector<int> nodes, materials, labels;
    std::vector<int> number;  // node number at half-step position (i, j), 0 where there is none

    int node_at(int i, int j) const { return number[static_cast<std::size_t>(j) * (2 * nx + 1) + i]; }
    PlateMesh view() const {
        return {static_cast<int>(x.size()), nx * ny, 8, x, y, nodes, materials, labels};
    }
};

inline RectangularMesh rectangular_mesh(int nx, int ny, double lx, double ly) {
    RectangularMesh m;
    m.nx = nx;
    m.ny = ny;
    m.number.assign(static_cast<std::size_t>(2 * nx + 1) * (2 * ny + 1), 0);
    for (int j = 0; j <= 2 * ny; ++j) {
        for (int i = 0; i <= 2 * nx; ++i) {
            if (j % 2 == 1 && i % 2 == 1) continue;  // element centres carry no node
            m.x.push_back(lx * i / (2 * nx));
            m.y.push_back(ly * j / (2 * ny));
            m.number[static_cast<std::size_t>(j) * (2 * nx + 1) + i] = static_cast<int>(m.x.size());
        }
    }
    for (int ey = 0; ey < ny; ++ey) {
        for (int ex = 0; ex < nx; ++ex) {
            const int i = 2 * ex, j = 2 * ey;
            for (const auto& [di, dj] : {std::pair{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 0}, {2, 1}, {1, 2}, {0, 1}})
                m.nodes.push_back(m.node_at(i + di, j + dj));
            m.materials.push_back(1);
            m.labels.push_back(static_cast<int>(m.labels.size()) + 1);
        }
    }
    return m;
}

// A linear solution of a plate mesh through the element and the frontal solver: every element
// of one material, variables of code 1 held at their values, nodal loads (one per variable)
// added to the right-hand side of the first element that holds the node.
struct LinearSolution {
    std::vector<double> u, reactions;
    FrontSize front;
    int status = 0;
    std::string listing;
};

inline LinearSolution solve_linear(const PlateMesh& mesh, const std::vector<PlateMaterial>& materials, int order,
                                   const std::vector<int>& codes, const std::vector<double>& values,
                                   const std::vector<double>& loads) {
    LinearSolution out;
    MemoryFile listing;
    const auto variables = static_cast<std::size_t>(kDofsPerNode * mesh.node_count);
    check_model_mesh(mesh, static_cast<int>(materials.size()), {}, "", listing.file, out.front, out.status);
    if (out.status != 0) return out;
    FrontalWorkspace work;
    size_frontal_workspace(mesh, out.front.front_capacity, work);
    GaussRule rule;
    (void)gauss_rule(order, rule);
    std::vector<int> loaded_by(static_cast<std::size_t>(mesh.node_count), 0);
    for (int e = mesh.element_count; e >= 1; --e)
        for (int k = 0; k < mesh.nodes_per_element; ++k) loaded_by[mesh.element_nodes[(e - 1) * mesh.nodes_per_element + k] - 1] = e;
    ElementRecovery recovery;
    auto feed = [&](int e, ElementMatrix& k, ElementVector& rhs) {
        ElementVector force;
        int status = 0;
        element_matrices(e, element_geometry(mesh, e), materials[mesh.element_materials[e - 1] - 1], rule, {}, k,
                         force, recovery, listing.file, status);
        for (int i = 0; i < mesh.nodes_per_element; ++i) {
            const int node = mesh.element_nodes[(e - 1) * mesh.nodes_per_element + i];
            if (loaded_by[node - 1] != e) continue;
            for (int d = 0; d < kDofsPerNode; ++d) rhs[kDofsPerNode * i + d] += loads[kDofsPerNode * (node - 1) + d];
        }
        return status;
    };
    out.u.assign(variables, 0.0);
    out.reactions.assign(variables, 0.0);
    frontal_solve(mesh, codes, values, feed, work, out.u, out.reactions, listing.file, out.status);
    out.listing = listing.text;
    return out;
}

// The eigenvalues of the symmetric n x n matrix `a` (by rows), by cyclic Jacobi rotations.
inline std::vector<double> symmetric_eigenvalues(std::vector<double> a, int n) {
    auto at = [&](int i, int j) -> double& { return a[static_cast<std::size_t>(i) * n + j]; };
    for (int sweep = 0; sweep < 100; ++sweep) {
        double off = 0, diag = 0;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) (i == j ? diag : off) += at(i, j) * at(i, j);
        if (off <= 1e-30 * diag) break;
        for (int p = 0; p < n - 1; ++p) {
            for (int q = p + 1; q < n; ++q) {
                if (at(p, q) == 0.0) continue;
                const double theta = (at(q, q) - at(p, p)) / (2 * at(p, q));
                const double t = (theta >= 0 ? 1.0 : -1.0) / (std::abs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1);
                const double s = t * c;
                for (int k = 0; k < n; ++k) {  // columns p and q
                    const double akp = at(k, p), akq = at(k, q);
                    at(k, p) = c * akp - s * akq;
                    at(k, q) = s * akp + c * akq;
                }
                for (int k = 0; k < n; ++k) {  // rows p and q
                    const double apk = at(p, k), aqk = at(q, k);
                    at(p, k) = c * apk - s * aqk;
                    at(q, k) = s * apk + c * aqk;
                }
            }
        }
    }
    std::vector<double> values(n);
    for (int i = 0; i < n; ++i) values[i] = at(i, i);
    std::sort(values.begin(), values.end());
    return values;
}

}  // namespace terva::plate::testing
