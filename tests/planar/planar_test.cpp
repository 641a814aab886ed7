// The planar model: the planar cap against the spatial cap loaded in its plane, against closed
// forms of rows of piles on straight-line curves, and its failure paths.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cap/cap_fixture.h"
#include "driver/estimation_tables.h"
#include "model/planar_dofs.h"
#include "numeric/linear_algebra.h"

namespace {

using namespace cap_test;

// A pile row of the planar model and the same pile in the spatial model: head at (0, y), its
// axis tilted by `batter` degrees from the vertical X towards +Y.
struct PlanarRow {
    double y = 0.0;
    double batter = 0.0;
    int connection = 2;
    int pile_count = 1;
    double axial_force_factor = 1.0;
    int ls_curve = 1;
    double ground = 0.0;
};

struct PlanarModel {
    std::vector<PlanarRow> rows{};
    double px = 0.0, py = 0.0, mz = 0.0;  // load at the origin
    bool generated_clay = false;          // soft clay instead of the straight-line p-y curves
    std::vector<CurvePoints> extra_ls_curves{};
    int cap_embedded = 0;
    int flexible_cap = 0;
    double cap_thickness = 0.0;
    int print_py_curves = 0;
    // Foundation-stiffness estimation: the request, the stiffness matrices, the diagonal
    // option and the load levels.
    int stiffness_request = 0;
    int stiffness_matrices = 0;
    int diagonal_flexibility = 0;
    std::vector<double> stiffness_levels{};
};

// Soft clay 100 deep: unit weight 0.02, cohesion 4 growing to 8, e50 0.02.
const char* kClay =
    "SOIL LAYERS\n1\n0 1\n0.0 100.0\n2 9\n0.02 4.0 0.0 0.0 0.0 0.02 0.0 0.0 0.0\n"
    "0.02 8.0 0.0 0.0 0.0 0.02 0.0 0.0 0.0\n";

// The curves, sections and soil of the fixture's linear pile (80 long, EI 1e6, p = 400 y,
// Q = 1e5 w), in the planar (analysis type 2) or the spatial (3) input.
std::string model_input(const PlanarModel& m, bool planar) {
    std::ostringstream s;
    const int user_py = m.generated_clay ? 0 : 1;
    s << "PLANAR ROWS\nstraight-line curves\nCONTROL\n3 " << (planar ? 2 : 3) << ' ' << m.cap_embedded << ' '
      << m.flexible_cap << ' ' << user_py << " 1 " << (planar ? 0 : 1) << " 0 0 0 " << m.print_py_curves << " 0\n";
    // A flexible cap needs its plan and the record of its plate.
    s << "PILE CAP\n" << (m.flexible_cap != 0 ? "10.0 6.0 " : "0.0 0.0 ") << number(m.cap_thickness) << "\n";
    if (m.flexible_cap != 0) s << "0.0 0.0 2 2 3.0E6 0.2\n";
    s << "LOAD CASES\n1 0 0 0\n0 0 0 1 0 30 50\n1.0E-10 1.0E-10 1.0 0.1\nCASE 1\n";
    s << "0 " << m.stiffness_request << ' ' << m.stiffness_matrices << ' ' << m.diagonal_flexibility
      << " 0 0 0\n0 1 1.0 0\n1\n" << number(m.px) << ' ' << number(m.py) << ' ' << number(m.mz)
      << " 0.0 0.0 0.0 0.0 0.0 0.0\n0\n" << m.stiffness_levels.size() << '\n';
    for (double level : m.stiffness_levels) s << number(level) << '\n';
    s << "LOAD COMBINATIONS\n0 0 0 0\nDISTRIBUTED LOAD SETS\n0\nPILE GROUP ROWS\n" << m.rows.size() << '\n';
    for (const PlanarRow& r : m.rows) {
        if (planar) {
            s << r.connection << ' ' << r.pile_count << " 1 1 " << r.ls_curve << '\n';
            s << "0.0 0.0 1.0 1.0 " << number(r.axial_force_factor) << '\n';
            s << "0.0 " << number(r.y) << ' ' << number(r.batter) << ' ' << number(r.ground) << '\n';
        } else {
            s << r.connection << ' ' << r.connection << " 1 1 " << r.ls_curve << " 1\n";
            s << "0.0 0.0 1.0 1.0 1.0 1.0 " << number(r.axial_force_factor) << '\n';
            s << "0.0 " << number(r.y) << " 0.0 0.0 " << number(90.0 - r.batter) << ' ' << number(r.ground) << '\n';
        }
    }
    s << "PILE PROPERTIES\n1\n0 1 100 80.0 1000.0 1\n0.0 80.0 1 0 0\n";
    s << "CROSS SECTIONS\n1\n0 0 0\nGENERAL\n1.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n";
    s << "0.0 1.0 1000.0 1000.0 0.0 1.0E6 0.0 0.0 0.0 0.0\n";
    if (m.generated_clay) {
        s << kClay;
    } else {
        s << "SOIL LAYERS\n0\nUSER P-Y CURVES\n1\n0 2\n0.0\n2\n0.0 0.0\n4000.0 10.0\n100.0\n2\n0.0 0.0\n"
             "4000.0 10.0\n";
    }
    s << "LOAD-SETTLEMENT CURVES\n" << 1 + m.extra_ls_curves.size() << "\n0 3\n-1.0E6 -10.0\n0.0 0.0\n1.0E6 10.0\n";
    for (const CurvePoints& curve : m.extra_ls_curves) {
        s << "0 " << curve.size() << '\n';
        for (const auto& [load, settlement] : curve) s << number(load) << ' ' << number(settlement) << '\n';
    }
    if (!planar) s << "TORQUE-ROTATION CURVES\n1\n0 3\n-1.0E6 -1.0\n0.0 0.0\n1.0E6 1.0\n";
    return s.str();
}

bool near(double a, double b, double relative, double scale) {
    return std::abs(a - b) <= relative * std::max(std::abs(b), scale);
}

// The same piles and soil in the planar and in the spatial model, loaded in the plane: the
// same cap displacement and the same head forces and displacements of every pile, global and
// local. The two models share no code path that could hide a wrong transfer, rotation or sign
// in either: the planar one has its own tangent, load vector and pile-row input. The planar
// row reports the slope of its pile at the head as its rotation: at a fixed head the cap's
// rotation, at a pinned head (on the linear soil, without axial force in the beam-column) the
// slope -lambda y0 of a long beam on a Winkler foundation free to turn at its head.
TEST(PlanarCap, SameAsTheSpatialCapLoadedInItsPlane) {
    const std::vector<PlanarRow> battered = {{.y = -30.0, .batter = -14.0}, {.y = 0.0}, {.y = 30.0, .batter = 14.0}};
    const struct {
        const char* name;
        PlanarModel model;
        double tolerance;
    } rows[] = {
        // Linear piles: both Newton iterations end at the same linear solution.
        {"straight-line curves, fixed heads", {battered, 3.0e4, 2.0e3, -5.0e4}, 1e-6},
        {"straight-line curves, a pinned and an unsymmetric row",
         {{{.y = -20.0, .batter = -10.0, .connection = 1, .axial_force_factor = 0.0}, {.y = 45.0, .batter = 5.0}},
          2.0e4,
          -1.5e3,
          8.0e4},
         1e-6},
        // Generated curves: the planar pile starts from other moduli, and both stop within the
        // deflection tolerance of the same solution; Table L shows five digits.
        {"soft clay, fixed heads", {battered, 3.0e4, 2.0e3, -5.0e4, true}, 1e-5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto planar = analyse(model_input(row.model, true));
        auto spatial = analyse(model_input(row.model, false));
        ASSERT_EQ(planar->status, status::kOk) << planar->runtime;
        ASSERT_EQ(spatial->status, status::kOk) << spatial->runtime;
        ASSERT_EQ(planar->ctx->cap_state.outcome, RunOutcome::completed);
        ASSERT_EQ(spatial->ctx->cap_state.outcome, RunOutcome::completed);
        const Vector6& u2 = planar->ctx->cap_state.cap_disp;
        const Vector6& u3 = spatial->ctx->cap_state.cap_disp;
        for (int i : kPlanarCapComponents) {
            SCOPED_TRACE("cap component " + std::to_string(i));
            EXPECT_TRUE(near(u2[i], u3[i], row.tolerance, 1e-3 * std::abs(u3[0]))) << u2[i] << " " << u3[i];
        }
        for (std::size_t g = 0; g < row.model.rows.size(); ++g) {
            SCOPED_TRACE("pile " + std::to_string(g + 1));
            const PileHeadValues& h2 = planar->ctx->pile_results.head[g];
            const PileHeadValues& h3 = spatial->ctx->pile_results.head[g];
            const double force_scale = std::abs(h3.global_force[0]);
            for (int i : kPlanarCapComponents) {
                SCOPED_TRACE("component " + std::to_string(i));
                EXPECT_TRUE(near(h2.global_force[i], h3.global_force[i], row.tolerance, 1e-3 * force_scale))
                    << h2.global_force[i] << " " << h3.global_force[i];
                EXPECT_TRUE(near(h2.local_force[i], h3.local_force[i], row.tolerance, 1e-3 * force_scale))
                    << h2.local_force[i] << " " << h3.local_force[i];
                if (i == kPlanarCapComponents[2] && row.model.rows[g].connection == 1) continue;
                EXPECT_TRUE(near(h2.global_disp[i], h3.global_disp[i], row.tolerance, 1e-3 * std::abs(u3[0])))
                    << h2.global_disp[i] << " " << h3.global_disp[i];
            }
            if (row.model.rows[g].connection == 1) {
                const double rotation = h2.global_disp[kPlanarCapComponents[2]];
                EXPECT_EQ(h2.local_disp[kPlanarCapComponents[2]], rotation);
                const double y0 = h2.local_disp[kPlanarCapComponents[1]];
                EXPECT_NEAR(rotation, -lambda() * y0, 0.01 * std::abs(lambda() * y0));
            }
        }
    }
}

// The rigid-cap stiffness of rows of linear piles on a planar cap, K = sum T^T Q^T k Q T
// formed from closed forms: per pile the axial stiffness 1e5 and the head stiffness of a
// long beam on a Winkler foundation (lambda = (k / 4 EI)^(1/4) = 0.1), force and moment for
// the head deflection y0 and slope s0:
//     F = 4 EI lambda^3 y0 + 2 EI lambda^2 s0,   M = 2 EI lambda^2 y0 + 2 EI lambda s0,
// Q the rotation into the pile's axes (axis (cos b, sin b) in (vertical, horizontal)) and T the
// rigid transfer from the origin to the head (u_v - y theta, u_h, theta). The axial force
// factor 0 keeps the axial force out of the beam-column, where it would soften the pile, and
// leaves the cap its vertical stiffness. The finite-difference pile (lambda h = 0.08) is
// within 0.5 % of the closed form.
struct ClosedFormRow {
    double y, batter;
    int count;
};

numeric::Mat<3> planar_cap_stiffness(const std::vector<ClosedFormRow>& piles) {
    const double ei = kRigidity;
    const double l = lambda();
    numeric::Mat<3> k_local{};
    k_local(0, 0) = kAxialSlope;
    k_local(1, 1) = 4.0 * ei * l * l * l;
    k_local(1, 2) = k_local(2, 1) = 2.0 * ei * l * l;
    k_local(2, 2) = 2.0 * ei * l;
    numeric::Mat<3> k{};
    for (const ClosedFormRow& p : piles) {
        const double b = p.batter * std::acos(-1.0) / 180.0;
        numeric::Mat<3> a{};  // local head displacement = a x cap displacement (Q T)
        a(0, 0) = std::cos(b), a(0, 1) = std::sin(b), a(0, 2) = -std::cos(b) * p.y;
        a(1, 0) = -std::sin(b), a(1, 1) = std::cos(b), a(1, 2) = std::sin(b) * p.y;
        a(2, 2) = 1.0;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                for (int r = 0; r < 3; ++r) {
                    for (int c = 0; c < 3; ++c) k(i, j) += p.count * a(r, i) * k_local(r, c) * a(c, j);
                }
            }
        }
    }
    return k;
}

