// Tests of the input echo: the input information printed into the output report (the heading
// and Tables B to J) for small input texts. Every expected line is worked out by hand from the
// table's layout: nX is n blanks, Iw an integer right-justified in w columns, real w.d the
// real-field rule (fixed point with d - k decimals, k the decade of the value, exponential
// up to 10**(3-d) and from 10**d up), and every row built from fields ends with one blank.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/context.h"
#include "model/model.h"
#include "run/run.h"

namespace terva {
namespace {

// One echo of an input text. The context is large, so it lives on the heap.
struct Echo {
    // Holds the addresses of report and runtime below once echo_of has run, so an Echo must stay
    // where it was built. Handing it around as a unique_ptr keeps those addresses good; copying or
    // moving the struct itself would leave ctx.files pointing at the strings of another object.
    AnalysisContext ctx;
    std::string report;
    std::string runtime;
    // One status runs through reading and analysis: echo_of passes the same variable to both, so
    // afterwards it holds the result of the last step that ran. Tests that need the analysis to
    // have ended well compare it themselves.
    int status = status::kOk;
    std::vector<std::string> lines;  // report lines before the computation results
};

// Runs the two steps of the program on a text: read_input_data fills the model, then
// run::analyse_input writes the echo and goes on to the analysis. The status after the second step
// is left unchecked, because several inputs are built so that the analysis refuses to start once
// the echo is out. If reading fails, the test is marked as failed and the Echo comes back with no
// lines.
std::unique_ptr<Echo> echo_of(std::string_view text) {
    auto e = std::make_unique<Echo>();
    initialise_context(e->ctx);
    // Both outputs are sent to strings before the input is read, since read_input_data already
    // gets ctx.files and whatever it reports has to land in runtime for the failure message below.
    e->ctx.files.report.memory = &e->report;
    e->ctx.files.runtime.memory = &e->runtime;
    read_input_data(e->ctx.model, e->ctx.files, text, e->status);
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and so do not
    // compile in a function that returns a pointer. The explicit return on the next line does the
    // stopping instead.
    EXPECT_EQ(e->status, status::kOk) << e->runtime;
    if (e->status != status::kOk) return e;
    run::analyse_input(e->ctx, e->status);
    std::istringstream in(e->report);
    // getline drops the line end but keeps trailing blanks, which matters because the expected
    // rows end with the blank that closes each row of fields. A final line end adds no extra empty
    // line.
    for (std::string line; std::getline(in, line);) {
        // The heading is looked for anywhere in the line, and neither it nor what follows is kept.
        // With a run that has no such heading the loop takes the whole report.
        if (line.find("*****     COMPUTATION RESULTS     *****") != std::string::npos) break;
        e->lines.push_back(line);
    }
    return e;
}

// The count must not be negative: the cast would turn -1 into the largest size_t and the string
// constructor would throw.
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// A text field of a fixed width, left-justified (names are stored padded with blanks).
std::string padded(std::string_view text, std::size_t width) {
    std::string s(text);
    // resize also cuts a text that is longer than the width, so the result has exactly width
    // characters either way, like a fixed character field. For example, padded("Live, LL", 32) is
    // the 8 characters followed by 24 blanks.
    s.resize(width, ' ');
    return s;
}

// Expects the report to hold `expected` as consecutive whole lines, starting at the first line
// equal to expected[0].
void expect_block(const Echo& e, const std::vector<std::string>& expected) {
    // A failed ASSERT here leaves this helper alone, not the test that called it, so a test with
    // several blocks still checks the later ones.
    ASSERT_FALSE(expected.empty());
    // The search stops at the first line equal to expected[0] and does not try a later match when
    // the following lines differ. The opening line of a block must therefore be one whose first
    // occurrence in the echo is the wanted one. A line such as "     * CONTROL PARAMETERS *",
    // which is printed for each load case, would be a poor start for the second case.
    std::size_t at = 0;
    while (at < e.lines.size() && e.lines[at] != expected[0]) ++at;
    // The brackets in the message make leading and trailing blanks visible, which is often the
    // whole difference between two rows.
    ASSERT_LT(at, e.lines.size()) << "the report has no line [" << expected[0] << "]";
    for (std::size_t k = 1; k < expected.size(); ++k) {
        const std::string actual = at + k < e.lines.size() ? e.lines[at + k] : "<end of the echo>";
        EXPECT_EQ(actual, expected[k]) << "line " << k + 1 << " of the block from [" << expected[0] << "]";
    }
}

bool has_line_starting(const Echo& e, std::string_view start) {
    for (const std::string& line : e.lines) {
        // compare limits the first argument to what the line holds, so a line shorter than start
        // compares as different and cannot throw. An empty start would match the first line of the
        // echo.
        if (line.compare(0, start.size(), start) == 0) return true;
    }
    return false;
}

// The text with every "{key}" replaced by its value.
std::string fill(std::string text, std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    // The keys are handled one after another over the whole text, so a mark that stands inside an
    // earlier value would be filled in by a later key. The values used here hold numbers and line
    // ends, no braces.
    for (const auto& [key, value] : values) {
        const std::string mark = "{" + std::string(key) + "}";
        // The next search begins behind the inserted value, not at its start. A value that held
        // its own mark would otherwise be replaced again and again without end.
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size())) {
            text.replace(at, mark.size(), value);
        }
    }
    return text;
}

// An input with nothing but the control record, the cap and the soil layers: no loads, no
// piles, so the analysis that follows the echo has nothing to run.
constexpr std::string_view kBareInput = R"(BARE MODEL FOR THE ECHO
second title line
*** CONTROL ***
{control}
*** PILE CAP ***
{cap}
*** LOAD CASES ***
0 0 0 0
*** LOAD COMBINATIONS ***
0 0 0 0
*** DISTRIBUTED LOAD SETS ***
0
*** PILE GROUP ROWS ***
0
*** PILE PROPERTIES ***
0
*** CROSS SECTIONS ***
0
*** SOIL LAYERS ***
{soil}
)";

// Builds the smallest input that can be read. The defaults give a cap without dimensions and no
// soil layers, so a test names just the part it looks at. Each value takes the place of a whole
// line; the soil text may span several lines, since the record count at its head tells how much
// follows.
std::string bare(std::string_view control, std::string_view cap = "0.0 0.0 0.0", std::string_view soil = "0") {
    return fill(std::string(kBareInput), {{"control", control}, {"cap", cap}, {"soil", soil}});
}

// ------------------------------------------------------------------- heading and TABLE B

TEST(EchoHeading, TitleAnalysisTypeAndUnitsWord) {
    struct Case {
        const char* control;
        const char* analysis;
        const char* units;
    };
    // The first control number picks the units word (1 ENGL, 2 METR, 3 OPEN) and the second the
    // analysis type (2 or 3 dimensions). The three cases cover each units system once and both
    // types. The analysis line ends with five blanks and the units line with none.
    const Case cases[] = {
        {"1 3 0 0 0 0 0 0 0 0 0 0", "     ANALYSIS TYPE = 3D ANALYSIS     ", "     UNITS SYSTEM  = ENGL"},
        {"2 2 0 0 0 0 0 0 0 0 0 0", "     ANALYSIS TYPE = 2D ANALYSIS     ", "     UNITS SYSTEM  = METR"},
        {"3 3 0 0 0 0 0 0 0 0 0 0", "     ANALYSIS TYPE = 3D ANALYSIS     ", "     UNITS SYSTEM  = OPEN"},
    };
    for (const Case& c : cases) {
        // Adds the control record to the message of a failure inside the helper, which would
        // otherwise not tell which of the three cases failed.
        SCOPED_TRACE(c.control);
        auto e = echo_of(bare(c.control));
        // (/,/) and the three line ends of the heading: six empty lines on an empty report.
        expect_block(*e, {
            "",
            "",
            "",
            "",
            "",
            "",
            blanks(16) + "*****     INPUT INFORMATION     *****",
            "",
            "",
            "     " + padded("BARE MODEL FOR THE ECHO", 80),
            "",
            c.analysis,
            "",
            c.units,
        });
    }
}

