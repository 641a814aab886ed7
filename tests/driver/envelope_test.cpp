// Envelopes of the load cases and the combinations: the report of an envelope from recorded
// runs against lines written by hand, two cases with opposite displacements against the
// closed form of a long pile, the print option of a kind, and a first case without results.
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "cap/cap_fixture.h"
#include "driver/driver.h"
#include "pile/pile_tables.h"

namespace {

using namespace cap_test;

// ------------------------------------------------------------------ an envelope of two runs

PileHeadValues scaled(const PileHeadValues& v, double f) {
    PileHeadValues s = v;
    for (int i = 0; i < 6; ++i) {
        s.global_disp[i] *= f;
        s.local_disp[i] *= f;
        s.global_force[i] *= f;
        s.local_force[i] *= f;
    }
    return s;
}

// One pile group of 2 increments of 4 (English units) with two recorded runs: the second
// run's displacements, forces, deflections, moments, shears and soil reactions are those of
// the first times -1/2; stress, rigidities and ratios stay.
struct TwoRuns {
    std::unique_ptr<AnalysisContext> ctx = std::make_unique<AnalysisContext>();
    std::string report, summary, results, status_file, runtime, individual;

    TwoRuns(int print, int current_combination) {
        AnalysisContext& c = *ctx;
        initialise_context(c);
        c.model.units = report::unit_labels_for(1);
        c.files.report.memory = &report;
        c.files.summary.memory = &summary;
        c.files.results.memory = &results;
        c.files.status.memory = &status_file;
        c.files.runtime.memory = &runtime;
        c.files.individual_pile.memory = &individual;
        c.model.groups.resize(1);
        c.model.groups[0].property = 1;
        c.model.pile_properties.resize(1);
        c.model.pile_properties[0].increments = 2;
        c.model.pile_properties[0].length = 8.0;
        c.model.case_set.case_envelope_print = print;
        c.model.case_set.case_envelope_interval = 1;
        c.model.combination_set.combination_envelope_print = print;
        c.model.combination_set.combination_envelope_interval = 1;
        c.run.current_combination = current_combination;
        reset_envelopes(c);

        PileHeadValues head;
        head.global_disp = {0.02, 0.125, 0.5, 0.002, -0.008, -0.004};
        head.global_force = {2000.0, 3.0, 12.0, 50.0, -125.0, -40.0};
        head.local_disp = {0.02, 0.5, -0.125, 0.002, -0.004, 0.008};
        head.local_force = {2000.0, 12.0, -3.0, 50.0, -40.0, 125.0};
        head.stress = 1500.0;
        std::array<std::array<double, 3>, kNodeColumns> first = {{
            {0.5, 0.25, 0.0}, {-0.125, 0.0, 0.0}, {125.0, 250.0, 0.0}, {-40.0, 0.0, 20.0}, {12.0, -6.0, 0.0},
            {-3.0, 4.5, 0.0}, {0.0, 50.0, 0.0}, {0.0, -120.0, 0.0}, {1500.0, 800.0, 250.0}, {2.0e6, 2.0e6, 2.0e6},
            {1.5e6, 1.5e6, 1.5e6}, {0.5, 0.25, 0.0}, {0.125, 0.0625, 0.0}}};
        std::array<std::array<double, 3>, kNodeColumns> second = first;
        for (int j = 0; j < 8; ++j)
            for (double& v : second[j]) v *= -0.5;

        const auto record = [&](int run, const std::array<double, 6>& load, const std::array<double, 6>& disp,
                                const PileHeadValues& h, const std::array<std::array<double, 3>, kNodeColumns>& cols) {
            c.envelopes.completed_runs = run;
            accumulate_cap_envelope(c, load, disp);
            record_pile_head_response(c, 1, h);
            ProfileColumns pc;
            for (int j = 0; j < kNodeColumns; ++j) pc[j] = cols[j];
            record_profile_envelope(c, 1, 3, pc);
        };
        record(1, {1200.0, 150.0, -75.0, 0.0, 0.0, 0.0}, {0.012, 0.05, -0.02, 0.0, 0.0, 0.0}, head, first);
        record(2, {800.0, -60.0, 0.0, 0.0, 0.0, 0.0}, {0.008, -0.02, 0.004, 0.0, 0.0, 0.0}, scaled(head, -0.5), second);
    }
};

std::vector<std::string> first_lines(const std::string& text, std::size_t n) {
    std::vector<std::string> lines = lines_of(text);
    if (lines.size() > n) lines.resize(n);
    return lines;
}

TEST(Envelopes, MaximumEnvelopeOfTheCombinationsFromTwoRuns) {
    TwoRuns e(2, 1);
    int status = status::kOk;
    write_envelopes(*e.ctx, 2, 2, status);
    ASSERT_EQ(status, status::kOk) << e.runtime;

    EXPECT_EQ(lines_of(e.status_file),
              (std::vector<std::string>{"LOAD COMB. ENV : 2", "      MAXIMUM ENVELOPE", "    1 CALCULATED AND PRINTED"}));

    // Table L of the report: rows of 8 blanks and fields of 18 columns with 5 digits. Each
    // component is the larger of the two runs.
    const std::vector<std::string> report = {
        "", "", "", "     LOAD COMB. ENV : 2", "     COMB. NAME     : MAXIMUM ENVELOPE",
        "", "", "", "     * TABLE L *   COMPUTATION ON PILE CAP",
        "", "", "     * EQUIVALENT CONC. LOAD AT ORIGIN *",
        "", "", "           VERT. LOAD, LBS    HOR. LOAD Y, LBS   HOR. LOAD Z, LBS",
        "        " "           1200.00" "           150.000" "           0.00000" " ",
        "", "          MOMENT X ,IN-LBS    MOMENT Y,IN-LBS    MOMENT Z,IN-LBS",
        "        " "           0.00000" "           0.00000" "           0.00000" " ",
        "", "", "     * DISPLACEMENT OF GROUPED PILE FOUNDATION AT ORIGIN *",
        "", "", "            VERTICAL ,IN      HORIZONTAL Y,IN     HORIZONTAL Z,IN",
        "        " "         0.0120000" "         0.0500000" "       4.00000E-03" " ",
        "", "          ANGLE ROT. X,RAD    ANGLE ROT. Y,RAD    ANGLE ROT. Z,RAD",
        "        " "           0.00000" "           0.00000" "           0.00000" " ",
        "", "", "", "     * TABLE M *   COMPUTATION ON INDIVIDUAL PILE",
        "", "", "       * PILE GROUP *     1"};
    EXPECT_EQ(first_lines(e.report, report.size()), report);
    // The node rows: 5 blanks, x, the 11 columns and the two ratios of a combination, in 12
    // columns with 4 digits. Node 1 (x = 4): the first run's values where they are larger.
    const std::vector<std::string> all = lines_of(e.report);
    ASSERT_EQ(all.size(), 79u);
    EXPECT_EQ(all[72],
              "            X            DEFLECTION            BENDING MOMENT            SHEAR FORCE            SOIL REACTION"
              "         TOTAL      FLEXURAL RIGIDITY         DEMAND/CAPACITY   ");
    EXPECT_EQ(all[77], "     " "      4.0000" "      0.2500" "      0.0000" "      250.00" "      0.0000" "      3.0000"
                           "      4.5000" "      50.000" "      60.000" "      800.00" "  2.0000E+06" "  1.5000E+06"
                           "      0.2500" "  6.2500E-02" " ");

    // The summary: rows of 5 blanks and fields of 19 columns with 4 digits, then the Table M
    // heading and the pile-top summary of the envelope.
    const std::vector<std::string> summary = lines_of(e.summary);
    ASSERT_GT(summary.size(), 40u);
    EXPECT_EQ(summary[15], "     " "             1200.0" "             150.00" "             0.0000" " ");
    // With 4 digits a value of 0.1 or less is written in exponential form.
    EXPECT_EQ(summary[25], "     " "         1.2000E-02" "         5.0000E-02" "         4.0000E-03" " ");
    EXPECT_EQ(summary[32], "     * TABLE M *   COMPUTATION ON INDIVIDUAL PILE");
    EXPECT_EQ(summary[38], "       * PILE TOP DISPLACEMENTS *");

    // Results data: the six components in 18 columns with 8 digits and 5 blanks; the pile
    // head in 15 columns and 2 blanks; the nodes with x, the 11 columns, the four resultants
    // and the two ratios in 16 columns. Node 1: resultant deflection 0.25, moment 250,
    // shear sqrt(6^2 + 4.5^2) = 7.5, soil reaction sqrt(50^2 + 120^2) = 130.
    const std::string b5 = "     ";
    const std::vector<std::string> results = {
        "LOAD COMB. ENV : 2",
        "     * TABLE L *   COMPUTATION ON PILE CAP",
        "* EQUIVALENT CONC. LOAD AT ORIGIN *",
        "        1200.00000" + b5 + "        150.000000" + b5 + "        0.00000000" + b5 + "        0.00000000" + b5 +
            "        0.00000000" + b5 + "        0.00000000" + b5 + " ",
        "* DISPLACEMENT OF PILE CAP AT ORIGIN *",
        "      0.0120000000" + b5 + "      0.0500000000" + b5 + "    4.00000000E-03" + b5 + "        0.00000000" + b5 +
            "        0.00000000" + b5 + "        0.00000000" + b5 + " ",
        "* TABLE M *   COMPUTATION ON INDIVIDUAL PILE",
        "* PILE GROUP *     1",
        "       * PILE TOP DISP. AND REACT. GLOBAL",
        b5 + "   0.0200000000" "  " "     0.12500000" "  " "     0.50000000" "  " " 2.00000000E-03" "  " " 4.00000000E-03"
             "  " " 2.00000000E-03" "  " +
            b5 + "     2000.00000" "  " "     3.00000000" "  " "     12.0000000" "  " "     50.0000000" "  "
                 "     62.5000000" "  " "     20.0000000" "  " "     1500.00000" " ",
        "       * PILE TOP DISP. AND REACT. LOCAL",
        b5 + "   0.0200000000" "  " "     0.50000000" "  " "   0.0625000000" "  " " 2.00000000E-03" "  " " 2.00000000E-03"
             "  " " 8.00000000E-03" "  " +
            b5 + "     2000.00000" "  " "     12.0000000" "  " "     1.50000000" "  " "     50.0000000" "  "
                 "     20.0000000" "  " "     125.000000" "  " "     1500.00000" " ",
        "        * EFFECTS FOR LATERALLY LOADED PILE *   "};
    const std::vector<std::string> data = lines_of(e.results);
    ASSERT_EQ(data.size(), results.size() + 3);
    EXPECT_EQ(std::vector<std::string>(data.begin(), data.begin() + static_cast<long>(results.size())), results);
    EXPECT_EQ(data[results.size() + 1],
              "      " "      4.00000000" "      0.25000000" "      0.00000000" "      250.000000" "      0.00000000"
              "      3.00000000" "      4.50000000" "      50.0000000" "      60.0000000" "      800.000000"
              "      2000000.00" "      1500000.00" "      0.25000000" "      250.000000" "      7.50000000"
              "      130.000000" "      0.25000000" "    0.0625000000" " ");

    // The eight records of the individual-pile file, read back by the summary.
    EXPECT_EQ(lines_of(e.individual).size(), 8u);
}

TEST(Envelopes, HeadingsAndColumnsOfEachKind) {
    struct Row {
        const char* name;
        int kind, part, current_combination;
        std::vector<std::string> status;
        std::string run, title;
        std::size_t data_fields;  // numbers on a node line of the results data file
        bool ratios;              // demand/capacity columns in the report's node table
    };
    // The case envelopes are written before the first combination: no ratios.
    const Row rows[] = {
        {"minimum of the load cases", 1, 1, 0,
         {"LOAD CASE ENV : 1", "      MINIMUM ENVELOPE", "    1 CALCULATED AND PRINTED"}, "     LOAD CASE ENV : 1",
         "     CASE NAME     : MINIMUM ENVELOPE", 16, false},
        {"maximum of the load cases", 1, 2, 0,
         {"LOAD CASE ENV : 2", "      MAXIMUM ENVELOPE", "    1 CALCULATED AND PRINTED"}, "     LOAD CASE ENV : 2",
         "     CASE NAME     : MAXIMUM ENVELOPE", 16, false},
        {"minimum of the combinations", 2, 1, 3,
         {"LOAD COMB. ENV : 1", "      MINIMUM ENVELOPE", "    1 CALCULATED AND PRINTED"}, "     LOAD COMB. ENV : 1",
         "     COMB. NAME     : MINIMUM ENVELOPE", 18, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TwoRuns e(2, row.current_combination);
        int status = status::kOk;
        write_envelopes(*e.ctx, row.kind, row.part, status);
        ASSERT_EQ(status, status::kOk);
        EXPECT_EQ(lines_of(e.status_file), row.status);
        for (const std::string* file : {&e.report, &e.summary}) {
            const std::vector<std::string> lines = lines_of(*file);
            ASSERT_GT(lines.size(), 5u);
            EXPECT_EQ(lines[3], row.run);
            EXPECT_EQ(lines[4], row.title);
        }
        EXPECT_EQ(lines_of(e.results)[0], row.run.substr(5));
        std::istringstream node(lines_of(e.results).back());
        std::size_t fields = 0;
        for (double v; node >> v;) ++fields;
        EXPECT_EQ(fields, row.data_fields);
        EXPECT_EQ(e.report.find("DEMAND/CAPACITY") != std::string::npos, row.ratios);
    }
}

// ------------------------------------------------------------------ complete analyses

// The linear pile of the cap fixture (or `piles`) with the load cases of `cases` and the case
// envelopes requested with print option `print` and interval 10.
std::string with_case_envelopes(const std::vector<LinearCase>& cases, int print, const GroupOptions& options = {},
                                const std::vector<LinearPile>& piles = {LinearPile{}}) {
    std::string text = linear_group_input(piles, cases, options);
    const std::string from = "LOAD CASES\n" + std::to_string(cases.size()) + " 0 0 0\n";
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos);
    text.replace(at, from.size(), "LOAD CASES\n" + std::to_string(cases.size()) + " 1 " + std::to_string(print) + " 10\n");
    return text;
}

// The text of `file` from the line `start` on.
std::string from_line(const std::string& file, const std::string& start) {
    const std::size_t at = file.find("\n" + start + "\n");
    return at == std::string::npos ? std::string() : file.substr(at + 1);
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// Cap displacement along Y of an envelope, from its Table L line in the results data file.
double envelope_disp_y(const std::string& results, const std::string& heading) {
    const std::vector<std::string> lines = lines_of(from_line(results, heading));
    std::size_t i = 0;
    while (i < lines.size() && lines[i] != "* DISPLACEMENT OF PILE CAP AT ORIGIN *") ++i;
    std::istringstream in(i + 1 < lines.size() ? lines[i + 1] : "");
    double x = 0.0, y = 0.0;
    in >> x >> y;
    return y;
}

// Deflection y of the head node of an envelope, from its first node line.
double envelope_head_deflection(const std::string& results, const std::string& heading) {
    const std::vector<std::string> lines = lines_of(from_line(results, heading));
    std::size_t i = 0;
    while (i < lines.size() && lines[i] != "        * EFFECTS FOR LATERALLY LOADED PILE *   ") ++i;
    std::istringstream in(i + 1 < lines.size() ? lines[i + 1] : "");
    double x = 0.0, y = 0.0;
    in >> x >> y;
    return y;
}

TEST(Envelopes, TwoCasesWithOppositeDisplacements) {
    // Horizontal cap loads of +100 and -40 on the long free-head pile: the cap and the head
    // move by y0 = 2 H lambda / k, +0.05 and -0.02. The minimum envelope takes the second
    // case, the maximum the first.
    auto a = analyse(with_case_envelopes({LinearCase{.py = 100.0}, LinearCase{.py = -40.0}}, 2));
    ASSERT_EQ(a->status, status::kOk);
    const double y0 = 2.0 * lambda() / kWinkler;
    const double tolerance = 0.005 * 100.0 * y0;
    EXPECT_NEAR(envelope_disp_y(a->results, "LOAD CASE ENV : 1"), -40.0 * y0, tolerance);
    EXPECT_NEAR(envelope_disp_y(a->results, "LOAD CASE ENV : 2"), 100.0 * y0, tolerance);
    EXPECT_NEAR(envelope_head_deflection(a->results, "LOAD CASE ENV : 1"), -40.0 * y0, tolerance);
    EXPECT_NEAR(envelope_head_deflection(a->results, "LOAD CASE ENV : 2"), 100.0 * y0, tolerance);
    // The applied load is enveloped the same way.
    EXPECT_EQ(a->ctx->envelopes.min_load[1], -40.0);
    EXPECT_EQ(a->ctx->envelopes.max_load[1], 100.0);

    // Two status records per envelope, after the two cases.
    const std::vector<std::string> status = lines_of(a->status_file);
    ASSERT_GE(status.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(status.end() - 6, status.end()),
              (std::vector<std::string>{"LOAD CASE ENV : 1", "      MINIMUM ENVELOPE", "    1 CALCULATED AND PRINTED",
                                        "LOAD CASE ENV : 2", "      MAXIMUM ENVELOPE", "    1 CALCULATED AND PRINTED"}));
    // The individual-pile file holds the maximum envelope's records at the end.
    const std::vector<std::string> records = lines_of(a->individual);
    ASSERT_EQ(records.size(), 8u);
    EXPECT_NEAR(std::stod(records[0].substr(31, 12)), 100.0 * y0, tolerance);
}

TEST(Envelopes, PrintOptionOfTheKindDecidesOnlyThePileGroupBlocksOfTheReport) {
    struct Row {
        int print;
        std::size_t groups;   // "* PILE GROUP *" blocks in the report per envelope
        std::size_t tables;   // node tables in the report per envelope
    };
    const Row rows[] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE("print option " + std::to_string(row.print));
        auto a = analyse(with_case_envelopes({LinearCase{.py = 100.0}, LinearCase{.pz = 50.0}}, row.print));
        ASSERT_EQ(a->status, status::kOk);
        const std::string report = from_line(a->report, "     LOAD CASE ENV : 1");
        ASSERT_FALSE(report.empty());
        EXPECT_EQ(count(report, "* TABLE L *"), 2u);
        EXPECT_EQ(count(report, "* TABLE M *"), 2u);
        EXPECT_EQ(count(report, "* PILE GROUP *"), 2 * row.groups);
        EXPECT_EQ(count(report, "* EFFECTS FOR LATERALLY LOADED PILE *"), 2 * row.tables);
        // Whatever the option: the results data lines, the records and the summary.
        const std::string results = from_line(a->results, "LOAD CASE ENV : 1");
        EXPECT_EQ(count(results, "* PILE GROUP *     1"), 2u);
        EXPECT_EQ(count(results, "* EFFECTS FOR LATERALLY LOADED PILE *"), 2u);
        EXPECT_EQ(lines_of(a->individual).size(), 8u);
        const std::string summary = from_line(a->summary, "     LOAD CASE ENV : 1");
        EXPECT_EQ(count(summary, "* PILE TOP REACTIONS *"), 4u);  // global and local, twice
        EXPECT_EQ(count(summary, "* MAXIMUM VALUES AND LOCATIONS *"), 2u);
    }
}

TEST(Envelopes, AFirstCaseWithoutResultsLeavesTheEnvelopesToTheSecond) {
    // The first case allows one pile iteration and never converges, so no run has completed
    // when the second case finishes: the second starts the envelopes, and both envelopes are
    // its results (a negative maximum too, not the zeros of the reset).
    auto a = analyse(with_case_envelopes({LinearCase{.py = 100.0, .max_iter_pile = 1}, LinearCase{.py = -40.0}}, 0));
    ASSERT_EQ(a->status, status::kOk);
    const double y0 = -40.0 * 2.0 * lambda() / kWinkler;
    EXPECT_NEAR(envelope_disp_y(a->results, "LOAD CASE ENV : 1"), y0, 0.005 * std::abs(y0));
    EXPECT_NEAR(envelope_disp_y(a->results, "LOAD CASE ENV : 2"), y0, 0.005 * std::abs(y0));
    EXPECT_NEAR(envelope_head_deflection(a->results, "LOAD CASE ENV : 2"), y0, 0.005 * std::abs(y0));
}

// Only a run that completed at the full load enters the envelopes; the runtime file names the
// others after the envelopes, and a kind with no completed run writes no envelope at all. A
// partial solution: 10000 steps of 1e-300 of the load carry nothing, and its cap stands at
// zero; before, that zero was the minimum envelope of a case that moves the cap by +y0. The
// pile of 4 increments keeps the 10000 steps quick.
TEST(Envelopes, OnlyRunsThatCompletedEnterThem) {
    const LinearCase lateral{.py = 100.0};
    const LinearCase partial{.py = 100.0, .load_increment = 1.0e-300, .load_increment_min = 1.0e-300};
    const LinearCase no_pile_convergence{.py = 100.0, .max_iter_pile = 1};
    // Pile 2's curve ends at 0.001 (100): under 10000 it fails in bearing.
    const CurvePoints short_curve = {{-1.0e5, -1.0}, {0.0, 0.0}, {100.0, 0.001}};
    const GroupOptions quick{.cap_embedded = 0, .cap_thickness = 0.0, .extra_ls_curves = {short_curve}, .increments = 4};
    const std::vector<LinearPile> piles = {{.y = 2.0}, {.y = -2.0, .ls_curve = 2}};
    const struct {
        const char* name;
        std::vector<LinearCase> cases;
        bool written;
        std::string coverage;  // the line of the runtime file after the envelopes
    } rows[] = {
        {"a solution at part of the load",
         {lateral, partial},
         true,
         "     ENVELOPES OF THE LOAD CASES: 1 OF 2 RUNS; LEFT OUT: CASE 2 (2 SOLUTION AT 0.00 % OF THE TOTAL LOAD)"},
        {"a pile failure",
         {LinearCase{.px = 10000.0}, lateral},
         true,
         "     ENVELOPES OF THE LOAD CASES: 1 OF 2 RUNS; LEFT OUT: CASE 1 (4 PILE FAILURE IN AXIAL OR TORSION)"},
        {"no run completes",
         {no_pile_convergence, no_pile_convergence},
         false,
         "     ENVELOPES OF THE LOAD CASES: NOT WRITTEN, 0 OF 2 RUNS; LEFT OUT: CASE 1 (6 NO CONVERGENCE ON PILES), "
         "CASE 2 (6 NO CONVERGENCE ON PILES)"},
        {"every run completes", {lateral, lateral}, true, "     ENVELOPES OF THE LOAD CASES: 2 OF 2 RUNS"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto a = analyse(with_case_envelopes(row.cases, 0, quick, piles));
        ASSERT_EQ(a->status, status::kOk) << a->runtime;
        EXPECT_EQ(count(a->runtime, row.coverage + "\n"), 1u) << a->runtime;
        EXPECT_EQ(count(a->status_file, "LOAD CASE ENV"), row.written ? 2u : 0u);
        EXPECT_EQ(count(a->report, "LOAD CASE ENV"), row.written ? 2u : 0u);
        EXPECT_EQ(count(a->results, "LOAD CASE ENV"), row.written ? 2u : 0u);
        if (!row.written) continue;
        // Both envelopes are the lateral case's: the cap moves along +Y alone.
        const double y = envelope_disp_y(a->results, "LOAD CASE ENV : 2");
        EXPECT_GT(y, 0.0);
        EXPECT_EQ(envelope_disp_y(a->results, "LOAD CASE ENV : 1"), y);
        EXPECT_EQ(envelope_head_deflection(a->results, "LOAD CASE ENV : 1"),
                  envelope_head_deflection(a->results, "LOAD CASE ENV : 2"));
    }
}

// The group numbers of every "Pile N." line of `text` (the groups named as extremes).
std::vector<int> named_groups(const std::string& text) {
    std::vector<int> groups;
    for (const std::string& line : lines_of(text)) {
        const std::size_t at = line.find("Pile N.");
        if (at == std::string::npos) continue;
        std::istringstream in(line.substr(at + 7));
        for (int g; in >> g;) groups.push_back(g);
    }
    return groups;
}

// A pile group that no run analysed: under a flexible cap a pile point outside the plate (10
// by 6, group 4 at y = 8) is not applied, so its envelope keeps the zeros of the reset. Its
// rows stay in the envelope's pile-top summary, but the minimum and the maximum are those of
// the three piles on the plate: before, the outside group's zero vertical displacement was the
// minimum of piles that all settle. The plate analysis writes its files in the working folder.
TEST(Envelopes, AGroupThatNoRunAnalysedIsNeverNamedAsAnExtreme) {
    const std::vector<LinearPile> piles = {{.y = -3.0, .z = -2.0}, {.y = 3.0, .z = -2.0}, {.y = 0.0, .z = 2.0},
                                           {.y = 8.0, .z = 0.0}};
    std::string text = with_case_envelopes({LinearCase{.px = 1000.0}, LinearCase{.px = 2000.0, .py = 50.0}}, 1, {}, piles);
    text = edited(text, "3 3 0 0 1 1 1", "3 3 0 1 1 1 1");
    text = edited(text, "PILE CAP\n0.0 0.0 0\n", "PILE CAP\n10.0 6.0 1.0\n0.0 0.0 4 2 1.0E7 0.2\n");
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("terva_envelope_plate_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    auto a = analyse(text);
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
    ASSERT_EQ(a->status, status::kOk) << a->runtime;
    EXPECT_EQ(count(a->runtime, "     ENVELOPES OF THE LOAD CASES: 2 OF 2 RUNS\n"), 1u) << a->runtime;
    EXPECT_EQ(a->ctx->envelopes.head_runs, (std::vector<int>{2, 2, 2, 0}));
    const std::string summary = from_line(a->summary, "     LOAD CASE ENV : 1");
    ASSERT_FALSE(summary.empty());
    // Group 4's rows are there, with zeros; it is named nowhere.
    EXPECT_NE(summary.find("\n          4            0.0000       0.0000"), std::string::npos);
    const std::vector<int> named = named_groups(summary);
    EXPECT_FALSE(named.empty());
    for (int g : named) EXPECT_NE(g, 4);
}

}  // namespace

TEST(Envelopes, AKindWithoutRunsWritesNoEnvelopes) {
    // The same model written twice, once with the envelope of the kind that has no runs
    // requested and once without: the requested envelope must leave no trace beyond its echo.
    // A combination without members is a run under no load, enough to have combinations.
    const std::string one_case = linear_group_input({LinearPile{}}, {LinearCase{.py = 100.0}});
    const std::string no_case = linear_group_input({LinearPile{}}, {});
    const std::string one_combination =
        "LOAD COMBINATIONS\n1 1 2 10\n0 0 0 1 0 30 50\n1.0E-7 1.0E-9 1.0 0.1\nNO LOAD\n1.0 1.0 0\n0 1 0 0\n0\n";
    const struct {
        const char* name;
        std::string requested, plain;
        std::string missing;  // the heading word of the envelope that must not appear
    } rows[] = {
        {"combination envelope without combinations",
         edited(edited(one_case, "LOAD CASES\n1 0 0 0\n", "LOAD CASES\n1 1 2 10\n"), "LOAD COMBINATIONS\n0 0 0 0\n",
                "LOAD COMBINATIONS\n0 1 2 10\n"),
         edited(one_case, "LOAD CASES\n1 0 0 0\n", "LOAD CASES\n1 1 2 10\n"), "LOAD COMB. ENV"},
        {"case envelope without load cases",
         edited(edited(no_case, "LOAD CASES\n0 0 0 0\n", "LOAD CASES\n0 1 2 10\n"), "LOAD COMBINATIONS\n0 0 0 0\n",
                one_combination),
         edited(no_case, "LOAD COMBINATIONS\n0 0 0 0\n", one_combination), "LOAD CASE ENV"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto requested = analyse(row.requested);
        auto plain = analyse(row.plain);
        ASSERT_EQ(requested->status, status::kOk) << requested->runtime;
        ASSERT_EQ(plain->status, status::kOk) << plain->runtime;
        for (const std::string* file : {&requested->report, &requested->summary, &requested->results,
                                        &requested->status_file, &requested->runtime}) {
            EXPECT_EQ(count(*file, row.missing), 0u);
        }
        // Beyond the echo of the request, every output is that of the model without it.
        const std::string results = "                 *****     COMPUTATION RESULTS     *****";
        EXPECT_EQ(from_line(requested->report, results), from_line(plain->report, results));
        EXPECT_EQ(requested->summary, plain->summary);
        EXPECT_EQ(requested->results, plain->results);
        EXPECT_EQ(requested->status_file, plain->status_file);
        EXPECT_EQ(requested->runtime, plain->runtime);
        EXPECT_EQ(requested->individual, plain->individual);
    }
}