// Battered rows against the displacements that the rigid-cap stiffness gives.
TEST(PlanarCap, BatteredRowsAgainstTheRigidCapStiffness) {
    const std::vector<ClosedFormRow> piles = {{-30.0, -14.0, 2}, {30.0, 14.0, 3}};
    PlanarModel m{.px = 5.0e4, .py = 3.0e3, .mz = 2.0e5};
    for (const ClosedFormRow& p : piles) {
        m.rows.push_back({.y = p.y, .batter = p.batter, .pile_count = p.count, .axial_force_factor = 0.0});
    }
    numeric::Mat<3> k = planar_cap_stiffness(piles);
    ASSERT_TRUE(numeric::gauss_jordan_invert(k));
    const double load[3] = {m.px, m.py, m.mz};
    double expected[3] = {};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) expected[i] += k(i, j) * load[j];
    }

    auto a = analyse(model_input(m, true));
    ASSERT_EQ(a->status, status::kOk) << a->runtime;
    ASSERT_EQ(a->ctx->cap_state.outcome, RunOutcome::completed);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("planar component " + std::to_string(i));
        EXPECT_NEAR(a->ctx->cap_state.cap_disp[kPlanarCapComponents[i]], expected[i], 0.005 * std::abs(expected[i]));
    }
}