TEST(EchoPileCap, PrintedWhenEmbeddedOrGivenDimensions) {
    // Shared by the two cases whose cap has dimensions but is not embedded. The second line ends
    // with a blank that belongs to the printed text.
    const std::vector<std::string> not_considered = {
        "     * PILE CAP DIMENSIONS ARE NOT CONSIDERED",
        "       FOR THE PILE GROUP ANALYSIS ",
        "",
    };
    struct Case {
        const char* why;
        const char* control;
        const char* cap;
        std::vector<std::string> table;  // empty: no TABLE B
        double soil_width;               // of the cap in its soil curves; 3D: the diagonal
    };
    // The cases separate two rules. The table appears when the third control number is 1
    // (embedded) or when the three dimensions do not add up to zero: 3 - 4 + 1 = 0 suppresses it,
    // although each dimension is given. The soil width does not follow that sum: in three
    // dimensions it is sqrt(3*3 + 4*4) = 5 with either sign of the 4, while in two dimensions the
    // width 0.5 is taken as it is.
    const Case cases[] = {
        {"3D dimensions, not embedded: printed with G12.4, the soil width is the diagonal 5",
         "1 3 0 0 0 0 0 0 0 0 0 0", "3.0 4.0 1.0",
         {"     * TABLE B *  PILE CAP OPTIONS", "",
          "     LENGTH,YY    ( IN ) =    3.000       ",
          "     WIDTH, ZZ    ( IN ) =    4.000       ",
          "     THICKNESS,XX ( IN ) =    1.000    ", "",
          not_considered[0], not_considered[1], not_considered[2]},
         5.0},
        {"zero cap, embedded: printed, zeros with three decimals", "2 2 1 0 0 0 0 0 0 0 0 0", "0.0 0.0 0.0",
         {"     * TABLE B *  PILE CAP OPTIONS", "",
          "     LENGTH,YY    (  M ) =    0.000       ",
          "     WIDTH, ZZ    (  M ) =    0.000       ",
          "     THICKNESS,XX (  M ) =    0.000    ", "",
          "     * PILE CAP IS EMBEDDED AND PASSIVE EARTH",
          "       RESISTANCE IN FRONT OF PILE CAP WILL BE CONSIDERED", ""},
         0.0},
        {"2D keeps its width", "3 2 0 0 0 0 0 0 0 0 0 0", "120.0 0.5 0.0",
         {"     * TABLE B *  PILE CAP OPTIONS", "",
          "     LENGTH,YY    (  L ) =    120.0       ",
          "     WIDTH, ZZ    (  L ) =   0.5000       ",
          "     THICKNESS,XX (  L ) =    0.000    ", "",
          not_considered[0], not_considered[1], not_considered[2]},
         0.5},
        {"zero cap, not embedded: no table", "1 3 0 0 0 0 0 0 0 0 0 0", "0.0 0.0 0.0", {}, 0.0},
        {"dimensions summing to zero: no table, but the soil width is still the diagonal",
         "1 3 0 0 0 0 0 0 0 0 0 0", "3.0 -4.0 1.0", {}, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto e = echo_of(bare(c.control, c.cap));
        if (c.table.empty()) {
            // Just the start of the title is searched, so the check holds whatever follows the
            // table's letter in that line.
            EXPECT_FALSE(has_line_starting(*e, "     * TABLE B *"));
        } else {
            expect_block(*e, c.table);
        }
        // Checked for each case, also for those without a table, because the width is needed in
        // the model no matter what is printed. It is read after the run, since echo_of returns
        // when the analysis step is done.
        EXPECT_DOUBLE_EQ(e->ctx.model.cap_soil_width, c.soil_width);
    }
}

// ------------------------------------------------------------------- TABLE C

// SI units, three dimensions. The combination's load increment of 0 makes the analysis refuse
// to start, so the report holds the echo alone. One pile row, with user axial curves, for the
// distributed loads to act on.
constexpr std::string_view kLoads3D = R"(LOADS IN THREE DIMENSIONS
SI units
*** CONTROL ***
2 3 0 0 0 1 1 0 0 0 0 0
*** PILE CAP ***
0.0 0.0 0.0
*** LOAD CASES ***
2 1 2 3
0 0 0 0 50 100 200
0.001 1.0E-5 0.5 0.05
VERTICAL AND LATERAL
1 1 0 0 0 0 1
2 4 2.0 0
1
100.0 10.0 0.0 -20.0 0.0 0.0 0.0 1.0 2.0
2
0 1 1 1 1 1 0.5 2 1.5
0 2 1 1 1 0 0.0 1 -1.0
0
0 0 0 1 0 30 40
0.01 0.001 1.0 0.1
SECOND CASE
4 1 0 0 0 0 1
0 1 1.0 0
0
1
0 2 1 1 1 1 1.0 0 0.0
2
0.5
1.0
*** LOAD COMBINATIONS ***
1 1 1 0
0 0 0 1 0 10 20
0.1 0.01 0.0 0.0
ENVELOPE COMBINATION
0.9 0.75 0
2 6 0 0
2
1 1.2
2 -0.8
*** DISTRIBUTED LOAD SETS ***
2
2
0.0 5.0
10.0 0.0
0
*** PILE GROUP ROWS ***
1
2 1 1 0 1 1
0.0 0.0 1.0 1.0 1.0 1.0 1.0
0.0 0.0 0.0 0.0 0.0 0.0
*** PILE PROPERTIES ***
1
0 1 20 10.0 2.5E7 2
0.0 10.0 1 0 0
*** CROSS SECTIONS ***
1
0 0 0
SOLID
0.6 0.0 0.0 0.0 0.0 0.0 0.0 0.0
0.0 0.2827 0.00636 0.00636 0.0 0.0 0.0 0.0 0.0 0.0
*** SOIL LAYERS ***
0
*** LOAD-SETTLEMENT CURVES ***
1
0 2
0.0 0.0
100.0 0.01
*** TORQUE-ROTATION CURVES ***
1
0 2
0.0 0.0
10.0 0.01
)";

// Columns of the three-dimensional distributed-load rows: (5X,I4,3X,A6,3(I8,2X),4X,$), 2X.
std::string distributed_3d(const char* number, const char* axis, const std::string& rest) {
    // Number must be four characters and axis six, as the I4 and A6 fields would give; shorter
    // texts shift the rest of the row. The three pile columns are fixed at 1, which is what the
    // rows of kLoads3D hold. The rest starts at the SET_Y column and must bring the blank that
    // ends the row.
    return blanks(5) + number + blanks(3) + axis + "       1  " + "       1  " + "       1  " + blanks(4) +
           blanks(2) + rest;
}

TEST(EchoLoadCases, ThreeDimensionalCaseWithEveryBlock) {
    // The block runs from the title of TABLE C to the first line of load case 2, so an extra or
    // lost line anywhere in case 1 shifts what follows and fails. The scale factor touches the
    // equivalent load and not the listed one: the row of concentrated loads shows 100.000 as
    // given, the load at the origin 200.000.
    auto e = echo_of(kLoads3D);
    // Equivalent load, scale factor 2: forces (200, 20, -40); moments about the origin of the
    // force (100, 10, -20) at (0, 1, 2): Mx = y Fz - z Fy = -40, My = z Fx - x Fz = 200,
    // Mz = x Fy - y Fx = -100, each doubled.
    expect_block(*e, {
        "     * TABLE C *  LOAD AND CONTROL PARAMETERS",
        "",
        "",
        "     ** LOAD CASES **",
        "",
        "",
        "     NUMBER OF LOAD CASES :    2",
        "",
        "",
        "     LOAD CASE    :     1",
        "     CASE NAME    : " + padded("VERTICAL AND LATERAL", 80),
        "     LOAD TYPE    : " + padded("Live, LL", 32),
        "     SCALE FACTOR :       2.0000 ",
        "",
        "     * CONCENTRATED LOADS *",
        "",
        "        NL    VERT.LOAD    HR.LOAD Y    HR.LOAD Z    MOMENT X     MOMENT Y     MOMENT Z "
        "     COORD X      COORD Y      COORD Z ",
        blanks(18) + "KN" + blanks(11) + "KN" + blanks(11) + "KN" + blanks(10) + "KN- M" + blanks(8) + "KN- M" +
            blanks(8) + "KN- M" + blanks(10) + "M  " + blanks(10) + "M  " + blanks(10) + "M  ",
        blanks(5) + "   1" + " " + "      100.000" + "      10.0000" + "     -20.0000" + "      0.00000" +
            "      0.00000" + "      0.00000" + "      0.00000" + "      1.00000" + "      2.00000" + " ",
        "",
        "",
        "     * EQUIVALENT CONC. LOAD AT ORIGIN *",
        "",
        blanks(11) + " VER.LOAD X, KN" + blanks(5) + "HOR.LOAD Y, KN" + blanks(5) + "HOR.LOAD Z, KN",
        blanks(8) + blanks(11) + "200.000" + blanks(11) + "20.0000" + blanks(10) + "-40.0000" + " ",
        "",
        blanks(11) + " MOMENT X, KN- M" + blanks(3) + " MOMENT Y, KN- M" + blanks(3) + " MOMENT Z, KN- M",
        blanks(8) + blanks(10) + "-80.0000" + blanks(11) + "400.000" + blanks(10) + "-200.000" + " ",
        "",
        "     * DISTRIBUTED LOADS *",
        "",
        "       NL    AXIS    INI_PILE  END_PILE  INC_PILE    SET_Y    FACTOR_Y     SET_Z    FACTOR_Z",
        distributed_3d("   1", "GLOBAL", "       1        0.5000       2        1.5000 "),
        distributed_3d("   2", "LOCAL ", "       0        0.0000       1       -1.0000 "),
        "",
        "     NOTE: FOR GLOBAL LOADING, AXIAL COMPONENT IS CONSIDERED AS CONCENTRATED LOAD AT PILE HEAD",
        "",
        "     * DATA FOR FOUNDATION STIFFNESS *",
        "     COMPUTED FOR EQUIVALENT CONC. LOAD AT ORIGIN",
        "",
        "",
        "     * FOUNDATION STIFFNESS LOAD LEVELS *",
        "",
        "       NL       LOAD LEVEL",
        // No levels given: 0.1 in single precision (a hair above 0.1, so five decimals) and
        // log10 of 2 to 10.
        "        1          0.10000 ",
        "        2          0.30103 ",
        "        3          0.47712 ",
        "        4          0.60206 ",
        "        5          0.69897 ",
        "        6          0.77815 ",
        "        7          0.84510 ",
        "        8          0.90309 ",
        "        9          0.95424 ",
        "       10          1.00000 ",
        "",
        "",
        "     * THE LOADING IS CYCLIC *",
        "",
        "     NO. OF CYCLES =,     50.00",
        "",
        "",
        "     * CONTROL PARAMETERS *",
        "         TOLERANCE ON CONVERGENCE OF FOUNDATION REACTION,     =  1.00000E-03",
        "         TOLERANCE ON DETERMINATION OF DEFLECTIONS            =  1.00000E-05  M",
        "         MAX NO OF ITERATIONS ALLOWED FOR FOUNDATION ANALYSIS =      100",
        "         MAXIMUM NO OF ITERATIONS ALLOWED FOR PILE ANALYSIS   =      200",
        "         FACTOR TO APPLY THE LOAD IN INCREMENTS               =  0.50000    ",
        "         MINIMUM FACTOR FOR LOAD INCREMENTS                   =  5.00000E-02",
        "         PRINT RESULTS AT PILE CAP, PILE HEADS AND ALONG PILES",
        "         PRINT RESULTS EVERY     4 NODE(S)",
        "",
        "",
        "     LOAD CASE    :     2",
    });
    // The input gives a level count of 0. The ten default levels are thus stored in the model and
    // not merely printed, so what the report lists is also what the model holds for this case.
    EXPECT_EQ(e->ctx.model.load_cases[0].stiffness_level_count, 10);
}

