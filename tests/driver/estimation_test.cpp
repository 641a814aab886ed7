// The foundation-stiffness estimation of a load case, through the driver: the stiffness of a
// linear group against the rigid-cap stiffness in closed form, the softening of a nonlinear
// group, the diagonal option, levels that carry part of their load or none, a flexibility
// matrix that cannot be inverted, and the scratch files of the file list.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cap/cap_fixture.h"
#include "cap/rigid_cap_stiffness.h"
#include "driver/estimation_tables.h"
#include "run/process_probe.h"

namespace fs = std::filesystem;

namespace {

using namespace cap_test;

// Four piles battered outwards in four directions and two vertical piles (the battered group
// of the cap tests), loaded in all six components so that no pass is skipped.
const std::vector<LinearPile> kBatteredGroup = {
    {.y = 4.0, .z = 0.0, .alpha = 0.0, .beta = 75.0},   {.y = -4.0, .z = 0.0, .alpha = 180.0, .beta = 75.0},
    {.y = 0.0, .z = 4.0, .alpha = 90.0, .beta = 75.0},  {.y = 0.0, .z = -4.0, .alpha = 270.0, .beta = 75.0},
    {.y = 2.0, .z = 2.0},                              {.y = -2.0, .z = -2.0},
};

TEST(StiffnessEstimation, LinearGroupGivesTheRigidCapStiffnessAtEveryLevel) {
    // A linear foundation has one stiffness whatever the load: every level's matrix is the
    // sum of T^T R^T K_head R T over the piles, each entry to 0.5 % of the geometric mean of
    // its two diagonal terms (the finite-difference pile against the closed-form beam).
    const LinearCase load{.px = 60.0, .py = 10.0, .pz = -8.0, .mx = 30.0, .my = -50.0, .mz = 40.0,
                          .stiffness_request = 1, .stiffness_matrices = 1, .stiffness_levels = {0.25, 1.0, 2.0}};
    auto a = analyse(linear_group_input(kBatteredGroup, {load}));
    ASSERT_EQ(a->status, status::kOk) << a->runtime;
    const Mat expected = cap_stiffness(kBatteredGroup);
    const std::vector<Mat> got = stiffness_matrices(a->results, 3, 6);
    for (int l = 0; l < 3; ++l) {
        for (int i = 0; i < 6; ++i) {
            for (int j = 0; j < 6; ++j) {
                SCOPED_TRACE("level " + std::to_string(l + 1) + ", K" + std::to_string(i + 1) + std::to_string(j + 1));
                const double scale = std::sqrt(expected[i][i] * expected[j][j]);
                EXPECT_NEAR(got[l][i][j], expected[i][j], 0.005 * scale);
            }
        }
    }
    // The passes carry no distributed load and leave the final run as it would be alone.
    EXPECT_NE(a->status_file.find("      ANALYSIS DUE TO TOTAL LOAD\n    1 ANALYSIS COMPLETED\n"), std::string::npos);
}

// The pile on a p-y curve that softens beyond a deflection of 0.05: p = 400 y up to p = 20,
// then p rises by only 1 per unit of deflection. A horizontal force of 200 on the cap moves
// the single pile by about 2 H lambda / k = 0.1, so the levels above 0.5 soften it.
std::string softening_input(const LinearCase& load) {
    return edited(linear_group_input({LinearPile{}}, {load}),
                  "0.0\n2\n0.0 0.0\n4000.0 10.0\n100.0\n2\n0.0 0.0\n4000.0 10.0\n",
                  "0.0\n3\n0.0 0.0\n20.0 0.05\n30.0 10.05\n100.0\n3\n0.0 0.0\n20.0 0.05\n30.0 10.05\n");
}

TEST(StiffnessEstimation, SofteningSoilLosesStiffnessAsTheLevelRises) {
    const double h = 200.0;
    const std::vector<double> levels = {0.1, 0.75, 1.0};
    auto a = analyse(softening_input(LinearCase{.py = h, .mz = 500.0, .stiffness_request = 1,
                                                .stiffness_matrices = 1, .stiffness_levels = levels}));
    ASSERT_EQ(a->status, status::kOk) << a->runtime;
    const std::vector<Mat> k = stiffness_matrices(a->results, 3, 6);
    for (int i : {1, 5}) {
        SCOPED_TRACE("K" + std::to_string(i + 1) + std::to_string(i + 1));
        EXPECT_GE(k[0][i][i], k[1][i][i]);
        EXPECT_GT(k[1][i][i], k[2][i][i]);
        EXPECT_LT(k[2][i][i], 0.95 * k[0][i][i]);
    }

    // The flexibility column of the lowest level is the displacement of a run under that
    // small load alone, per unit load.
    const std::vector<std::vector<double>> rows = pass_rows(a->results, "CAP FLEX., 2, FORCE Y", 3);
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(rows[0].size(), 9u);
    EXPECT_DOUBLE_EQ(rows[0][0], 1.0);
    EXPECT_NEAR(rows[0][1], levels[0] * h, 1e-6 * h);
    auto direct = analyse(softening_input(LinearCase{.py = levels[0] * h}));
    ASSERT_EQ(direct->status, status::kOk);
    const Vector6& u = direct->ctx->cap_state.cap_disp;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE("displacement " + std::to_string(i + 1));
        EXPECT_NEAR(rows[0][3 + i] / rows[0][1], u[i] / (levels[0] * h), 1e-6 * std::abs(u[1] / (levels[0] * h)));
    }
}

