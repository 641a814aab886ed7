// Table L of the planar cap: the load and the displacement at the origin, three components each.
#include "planar/planar.h"

#include "report/report.h"

namespace terva {
namespace {

using report::Layout;
using report::TextFile;

const Layout kTableL("(/,/,/,5X,'* TABLE L *   COMPUTATION ON PILE CAP')");
const Layout kEquivalentLoad("(/,/,5X,'* EQUIVALENT CONC. LOAD AT ORIGIN *')");
const Layout kLoads("(/,13X,'VERT. LOAD,',A4,4X,'HORI. LOAD,',A4,4X,'MOMENT,',A2,A1,A3)");
const Layout kDisplacement("(/,/,5X,'* DISPLACEMENT OF GROUPED PILE ','FOUNDATION AT ORIGIN *')");
const Layout kDisplacements("(/,16X,'VERTICAL,',A2,6X,'HORIZONTAL,',A2,5X,'ROTATION,',A3)");

const Layout kTableLData("(5X,'* TABLE L *   COMPUTATION ON PILE CAP')");
const Layout kEquivalentLoadData("('* EQUIVALENT CONC. LOAD AT ORIGIN *')");
const Layout kDisplacementData("('* DISPLACEMENT OF PILE CAP AT ORIGIN *')");

void write_row(TextFile& out, int margin, int width, int digits, const Vector6& v, int gap) {
    report::write_blanks(out, margin);
    for (int i : kPlanarCapComponents) {
        report::write_real_field(out, width, digits, v[i]);
        report::write_blanks(out, gap);
    }
    report::end_report_line(out);
}

}  // namespace

void write_printed_cap_table_2d(TextFile& out, const report::UnitLabels& u, CapTableRows rows, const Vector6& load,
                                const Vector6& disp) {
    report::write(out, kTableL);
    report::write(out, kEquivalentLoad);
    report::write(out, kLoads, u.force_label_wide, u.force_label_wide, u.length_short, u.dash, u.force_label);
    write_row(out, rows.margin, rows.width, rows.digits, load, 0);
    report::write(out, kDisplacement);
    report::write(out, kDisplacements, u.length_short, u.length_short, u.radian_label);
    write_row(out, rows.margin, rows.width, rows.digits, disp, 0);
}

void write_cap_table_data_2d(TextFile& results, const Vector6& load, const Vector6& disp) {
    report::write(results, kTableLData);
    report::write(results, kEquivalentLoadData);
    write_row(results, 0, 18, 8, load, 5);
    report::write(results, kDisplacementData);
    write_row(results, 0, 18, 8, disp, 5);
}

}  // namespace terva
