// Soil-resistance curves specified by the user (soil type 5): the group's p-y curve set holds
// curves at increasing depths; a node between two curves takes the modulus interpolated
// linearly in depth between them.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "soil/py/criteria.h"

namespace terva::py {
namespace {

using report::write;

const Layout kCurvesTooShort("(/,/,\"     P-Y CURVES DO NOT EXTEND THE LENGTH OF THE PILE\")");
const Layout kNoCurveSet(
    "(/,5X,'**** FATAL ERROR ****',/,5X,'SOIL LAYER ',I3,' HAS P-Y CURVES SPECIFIED BY THE USER, ',"
    "'BUT PILE GROUP ',I5,/,5X,'NAMES P-Y CURVE SET ',I5,', WHICH DOES NOT EXIST.')");

constexpr double kCapDepthFactor = sp(0.99f);  // the cap is read just above the head

// Resistance on one user curve at deflection y: linear between its points, the last point's
// p beyond them.
double curve_resistance(const PyCurve& curve, double y) {
    const int n = curve.point_count;
    if (n < 1) return 0.0;
    for (int j = 1; j < n; ++j) {
        const CurvePoint& hi = curve.points[j];
        if (hi.b < y) continue;
        if (hi.b == y) return hi.a;
        const CurvePoint& lo = curve.points[j - 1];
        const double span = hi.b - lo.b;
        if (span <= 0.0) return hi.a;
        return lo.a + (hi.a - lo.a) * (y - lo.b) / span;
    }
    return curve.points[n - 1].a;
}

double ultimate(const PyCurve& curve) {
    return curve.point_count > 0 ? curve.points[curve.point_count - 1].a : 0.0;
}

// Linear interpolation in depth between the upper and the lower curve.
double between(double upper_depth, double upper, double lower_depth, double lower, double x) {
    if (lower_depth == upper_depth) return lower;
    return lower - (lower_depth - x) * (lower - upper) / (lower_depth - upper_depth);
}

struct UserPoint {
    double p = 0.0;
    double modulus = 0.0;
    double ultimate = 0.0;
};

// The curves that bracket depth x, found from the position of the node before (f.user_curve).
UserPoint evaluate_at(const PyContext& ctx, Frame& f, const PyCurveSet& set, double x, double y, bool modulus) {
    const int count = set.curve_count;
    int& j = f.user_curve;  // 1-based position, kept from node to node within one evaluation
    if (j > count) j = count;
    while (j <= count && set.curves[j - 1].x < x) ++j;
    int upper = 0;
    int lower = 0;
    if (j > count) {
        // Below the deepest curve: the message, and that curve alone.
        write(ctx.files.report, kCurvesTooShort);
        upper = lower = count;
    } else if (set.curves[j - 1].x == x || j == 1) {
        upper = lower = j;
    } else {
        upper = j - 1;
        lower = j;
    }
    auto one = [&](int index) {
        const PyCurve& c = set.curves[index - 1];
        UserPoint u;
        u.p = curve_resistance(c, y);
        u.modulus = modulus ? u.p * f.pm / (y * f.ym) : 0.0;
        u.ultimate = ultimate(c);
        return u;
    };
    const UserPoint lo = one(lower);
    if (upper == lower) return lo;
    const UserPoint up = one(upper);
    const double du = set.curves[upper - 1].x;
    const double dl = set.curves[lower - 1].x;
    UserPoint r;
    r.p = between(du, up.p, dl, lo.p, x);
    r.modulus = between(du, up.modulus, dl, lo.modulus, x);
    r.ultimate = between(du, up.ultimate, dl, lo.ultimate, x);
    return r;
}

}  // namespace

void user_curves(const PyContext& ctx, Frame& f, int layer, int& status) {
    if (f.report) return;  // the report shows no curves for these layers
    const PileGroup& group = ctx.model.groups[f.group - 1];
    const int set_number = std::abs(group.py_set);
    const int first = ctx.nodes.first_node[layer - 1];
    const int last = ctx.nodes.last_node[layer - 1];
    if (set_number < 1 || set_number > static_cast<int>(ctx.model.py_sets.size()) ||
        ctx.model.py_sets[set_number - 1].curve_count < 1) {
        write(ctx.files.report, kNoCurveSet, layer, f.group, set_number);
        write(ctx.files.runtime, kNoCurveSet, layer, f.group, set_number);
        report::flush(ctx.files.runtime);
        status = status::kUserPySetMissing;
        return;
    }
    const PyCurveSet& set = ctx.model.py_sets[set_number - 1];
    CarriedValue& sum = ctx.carry.layer_resistance[layer - 1];
    const double h = ctx.nodes.h;

    if (is(ctx.model.control.cap_embedded, Switch::on) && first == 1) {
        sum = 0.0;
        const UserPoint u = evaluate_at(ctx, f, set, kCapDepthFactor * f.x_head,
                                        std::abs(ctx.nodes.node_deflection[0]), false);
        if (!std::isfinite(u.p)) {
            stop_not_finite(ctx, layer, f.x_head, status);
            return;
        }
        ctx.carry.cap_resistance = u.p;
        sum += h * u.ultimate;
    }
    for (int k = first; k <= last; ++k) {
        if (k == first) sum = 0.0;
        const double x = ctx.nodes.x[k - 1];
        const double y = std::max(std::abs(ctx.nodes.node_deflection[k - 1]), static_cast<double>(ctx.carry.small_deflection));
        const UserPoint u = evaluate_at(ctx, f, set, x, y, true);
        if (!std::isfinite(u.modulus) || !std::isfinite(u.ultimate)) {
            stop_not_finite(ctx, layer, x, status);
            return;
        }
        ctx.nodes.soil_modulus[k - 1] = u.modulus;
        sum += h * u.ultimate;
    }
}

}  // namespace terva::py
