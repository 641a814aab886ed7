// The axial curve file: the t-z curves and the Q-w curve of every pile property whose
// load-settlement curve is generated.
#include "soil/axial/axial.h"

#include "soil/axial/axial_internal.h"

namespace terva {
namespace {

using report::Layout;

const Layout kTzHeading(R"L((/,/,5X,"T-Z CURVES, PILE PROPERTY:",I3,/))L");
const Layout kTzColumns(R"L((10X,"CURVE",3X,"N. POINTS",5X,"DEPTH",11X,"T Value",9X,"Z Value"))L");
// The blanks 5X, 3X and 9X stand in for "CURVE", the gap and "N. POINTS", so the first bracket
// falls under the D of DEPTH, after 32 columns in both lines.
const Layout kTzUnits(R"L((10X,5X,3X,9X,5X,"(",A3,")",12X,"(",A3,")",11X,"(",A3,")"))L");
const Layout kTzCurve("(8X,I5,I11,E16.4)");
// Skips the 40 columns that a curve line fills (8 + 5 + 11 + 16), so the points stand to the right
// of the depth, on lines of their own.
const Layout kTzPoint("(40X,E17.4,E16.4)");
const Layout kQwHeading(R"L((/,5X,"Q-W CURVE, PILE PROPERTY:",I3,/))L");
const Layout kQwColumns(R"L((9X,"Q Value",12X,"W Value"))L");
const Layout kQwUnits(R"L((10X,"(",A3,")",14X,"(",A3,")"))L");
const Layout kQwPoint("(E18.4,E19.4)");

}  // namespace

AxialUnitLabels axial_unit_labels(int units_system) {
    // The labels keep three characters, blanks and stops included, to fill the A3 fields of the
    // unit lines.
    if (is(units_system, UnitsSystem::english)) return {"IN.", "LBS", "PSI"};
    return {" M.", "KN.", "KPA"};
}

// `property` only numbers the heading; the curves are those that the last build left in the
// working state, so build_tz_curves must have run for the same property.
void write_tz_curves(const AxialContext& ctx, int property) {
    report::TextFile& out = ctx.axial_file;
    const AxialUnitLabels units = axial_unit_labels(ctx.model.control.units_system);
    write(out, kTzHeading, property);
    write(out, kTzColumns);
    write(out, kTzUnits, units.length, units.stress, units.length);
    const TzCurveSet& set = ctx.axial.tz;
    for (int k = 0; k < set.count; ++k) {
        const TzCurve& curve = set.curves[k];
        write(out, kTzCurve, curve.number, curve.point_count, curve.depth);
        for (int j = 0; j < curve.point_count; ++j) write(out, kTzPoint, curve.t[j], curve.z[j]);
    }
}

void write_tip_curve(const AxialContext& ctx, int property) {
    report::TextFile& out = ctx.axial_file;
    const AxialUnitLabels units = axial_unit_labels(ctx.model.control.units_system);
    write(out, kQwHeading, property);
    write(out, kQwColumns);
    write(out, kQwUnits, units.force, units.length);
    const TipCurve& tip = ctx.axial.tip;
    // Q is a force and W a movement, in the order of the unit labels above.
    for (int j = 0; j < tip.point_count; ++j) write(out, kQwPoint, tip.q[j], tip.w[j]);
}

}  // namespace terva