// A row of n identical vertical piles at the origin carries n times the head force of one:
// under a vertical load V each pile settles V / (n 1e5); under a horizontal load H, with no
// moment to carry, every head is free, y0 = 2 (H / n) lambda / k and the cap turns with the
// head slope -2 (H / n) lambda^2 / k (a long beam on a Winkler foundation). The load and the
// head force of one pile are reported.
TEST(PlanarCap, RowOfIdenticalPilesCarriesItsPileCountTimesTheForceOfOne) {
    const double v = 3.0e4;
    const double h = 300.0;
    for (int n : {1, 3}) {
        SCOPED_TRACE(std::to_string(n) + " piles");
        PlanarModel m{.rows = {{.pile_count = n, .axial_force_factor = 0.0}}, .px = v, .py = h};
        auto a = analyse(model_input(m, true));
        ASSERT_EQ(a->status, status::kOk) << a->runtime;
        const Vector6& u = a->ctx->cap_state.cap_disp;
        const double per_pile = h / n;
        EXPECT_NEAR(u[0], v / (n * kAxialSlope), 1e-9 * u[0]);
        EXPECT_NEAR(u[1], 2.0 * per_pile * lambda() / kWinkler, 0.005 * u[1]);
        EXPECT_NEAR(u[5], -2.0 * per_pile * lambda() * lambda() / kWinkler, 0.005 * std::abs(u[5]));
        const PileHeadValues& head = a->ctx->pile_results.head[0];
        EXPECT_NEAR(head.global_force[0], v / n, 1e-6 * v);
        EXPECT_NEAR(head.global_force[1], per_pile, 1e-6 * h);
    }
}