TEST(EchoLoadCases, GivenLevelsEnvelopesCombinationAndSets) {
    // Takes up the same input where the block of the previous test ends. Case 2 has no
    // concentrated load, so the list of loads and the equivalent load at the origin are both left
    // out and the distributed loads follow the scale factor directly. The print option 0 gives the
    // single line about the pile cap, without an interval line.
    auto e = echo_of(kLoads3D);
    // Case 2 asks for the note, but has no global entry: no note.
    expect_block(*e, {
        "     LOAD CASE    :     2",
        "     CASE NAME    : " + padded("SECOND CASE", 80),
        "     LOAD TYPE    : " + padded("Wind, WN", 32),
        "     SCALE FACTOR :       1.0000 ",
        "",
        "     * DISTRIBUTED LOADS *",
        "",
        "       NL    AXIS    INI_PILE  END_PILE  INC_PILE    SET_Y    FACTOR_Y     SET_Z    FACTOR_Z",
        distributed_3d("   1", "LOCAL ", "       1        1.0000       0        0.0000 "),
        "",
        "     * DATA FOR FOUNDATION STIFFNESS *",
        "     COMPUTED FOR EQUIVALENT CONC. LOAD AT ORIGIN",
        "",
        "",
        "     * FOUNDATION STIFFNESS LOAD LEVELS *",
        "",
        "       NL       LOAD LEVEL",
        "        1          0.50000 ",
        "        2          1.00000 ",
        "",
        "",
        "     * THE LOADING IS STATIC *",
        "",
        "",
        "     * CONTROL PARAMETERS *",
        "         TOLERANCE ON CONVERGENCE OF FOUNDATION REACTION,     =  1.00000E-02",
        "         TOLERANCE ON DETERMINATION OF DEFLECTIONS            =  1.00000E-03  M",
        "         MAX NO OF ITERATIONS ALLOWED FOR FOUNDATION ANALYSIS =       30",
        "         MAXIMUM NO OF ITERATIONS ALLOWED FOR PILE ANALYSIS   =       40",
        "         FACTOR TO APPLY THE LOAD IN INCREMENTS               =   1.0000    ",
        "         MINIMUM FACTOR FOR LOAD INCREMENTS                   =  0.10000    ",
        "         PRINT RESULTS ONLY AT PILE CAP",
        "",
        "",
        "     ** LOAD CASES ENVELOPES **",
        "",
        "         PRINT RESULTS AT PILE CAP, PILE HEADS AND ALONG PILES",
        "         PRINT RESULTS EVERY     3 NODE(S)",
        "",
        "",
        "",
        "     ** LOAD COMBINATIONS **",
        "",
        "",
        "     NUMBER OF LOAD COMB. :    1",
        "",
        "     LOAD COMB. :     1",
        "     COMB. NAME : " + padded("ENVELOPE COMBINATION", 80),
        "     BENDING RF :  0.90000    ",
        "     SHEAR RF   :  0.75000    ",
        "",
        "       NL     LOAD NUMBER         LOAD NAME                  LOAD FACTOR",
        blanks(5) + "   1" + "         1" + blanks(10) + padded("VERTICAL AND LATERAL", 26) + blanks(5) +
            "     1.20000 ",
        blanks(5) + "   2" + "         2" + blanks(10) + padded("SECOND CASE", 26) + blanks(5) + "    -0.80000 ",
        "",
        "",
        "     * THE LOADING IS STATIC *",
        "",
        "",
        "     * CONTROL PARAMETERS *",
        "         TOLERANCE ON CONVERGENCE OF FOUNDATION REACTION,     =  0.10000    ",
        "         TOLERANCE ON DETERMINATION OF DEFLECTIONS            =  1.00000E-02  M",
        "         MAX NO OF ITERATIONS ALLOWED FOR FOUNDATION ANALYSIS =       10",
        "         MAXIMUM NO OF ITERATIONS ALLOWED FOR PILE ANALYSIS   =       20",
        "         FACTOR TO APPLY THE LOAD IN INCREMENTS               =   0.0000    ",
        "         MINIMUM FACTOR FOR LOAD INCREMENTS                   =   0.0000    ",
        "         PRINT RESULTS AT PILE CAP, PILE HEADS AND ALONG PILES",
        "         PRINT RESULTS EVERY     6NODE(S)",
        "",
        "",
        "     ** LOAD COMBINATION ENVELOPES **",
        "",
        "         PRINT RESULTS AT PILE CAP AND PILE HEADS",
        "",
        "",
        "",
        "     ** SETS OF DISTRIBUTED LOAD **",
        "",
        "",
        "     NUMBER OF SETS :    2",
        "",
        "     DIST. LOAD SET :     1",
        "       NL           DEPTH         LOAD ",
        blanks(20) + "( M)" + blanks(10) + "( KN)",
        blanks(5) + "   1" + blanks(4) + "      0.0000" + blanks(2) + "      5.0000" + " ",
        blanks(5) + "   2" + blanks(4) + "      10.000" + blanks(2) + "      0.0000" + " ",
        "",
        "     DIST. LOAD SET :     2",
        "",
        "",
        "",
        "     * TABLE D *   ARRANGEMENT OF PILE GROUPS",
    });
}

// Free units, two dimensions, an embedded cap of no dimensions. The minimum load increment of
// 0 makes the analysis refuse to start, so the report holds the echo alone.
constexpr std::string_view kLoads2D = R"(LOADS IN TWO DIMENSIONS
free units
*** CONTROL ***
3 2 1 0 0 1 0 0 0 0 0 0
*** PILE CAP ***
0.0 0.0 0.0
*** LOAD CASES ***
1 1 3 7
0 0 0 1 0 10 10
0.01 0.001 0.5 0.0
ROW LOAD
12 0 0 0 0 0 0
1 0 1.0 0
1
50.0 5.0 2.0 0.0 0.0 0.0 1.0 -2.0 0.0
1
0 1 1 1 1 1 0.5 0 0.0
0
*** LOAD COMBINATIONS ***
0 0 0 0
*** DISTRIBUTED LOAD SETS ***
1
2
0.0 1.0
5.0 1.0
*** PILE GROUP ROWS ***
1
1 3 1 0 1
0.0 2.0 1.0 1.0 1.0
0.0 0.0 0.0 0.0
*** PILE PROPERTIES ***
1
0 1 10 5.0 1000.0 1
0.0 5.0 1 0 0
*** CROSS SECTIONS ***
1
0 0 0
G
0.5 0.0 0.0 0.0 0.0 0.0 0.0 0.0
0.0 0.2 0.003 0.0 0.0 0.0 0.0 0.0 0.0 0.0
*** SOIL LAYERS ***
0
*** LOAD-SETTLEMENT CURVES ***
1
0 2
0.0 0.0
10.0 0.1
)";

