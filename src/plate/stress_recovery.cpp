// Stress recovery: the Gauss-point tables, the extremes and the nodal values of a step.
#include "plate/stress_recovery.h"

#include <algorithm>

#include "report/report.h"

namespace terva::plate {
namespace {

using report::Layout;

const Layout kStressHeading("(/,10X,'STRESSES',/)");
// The eight names follow the component order k = 0 to 7 of the resultants: three membrane values,
// three moments, two shear forces. Reordering them here would mislabel the numbers, which are
// passed by index.
const Layout kStressColumns(
    "(/,' ','G,P.',2X,'X-COORD.',2X,'Y-COORD.',3X,'SIGMA_XX',4X,'SIGMA_YY',4X,'SIGMA_XY',3X,"
    "'X-MOMENT',4X,'Y-MOMENT',3X,'XY-MOMENT',2X,'XZ-S,FORCE',2X,'YZ-S,FORCE')");
const Layout kElementLine("(/,5X,'ELEMENT NO.=',I5)");
const Layout kPointLine("(I5,2F10.4,8E13.5)");
const Layout kMaximumHeading("(/,10X,'MAXIMUM STRESSES',/)");
const Layout kMinimumHeading("(/,10X,'MINIMUM STRESSES',/)");
// The quoted blanks are as wide as the point and coordinate headings of kStressColumns, so the
// eight names keep their columns.
const Layout kExtremeColumns(
    "(' ','    ',2X,'        ',2X,'        ',3X,'SIGMA_XX',4X,'SIGMA_YY',4X,'SIGMA_XY',3X,"
    "'X-MOMENT',4X,'Y-MOMENT',3X,'XY-MOMENT',2X,'XZ-S,FORCE',2X,'YZ-S,FORCE')");
// The lead-in of 10 + 6 + 9 = 25 characters equals the I5 and two F10.4 fields of kPointLine,
// which puts the extremes under the same columns as the point values.
const Layout kExtremeValues("(10X,A6,9X,8E13.5)");
const Layout kExtremeNumbers("(10X,A6,9X,I6,7I12)");
const Layout kStepLine("('STEP',I8)");
const Layout kStepNode("(I5,15E12.4)");

using Resultants = std::array<double, kStressComponents>;

// Each component has its own place of occurrence, so neighbouring columns may name different
// elements and points. The row names are padded to six characters to fill the A6 field.
void write_extremes(report::TextFile& listing, const Layout& heading, const Resultants& v,
                    const std::array<int, kStressComponents>& element,
                    const std::array<int, kStressComponents>& point) {
    report::write(listing, heading);
    report::write(listing, kExtremeColumns);
    report::write(listing, kExtremeValues, "STRESS", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    report::write(listing, kExtremeNumbers, "ELEM. ", element[0], element[1], element[2], element[3],
                  element[4], element[5], element[6], element[7]);
    report::write(listing, kExtremeNumbers, "IP    ", point[0], point[1], point[2], point[3], point[4],
                  point[5], point[6], point[7]);
}

}  // namespace

// Must run before recover_stresses, which clears and indexes these arrays but never resizes them;
// node_count has to cover every node number that the elements use.
void size_nodal_stresses(int node_count, NodalStresses& nodal) {
    const auto n = static_cast<std::size_t>(node_count);
    nodal.node_count = node_count;
    nodal.values.assign(n * kStressComponents, 0.0);
    nodal.weighted.assign(n * kStressComponents, 0.0);
    nodal.weight.assign(n, 0.0);
    nodal.coincident.assign(n * kStressComponents, 0.0);
    nodal.coincident_count.assign(n, 0);
}

StressExtremes recover_stresses(const PlateMesh& mesh, std::span<const ElementRecovery> recovery,
                                std::span<const double> displacement, report::TextFile& listing,
                                NodalStresses& nodal) {
    report::write(listing, kStressHeading);
    report::write(listing, kStressColumns);
    // The sums are carried in `nodal` from one step to the next, so they start again from zero
    // here. The values need no clearing, because the last loop overwrites each of them.
    std::fill(nodal.weighted.begin(), nodal.weighted.end(), 0.0);
    std::fill(nodal.weight.begin(), nodal.weight.end(), 0.0);
    std::fill(nodal.coincident.begin(), nodal.coincident.end(), 0.0);
    std::fill(nodal.coincident_count.begin(), nodal.coincident_count.end(), 0);

    StressExtremes ext;
    const int nodes = mesh.nodes_per_element;
    ElementVector element_disp{};
    for (int e = 1; e <= mesh.element_count; ++e) {
        const int label = mesh.element_labels[e - 1];
        const std::span<const int> element_nodes = mesh.element_nodes.subspan((e - 1) * nodes, nodes);
        // Gathers the element's displacements in its local node order. Node numbers start at 1:
        // the variables of node 5 are entries 24 to 29 of the global vector.
        for (int i = 0; i < nodes; ++i)
            for (int k = 0; k < kDofsPerNode; ++k)
                element_disp[kDofsPerNode * i + k] = displacement[kDofsPerNode * (element_nodes[i] - 1) + k];
        report::write(listing, kElementLine, label);

        const ElementRecovery& rec = recovery[e - 1];
        for (int p = 0; p < rec.point_count; ++p) {
            const Resultants s = gauss_point_resultants(rec, p, element_disp);
            const PointRecovery& point = rec.points[p];
            report::write(listing, kPointLine, p + 1, point.x, point.y, s[0], s[1], s[2], s[3], s[4], s[5],
                          s[6], s[7]);

            // The first point sets both extremes whatever its sign. Starting from the zeros of
            // `ext` instead, values of -5 and -3 would give a maximum of 0 rather than -3.
            const bool first = e == 1 && p == 0;
            for (int k = 0; k < kStressComponents; ++k) {
                if (first || s[k] > ext.maximum[k]) {
                    ext.maximum[k] = s[k];
                    ext.max_element[k] = label;
                    ext.max_point[k] = p + 1;
                }
                if (first || s[k] < ext.minimum[k]) {
                    ext.minimum[k] = s[k];
                    ext.min_element[k] = label;
                    ext.min_point[k] = p + 1;
                }
            }

            // A point contributes only to the nodes of its own element; a shared node collects
            // from each adjoining element, so the division has to wait until all elements are
            // done.
            for (int i = 0; i < nodes; ++i) {
                const int n = element_nodes[i] - 1;
                const double dx = point.x - mesh.x[n];
                const double dy = point.y - mesh.y[n];
                const double d2 = dx * dx + dy * dy;
                if (d2 == 0.0) {
                    // A point on the node gives the node its own value, the limit of the
                    // weighting as the distance goes to zero.
                    for (int k = 0; k < kStressComponents; ++k) nodal.coincident[n * kStressComponents + k] += s[k];
                    ++nodal.coincident_count[n];
                    // Skips the division by zero below for this node only; the point still enters
                    // the weighted sums of the element's other nodes.
                    continue;
                }
                // Points at distances 1 and 2 with values 10 and 20 get weights 1 and 0.25, and
                // the node gets (10 + 5) / 1.25 = 12.
                const double w = 1.0 / d2;
                for (int k = 0; k < kStressComponents; ++k) nodal.weighted[n * kStressComponents + k] += w * s[k];
                nodal.weight[n] += w;
            }
        }
    }

    for (int n = 0; n < nodal.node_count; ++n) {
        for (int k = 0; k < kStressComponents; ++k) {
            const int at = n * kStressComponents + k;
            double value = 0.0;  // a node of no element has no value
            // Coincident points take precedence and are averaged equally, so 4 and 6 give 5 and
            // the weighted sums of that node are ignored.
            if (nodal.coincident_count[n] > 0) {
                value = nodal.coincident[at] / nodal.coincident_count[n];
            } else if (nodal.weight[n] > 0.0) {
                value = nodal.weighted[at] / nodal.weight[n];
            }
            nodal.values[at] = value;
        }
    }

    write_extremes(listing, kMaximumHeading, ext.maximum, ext.max_element, ext.max_point);
    write_extremes(listing, kMinimumHeading, ext.minimum, ext.min_element, ext.min_point);
    return ext;
}

// Prints the nodal values as recover_stresses left them, so that call must come first for the same
// step and displacement.
void write_step_data_block(report::TextFile& step_data, int step, std::span<const double> displacement,
                           const NodalStresses& nodal) {
    report::write(step_data, kStepLine, step);
    for (int n = 0; n < nodal.node_count; ++n) {
        // With n = 2, node 3, the displacements are entries 12 to 17 and the resultants entries 16
        // to 23.
        const double* d = &displacement[kDofsPerNode * n];
        const double* s = &nodal.values[kStressComponents * n];
        report::write(step_data, kStepNode, n + 1, d[0], d[1], d[2], d[3], d[4], d[5], s[0], s[1], s[2], s[3],
                      s[4], s[5], s[6], s[7]);
    }
}

}  // namespace terva::plate
