// Equilibrium of the rigid pile cap: Newton iteration on the six cap displacements with a
// numerically formed tangent stiffness, under a load applied in increments.
//
// The load is applied in steps of `load_increment_factor` of the full load. Each step is
// iterated from the displacement of the last converged step until the Newton correction is
// small against the displacement gained in the step. A step that fails (no convergence within
// the iteration limit, a pile that does not converge, a singular stiffness) is retried with
// half the increment until the increment falls below its minimum; the run then gives up and
// reports the last converged level, if any.
#include "cap/cap.h"

#include <cstdio>
#include <string>

#include "driver/driver.h"
#include "model/model.h"
#include "model/status.h"
#include "report/report.h"
#include "run/run.h"

namespace terva {
namespace {

using report::Layout;

// A norm at or below this counts as converged; after kLateIterations iterations, the looser
// late floor.
constexpr double kDisplacementFloor = sp(1.0e-12f);
constexpr double kLateDisplacementFloor = sp(1.0e-8f);
constexpr int kLateIterations = 40;
// Factor on the load increment of a failed step.
constexpr double kStepReduction = 0.5;
// Load level that ends the step loop after giving up; the loop runs up to the full load.
constexpr double kGiveUpLevel = sp(1.1f);
constexpr double kFullLoad = 1.0;
constexpr double kPercent = 100.0;

// Fault codes of the last global iteration (ctx.lateral.controls.iteration_fault).
constexpr int kPileNotConverged = 1;
constexpr int kSingularStiffness = 2;

const Layout kGlobalIterations("(/,'     GLOBAL ITERATIONS')");
const Layout kStepLine("(5X,'STEP ',I5,', TCUR ',F10.4,', DTCUR ',F10.4)");
const Layout kIterationLine("(5X,'ITERATION ',I4,', ErrDsp ',E13.5,', ErrRot ',E13.5)");
const Layout kTranslationErrors("('ERR1 ',7E13.5)");
const Layout kRotationErrors("('ERR2 ',7E13.5)");
const Layout kProgress("('- ANALYSIS FOR LOAD CASE ',I3,'/',I3,/,' STEP:',I5,' TCUR:',F10.4,' ITERATION:',I5)");
const Layout kProgressDof(
    "('- ANALYSIS FOR LOAD CASE ',I3,'/',I3,/,' DOF:',I3,'/',I3,' STEP:',I5,' TCUR:',F9.3,' ITERATION:',I5)");
const Layout kSingular("(/,/,5X,'** WARNING **  ','DETERMINANT OF STIFFNESS MATRIX IS ZERO')");
const Layout kGiveUp(
    "(/,/,5X,'** WARNING **  ','PILE CAP DISPL DOES NOT CONVERGE AFTER,',I5,2X,'ITERATIONS')");
const Layout kPartialWarning(
    "(/,5X,'  Warning:',/,5X,'  TERVA could not get a solution for 100% for the load',/,/,5X,"
    "'  Results are for ',F8.2,'% of the total load',/)");

const Layout kCompleted("('    1 ANALYSIS COMPLETED')");
const Layout kPartialLoad("('    2 SOLUTION AT ',F8.2,' % OF THE TOTAL LOAD')");
const Layout kCapNotConverged("('    3 NO CONVERGENCE ON PILE CAP')");
const Layout kPileFailure("('    4 PILE FAILURE IN AXIAL OR TORSION')");
const Layout kPilesNotConverged("('    6 NO CONVERGENCE ON PILES   ')");
const Layout kSingularRecord("('    7 SINGULAR STIFFNESS MATRIX ')");

const Layout kFlexibleUnavailable(
    "(/,29X,'**** WARNING ****',/,5X,'THE ANALYSIS OF A FLEXIBLE PILE CAP IS NOT AVAILABLE',"
    "/,5X,'IN THIS VERSION OF THE ENGINE; NO RESULTS WERE COMPUTED')");

enum class StepEnd { converged, failed };

void log_lines_done(AnalysisContext& ctx) { report::flush(ctx.files.runtime); }

void write_progress(AnalysisContext& ctx, int step, double tcur) {
    const RunState& run = ctx.run;
    const int iteration = ctx.cap_state.global_iterations;
    if (run.dof_run_count == 1 || run.active_dof == run.dof_run_count) {
        run::progress(ctx, kProgress, run.current_case, run.case_count, step, tcur, iteration);
    } else {
        run::progress(ctx, kProgressDof, run.current_case, run.case_count, run.active_dof, run.level_index, step,
                      tcur, iteration);
    }
}

[[nodiscard]] bool part_converged(double error, double correction, double gained, int iteration, double tolerance) {
    if (error <= tolerance || correction <= kDisplacementFloor || gained <= kDisplacementFloor) return true;
    return iteration > kLateIterations && (correction <= kLateDisplacementFloor || gained <= kLateDisplacementFloor);
}

// The final evaluation of the piles at the converged displacement, with the pile tables
// written by every pile, and the pile-top summary read back from the individual-pile file.
void final_evaluation(AnalysisContext& ctx, int& status) {
    CapState& cs = ctx.cap_state;
    ctx.lateral.controls.print_pass = 1;
    write_pile_table_heading(ctx);
    open_individual_pile_file(ctx, status);
    if (status != status::kOk) return;
    assemble_cap_reaction(ctx, cs.work_vector, status);
    close_individual_pile_file(ctx, status);
    if (status != status::kOk) return;
    write_pile_top_summary(ctx, ctx.run.current_combination != 0, status);
}

}  // namespace

void solve_cap_equilibrium(AnalysisContext& ctx, int& status) {
    CapState& cs = ctx.cap_state;
    RunState& run = ctx.run;
    PileRunControls& pile = ctx.lateral.controls;
    report::TextFile& log = ctx.files.runtime;
    cs.outcome = RunOutcome::none;
    cs.load_steps = 0;
    cs.converged_level = 0.0;

    if (at_least(ctx.control.flexible_cap, FlexibleCap::plate)) {
        report::write(ctx.files.report, kFlexibleUnavailable);
        report::write(log, kFlexibleUnavailable);
        log_lines_done(ctx);
        status = status::kFlexibleCapUnavailable;
        pile.print_pass = 0;
        return;
    }

    // Entry: the full load of the run, and the iteration from zero displacement.
    const Vector6 base_load = ctx.cap_load;
    pile.iteration_fault = 0;
    cs.cap_disp.fill(0.0);
    Vector6 committed_disp{};
    Vector6 step_disp{};
    Vector6 correction{};
    Vector6 residual{};
    double tcur = run.load_increment_factor;
    double dtcur = run.load_increment_factor;
    int step = 0;
    report::write(log, kGlobalIterations);
    log_lines_done(ctx);

    while (tcur <= kFullLoad) {
        ++step;
        cs.reached_level = tcur;
        report::write(log, kStepLine, step, tcur, dtcur);
        log_lines_done(ctx);
        correction.fill(0.0);
        step_disp.fill(0.0);
        cs.global_iterations = 0;

        StepEnd end = StepEnd::failed;
        for (;;) {
            ++cs.global_iterations;
            pile.iteration_fault = 0;
            write_progress(ctx, step, tcur);
            update_reduction_factors(ctx, cs.cap_disp, status);
            if (status != status::kOk) return;

            assemble_cap_reaction(ctx, cs.cap_reaction, status);
            if (status != status::kOk) return;
            if (pile.iteration_fault == kPileNotConverged) break;
            if (cs.assembly_axial_failure == 1) {
                // A pile failed in pull-out, bearing or torsion (its warning is written):
                // the run ends here, without results.
                report::write(ctx.files.status, kPileFailure);
                cs.outcome = RunOutcome::pile_failure;
                cs.load_steps = step;
                pile.print_pass = 0;
                return;
            }
            for (int i = 0; i < 6; ++i) ctx.cap_load[i] = cs.reached_level * base_load[i];

            assemble_cap_stiffness(ctx, status);
            if (status != status::kOk) return;
            if (is(ctx.control.cap_embedded, Switch::on)) {
                passive_cap_force(ctx, cs.passive_force, status);
                if (status != status::kOk) return;
                for (int i = 0; i < 6; ++i) cs.cap_reaction[i] += cs.passive_force[i];
                passive_cap_stiffness(ctx, cs.passive_stiffness, status);
                if (status != status::kOk) return;
                for (int i = 0; i < 36; ++i) cs.cap_stiffness[i] += cs.passive_stiffness[i];
            }
            // Out-of-balance force: the load and the pile forces on the cap should cancel.
            for (int i = 0; i < 6; ++i) residual[i] = -ctx.cap_load[i] - cs.cap_reaction[i];
            if (pile.iteration_fault == kPileNotConverged) break;

            if (!gauss_jordan_invert(cs.cap_stiffness, 6, 6)) {
                report::write(ctx.files.report, kSingular);
                report::write(log, kSingular);
                log_lines_done(ctx);
                pile.iteration_fault = kSingularStiffness;
                break;
            }
            matrix_product(correction, cs.cap_stiffness, residual, 1);
            for (int i = 0; i < 6; ++i) {
                cs.cap_disp[i] += correction[i];
                step_disp[i] += correction[i];
            }

            // Errors relative to the displacement gained in this step.
            double du_t = 0.0;
            double du_r = 0.0;
            double u_t = 0.0;
            double u_r = 0.0;
            dof_norms(correction, du_t, du_r);
            dof_norms(step_disp, u_t, u_r);
            const double err_dsp = u_t != 0.0 ? du_t / u_t : du_t;
            const double err_rot = u_r != 0.0 ? du_r / u_r : du_r;
            report::write(log, kIterationLine, cs.global_iterations, err_dsp, err_rot);
            log_lines_done(ctx);
            report::write(log, kTranslationErrors, err_dsp, du_t, u_t);
            report::write(log, kRotationErrors, err_rot, du_r, u_r);

            // The first iteration of a step is never accepted.
            if (cs.global_iterations == 1) continue;
            const double tolerance = run.foundation_tolerance;
            const bool translation = part_converged(err_dsp, du_t, u_t, cs.global_iterations, tolerance);
            const bool rotation = part_converged(err_rot, du_r, u_r, cs.global_iterations, tolerance);
            if (translation && rotation) {
                end = StepEnd::converged;
                break;
            }
            if (cs.global_iterations > run.max_foundation_iterations) break;
        }

        if (end == StepEnd::converged) {
            for (int i = 0; i < 6; ++i) committed_disp[i] += step_disp[i];
            cs.cap_disp = committed_disp;
            cs.converged_level = cs.reached_level;
            // The last step is made at exactly the full load.
            const double previous = tcur;
            tcur += dtcur;
            if (tcur > kFullLoad && previous < kFullLoad) tcur = kFullLoad;
            continue;
        }

        // Failed step: back to the last converged displacement with half the increment.
        dtcur *= kStepReduction;
        cs.cap_disp = committed_disp;
        if (dtcur < run.min_load_increment_factor) {
            report::write(ctx.files.report, kGiveUp, run.max_foundation_iterations);
            report::write(log, kGiveUp, run.max_foundation_iterations);
            log_lines_done(ctx);
            tcur = kGiveUpLevel;
        } else {
            tcur -= dtcur;
            --step;
        }
    }
    cs.load_steps = step;

    // Completion: the outcome of the last global iteration decides.
    if (pile.iteration_fault == kPileNotConverged) {
        report::write(ctx.files.status, kPilesNotConverged);
        cs.outcome = RunOutcome::piles_not_converged;
    } else if (pile.iteration_fault == kSingularStiffness) {
        report::write(ctx.files.status, kSingularRecord);
        cs.outcome = RunOutcome::singular_stiffness;
    } else if (cs.converged_level == 0.0) {
        // Not even the first load step converged.
        report::write(ctx.files.status, kCapNotConverged);
        cs.outcome = RunOutcome::cap_not_converged;
    } else {
        // Results at the last converged level: the load reported is the load that the
        // reported displacement carries.
        if (at_least(ctx.control.group_reduction, GroupReduction::computed)) write_reduction_table(ctx);
        const double level = cs.converged_level;
        for (int i = 0; i < 6; ++i) ctx.cap_load[i] = level * base_load[i];
        write_cap_table(ctx, ctx.cap_load, cs.cap_disp);
        accumulate_cap_envelope(ctx, ctx.cap_load, cs.cap_disp);
        if (level < kFullLoad) {
            const double percent = level * kPercent;
            report::write(ctx.files.report, kPartialWarning, percent);
            report::write(ctx.files.summary, kPartialWarning, percent);
            report::write(ctx.files.status, kPartialLoad, percent);
            cs.outcome = RunOutcome::partial_load;
        } else {
            report::write(ctx.files.status, kCompleted);
            cs.outcome = RunOutcome::completed;
        }
        final_evaluation(ctx, status);
        if (status != status::kOk) return;
        ++run.completed_runs;
    }
    pile.print_pass = 0;
}

}  // namespace terva