TEST(EchoLoadCases, TwoDimensionalCase) {
    // In two dimensions the load rows shrink to two forces, one moment and two coordinates, and
    // the distributed rows lose the Z pair. The force at (1, -2) is (50, 5); with a scale factor
    // of 1 it keeps its size, and just the moment changes on the way to the origin, from 2 to 107.
    auto e = echo_of(kLoads2D);
    // Equivalent load: Mz = mz + x Fy - y Fx = 2 + 1 * 5 - (-2) * 50 = 107. The entry is
    // global but the case does not ask for the note.
    expect_block(*e, {
        "     LOAD CASE    :     1",
        "     CASE NAME    : " + padded("ROW LOAD", 80),
        "     LOAD TYPE    : " + padded("Special, Sp", 32),
        "     SCALE FACTOR :       1.0000 ",
        "",
        "     * CONCENTRATED LOADS *",
        "",
        "       NL     VERT.LOAD     HOR.LOAD      MOMENT      COORD X      COORD Y",
        blanks(19) + "F" + blanks(12) + "F" + blanks(11) + "F- L" + blanks(11) + "L" + blanks(11) + "L",
        blanks(5) + "   1" + " " + "      50.0000" + "      5.00000" + "      2.00000" + "      1.00000" +
            "     -2.00000" + " ",
        "",
        "",
        "     * EQUIVALENT CONC. LOAD AT ORIGIN *",
        "",
        blanks(13) + " VER.LOAD X,  F" + blanks(3) + " HOR.LOAD Y,  F" + blanks(3) + " MOMENT,  F- L",
        blanks(8) + blanks(11) + "50.0000" + blanks(11) + "5.00000" + blanks(11) + "107.000" + " ",
        "",
        "     * DISTRIBUTED LOADS *",
        "",
        "       NL    AXIS    INI_PILE  END_PILE  INC_PILE    SET_Y    FACTOR_Y",
        blanks(5) + "   1" + blanks(3) + "GLOBAL" + "       1  " + "       1  " + "       1  " + blanks(4) + blanks(2) +
            "       1" + "        0.5000" + " ",
        "",
        "",
        "     * THE LOADING IS STATIC *",
    });
    // A block of one line merely asks that the line is in the echo somewhere. Here it can come
    // from the load case alone, because the envelopes of this input print the line for results
    // along the piles.
    expect_block(*e, {"         PRINT RESULTS AT PILE CAP AND PILE HEADS"});
    // Envelope print option 3 prints along the piles, with no interval line.
    expect_block(*e, {
        "     ** LOAD CASES ENVELOPES **",
        "",
        "         PRINT RESULTS AT PILE CAP, PILE HEADS AND ALONG PILES",
        "",
        "",
        "",
        "     ** SETS OF DISTRIBUTED LOAD **",
        "",
        "",
        "     NUMBER OF SETS :    1",
        "",
        "     DIST. LOAD SET :     1",
        "       NL           DEPTH         LOAD ",
        blanks(20) + "( L)" + blanks(10) + "(  F)",
        blanks(5) + "   1" + blanks(4) + "      0.0000" + blanks(2) + "      1.0000" + " ",
        blanks(5) + "   2" + blanks(4) + "      5.0000" + blanks(2) + "      1.0000" + " ",
    });
}

// ------------------------------------------------------------------- TABLES D, E, H, I, J in 3D

// English units, three dimensions, no load cases and no soil: every row has user axial
// curves, so nothing is generated and nothing is analysed.
constexpr std::string_view kPiles3D = R"(PILES IN THREE DIMENSIONS
English units
*** CONTROL ***
1 3 0 0 0 1 1 0 1 0 0 0
*** PILE CAP ***
0.0 0.0 0.0
*** LOAD CASES ***
0 0 0 0
*** LOAD COMBINATIONS ***
0 0 0 0
*** DISTRIBUTED LOAD SETS ***
0
*** PILE GROUP ROWS ***
2
1 2 1 0 1 1
0.0 0.0 1.0 1.0 1.0 1.0 1.0
0.0 -36.0 48.0 10.0 45.0 12.0
3 3 2 0 1 1
5.0E9 2.5E8 1.0 1.0 1.0 1.0 1.0
-6.0 36.0 -48.0 0.0 0.0 0.0
*** PILE PROPERTIES ***
2
0 2 60 480.0 4.0E6 1
0.0 120.0 1 1 2
120.0 480.0 2 2 1
0 1 100 1200.0 2.9E7 2
0.0 1200.0 3 1 1
*** CROSS SECTIONS ***
5
0 0 1
'PIPE 24'
24.0 23.0 0.0 0.0 0.0 0.0 0.0 0.0
1.12E7 36.9 2549.0 2549.0 0.0 5.71E10 9.94E6 3.98E5 0.0 0.0
9 0 2
'BOX 20X16'
20.0 0.0 20.0 16.0 18.0 14.0 0.0 0.0
1.1E7 68.0 3000.0 2000.0 0.0 4.0E10 8.0E6 5.0E5 0.0 0.0
0 0 3
W14X90
14.0 0.0 14.5 14.0 0.0 0.0 0.71 0.44
1.12E7 26.5 999.0 362.0 0.0 1.0E8 7.0E6 2.0E5 0.0 0.0
0 0 7
'HP 14X117'
14.2 0.0 14.9 14.2 0.0 0.0 0.805 0.805
1.12E7 34.4 1220.0 443.0 0.0 2.0E8 8.0E6 3.0E5 0.0 0.0
0 0 0
'CONCRETE 30'
30.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0
0.0 706.9 39761.0 39761.0 0.0 0.0 0.0 0.0 0.0 0.0
*** SOIL LAYERS ***
0
*** LOAD-SETTLEMENT CURVES ***
1
0 3
-1.0E5 -0.25
0.0 0.0
2.0E5 0.5
*** TORQUE-ROTATION CURVES ***
1
0 2
-5.0E4 -0.02
5.0E4 0.02
*** MOMENT-CURVATURE SETS ***
2
0 1
0.0
0 2
0.0 0.0
9.0E6 1.2E-4
0 2
1.5E5
0 1
8.0E6 1.0E-4
-2.5E5
0 1
7.0E6 9.0E-5
)";

TEST(EchoPileGroups, ThreeDimensionalRowsInDegrees) {
    auto e = echo_of(kPiles3D);
    // With no load cases there is nothing that could be refused, so this input must end with kOk
    // after the whole run, unlike the inputs whose zero load increment stops the analysis.
    EXPECT_EQ(e->status, status::kOk);
    // The connection codes of the input appear as words: 1 is PIN, 2 is FIX and 3 is RES,
    // separately for Y and Z, so the record starting with "1 2" gives PIN and FIX. The two spring
    // values stand at the front of the second record of a row but in the last columns of the
    // table. 5.0E9 is far above 10**5 and is therefore printed with an exponent.
    expect_block(*e, {
        "     * TABLE D *   ARRANGEMENT OF PILE GROUPS",
        "",
        "       GROUP  CONNECTY CONNECTZ  PILE PROP   P-Y CURVE  L-S CURVE  T-R CURVE   ",
        blanks(5) + "    1" + blanks(6) + "PIN" + blanks(6) + "FIX" + blanks(5) + "    1" + blanks(6) + "    0" +
            blanks(6) + "    1" + blanks(6) + "    1",
        blanks(5) + "    2" + blanks(6) + "RES" + blanks(6) + "RES" + blanks(5) + "    2" + blanks(6) + "    0" +
            blanks(6) + "    1" + blanks(6) + "    1",
        "",
        blanks(7) + "GROUP" + blanks(5) + "CorX,IN" + blanks(6) + "CorY,IN" + blanks(6) + "CorZ,IN" + blanks(4) +
            " ALPHA,DEG" + blanks(3) + "  BETA,DEG" + blanks(3) + "GROUND,IN" + blanks(2) + "SPR.y,LBS-IN" + " " +
            "SPR.z,LBS-IN",
        blanks(5) + "    1" + blanks(4) + "    0.00000" + "     -36.0000" + "      48.0000" + "      10.0000" +
            "      45.0000" + "      12.0000" + "      0.00000" + "      0.00000" + " ",
        blanks(5) + "    2" + blanks(4) + "   -6.00000" + "      36.0000" + "     -48.0000" + "      0.00000" +
            "      0.00000" + "      0.00000" + "  5.00000E+09" + "  2.50000E+08" + " ",
        "",
        "",
        "",
        "     * TABLE E *   PILE GEOMETRY AND PROPERTIES ",
    });
    // The analysis holds the angles in radians.
    const double pi = 2.0 * std::asin(1.0);
    // The table shows 10.0000 and 45.0000, while after the run the model holds about 0.17453 and
    // 0.78540. The two checks together fix the order: the rows have to be printed from degrees,
    // and the conversion must be applied exactly once.
    EXPECT_DOUBLE_EQ(e->ctx.model.groups[0].alpha, 10.0 * pi / 180.0);
    EXPECT_DOUBLE_EQ(e->ctx.model.groups[0].beta, 45.0 * pi / 180.0);
}

