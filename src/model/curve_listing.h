// The listing of curves in the output report that the input echo and the generated axial
// curves share: the number of curves, the heading and column titles of a load-settlement or
// torque-rotation curve, and the row of one point.
#pragma once

#include "report/report.h"

namespace terva {

enum class AxialCurveKind { load_settlement, torque_rotation };

void write_axial_curve_count(report::TextFile& out, int curves);

// The heading of curve `number` of `point_count` points, and its column titles.
void write_axial_curve_heading(report::TextFile& out, const report::UnitLabels& u, AxialCurveKind kind, int number,
                               int point_count);

// A point row: the point number, then the point's two values each in `width` columns with
// `digits` digits (12 and 5 in the output report).
void write_curve_point(report::TextFile& out, int number, double a, double b, int width = 12, int digits = 5);

}  // namespace terva