TEST(StiffnessEstimation, DiagonalOptionInvertsEachFlexibilityAlone) {
    // The vertical pile stands on the load-settlement line Q = 250 w: F11 = 0.004, K11 = 250.
    // The horizontal force and the moment about Z couple through the pile's bending, so the
    // full inverse differs from 1/F22 there; the diagonal option gives exactly 1/F(j, j) and
    // nothing off the diagonal.
    GroupOptions options;
    options.extra_ls_curves = {{{-1.0e6, -4000.0}, {0.0, 0.0}, {1.0e6, 4000.0}}};
    for (int diagonal : {1, 0}) {
        SCOPED_TRACE(diagonal == 1 ? "diagonal" : "full matrix");
        const LinearCase load{.px = 100.0, .py = 50.0, .mz = 80.0, .stiffness_request = 1, .stiffness_matrices = 1,
                              .diagonal_flexibility = diagonal, .stiffness_levels = {1.0}};
        auto a = analyse(linear_group_input({LinearPile{.ls_curve = 2}}, {load}, options));
        ASSERT_EQ(a->status, status::kOk) << a->runtime;
        const Mat k = stiffness_matrices(a->results, 1, 6)[0];
        EXPECT_NEAR(k[0][0], 250.0, 250.0 * 1e-7);
        const std::vector<double> f22 = pass_rows(a->results, "CAP FLEX., 2, FORCE Y", 1)[0];
        const std::vector<double> f66 = pass_rows(a->results, "CAP FLEX., 6, MOMENT Z", 1)[0];
        const double inverse22 = f22[1] / f22[2];
        const double inverse66 = f66[1] / f66[2];
        if (diagonal == 1) {
            EXPECT_NEAR(k[1][1], inverse22, 1e-7 * inverse22);
            EXPECT_NEAR(k[5][5], inverse66, 1e-7 * inverse66);
            for (int i = 0; i < 6; ++i) {
                for (int j = 0; j < 6; ++j) {
                    if (i != j) {
                        EXPECT_EQ(k[i][j], 0.0) << "K" << i + 1 << j + 1;
                    }
                }
            }
        } else {
            EXPECT_GT(k[1][1], 1.5 * inverse22);
            EXPECT_GT(std::abs(k[1][5]), 0.1 * std::sqrt(k[1][1] * k[5][5]));
        }
        // The skipped degrees of freedom keep the unit column: 1 on their diagonal.
        for (int i : {2, 3, 4}) EXPECT_EQ(k[i][i], 1.0) << "K" << i + 1 << i + 1;
    }
}

// The vertical pile on a load-settlement curve that carries at most 100: Q = 1e5 w up to
// w = 0.001, then 100 whatever the settlement. Under a vertical force of 150 the cap stiffness
// is singular wherever the settlement passes 0.001.
GroupOptions capped_axial_curve() {
    GroupOptions options;
    options.extra_ls_curves = {{{-1.0e6, -10.0}, {0.0, 0.0}, {100.0, 0.001}, {100.0, 10.0}}};
    return options;
}