TEST(EchoPileProperties, ThreeDimensionalWithNonlinearBendingAndEverySectionType) {
    auto e = echo_of(kPiles3D);
    // Sections 1, 3 and 4 share the modulus 1.12E7 and thus this line. Section 2 has 1.1E7 and
    // spells out its own, which shows that the value is taken from the section being printed.
    const std::string shear = "      SHEAR MODULUS       :   1.12000E+07 LBS/IN**2";
    // Numbers come from the position in the input: the record of the second cross section begins
    // with 9 and is still printed as 2. The last number of that record selects the type and with
    // it the dimension lines, such as outer and inner width for type 2 but flange and web
    // thickness for type 3. Quotes around a name are dropped, and a name without blanks, W14X90,
    // needs none.
    expect_block(*e, {
        "     * TABLE E *   PILE GEOMETRY AND PROPERTIES ",
        blanks(19) + "PILE TYPE = 1 - DRIVEN PILE",
        blanks(29) + "= 2 - DRILLED SHAFT",
        "",
        "       PROP   SECTS   INC     PILE TYPE      LENGTH, IN        E,LBS/IN**2",
        blanks(5) + "    1" + "      2" + "      60" + "          1" + blanks(3) + "          480.00" +
            "        4.0000E+06" + " ",
        blanks(5) + "    2" + "      1" + "     100" + "          2" + blanks(3) + "          1200.0" +
            "        2.9000E+07" + " ",
        "",
        "     * PILE SECTIONS *",
        "",
        blanks(7) + "PROP    SECT" + blanks(6) + "FROM,IN" + blanks(9) + "TO,IN" + blanks(4) + "CROSS SECT" +
            blanks(4) + "SET NLEIy" + blanks(4) + "SET NLEIz",
        blanks(5) + "    1" + "       1" + " " + "       0.00000" + "        120.000" + "       1" +
            "           1" + "           2" + " ",
        blanks(5) + "    1" + "       2" + " " + "       120.000" + "        480.000" + "       2" +
            "           2" + "           1" + " ",
        blanks(5) + "    2" + "       1" + " " + "       0.00000" + "        1200.00" + "       3" +
            "           1" + "           1" + " ",
        "",
        "     * PILE CROSS SECTIONS *",
        "",
        "      CROSS SECTION       :     1",
        "      SECTION NAME        : " + padded("PIPE 24", 32),
        "      CROSS SECTION TYPE  : CIRCULAR PIPE    ",
        "      EXTERNAL DIAMETER   :       24.0000 IN",
        "      INTERNAL DIAMETER   :       23.0000 IN",
        shear,
        "",
        "      CROSS SECTION       :     2",
        "      SECTION NAME        : " + padded("BOX 20X16", 32),
        "      CROSS SECTION TYPE  : RECTANGULAR PIPE ",
        "      EQUIVALENT DIAMETER :       20.0000 IN",
        "      EXTERNAL WIDTH      :       20.0000 IN",
        "      EXTERNAL DEPTH      :       16.0000 IN",
        "      INTERNAL WIDTH      :       18.0000 IN",
        "      INTERNAL DEPTH      :       14.0000 IN",
        "      SHEAR MODULUS       :   1.10000E+07 LBS/IN**2",
        "",
        "      CROSS SECTION       :     3",
        "      SECTION NAME        : " + padded("W14X90", 32),
        "      CROSS SECTION TYPE  : I SECTION        ",
        "      EQUIVALENT DIAMETER :       14.0000 IN",
        "      EXTERNAL WIDTH      :       14.5000 IN",
        "      EXTERNAL DEPTH      :       14.0000 IN",
        "      FLANGE THICKNESS    :       0.71000 IN",
        "      WEB THICKNESS       :       0.44000 IN",
        shear,
        "",
        // Type 7 is no type of its own: an H section.
        "      CROSS SECTION       :     4",
        "      SECTION NAME        : " + padded("HP 14X117", 32),
        "      CROSS SECTION TYPE  : H SECTION        ",
        "      EQUIVALENT DIAMETER :       14.2000 IN",
        "      EXTERNAL WIDTH      :       14.9000 IN",
        "      EXTERNAL DEPTH      :       14.2000 IN",
        "      FLANGE THICKNESS    :       0.80500 IN",
        "      WEB THICKNESS       :       0.80500 IN",
        shear,
        "",
        // A general section has no shear modulus line.
        "      CROSS SECTION       :     5",
        "      SECTION NAME        : " + padded("CONCRETE 30", 32),
        "      CROSS SECTION TYPE  : GENERAL SECTION  ",
        "      EQUIVALENT DIAMETER :       30.0000 IN",
        "",
        "     * PILE CROSS SECTIONS PROPERTIES *",
        "",
        blanks(5) + "  SECT" + blanks(6) + "DIAM,IN" + blanks(5) + "AREA,IN**2" + blanks(4) + " Iz,IN**4" + blanks(5) +
            " Iy,IN**4" + blanks(5) + " GJ,LBS-IN**2" + blanks(4) + " Mn,LBS-IN" + blanks(5) + " Vn,LBS",
        blanks(5) + "    1" + " " + "       24.0000" + "       36.9000" + "       2549.00" + "       2549.00" +
            blanks(2) + "   5.71000E+10" + "   9.94000E+06" + "   3.98000E+05" + " ",
        blanks(5) + "    2" + " " + "       20.0000" + "       68.0000" + "       3000.00" + "       2000.00" +
            blanks(2) + "   4.00000E+10" + "   8.00000E+06" + "   5.00000E+05" + " ",
        blanks(5) + "    3" + " " + "       14.0000" + "       26.5000" + "       999.000" + "       362.000" +
            blanks(2) + "   1.00000E+08" + "   7.00000E+06" + "   2.00000E+05" + " ",
        blanks(5) + "    4" + " " + "       14.2000" + "       34.4000" + "       1220.00" + "       443.000" +
            blanks(2) + "   2.00000E+08" + "   8.00000E+06" + "   3.00000E+05" + " ",
        blanks(5) + "    5" + " " + "       30.0000" + "       706.900" + "       39761.0" + "       39761.0" +
            blanks(2) + "       0.00000" + "       0.00000" + "       0.00000" + " ",
        "",
        "",
        "",
        "     * TABLE F *   SOIL DATA",
        "",
        "       NO SOIL LAYERS DEFINED",
    });
}

TEST(EchoAxialCurves, UserLoadSettlementAndTorqueRotation) {
    // The values are chosen on both sides of the fixed-point limit. With d = 5, 50000 lies below
    // 10**5, its decade 4 leaves one decimal and it prints as 50000.0; 1.0E5 reaches the limit and
    // prints as 1.00000E+05. Negative points check that the sign takes a column of the field and
    // does not widen it.
    auto e = echo_of(kPiles3D);
    expect_block(*e, {
        "     * TABLE H *   AXIAL LOAD VS SETTLEMENT ",
        "",
        "     USER DEFINED LOAD-SETTLEMENT CURVE",
        "",
        "       NUM OF CURVES  1",
        "",
        "        CURVE  1          NUM OF POINTS  3",
        "",
        blanks(12) + "POINT" + blanks(8) + "AXIAL LOAD,LBS" + blanks(7) + "SETTLEMENT, IN",
        blanks(10) + "    1" + blanks(11) + "-1.00000E+05" + blanks(9) + "    -0.25000" + " ",
        blanks(10) + "    2" + blanks(11) + "     0.00000" + blanks(9) + "     0.00000" + " ",
        blanks(10) + "    3" + blanks(11) + " 2.00000E+05" + blanks(9) + "     0.50000" + " ",
        "",
        "",
        "",
        "     * TABLE I *   TORS. MOM. VS ANGLE ROT. ",
        "",
        "     USER DEFINED TORQUE-ROTATION CURVE",
        "",
        "       NUM OF CURVES  1",
        "",
        "        CURVE  1          NUM OF POINTS  2",
        "",
        blanks(12) + "POINT" + blanks(8) + "TORS.MOMEN,LBS-IN" + blanks(5) + "ROT. ANGLE,Rad.",
        blanks(10) + "    1" + blanks(11) + "    -50000.0" + blanks(9) + "  -0.0200000" + " ",
        blanks(10) + "    2" + blanks(11) + "     50000.0" + blanks(9) + "   0.0200000" + " ",
        "",
        "",
        "",
        "     * TABLE J *   MOMENT CURVATURE SETS    ",
    });
}

TEST(EchoMomentCurvature, SetsCurvesAndPoints) {
    auto e = echo_of(kPiles3D);
    // The column headings and the units below them are repeated for each curve, so they are kept
    // here once for the three curves of the two sets.
    const std::string columns = blanks(12) + "POINT" + blanks(9) + "MOMENT" + blanks(13) + "CURVATURE";
    const std::string units = blanks(25) + " LBS-IN" + blanks(13) + "RADIAN/IN";
    // Two empty lines come before each set and one between the curves within a set. The axial load
    // has its own form with a leading zero: 1.5E5 is 0.150E+06 and -2.5E5 is -0.250E+06, unlike
    // the moments, which print as 8.00000E+06. The second set has two curves of one point each, so
    // a curve number that failed to restart at 1 for each set would show.
    expect_block(*e, {
        "     * TABLE J *   MOMENT CURVATURE SETS    ",
        "",
        "",
        "       USER DEFINED MOMENT CURVATURE",
        "",
        "       NUM OF SETS :  2",
        "",
        "",
        "       CURVE SET  1          NUM OF CURVES  1",
        "",
        "",
        "        CURVE  1              AXIAL LOAD     0.000E+00 LBS",
        "",
        columns,
        units,
        blanks(10) + "    1" + blanks(11) + "     0.00000" + blanks(9) + "     0.00000" + " ",
        blanks(10) + "    2" + blanks(11) + " 9.00000E+06" + blanks(9) + " 1.20000E-04" + " ",
        "",
        "",
        "       CURVE SET  2          NUM OF CURVES  2",
        "",
        "",
        "        CURVE  1              AXIAL LOAD     0.150E+06 LBS",
        "",
        columns,
        units,
        blanks(10) + "    1" + blanks(11) + " 8.00000E+06" + blanks(9) + " 1.00000E-04" + " ",
        "",
        "        CURVE  2              AXIAL LOAD    -0.250E+06 LBS",
        "",
        columns,
        units,
        blanks(10) + "    1" + blanks(11) + " 7.00000E+06" + blanks(9) + " 9.00000E-05" + " ",
    });
}

