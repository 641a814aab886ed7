#include "pile/moment_curvature.h"

namespace terva::pile_detail {
namespace {

// Secant rigidity on one curve of (moment, curvature) points with ascending curvature.
// Up to the first point the curve's initial slope M_2 / phi_2 applies; between points the
// moment is linear in the curvature; beyond the last point the moment stays at its last
// value, so the rigidity keeps falling as the curvature grows.
[[nodiscard]] bool curve_rigidity(const MomentCurvatureCurve& curve, double phi, double& rigidity) {
    const int m = curve.point_count;
    if (m < 2 || curve.points[1].b == 0.0) return false;
    const auto& pt = curve.points;
    if (phi <= pt[0].b) {
        rigidity = pt[1].a / pt[1].b;
        return true;
    }
    for (int j = 1; j < m; ++j) {
        if (phi <= pt[j].b) {
            const double moment = pt[j - 1].a + (phi - pt[j - 1].b) * (pt[j].a - pt[j - 1].a) / (pt[j].b - pt[j - 1].b);
            rigidity = moment / phi;
            return true;
        }
    }
    rigidity = pt[m - 1].a / phi;
    return true;
}

}  // namespace

bool moment_curvature_rigidity(const MomentCurvatureSet& set, double axial, double phi, double& rigidity) {
    const int levels = set.curve_count;
    if (levels < 1) return false;
    // Highest level whose axial load does not exceed the pile's axial force, at least level 1.
    int level = 0;
    while (level + 1 < levels && set.curves[level + 1].axial_load <= axial) ++level;

    double ei_low = 0.0;
    if (!curve_rigidity(set.curves[level], phi, ei_low)) return false;
    const bool between = level + 1 < levels && axial > set.curves[0].axial_load;
    if (!between) {
        rigidity = ei_low;
        return true;
    }
    double ei_high = 0.0;
    if (!curve_rigidity(set.curves[level + 1], phi, ei_high)) return false;
    const double p_low = set.curves[level].axial_load;
    const double p_high = set.curves[level + 1].axial_load;
    rigidity = ei_high - (ei_high - ei_low) * (p_high - axial) / (p_high - p_low);
    return true;
}

}  // namespace terva::pile_detail