// A planar row that is pulled out writes its warning at every evaluation and carries no axial
// force, and the run goes on to its results; the spatial model ends the run there. The second row's curve has no
// tension branch: under the moment the row at -30 lifts. The row at +30 alone carries the
// vertical load and the moment's couple, its lateral heads the horizontal load.
TEST(PlanarCap, PulledOutRowWarnsAndTheRunGoesOn) {
    PlanarModel m{.rows = {{.y = -30.0, .ls_curve = 2}, {.y = 30.0}}, .px = 1.0e4, .mz = -6.0e5};
    m.extra_ls_curves = {{{0.0, 0.0}, {1.0e6, 10.0}}};
    auto planar = analyse(model_input(m, true));
    ASSERT_EQ(planar->status, status::kOk) << planar->runtime;
    EXPECT_EQ(planar->ctx->cap_state.outcome, RunOutcome::completed);
    EXPECT_NE(planar->report.find("FAILURE IN PULL OUT     PILE GROUP    1"), std::string::npos);
    // One warning per evaluation of the lifted row: the reaction and the three perturbed
    // reactions of every iteration after the first (which starts from zero displacement, where
    // the row is not lifted: no reading, or a settlement), and the printing pass.
    int warnings = 0;
    int iterations = 0;
    for (const std::string& line : lines_of(planar->report)) {
        warnings += line.find("FAILURE IN PULL OUT") != std::string::npos ? 1 : 0;
    }
    for (const std::string& line : lines_of(planar->runtime)) iterations += line.rfind("     ITERATION ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(warnings, 4 * (iterations - 1) + 1);
    // The lifted row: no axial force at its head in the printing pass.
    EXPECT_EQ(planar->ctx->pile_results.head[0].local_force[0], 0.0);
    EXPECT_NE(planar->individual.size(), 0u);

    auto spatial = analyse(model_input(m, false));
    ASSERT_EQ(spatial->status, status::kOk);
    EXPECT_EQ(spatial->ctx->cap_state.outcome, RunOutcome::pile_failure);
}

// ------------------------------------------------------------------ stiffness estimation

// A planar case has three passes, the third the moment about Z; on linear rows every level's
// stiffness matrix is the rigid-cap stiffness in closed form, each entry to 0.5 % of the
// geometric mean of its two diagonal terms.
TEST(PlanarEstimation, LinearRowsGiveTheRigidCapStiffnessAtEveryLevel) {
    const std::vector<ClosedFormRow> piles = {{-30.0, -14.0, 2}, {30.0, 14.0, 3}};
    PlanarModel m{.px = 5.0e4, .py = 3.0e3, .mz = 2.0e5, .stiffness_request = 1, .stiffness_matrices = 1,
                  .stiffness_levels = {0.5, 1.0}};
    for (const ClosedFormRow& p : piles) {
        m.rows.push_back({.y = p.y, .batter = p.batter, .pile_count = p.count, .axial_force_factor = 0.0});
    }
    auto a = analyse(model_input(m, true));
    ASSERT_EQ(a->status, status::kOk) << a->runtime;
    for (const char* heading : {"     DOF   : 1 (FORCE X)", "     DOF   : 2 (FORCE Y)", "     DOF   : 3 (MOMENT Z)"}) {
        EXPECT_NE(a->report.find(std::string("\n") + heading + "\n"), std::string::npos) << heading;
    }
    EXPECT_NE(a->results.find("\n     CAP FLEX., 3, MOMENT Z\n"), std::string::npos);
    EXPECT_EQ(a->report.find("DOF   : 4"), std::string::npos);

    const numeric::Mat<3> expected = planar_cap_stiffness(piles);
    const std::vector<Mat> k = stiffness_matrices(a->results, 2, 3);
    for (int l = 0; l < 2; ++l) {
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                SCOPED_TRACE("level " + std::to_string(l + 1) + ", K" + std::to_string(i + 1) + std::to_string(j + 1));
                const double scale = std::sqrt(expected(i, i) * expected(j, j));
                EXPECT_NEAR(k[l][i][j], expected(i, j), 0.005 * scale);
            }
        }
    }
}