// ------------------------------------------------------------------- 2D tables, p-y data

// Free units, two dimensions: user p-y curves, nonlinear bending and p-y curves to print. The
// load case's minimum load increment of 0 makes the analysis refuse to start, so the requested
// p-y curves are not generated either.
constexpr std::string_view kPiles2D = R"(PILES IN TWO DIMENSIONS
free units
*** CONTROL ***
3 2 0 0 1 1 0 0 1 0 1 0
*** PILE CAP ***
0.0 0.0 0.0
*** LOAD CASES ***
1 0 0 0
0 0 0 1 0 10 10
0.01 0.001 1.0 0.0
NO LOAD
0 0 0 0 0 0 0
0 0 1.0 0
0
0
0
*** LOAD COMBINATIONS ***
0 0 0 0
*** DISTRIBUTED LOAD SETS ***
0
*** PILE GROUP ROWS ***
2
1 4 1 1 1
0.0 3.0 1.0 1.0 1.0
0.0 -2.0 15.0 0.5
3 2 2 1 1
800.0 3.0 1.0 1.0 1.0
0.0 2.0 -45.0 0.0
*** PILE PROPERTIES ***
2
0 1 30 15.0 3.0E7 2
0.0 15.0 1 1 0
0 2 40 20.0 2.0E8 1
0.0 5.0 2 1 0
5.0 20.0 1 2 0
*** CROSS SECTIONS ***
2
0 0 0
"BORED 0.9"
0.9 0.0 0.0 0.0 0.0 0.0 0.0 0.0
1.2E7 0.636 0.0322 0.0322 0.0 0.0 2500.0 1200.0 0.0 0.0
0 0 1
PIPE-0.6
0.6 0.56 0.0 0.0 0.0 0.0 0.0 0.0
8.0E7 0.0364 0.00155 0.00155 0.0 0.0 900.0 600.0 0.0 0.0
*** SOIL LAYERS ***
0
*** P-Y CURVES TO PRINT ***
2
1 1.5
0
2 6.0
3
0.01 0.02 0.05
*** USER P-Y CURVES ***
1
0 2
0.0
2
0.0 0.0
45.0 0.012
10.0
3
0.0 0.0
120.0 0.012
150.0 0.05
*** LOAD-SETTLEMENT CURVES ***
1
0 2
0.0 0.0
100.0 0.01
*** MOMENT-CURVATURE SETS ***
2
0 1
0.0
0 2
0.0 0.0
2500.0 0.002
0 1
100.0
0 2
0.0 0.0
2000.0 0.002
)";

TEST(EchoPileGroups, TwoDimensionalRowsWithTheSlope) {
    // The second number of a row is the pile count here, where the three-dimensional input has the
    // second connection code. The angle 15 from the input is thus seen only as the slope 0.26795,
    // and the single spring value 800 stands in the last column.
    auto e = echo_of(kPiles2D);
    // SLOPE is the tangent of the batter: tan 15 deg = 0.267949, tan -45 deg = -1.
    expect_block(*e, {
        "     * TABLE D *   ARRANGEMENT OF PILE GROUPS",
        "",
        "       GROUP   CONNECT   NO OF PILE   PILE PROP    P-Y CURVE    L-S CURVE",
        blanks(5) + "    1" + blanks(7) + "PIN" + blanks(5) + "    4" + blanks(8) + "    1" + blanks(7) + "    1" +
            blanks(8) + "    1",
        blanks(5) + "    2" + blanks(7) + "RES" + blanks(5) + "    2" + blanks(8) + "    2" + blanks(7) + "    1" +
            blanks(8) + "    1",
        "",
        blanks(7) + "GROUP" + blanks(10) + "VERT, L" + blanks(7) + "HOR, L" + blanks(4) + "SLOPE, L/ L" + blanks(3) +
            "GROUND, L" + blanks(2) + "SPRING,  F- L",
        blanks(5) + "    1" + blanks(8) + "      0.00000" + "     -2.00000" + "      0.26795" + "      0.50000" +
            "      0.00000" + " ",
        blanks(5) + "    2" + blanks(8) + "      0.00000" + "      2.00000" + "     -1.00000" + "      0.00000" +
            "      800.000" + " ",
    });
    // The count is compared exactly, which is enough for a small whole number.
    EXPECT_EQ(e->ctx.model.groups[0].pile_count, 4.0);
}

TEST(EchoPileProperties, TwoDimensionalWithNonlinearBending) {
    // Property 2 is made of two sections, 0 to 5 with cross section 2 and 5 to 20 with cross
    // section 1, so the order of use differs from the order of definition and a mix-up of the two
    // numbers would show. The inputs do give shear moduli, 1.2E7 and 8.0E7, but in two dimensions
    // they are not listed.
    auto e = echo_of(kPiles2D);
    // Two dimensions: one bending set per section, a single inertia, no shear modulus.
    expect_block(*e, {
        "       PROP   SECTS   INC     PILE TYPE      LENGTH,  L        E,  F/ L**2",
        blanks(5) + "    1" + "      1" + "      30" + "          2" + blanks(3) + "          15.000" +
            "        3.0000E+07" + " ",
        blanks(5) + "    2" + "      2" + "      40" + "          1" + blanks(3) + "          20.000" +
            "        2.0000E+08" + " ",
        "",
        "     * PILE SECTIONS *",
        "",
        blanks(7) + "PROP    SECT" + blanks(6) + "FROM, L" + blanks(9) + "TO, L" + blanks(4) + "CROSS SECT" +
            blanks(4) + "SET_NLEI",
        blanks(5) + "    1" + "       1" + " " + "       0.00000" + "        15.0000" + "       1" + "           1" + " ",
        blanks(5) + "    2" + "       1" + " " + "       0.00000" + "        5.00000" + "       2" + "           1" + " ",
        blanks(5) + "    2" + "       2" + " " + "       5.00000" + "        20.0000" + "       1" + "           2" + " ",
        "",
        "     * PILE CROSS SECTIONS *",
        "",
        "      CROSS SECTION       :     1",
        "      SECTION NAME        : " + padded("BORED 0.9", 32),
        "      CROSS SECTION TYPE  : GENERAL SECTION  ",
        "      EQUIVALENT DIAMETER :       0.90000  L",
        "",
        "      CROSS SECTION       :     2",
        "      SECTION NAME        : " + padded("PIPE-0.6", 32),
        "      CROSS SECTION TYPE  : CIRCULAR PIPE    ",
        "      EXTERNAL DIAMETER   :       0.60000  L",
        "      INTERNAL DIAMETER   :       0.56000  L",
        "",
        "     * PILE CROSS SECTIONS PROPERTIES *",
        "",
        blanks(5) + "  SECT" + blanks(6) + "DIAM, L" + blanks(5) + "AREA, L**2" + blanks(4) + "  I, L**4" + blanks(4) +
            " Mn,  F- L" + blanks(5) + " Vn,  F",
        blanks(5) + "    1" + " " + "       0.90000" + "       0.63600" + "     0.0322000" + "       2500.00" +
            "       1200.00" + " ",
        blanks(5) + "    2" + " " + "       0.60000" + "     0.0364000" + "   1.55000E-03" + "       900.000" +
            "       600.000" + " ",
    });
}

