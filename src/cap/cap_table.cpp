// Table L (the cap at the origin, spatial and planar) and the heading of Table M, of a run and
// of an envelope.
#include "cap/cap.h"

#include "model/planar_dofs.h"
#include "report/report.h"

namespace terva {
namespace {

using report::Layout;
using report::TextFile;

// Shared by the spatial and the planar table, as are the load and displacement titles, so a change
// here shows in both. The leading slashes end empty lines, which set the title off from the text
// above it.
const Layout kTableL("(/,/,/,5X,'* TABLE L *   COMPUTATION ON PILE CAP')");
const Layout kEquivalentLoad("(/,/,5X,'* EQUIVALENT CONC. LOAD AT ORIGIN *')");
const Layout kLoadForces("(/,/,11X,'VERT. LOAD,',A4,4X,'HOR. LOAD Y,',A4,3X,'HOR. LOAD Z,',A4)");
// A moment unit is put together from three labels, length, dash and force, so this heading takes
// nine arguments for its three columns.
const Layout kLoadMoments(
    "(/,10X,'MOMENT X ,',A2,A1,A3,4X,'MOMENT Y,',A2,A1,A3,4X,'MOMENT Z,',A2,A1,A3)");
const Layout kDisplacement("(/,/,5X,'* DISPLACEMENT OF GROUPED PILE ','FOUNDATION AT ORIGIN *')");
const Layout kTranslations(
    "(/,/,10X,'  VERTICAL ,',A2,6X,'HORIZONTAL Y,',A2,5X,'HORIZONTAL Z,',A2)");
const Layout kRotations("(/,10X,'ANGLE ROT. X,',A3,4X,'ANGLE ROT. Y,',A3,4X,'ANGLE ROT. Z,',A3)");
const Layout kIterationsReport("(/,/,10X,'NUMBER OF GLOBAL ITERATIONS = ',I4)");
// Differs from the report's layout only in its line breaks: one empty line less before the count
// and an extra one after it.
const Layout kIterationsRuntime("(/,10X,'NUMBER OF GLOBAL ITERATIONS = ',I4,/)");

// The titles for the results data file carry no leading slashes and no unit labels, so no empty
// lines separate them from the values.
const Layout kTableLData("(5X,'* TABLE L *   COMPUTATION ON PILE CAP')");
const Layout kEquivalentLoadData("('* EQUIVALENT CONC. LOAD AT ORIGIN *')");
const Layout kDisplacementData("('* DISPLACEMENT OF PILE CAP AT ORIGIN *')");

const Layout kPlanarLoads("(/,13X,'VERT. LOAD,',A4,4X,'HORI. LOAD,',A4,4X,'MOMENT,',A2,A1,A3)");
const Layout kPlanarDisplacements("(/,16X,'VERTICAL,',A2,6X,'HORIZONTAL,',A2,5X,'ROTATION,',A3)");

const Layout kTableM("(/,/,/,5X,'* TABLE M *   COMPUTATION ON INDIVIDUAL PILE')");
const Layout kTableMData("('* TABLE M *   COMPUTATION ON INDIVIDUAL PILE')");

// Three components from `first` on, as a value row of the printed table.
void write_three(TextFile& out, CapTableRows rows, const Vector6& v, int first) {
    report::write_blanks(out, rows.margin);
    // Nothing is written between the fields, so the width alone sets the column spacing. `first`
    // may be at most 3, or the loop would read past the sixth component.
    for (int i = first; i < first + 3; ++i) report::write_real_field(out, rows.width, rows.digits, v[i]);
    report::end_report_line(out);
}

// The six components on one line of the results data file.
void write_data_line(TextFile& out, const Vector6& v) {
    for (double value : v) {
        // A value takes 18 + 5 = 23 columns, so component i starts its field after 23 i columns.
        // The gap is written after the last value too.
        report::write_real_field(out, 18, 8, value);
        report::write_blanks(out, 5);
    }
    report::end_report_line(out);
}

// A row of the planar components of `v`, each in `width` columns and followed by `gap` blanks.
void write_planar_row(TextFile& out, int margin, int width, int digits, const Vector6& v, int gap) {
    report::write_blanks(out, margin);
    // The indices select from the full six-component vector, so planar callers pass the same
    // Vector6 as spatial ones. Their order has to match the column order of the planar headings.
    for (int i : kPlanarCapComponents) {
        report::write_real_field(out, width, digits, v[i]);
        report::write_blanks(out, gap);
    }
    report::end_report_line(out);
}

}  // namespace

// Writes to a single file, so the caller repeats it for each copy of the table. Components 0 to 2
// hold forces or translations and 3 to 5 moments or rotations, which is why each vector is printed
// as two rows under separate headings.
void write_printed_cap_table(TextFile& out, const report::UnitLabels& u, CapTableRows rows, const Vector6& load,
                             const Vector6& disp) {
    report::write(out, kTableL);
    report::write(out, kEquivalentLoad);
    report::write(out, kLoadForces, u.force_label_wide, u.force_label_wide, u.force_label_wide);
    write_three(out, rows, load, 0);
    // The labels are consumed in sequence, length, dash, force for each of the three moments;
    // dropping one would shift all those after it.
    report::write(out, kLoadMoments, u.length_short, u.dash, u.force_label, u.length_short, u.dash,
                  u.force_label, u.length_short, u.dash, u.force_label);
    write_three(out, rows, load, 3);
    report::write(out, kDisplacement);
    report::write(out, kTranslations, u.length_short, u.length_short, u.length_short);
    write_three(out, rows, disp, 0);
    report::write(out, kRotations, u.radian_label, u.radian_label, u.radian_label);
    write_three(out, rows, disp, 3);
}

// Puts all six components on one line, where the printed table splits them into two rows, and
// takes no units.
void write_cap_table_data(TextFile& results, const Vector6& load, const Vector6& disp) {
    report::write(results, kTableLData);
    report::write(results, kEquivalentLoadData);
    write_data_line(results, load);
    report::write(results, kDisplacementData);
    write_data_line(results, disp);
}

void write_printed_pile_table_heading(TextFile& out) { report::write(out, kTableM); }

void write_pile_table_data_heading(TextFile& results) { report::write(results, kTableMData); }

// The report and the summary get the same printed table, while the iteration count goes to the
// report and the runtime file but not to the summary.
void write_cap_table(const CapContext& ctx, const Vector6& load, const Vector6& disp) {
    Outputs& f = ctx.files;
    write_printed_cap_table(f.report, ctx.model.units, kRunCapTableRows, load, disp);
    // This counts the iterations of the last load step, not the sum over the steps of the run.
    report::write(f.report, kIterationsReport, ctx.cap_state.global_iterations);
    report::write(f.runtime, kIterationsRuntime, ctx.cap_state.global_iterations);
    // Flushed at once so that the count can be seen in the runtime file while the program is still
    // running.
    report::flush(f.runtime);
    write_printed_cap_table(f.summary, ctx.model.units, kRunCapTableRows, load, disp);
    write_cap_table_data(f.results, load, disp);
}

void write_pile_table_heading(const CapContext& ctx) {
    // The print level governs the printed headings alone; the results data file gets its heading
    // at any level.
    if (at_least(ctx.run.print_level, PrintLevel::pile_heads)) {
        write_printed_pile_table_heading(ctx.files.report);
        write_printed_pile_table_heading(ctx.files.summary);
    }
    write_pile_table_data_heading(ctx.files.results);
}

void write_printed_cap_table_2d(TextFile& out, const report::UnitLabels& u, CapTableRows rows, const Vector6& load,
                                const Vector6& disp) {
    report::write(out, kTableL);
    report::write(out, kEquivalentLoad);
    // Two force labels serve the vertical and horizontal loads; the last three labels form the
    // moment unit.
    report::write(out, kPlanarLoads, u.force_label_wide, u.force_label_wide, u.length_short, u.dash, u.force_label);
    write_planar_row(out, rows.margin, rows.width, rows.digits, load, 0);
    report::write(out, kDisplacement);
    report::write(out, kPlanarDisplacements, u.length_short, u.length_short, u.radian_label);
    write_planar_row(out, rows.margin, rows.width, rows.digits, disp, 0);
}

void write_cap_table_data_2d(TextFile& results, const Vector6& load, const Vector6& disp) {
    report::write(results, kTableLData);
    report::write(results, kEquivalentLoadData);
    // Margin 0, width 18, 8 digits and gap 5 repeat the field format of the spatial data line, so
    // both kinds of line keep the same 23-column spacing.
    write_planar_row(results, 0, 18, 8, load, 5);
    report::write(results, kDisplacementData);
    write_planar_row(results, 0, 18, 8, disp, 5);
}

}  // namespace terva