TEST(StiffnessEstimation, EveryLevelWritesItsRowsWhenItCarriesPartOfItsLoadOrNone) {
    // Levels 0.5, 1.0 and 0.25 of a vertical force of 150, in one load step each. Level 2
    // (150) fails its first step; with a minimum increment of 0.1 the halving converges at
    // 0.5 and 0.625 of it (75, 93.75) and gives up at 0.6875: part of the load, 93.75 carried
    // at w = 9.375e-4. With a minimum of 0.6 it gives up at once: nothing carried. The other
    // levels and the horizontal pass go on either way, and every matrix is read from the rows
    // of its own level: K11 = 1e5 where a level carried load, 1 where it carried none.
    struct Row {
        const char* name;
        double minimum;
        const char* level_2_record;
        bool level_2_carried;
    };
    const Row rows[] = {
        {"part of the load", 0.1, "    2 SOLUTION AT    62.50 % OF THE TOTAL LOAD", true},
        {"no load", 0.6, "    7 SINGULAR STIFFNESS MATRIX ", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LinearCase load{.px = 150.0, .py = 10.0, .load_increment_min = row.minimum, .stiffness_request = 1,
                              .stiffness_matrices = 1, .stiffness_levels = {0.5, 1.0, 0.25}};
        auto a = analyse(linear_group_input({LinearPile{.ls_curve = 2}}, {load}, capped_axial_curve()));
        ASSERT_EQ(a->status, status::kOk) << a->runtime;
        const std::vector<std::string> status_lines = lines_after(a->status_file, "LOAD CASE :     1");
        ASSERT_GE(status_lines.size(), 12u);
        const std::vector<std::string> pass_1(status_lines.begin(), status_lines.begin() + 6);
        EXPECT_EQ(pass_1, (std::vector<std::string>{"      DOF :     1 POINT :     1", "    1 ANALYSIS COMPLETED",
                                                    "      DOF :     1 POINT :     2", row.level_2_record,
                                                    "      DOF :     1 POINT :     3", "    1 ANALYSIS COMPLETED"}));

        const std::vector<std::vector<double>> forces = pass_rows(a->results, "CAP FLEX., 1, FORCE X", 3);
        ASSERT_EQ(forces.size(), 3u);
        for (const auto& r : forces) ASSERT_EQ(r.size(), 9u);
        EXPECT_EQ(forces[0][0], 1.0);
        EXPECT_NEAR(forces[0][1], 75.0, 1e-9);
        EXPECT_NEAR(forces[0][3], 7.5e-4, 1e-12);
        EXPECT_EQ(forces[2][0], 3.0);
        EXPECT_NEAR(forces[2][1], 37.5, 1e-9);
        const std::string failed = "         2     NO CONVERGENCE ON PILE CAP";
        const auto count = [](const std::string& text, const std::string& line) {
            const std::vector<std::string> lines = lines_of(text);
            return std::count(lines.begin(), lines.end(), line);
        };
        if (row.level_2_carried) {
            EXPECT_EQ(forces[1][0], 2.0);
            EXPECT_NEAR(forces[1][1], 93.75, 1e-9);
            EXPECT_NEAR(forces[1][3], 9.375e-4, 1e-12);
            EXPECT_EQ(count(a->report, failed), 0);
        } else {
            EXPECT_EQ(forces[1], (std::vector<double>{-2, 0, 0, 0, 0, 0, 0, 0, 0}));
            // Both tables of the report, the coefficients in the summary.
            EXPECT_EQ(count(a->report, failed), 2);
            EXPECT_EQ(count(a->summary, failed), 1);
        }
        const std::vector<Mat> k = stiffness_matrices(a->results, 3, 6);
        for (int l = 0; l < 3; ++l) {
            SCOPED_TRACE("level " + std::to_string(l + 1));
            const double k11 = l == 1 && !row.level_2_carried ? 1.0 : 1.0e5;
            EXPECT_NEAR(k[l][0][0], k11, 1e-7 * k11);
            // The horizontal pass: the same lateral stiffness at every level.
            EXPECT_NEAR(k[l][1][1], k[0][1][1], 1e-6 * k[0][1][1]);
        }
    }
}

TEST(StiffnessEstimation, SkippedDegreeOfFreedomWritesItsZeroRowsAndUnitColumns) {
    const LinearCase load{.py = 100.0, .stiffness_request = 1, .stiffness_levels = {0.5, 1.0}};
    auto a = analyse(linear_group_input({LinearPile{}}, {load}));
    ASSERT_EQ(a->status, status::kOk) << a->runtime;
    const std::vector<std::string> report = lines_after(a->report, "     DOF   : 4 (MOMENT X)");
    ASSERT_GE(report.size(), 2u);
    EXPECT_EQ(report[0], "");
    EXPECT_EQ(report[1], "             DOF NOT CONSIDERED SINCE APPLIED FORCE AT CAP IS ZERO");
    EXPECT_EQ(pass_rows(a->results, "CAP FLEX., 4, MOMENT X", 2),
              (std::vector<std::vector<double>>{{-1.0, 0.0}, {-2.0, 0.0}}));
    // The first scratch file: per pass its two levels, the skipped passes the unit column.
    const std::vector<std::string> rows = lines_of(a->first_scratch);
    ASSERT_EQ(rows.size(), 12u);
    for (int j : {1, 3, 4, 5, 6}) {
        for (int l : {1, 2}) {
            SCOPED_TRACE("pass " + std::to_string(j) + ", level " + std::to_string(l));
            std::vector<double> unit = {static_cast<double>(l), 0, 0, 0, 0, 0, 0};
            unit[static_cast<std::size_t>(j)] = 1.0;
            EXPECT_EQ(numbers_of(rows[static_cast<std::size_t>(2 * (j - 1) + l - 1)]), unit);
        }
    }
    // Without the matrices asked for, only the flexibility tables.
    EXPECT_EQ(a->report.find("STIFFNESS ESTIMATION"), std::string::npos);
}

TEST(StiffnessEstimation, SingularFlexibilityMatrixIsReportedAtItsLevel) {
    // A level factor of 0 loads nothing: every column of that level is the zero displacement,
    // which has no inverse. The level says so; the next one has its matrix.
    const LinearCase load{.py = 100.0, .mz = 100.0, .stiffness_request = 1, .stiffness_matrices = 1,
                          .stiffness_levels = {0.0, 1.0}};
    auto a = analyse(linear_group_input({LinearPile{}}, {load}));
    ASSERT_EQ(a->status, status::kOk) << a->runtime;
    for (const std::string* file : {&a->report, &a->summary}) {
        const std::vector<std::string> lines = lines_after(*file, "       N:    1  FACTOR :    0.0000");
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(lines[0], "");
        EXPECT_EQ(lines[1], "     ** WARNING **  SINGULAR FLEXIBILITY MATRIX: NO STIFFNESS AT THIS LEVEL");
        EXPECT_EQ(lines[2], "");
        EXPECT_EQ(lines[3], "       N:    2  FACTOR :    1.0000");
    }
    const std::vector<std::string> results = lines_after(a->results, "       N:    1  FACTOR :    0.0000");
    ASSERT_GE(results.size(), 2u);
    EXPECT_EQ(results[0], "     SINGULAR FLEXIBILITY MATRIX");
    EXPECT_EQ(results[1], "       N:    2  FACTOR :    1.0000");
}

// ------------------------------------------------------------------ the scratch files

class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("terva_estimation_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        previous_ = fs::current_path();
        fs::current_path(dir_);
        const LinearCase load{.px = 100.0, .py = 50.0, .stiffness_request = 1, .stiffness_matrices = 1,
                              .stiffness_levels = {0.5, 1.0}};
        std::ofstream(dir_ / "e.dat") << linear_group_input({LinearPile{}}, {load});
    }
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(dir_);
    }
    // Runs the input with the two scratch files of lines 13 and 14 named as given.
    int run(const std::string& first, const std::string& second) {
        std::ofstream out(dir_ / "Names.dat");
        for (const std::string& n : {std::string("TEST1.0 "), std::string(), std::string(), std::string("e.dat"),
                                     std::string("e.out"), std::string("e.sum"), std::string("e.plt"),
                                     std::string("e.run"), std::string("e.sta"), std::string("e.res"),
                                     std::string("e.prg"), std::string("e.axl"), first, second,
                                     std::string("e.ind")}) {
            out << n << '\n';
        }
        out.close();
        terva::testing::CaptureOutput capture(dir_ / "stderr.txt");
        const int status = run::run_analysis(run::kHandshake);
        capture.finish();
        return status;
    }
    std::string read(const std::string& name) {
        std::ifstream in(dir_ / name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir_;
    fs::path previous_;
};

TEST_F(ScratchFolder, TheEstimationWritesThroughLines13And14AndClosesThem) {
    const int open_before = terva::testing::open_descriptors();
    ASSERT_EQ(run("e.sf1", "e.sf2"), status::kOk) << read("e.run");
    EXPECT_EQ(terva::testing::open_descriptors(), open_before);
    // The first file: the column of each of the six passes at both levels; the second: the
    // two rows of each level of the last pass that ran (pass 2).
    const std::vector<std::string> first = lines_of(read("e.sf1"));
    ASSERT_EQ(first.size(), 12u);
    const std::vector<std::string> second = lines_of(read("e.sf2"));
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(numbers_of(second[0]).size(), 8u);
    EXPECT_EQ(numbers_of(second[1]).size(), 7u);
    EXPECT_NEAR(numbers_of(second[2])[1], 50.0, 1e-9);
    // The layout of a row: (5X,I5,2X,1P,7(G18.8,3X)); G18.8 writes 50 as F14.6 and four blanks.
    EXPECT_EQ(second[2].substr(0, 33), "         2       50.000000       ");
}

TEST_F(ScratchFolder, EveryCaseStartsTheFirstFileAfreshAndClosesIt) {
    // Two cases with the estimation: the first without the matrices, the second with them and
    // only the horizontal force. The matrices of case 2 are formed from its own columns alone,
    // and the file holds only them at the end: its pass 1 is skipped, so its column is the
    // unit one.
    const LinearCase vertical{.px = 100.0, .stiffness_request = 1, .stiffness_levels = {0.5, 1.0}};
    const LinearCase horizontal{.py = 50.0, .stiffness_request = 1, .stiffness_matrices = 1,
                                .stiffness_levels = {0.5, 1.0}};
    std::ofstream(dir_ / "e.dat") << linear_group_input({LinearPile{}}, {vertical, horizontal});
    const int open_before = terva::testing::open_descriptors();
    ASSERT_EQ(run("e.sf1", "e.sf2"), status::kOk) << read("e.run");
    EXPECT_EQ(terva::testing::open_descriptors(), open_before);
    const std::vector<std::string> first = lines_of(read("e.sf1"));
    ASSERT_EQ(first.size(), 12u);
    EXPECT_EQ(numbers_of(first[0]), (std::vector<double>{1, 1, 0, 0, 0, 0, 0}));
    const std::vector<Mat> k = stiffness_matrices(read("e.res"), 2, 6);
    EXPECT_EQ(k[0][0][0], 1.0);
    EXPECT_EQ(k[1][0][0], 1.0);
}

TEST_F(ScratchFolder, AScratchFileThatFailsEndsTheRunWithItsStatusAndOneReason) {
    fs::create_directories(dir_ / "folder");
    ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
    struct Row {
        const char* name;
        std::string first, second;
        int status;
        std::string reason;  // the start of the one line in the runtime file
    };
    const Row rows[] = {
        {"first file cannot be opened", "folder", "e.sf2", status::kStiffnessScratchOpenFailed,
         "     *** ERROR: cannot open the first stiffness scratch file 'folder' (line 13 of the file list) for writing"},
        {"second file not named", "e.sf1", "", status::kStiffnessScratchOpenFailed,
         "     *** ERROR: cannot open the second stiffness scratch file '' (line 14 of the file list) for writing"},
        {"first file cannot be written", "/dev/full", "e.sf2", status::kStiffnessScratchWriteFailed,
         "     *** ERROR: a write to a scratch file of the foundation-stiffness estimation failed (status 182); "
         "writing to '/dev/full' failed; the output is incomplete"},
        {"second file reads back empty", "e.sf1", "/dev/null", status::kStiffnessScratchUnreadable,
         "     *** ERROR: the second stiffness scratch file '/dev/null' (line 14 of the file list) does not read "
         "back at the row of level 1: level label: expected an integer, found end of file"},
        // A pipe is refused before it is opened: the open would wait for a reader for ever.
        {"second file a pipe", "e.sf1", "pipe", status::kStiffnessScratchOpenFailed,
         "     *** ERROR: cannot open the second stiffness scratch file 'pipe' (line 14 of the file list) for writing: "
         "it is a pipe, which keeps no rows to read back"},
        // A device that never ends is read back only as far as the longest file the estimation writes.
        {"second file never ends", "e.sf1", "/dev/zero", status::kStiffnessScratchUnreadable,
         "     *** ERROR: the second stiffness scratch file '/dev/zero' (line 14 of the file list) does not read "
         "back: it holds more than 65536 bytes, more than the estimation writes to it"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int open_before = terva::testing::open_descriptors();
        EXPECT_EQ(run(row.first, row.second), row.status);
        EXPECT_EQ(terva::testing::open_descriptors(), open_before);
        const std::vector<std::string> runtime = lines_of(read("e.run"));
        const long reasons = std::count_if(runtime.begin(), runtime.end(),
                                           [](const std::string& l) { return l.starts_with("     *** ERROR: "); });
        EXPECT_EQ(reasons, 1);
        EXPECT_TRUE(std::any_of(runtime.begin(), runtime.end(),
                                [&](const std::string& l) { return l.starts_with(row.reason); }))
            << read("e.run");
    }
}

}  // namespace