TEST(EchoPyCurves, PrintRequestsAndUserCurves) {
    // Each print request shows its number, pile group and depth. The second request also brings
    // three values, 0.01, 0.02 and 0.05, which are read from the input but have no place in this
    // table. The input lists the requests before the user curves, and the report keeps that order.
    auto e = echo_of(kPiles2D);
    const std::string columns = blanks(12) + "POINT" + blanks(13) + "P" + "   F" + blanks(17) + "Y" + "  L";
    // The two user curves have two and three points, so the row count has to come from each curve
    // and the point number has to start at 1 again. The distance in the curve's heading line is
    // the depth given above its points in the input, 0.0 and 10.0.
    expect_block(*e, {
        "     * DATA TO PRINT GENERATED P-Y CURVES *",
        "",
        "      NUMBER OF CURVES TO PRINT :     2",
        "",
        blanks(5) + "  CURVE NUMBER  " + "   PILE GROUP   " + "      DEPTH ( L)   ",
        blanks(5) + "       1" + blanks(8) + "       1" + blanks(10) + "       1.50000" + " ",
        blanks(5) + "       2" + blanks(8) + "       2" + blanks(10) + "       6.00000" + " ",
        "",
        "",
        "",
        "     * TABLE G *   INPUT P-Y CURVES",
        "",
        "       NUM OF SETS :  1",
        "",
        "",
        "       SET  1          NUM OF CURVES  2",
        "",
        "",
        blanks(8) + "CURVE" + "       1" + blanks(6) + "DISTANCE FROM ORIGIN (X-COORD.)" + blanks(3) + "   0.00000" +
            "  L",
        columns,
        blanks(10) + "    1" + blanks(11) + "     0.00000" + blanks(9) + "     0.00000" + " ",
        blanks(10) + "    2" + blanks(11) + "     45.0000" + blanks(9) + "   0.0120000" + " ",
        "",
        blanks(8) + "CURVE" + "       2" + blanks(6) + "DISTANCE FROM ORIGIN (X-COORD.)" + blanks(3) + "   10.0000" +
            "  L",
        columns,
        blanks(10) + "    1" + blanks(11) + "     0.00000" + blanks(9) + "     0.00000" + " ",
        blanks(10) + "    2" + blanks(11) + "     120.000" + blanks(9) + "   0.0120000" + " ",
        blanks(10) + "    3" + blanks(11) + "     150.000" + blanks(9) + "   0.0500000" + " ",
        "",
        "",
        "",
        "     * TABLE H *   AXIAL LOAD VS SETTLEMENT ",
    });
    // The units of the user load-settlement table; a two-dimensional analysis has no TABLE I.
    expect_block(*e, {blanks(12) + "POINT" + blanks(8) + "AXIAL LOAD,  F" + blanks(7) + "SETTLEMENT,  L"});
    // The control record also says two dimensions by its second number, and the input has no
    // torque-rotation section at all. The prefix keeps the check independent of the rest of the
    // title.
    EXPECT_FALSE(has_line_starting(*e, "     * TABLE I *"));
    // The printing switch stays in the input tables, which the analysis reads and never changes.
    EXPECT_EQ(e->ctx.model.control.print_py_curves, 1);
}

// ------------------------------------------------------------------- TABLE F

// Properties of one layer from the top (row 1) to the bottom (row 2), in input order: unit
// weight, c, phi, k, Er, e50, RQD, side friction, tip resistance.
constexpr std::string_view kLayerValues = R"(2 9
9.0 50.0 30.0 20000.0 1.0E5 0.02 40.0 40.0 0.0
10.0 60.0 32.0 25000.0 2.0E5 0.005 50.0 45.0 900.0
)";

// Writes the layer count 1, the record with the soil type, the X of top and bottom, 0 and 2, and
// then the property rows. The soil type is the one thing that varies, so any difference between
// two echoes comes from it. The values end with a line end and kBareInput adds another, which
// leaves an empty line at the end of the input.
std::string one_layer(int type) {
    return "1\n0 " + std::to_string(type) + "\n0.0 2.0\n" + std::string(kLayerValues);
}

TEST(EchoSoil, EachSoilTypePrintsItsOwnProperties) {
    // SI units. The label fills 31 columns after 8 blanks, the unit 12, then top and bottom.
    auto row = [](const char* label, const char* unit, const char* values) {
        return blanks(8) + label + unit + values;
    };
    // This row is made from the layer's own X values, 0 and 2, and not from kLayerValues.
    const std::string x = row(" X COORDINATE                  ", "       ( M) ", "       0.00000           2.00000 ");
    const std::string gamma =
        row(" EFFECTIVE UNIT WEIGHT         ", "( KN/ M**3) ", "       9.00000           10.0000 ");
    const std::string c = row(" UNDRAINED COHESION, C         ", "( KN/ M**2) ", "       50.0000           60.0000 ");
    // Has the same numbers as the cohesion row, because both print the second property of the
    // layer; the soil type decides the label. The strain at 50% stress and KRM share the sixth
    // property in the same way.
    const std::string qu = row(" UNIAXIAL COMPRESSIVE STRENGTH ", "( KN/ M**2) ", "       50.0000           60.0000 ");
    const std::string phi = row(" FRICTION ANGLE                ", "  (DEGREES) ", "       30.0000           32.0000 ");
    const std::string k = row(" P-Y SUBGRADE MODULUS          ", "( KN/ M**3) ", "       20000.0           25000.0 ");
    const std::string er = row(" YOUNG MODULUS,ER              ", "( KN/ M**2) ", "   1.00000E+05       2.00000E+05 ");
    // The pointer from c_str() belongs to a temporary string that lives until the end of the full
    // statement. That is long enough here, because row builds its result before then; storing the
    // pointer for later use would not be. The two values also straddle the limit of the fixed
    // form: 0.02 stays fixed and 0.005 gets an exponent.
    const std::string e50 = row(" STRAIN AT 50% STRESS          ", blanks(12).c_str(), "     0.0200000       5.00000E-03 ");
    const std::string krm = row(" KRM                           ", blanks(12).c_str(), "     0.0200000       5.00000E-03 ");
    const std::string rqd = row(" RQD                           ", "        (%) ", "       40.0000           50.0000 ");
    const std::string side = row(" ULTIMATE UNIT SIDE FRICTION   ", "( KN/ M**2) ", "       40.0000           45.0000 ");
    const std::string tip = row(" ULTIMATE UNIT TIP RESISTANCE  ", "( KN/ M**2) ", "       0.00000           900.000 ");
    // The three parts add up to 54 blanks, the width the last block of the next test writes as one
    // number.
    const std::string columns = blanks(9) + blanks(30) + blanks(15) + " TOP OF LAYER    BOTTOM OF LAYER ";

    struct Case {
        int type;
        const char* sentence;
        std::vector<std::string> rows;  // between the unit weight and the side friction
    };
    // Each type gets the same nine properties, so the rows listed here tell which of them the echo
    // picks for that type and in what order. Types 5 and 11 print none of their own: the side
    // friction follows the unit weight at once.
    const Case cases[] = {
        {1, "THE SOIL IS A SOFT CLAY", {c, e50}},
        {2, "THE SOIL IS A STIFF CLAY BELOW THE WATER TABLE", {c, k, e50}},
        {3, "THE SOIL IS A STIFF CLAY ABOVE THE WATER TABLE", {c, e50}},
        {4, "THE SOIL IS A SAND", {phi, k}},
        {5, "THE SOIL-RESISTANCE CURVES SPECIFIED BY THE USER", {}},
        {6, "THE LAYER IS A VUGGY LIMESTONE", {qu}},
        {7, "THE SOIL IS A SILT", {c, phi, k, e50}},
        {8, "THE SOIL IS A SAND USING API CRITERIA", {phi, k}},
        {9, "THE LAYER IS A WEAK ROCK", {qu, er, krm, rqd}},
        {10, "THE SOIL IS A STIFF CLAY ABOVE THE WATER TABLE USING INITIAL K VALUE", {c, k, e50}},
        {11, "THE SOIL IS A LIQUEFIED SAND", {}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE("soil type " + std::to_string(t.type));
        auto e = echo_of(bare("2 3 0 0 0 0 0 0 0 0 0 0", "0.0 0.0 0.0", one_layer(t.type)));
        // The lines above the properties are the same for each type except the sentence. The
        // ground surface shown is 0.00000, which is also the top of the single layer.
        std::vector<std::string> expected = {
            "     * TABLE F *   SOIL DATA",
            "",
            "",
            "     SOILS INFORMATION",
            "",
            blanks(8) + " GROUND SURFACE          =" + "      0.00000" + " " + "  M",
            "",
            "         1 LAYER(S) OF SOIL",
            "",
            "         LAYER  1",
            blanks(9) + t.sentence,
            columns,
            x,
            gamma,
        };
        // Inserted between the fixed head and the fixed tail, the rows are checked as part of one
        // unbroken block. A property printed for the wrong type therefore fails as surely as one
        // that is left out.
        expected.insert(expected.end(), t.rows.begin(), t.rows.end());
        // The elements are written as std::string, including the empty line, because the loop can
        // deduce its list only if they all have one type; a bare "" next to side and tip would not
        // compile. The tail starts with the two rows that each type prints, followed by the note
        // on default values.
        for (const std::string& line : {side, tip, std::string(),
                                        std::string("       Note :  Default values will be generated for "),
                                        std::string("               ULTIMATE UNIT SIDE FRICTION  and ULTIMATE UNIT "
                                                    "TIP RESISTANCE "),
                                        std::string("               when input values are 0.")}) {
            expected.push_back(line);
        }
        expect_block(*e, expected);
    }
}

TEST(EchoSoil, TenLayersOverflowTheOneColumnCount) {
    // Ten sand layers, each 1.5 deep from a ground surface at 0.5.
    std::string soil = "10\n";
    // Layer i reaches from 0.5 + 1.5 i to 2.0 + 1.5 i, so the last one, i = 9, goes from 14.0 to
    // 15.5. The bounds are multiples of 0.5, which to_string writes exactly with its six decimals,
    // and each layer starts precisely where the one above ends.
    for (int i = 0; i < 10; ++i) {
        const double top = 0.5 + 1.5 * i;
        soil += "0 4\n" + std::to_string(top) + " " + std::to_string(top + 1.5) + "\n" + std::string(kLayerValues);
    }
    auto e = echo_of(bare("1 3 0 0 0 0 0 0 0 0 0 0", "0.0 0.0 0.0", soil));
    // The count is printed in a field one column wide. Ten does not fit, and as in Fortran the
    // field is filled with an asterisk. The layer number has two columns, so LAYER  1 and LAYER 10
    // both print in full.
    expect_block(*e, {
        "     SOILS INFORMATION",
        "",
        blanks(8) + " GROUND SURFACE          =" + "      0.50000" + " " + " IN",
        "",
        "         * LAYER(S) OF SOIL",
        "",
        "         LAYER  1",
    });
    // The last layer: 14.0 to 15.5.
    expect_block(*e, {
        "         LAYER 10",
        "         THE SOIL IS A SAND",
        blanks(54) + " TOP OF LAYER    BOTTOM OF LAYER ",
        blanks(8) + " X COORDINATE                  " + "       (IN) " + "       14.0000           15.5000 ",
    });
}

// ------------------------------------------------------------------- generated curves

// Two rows, one of pile property 2 without curves of its own, one of property 1 with its own.
constexpr std::string_view kGeneratedCurves = R"(GENERATED AXIAL CURVES
English units
*** CONTROL ***
1 3 0 0 0 1 1 0 0 0 0 0
*** PILE CAP ***
0.0 0.0 0.0
*** LOAD CASES ***
0 0 0 0
*** LOAD COMBINATIONS ***
0 0 0 0
*** DISTRIBUTED LOAD SETS ***
0
*** PILE GROUP ROWS ***
2
2 2 2 0 0 0
0.0 0.0 1.0 1.0 1.0 1.0 1.0
0.0 0.0 0.0 0.0 0.0 0.0
2 2 1 0 1 1
0.0 0.0 1.0 1.0 1.0 1.0 1.0
0.0 48.0 0.0 0.0 0.0 0.0
*** PILE PROPERTIES ***
2
0 1 40 480.0 2.9E7 1
0.0 480.0 1 0 0
0 1 50 600.0 2.9E7 1
0.0 600.0 1 0 0
*** CROSS SECTIONS ***
1
0 0 1
'PIPE 18'
18.0 17.25 0.0 0.0 0.0 0.0 0.0 0.0
1.12E7 20.8 807.0 807.0 0.0 1.8E10 3.2E6 2.2E5 0.0 0.0
*** SOIL LAYERS ***
1
0 4
0.0 720.0
2 9
0.0394 0.0 34.0 90.0 0.0 0.0 0.0 0.0 0.0
0.0394 0.0 36.0 90.0 0.0 0.0 0.0 0.0 0.0
*** LOAD-SETTLEMENT CURVES ***
1
0 2
0.0 0.0
1.0E5 0.2
*** TORQUE-ROTATION CURVES ***
1
0 2
0.0 0.0
1.0E5 0.01
)";