// A vertical row on the load-settlement line Q = 2500 w under a vertical force of 100: the
// level carries +100, settles 0.04, F11 = 4e-4 and K11 = 2500, a positive spring. The planar
// cap is rigid whatever the flexible-cap option, so the estimation runs with it too.
TEST(PlanarEstimation, ASpringHasAPositiveFlexibilityAndStiffness) {
    for (int flexible : {0, 1}) {
        SCOPED_TRACE("flexible_cap " + std::to_string(flexible));
        PlanarModel m{.rows = {{.axial_force_factor = 0.0, .ls_curve = 2}}, .px = 100.0, .flexible_cap = flexible,
                      .cap_thickness = 1.0, .stiffness_request = 1, .stiffness_matrices = 1,
                      .diagonal_flexibility = 1, .stiffness_levels = {1.0}};
        m.extra_ls_curves = {{{-1.0e6, -400.0}, {0.0, 0.0}, {1.0e6, 400.0}}};
        auto a = analyse(model_input(m, true));
        ASSERT_EQ(a->status, status::kOk) << a->runtime;
        const std::vector<std::vector<double>> rows = pass_rows(a->results, "CAP FLEX., 1, FORCE X", 1);
        ASSERT_EQ(rows.size(), 1u);
        ASSERT_EQ(rows[0].size(), 6u);  // label, force, the loaded displacement, three displacements
        EXPECT_NEAR(rows[0][1], 100.0, 1e-6);
        EXPECT_NEAR(rows[0][2], 0.04, 1e-10);
        EXPECT_NEAR(rows[0][2] / rows[0][1], 4.0e-4, 1e-12);
        EXPECT_NEAR(stiffness_matrices(a->results, 1, 3)[0][0][0], 2500.0, 1e-4);
    }
}

