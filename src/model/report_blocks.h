// Report blocks that the input echo and the analysis share: the title of the run, and the
// listing of curves (the number of curves, and the heading and column titles of a
// load-settlement or torque-rotation curve).
#pragma once

#include <string_view>

#include "report/report.h"

namespace terva {

// The title of the input (80 characters, blank-padded) as twenty four-character words:
// printed after two empty lines and 5 blanks, or as a record of the data files.
void write_title(report::TextFile& out, std::string_view title);
void write_title_record(report::TextFile& out, std::string_view title);

enum class AxialCurveKind { load_settlement, torque_rotation };

void write_axial_curve_count(report::TextFile& out, int curves);

// The heading of curve `number` of `point_count` points, and its column titles.
void write_axial_curve_heading(report::TextFile& out, const report::UnitLabels& u, AxialCurveKind kind, int number,
                               int point_count);

}  // namespace terva
