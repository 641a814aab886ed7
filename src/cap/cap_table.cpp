// Table L (the cap at the origin) and the heading of Table M.
#include "cap/cap.h"

#include "report/report.h"

namespace terva {
namespace {

using report::Layout;
using report::TextFile;

const Layout kTableL("(/,/,/,5X,'* TABLE L *   COMPUTATION ON PILE CAP')");
const Layout kEquivalentLoad("(/,/,5X,'* EQUIVALENT CONC. LOAD AT ORIGIN *')");
const Layout kLoadForces("(/,/,11X,'VERT. LOAD,',A4,4X,'HOR. LOAD Y,',A4,3X,'HOR. LOAD Z,',A4)");
const Layout kLoadMoments(
    "(/,10X,'MOMENT X ,',A2,A1,A3,4X,'MOMENT Y,',A2,A1,A3,4X,'MOMENT Z,',A2,A1,A3)");
const Layout kDisplacement("(/,/,5X,'* DISPLACEMENT OF GROUPED PILE ','FOUNDATION AT ORIGIN *')");
const Layout kTranslations(
    "(/,/,10X,'  VERTICAL ,',A2,6X,'HORIZONTAL Y,',A2,5X,'HORIZONTAL Z,',A2)");
const Layout kRotations("(/,10X,'ANGLE ROT. X,',A3,4X,'ANGLE ROT. Y,',A3,4X,'ANGLE ROT. Z,',A3)");
const Layout kIterationsReport("(/,/,10X,'NUMBER OF GLOBAL ITERATIONS = ',I4)");
const Layout kIterationsRuntime("(/,10X,'NUMBER OF GLOBAL ITERATIONS = ',I4,/)");

const Layout kTableLData("(5X,'* TABLE L *   COMPUTATION ON PILE CAP')");
const Layout kEquivalentLoadData("('* EQUIVALENT CONC. LOAD AT ORIGIN *')");
const Layout kDisplacementData("('* DISPLACEMENT OF PILE CAP AT ORIGIN *')");

const Layout kTableM("(/,/,/,5X,'* TABLE M *   COMPUTATION ON INDIVIDUAL PILE')");
const Layout kTableMData("('* TABLE M *   COMPUTATION ON INDIVIDUAL PILE')");

// Three components from `first` on: 5 blanks, each in 19 columns with 5 digits.
void write_three(TextFile& out, const Vector6& v, int first) {
    report::write_blanks(out, 5);
    for (int i = first; i < first + 3; ++i) report::write_real_field(out, 19, 5, v[i]);
    report::end_report_line(out);
}

// The printed form of Table L, the same in the output report and the output summary.
void write_printed_table(TextFile& out, const report::UnitLabels& u, const Vector6& load, const Vector6& disp) {
    report::write(out, kTableL);
    report::write(out, kEquivalentLoad);
    report::write(out, kLoadForces, u.force_label_wide, u.force_label_wide, u.force_label_wide);
    write_three(out, load, 0);
    report::write(out, kLoadMoments, u.length_short, u.dash, u.force_label, u.length_short, u.dash,
                  u.force_label, u.length_short, u.dash, u.force_label);
    write_three(out, load, 3);
    report::write(out, kDisplacement);
    report::write(out, kTranslations, u.length_short, u.length_short, u.length_short);
    write_three(out, disp, 0);
    report::write(out, kRotations, u.radian_label, u.radian_label, u.radian_label);
    write_three(out, disp, 3);
}

// The six components on one line of the results data file.
void write_data_line(TextFile& out, const Vector6& v) {
    for (double value : v) {
        report::write_real_field(out, 18, 8, value);
        report::write_blanks(out, 5);
    }
    report::end_report_line(out);
}

}  // namespace

void write_cap_table(AnalysisContext& ctx, const Vector6& load, const Vector6& disp) {
    FileSet& f = ctx.files;
    write_printed_table(f.report, ctx.units, load, disp);
    report::write(f.report, kIterationsReport, ctx.cap_state.global_iterations);
    report::write(f.runtime, kIterationsRuntime, ctx.cap_state.global_iterations);
    report::flush(f.runtime);
    write_printed_table(f.summary, ctx.units, load, disp);
    report::write(f.results, kTableLData);
    report::write(f.results, kEquivalentLoadData);
    write_data_line(f.results, load);
    report::write(f.results, kDisplacementData);
    write_data_line(f.results, disp);
}

void write_pile_table_heading(AnalysisContext& ctx) {
    if (ctx.run.print_level >= 1) {
        report::write(ctx.files.report, kTableM);
        report::write(ctx.files.summary, kTableM);
    }
    report::write(ctx.files.results, kTableMData);
}

}  // namespace terva