// The third pass loads the moment: a case under a moment alone skips the two forces and
// analyses the moment at each level, its force column the moment of the level.
TEST(PlanarEstimation, TheThirdPassLoadsTheMoment) {
    PlanarModel m{.rows = {{.y = -30.0}, {.y = 30.0}}, .mz = 6.0e5, .stiffness_request = 1,
                  .stiffness_levels = {0.5, 1.0}};
    auto a = analyse(model_input(m, true));
    ASSERT_EQ(a->status, status::kOk) << a->runtime;
    const std::vector<std::string> status_lines = lines_after(a->status_file, "LOAD CASE :     1");
    ASSERT_GE(status_lines.size(), 12u);
    const std::vector<std::string> passes(status_lines.begin(), status_lines.begin() + 12);
    const std::string skipped = "    5 ANALYSIS SKIPPPED APPLIED FORCE AT CAP IS ZERO";
    EXPECT_EQ(passes, (std::vector<std::string>{"      DOF :     1 POINT :     1", skipped,
                                                "      DOF :     1 POINT :     2", skipped,
                                                "      DOF :     2 POINT :     1", skipped,
                                                "      DOF :     2 POINT :     2", skipped,
                                                "      DOF :     3 POINT :     1", "    1 ANALYSIS COMPLETED",
                                                "      DOF :     3 POINT :     2", "    1 ANALYSIS COMPLETED"}));
    const std::vector<std::vector<double>> rows = pass_rows(a->results, "CAP FLEX., 3, MOMENT Z", 2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NEAR(rows[0][1], 3.0e5, 1.0);
    EXPECT_NEAR(rows[1][1], 6.0e5, 1.0);
    // The rotation per unit moment is positive.
    EXPECT_GT(rows[1][2], 0.0);
}

}  // namespace

namespace {

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The lines of `text` from the first that equals `first` (trailing blanks aside), `count` of
// them, trailing blanks removed.
std::vector<std::string> lines_from(const std::string& text, const std::string& first, std::size_t count) {
    std::vector<std::string> out;
    for (const std::string& line : lines_of(text)) {
        if (out.empty() && trimmed(line) != first) continue;
        out.push_back(trimmed(line));
        if (out.size() == count) break;
    }
    return out;
}

// One vertical pile at the origin under a vertical load of 1e4: it settles 1e4 / 1e5 = 0.1 and
// moves in nothing else.
PlanarModel settling_pile() { return PlanarModel{.rows = {{}}, .px = 1.0e4}; }

}  // namespace