// A row without a curve of its own is printed with 0 and from then on refers to the generated
// curve of its pile property, as minus the property number.
TEST(EchoGeneratedCurves, ZeroReferencePrintedAsZeroThenMinusTheProperty) {
    auto e = echo_of(kGeneratedCurves);
    // There are no load cases, so the run ends with kOk once the curves have been generated and
    // printed.
    EXPECT_EQ(e->status, status::kOk);
    // Row 1 shows 0 for both axial curves, although by the end of the run its references are -2.
    // The table must therefore be printed before the references are replaced.
    expect_block(*e, {
        "       GROUP  CONNECTY CONNECTZ  PILE PROP   P-Y CURVE  L-S CURVE  T-R CURVE   ",
        blanks(5) + "    1" + blanks(6) + "FIX" + blanks(6) + "FIX" + blanks(5) + "    2" + blanks(6) + "    0" +
            blanks(6) + "    0" + blanks(6) + "    0",
        blanks(5) + "    2" + blanks(6) + "FIX" + blanks(6) + "FIX" + blanks(5) + "    1" + blanks(6) + "    0" +
            blanks(6) + "    1" + blanks(6) + "    1",
    });
    // One generated curve of each kind, numbered after pile property 2.
    expect_block(*e, {"     LOAD-SETTLEMENT CURVES GENERATED INTERNALLY ", "", "       NUM OF CURVES  1", ""});
    expect_block(*e, {"     TORQUE-ROTATION CURVES GENERATED INTERNALLY ", "", "       NUM OF CURVES  1", ""});
    // The user tables hold one curve each, so a curve numbered 2 can come from the generated ones
    // alone. The line is compared up to the number of points, which depends on the generator and
    // is left open.
    EXPECT_TRUE(has_line_starting(*e, "        CURVE  2          NUM OF POINTS"));
    // The sign keeps the two kinds of curve apart: a positive reference is the number of a user
    // curve, a negative one the pile property of a generated curve. Row 1 has property 2 and
    // becomes -2, while row 2 keeps the 1 from its input.
    EXPECT_EQ(e->ctx.model.groups[0].ls_curve, -2);
    EXPECT_EQ(e->ctx.model.groups[0].tr_curve, -2);
    EXPECT_EQ(e->ctx.model.groups[1].ls_curve, 1);
    EXPECT_EQ(e->ctx.model.groups[1].tr_curve, 1);
    // The input row itself still says 0.
    EXPECT_EQ(e->ctx.model.pile_groups[0].ls_curve, 0);
}

// The generators' warnings stand in TABLE H after the user curves and before the generated
// ones, where the curves were generated: here both rows use pile property 2, row 2 (the
// property's own row) with its head at X = 24 and row 1 at X = 0. The warning names them once,
// so TABLE I goes from its user curves straight to the generated ones.
TEST(EchoGeneratedCurves, TheWarningOfHeadsApartStandsBeforeTheGeneratedCurves) {
    // Works on a copy of the shared input, so the other test still sees the original rows.
    std::string input(kGeneratedCurves);
    const std::string row2 = "2 2 1 0 1 1\n0.0 0.0 1.0 1.0 1.0 1.0 1.0\n0.0 48.0";
    // Moves row 2 to pile property 2, clears its two curve references and sets its X to 24. If the
    // constant is edited so that the old text is no longer found, find returns npos and replace
    // throws, so the test cannot go on with an unchanged input. The user curves remain in the
    // input and are still printed, even though no row refers to them any more.
    input.replace(input.find(row2), row2.size(), "2 2 2 0 0 0\n0.0 0.0 1.0 1.0 1.0 1.0 1.0\n24.0 48.0");
    auto e = echo_of(input);
    // Heads at different X lead to a warning and not to a failure: the run still ends with kOk.
    EXPECT_EQ(e->status, status::kOk);
    // (/,/,5X,'** WARNING **  ','PILE GROUPS',I5,' AND',I5,' OF PILE PROPERTY',I3,
    // ' HAVE THEIR HEADS AT DIFFERENT X;',/,20X,'THE GENERATED AXIAL CURVES ... PILE GROUP',I5).
    const std::string warning =
        "     ** WARNING **  PILE GROUPS    2 AND    1 OF PILE PROPERTY  2 HAVE THEIR HEADS AT DIFFERENT X;";
    // The block ties the warning to its place: its second line, one empty line and then the
    // heading of the generated load-settlement curves, with nothing between. Pile group 2 is named
    // first because its curves are the ones used.
    expect_block(*e, {warning, blanks(20) + "THE GENERATED AXIAL CURVES OF THE PROPERTY ARE THOSE OF PILE GROUP    2",
                      "", "     LOAD-SETTLEMENT CURVES GENERATED INTERNALLY "});
    // Gives the position of the first equal line, or the number of lines when there is none. A
    // line that is absent thus counts as standing after all the others, which the comparisons
    // below have to allow for.
    auto index_of = [&e](const std::string& line) {
        return std::find(e->lines.begin(), e->lines.end(), line) - e->lines.begin();
    };
    // An absent user heading would get the largest index and fail here. An absent warning would
    // pass this comparison, but the block above has already reported it.
    EXPECT_LT(index_of("     USER DEFINED LOAD-SETTLEMENT CURVE"), index_of(warning));
    // Curves of both kinds are generated from the same two rows, so the warning could appear once
    // for each; a single occurrence is wanted.
    EXPECT_EQ(std::count(e->lines.begin(), e->lines.end(), warning), 1);
    // TABLE I: the last user point row, then at once the generated curves.
    const long table_i = index_of("     * TABLE I *   TORS. MOM. VS ANGLE ROT. ");
    const long generated = index_of("     TORQUE-ROTATION CURVES GENERATED INTERNALLY ");
    // Makes sure that the lines checked next lie in TABLE I, after its title.
    EXPECT_LT(table_i, generated);
    EXPECT_EQ(e->lines[static_cast<std::size_t>(generated - 1)], "");
    // Two lines above the heading stands the last row of the user curve, which has two points: ten
    // blanks and the point number in five columns are 14 blanks and a 2. With one empty line
    // between, there is no room left for a second warning.
    EXPECT_EQ(e->lines[static_cast<std::size_t>(generated - 2)].substr(0, 15), blanks(14) + "2");
}

}  // namespace
}  // namespace terva
