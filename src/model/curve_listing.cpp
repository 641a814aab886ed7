// The listing of curves shared by the input echo and the generated axial curves.
#include "model/curve_listing.h"

namespace terva {
namespace {

using report::Layout;

const Layout kCurveTotal("(/,7X,'NUM OF CURVES',I3)");
// As in Fortran formats, the slashes at both ends set the heading off with blank lines.
const Layout kCurveHeading("(/,8X,'CURVE',I3,10X,'NUM OF POINTS',I3,/)");
const Layout kLsPointColumns("(12X,'POINT',8X,'AXIAL LOAD,',A3,7X,'SETTLEMENT,',A3)");
// The moment unit is joined from three labels, so the call must pass force, dash and short length
// in that order; the angle's unit is fixed text.
const Layout kTrPointColumns("(12X,'POINT',8X,'TORS.MOMEN,',A3,A1,A2,5X,'ROT. ANGLE,','Rad.')");

}  // namespace

void write_axial_curve_count(report::TextFile& out, int curves) { report::write(out, kCurveTotal, curves); }

void write_axial_curve_heading(report::TextFile& out, const report::UnitLabels& u, AxialCurveKind kind, int number,
                               int point_count) {
    report::write(out, kCurveHeading, number, point_count);
    if (kind == AxialCurveKind::load_settlement) {
        report::write(out, kLsPointColumns, u.force_label, u.length_label);
    } else {
        report::write(out, kTrPointColumns, u.force_label, u.dash, u.length_short);
    }
}

// The blanks place the values under the column titles at the default width: 10 + 5 + 11 = 26, so
// the first fills columns 27 to 38 and the second 48 to 59. Another width shifts the second value.
void write_curve_point(report::TextFile& out, int number, double a, double b, int width, int digits) {
    report::write_blanks(out, 10);
    report::write_int_field(out, 5, number);
    report::write_blanks(out, 11);
    report::write_real_field(out, width, digits, a);
    report::write_blanks(out, 9);
    report::write_real_field(out, width, digits, b);
    report::end_report_line(out);
}

}  // namespace terva