// The pile-top summary of a planar run, read back from its individual-pile records: the
// displacement table in the global axes, written from its layouts, free units (length "L",
// rotation "RAD").
TEST(PlanarTables, PileTopSummaryReadsBackThePlanarRecords) {
    auto a = analyse(model_input(settling_pile(), true));
    ASSERT_EQ(a->status, status::kOk) << a->runtime;
    const std::vector<std::string> expected = {
        "       * PILE TOP DISPLACEMENTS *",
        "",
        "       PILE GROUP  DISP. X, L   DISP. Y, L   ROT. Z,RAD",
        "      ***********************  ***********  ***********",
        "           1       0.1000E+00   0.0000E+00   0.0000E+00",
        "        MINIMUM    0.1000E+00   0.0000E+00   0.0000E+00",
        "         Pile G.        1            1            1",
        "        MAXIMUM    0.1000E+00   0.0000E+00   0.0000E+00",
        "         Pile G.        1            1            1",
    };
    EXPECT_EQ(lines_from(a->summary, expected[0], expected.size()), expected);
    // Its records: three displacements, and three forces with the stress.
    const std::vector<std::string> records = lines_of(a->individual);
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(trimmed(records[0]), "          1       0.10000        0.0000        0.0000");
}

// The envelope of a planar model writes its pile rows in the layouts of a run, so that the
// summary reads them alike: over one load case, both envelopes are that case, and the
// envelope's individual-pile records and summary tables are the run's.
TEST(PlanarTables, EnvelopeOfOneCaseIsThatCase) {
    const std::string run_only = model_input(settling_pile(), true);
    const std::string with_envelope = edited(run_only, "LOAD CASES\n1 0 0 0\n", "LOAD CASES\n1 1 1 100\n");
    auto run = analyse(run_only);
    auto envelope = analyse(with_envelope);
    ASSERT_EQ(run->status, status::kOk);
    ASSERT_EQ(envelope->status, status::kOk) << envelope->runtime;
    EXPECT_EQ(envelope->individual, run->individual);
    const std::string heading = "     LOAD CASE ENV : 2";
    const std::size_t at = envelope->summary.find(heading);
    ASSERT_NE(at, std::string::npos);
    const std::string title = "       * PILE TOP DISPLACEMENTS *";
    const std::string table_of_run = run->summary.substr(run->summary.find(title));
    const std::string table_of_envelope = envelope->summary.substr(envelope->summary.find(title, at));
    EXPECT_EQ(table_of_envelope, table_of_run);
    // Its Table L is the planar one.
    const std::size_t report_at = envelope->report.find(heading);
    ASSERT_NE(report_at, std::string::npos);
    EXPECT_NE(envelope->report.find("             VERT. LOAD,", report_at), std::string::npos);
}

// How planar runs end, and what the soil in front of an embedded cap does.
TEST(PlanarCap, RunOutcomes) {
    {
        SCOPED_TRACE("one pinned row at the origin: nothing holds the rotation");
        auto a = analyse(model_input(PlanarModel{.rows = {{.connection = 1}}, .px = 1.0e4, .py = 100.0}, true));
        ASSERT_EQ(a->status, status::kOk);
        EXPECT_EQ(a->ctx->cap_state.outcome, RunOutcome::singular_stiffness);
        EXPECT_NE(a->report.find("     ** WARNING **  DETERMINANT OF STIFFNESS MATRIX IS ZERO"), std::string::npos);
        EXPECT_NE(a->status_file.find("    7 SINGULAR STIFFNESS MATRIX "), std::string::npos);
    }
    {
        SCOPED_TRACE("a flexible cap asked for: analysed as rigid, with a warning");
        PlanarModel m = settling_pile();
        m.flexible_cap = 1;
        m.cap_thickness = 1.0;
        auto a = analyse(model_input(m, true));
        ASSERT_EQ(a->status, status::kOk) << a->runtime;
        EXPECT_EQ(a->ctx->cap_state.outcome, RunOutcome::completed);
        EXPECT_NE(a->report.find("     A FLEXIBLE PILE CAP IS NOT ANALYSED IN A TWO-DIMENSIONAL MODEL;"),
                  std::string::npos);
        EXPECT_NEAR(a->ctx->cap_state.cap_disp[0], 0.1, 1e-9);
    }
    {
        // Two battered rows on a load-settlement curve without a tension branch, lifted: both
        // are pulled out at every state that carries the uplift, and only their bending holds
        // the cap. The iteration converges there, far up, yet the cap stands on no pile: the run
        // ends with the pile-failure record and no results.
        SCOPED_TRACE("every row pulled out at the converged state");
        PlanarModel m{.rows = {{.y = -30.0, .batter = -14.0, .ls_curve = 2}, {.y = 30.0, .batter = 14.0, .ls_curve = 2}},
                      .px = -1.0e4};
        m.extra_ls_curves = {{{0.0, 0.0}, {1.0e6, 10.0}}};
        auto a = analyse(model_input(m, true));
        ASSERT_EQ(a->status, status::kOk) << a->runtime;
        EXPECT_EQ(a->ctx->cap_state.outcome, RunOutcome::pile_failure);
        EXPECT_EQ(lines_after(a->status_file, "      ANALYSIS DUE TO TOTAL LOAD"),
                  std::vector<std::string>{"    4 PILE FAILURE IN AXIAL OR TORSION"});
        EXPECT_NE(a->report.find("FAILURE IN PULL OUT     PILE GROUP    2"), std::string::npos);
        EXPECT_EQ(a->report.find("* TABLE L *   COMPUTATION ON PILE CAP"), std::string::npos);
        EXPECT_TRUE(a->individual.empty());
    }
    // An embedded cap 5 thick: with the ground line 1e-7 above the cap head there is no soil in
    // front of the cap and the cap moves as a free one; 3 above it, the soil holds the cap back.
    const auto horizontal = [](int embedded, double ground) {
        PlanarModel m{.rows = {{.y = -20.0, .ground = ground}, {.y = 20.0, .ground = ground}}, .py = 2.0e3};
        m.cap_embedded = embedded;
        m.cap_thickness = 5.0;
        auto a = analyse(model_input(m, true));
        EXPECT_EQ(a->status, status::kOk) << a->runtime;
        EXPECT_EQ(a->ctx->cap_state.outcome, RunOutcome::completed);
        return a->ctx->cap_state.cap_disp[1];
    };
    const double free_cap = horizontal(0, 0.0);
    EXPECT_EQ(horizontal(1, -1.0e-7), free_cap);
    EXPECT_LT(horizontal(1, -3.0), 0.99 * free_cap);
}

// The p-y curve print option 2 makes the planar run of the last load case repeat the input
// echo in the output report and the output summary; 0 and 1 do not.
TEST(PlanarTables, PrintOptionTwoRepeatsTheInputEcho) {
    const std::string heading = "                *****     INPUT INFORMATION     *****";
    const auto count = [&heading](const std::string& text) {
        int n = 0;
        for (const std::string& line : lines_of(text)) n += line == heading ? 1 : 0;
        return n;
    };
    for (int option : {0, 2}) {
        SCOPED_TRACE("print option " + std::to_string(option));
        PlanarModel m = settling_pile();
        m.print_py_curves = option;
        auto a = analyse(model_input(m, true));
        ASSERT_EQ(a->status, status::kOk) << a->runtime;
        EXPECT_EQ(count(a->report), option == 2 ? 2 : 1);
        EXPECT_EQ(count(a->summary), option == 2 ? 1 : 0);
    }
}
