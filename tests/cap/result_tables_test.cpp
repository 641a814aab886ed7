// The pile-top summary read back from the individual-pile file, against lines written by hand
// from the layouts; an individual-pile file that it cannot read; and the pile-head results of a
// complete run against the rigid cap (physical balance and rigid-body head displacements).
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cap/cap.h"
#include "cap_fixture.h"

namespace {

using namespace cap_test;

// ------------------------------------------------------------------ records written by hand

// Two pile groups, as the printing pass writes them (records 1 to 4 in 1P G12.5 / G14.5 with
// 2 blanks after every G12.5, records 5 and 7 in E11.3, 6 and 8 in F9.2 and 2 blanks).
// Group 1 carries a head stress of 1.5E+05, which G14.5 writes in exponential form.
const std::vector<std::string> kRecords = {
    "     " "     1" "      " " 2.00000E-02  " " 0.12500      " " 0.50000      " " 2.00000E-03  " "-8.00000E-03  "
    "-4.00000E-03  ",
    "     " "     1" "      " "  2000.0      " "  3.0000      " "  12.000      " "  50.000      " " -125.00      "
    " -40.000      " "   1.50000E+05",
    "     " "     1" "      " " 2.00000E-02  " " 0.50000      " "-0.12500      " " 2.00000E-03  " "-4.00000E-03  "
    " 8.00000E-03  ",
    "     " "     1" "      " "  2000.0      " "  12.000      " " -3.0000      " "  50.000      " " -40.000      "
    "  125.00      " "   1.50000E+05",
    " " "       1" "  " "  0.100E-13" " -0.125E+00" "  0.100E-13" " -0.400E+02" " -0.600E+01" " -0.300E+01"
    "  0.100E-13" " -0.120E+03" "  0.250E+03" "  0.200E+07" "  0.150E+07" "  0.000E+00" "  0.000E+00",
    " " "    " "x(IN)" "   " "     8.00  " "     0.00  " "     8.00  " "     0.00  " "     4.00  " "     0.00  "
    "     0.00  " "     4.00  " "     8.00  " "     0.00  " "     0.00  " "     8.00  " "     8.00  ",
    " " "       1" "  " "  0.500E+00" "  0.100E-13" "  0.250E+03" "  0.200E+02" "  0.120E+02" "  0.450E+01"
    "  0.500E+02" "  0.100E-13" "  0.150E+04" "  0.200E+07" "  0.150E+07" "  0.500E+00" "  0.125E+00",
    " " "    " "x(IN)" "   " "     0.00  " "     4.00  " "     4.00  " "     8.00  " "     0.00  " "     4.00  "
    "     4.00  " "     0.00  " "     0.00  " "     0.00  " "     0.00  " "     0.00  " "     0.00  ",

    "     " "     2" "      " " 2.00000E-02  " " 0.25000      " "-0.50000      " " 3.00000E-03  " "-8.00000E-03  "
    " 4.00000E-03  ",
    "     " "     2" "      " "  2500.0      " " -3.0000      " "  12.000      " "  75.000      " " -125.00      "
    "  40.000      " "    1500.0    ",
    "     " "     2" "      " " 2.00000E-02  " "-0.50000      " "-0.25000      " " 3.00000E-03  " " 4.00000E-03  "
    " 8.00000E-03  ",
    "     " "     2" "      " "  2500.0      " "  12.000      " "  3.0000      " "  75.000      " "  40.000      "
    "  125.00      " "    1500.0    ",
    " " "       2" "  " " -0.250E+00" " -0.125E+00" " -0.500E+03" " -0.800E+02" " -0.600E+01" " -0.150E+01"
    " -0.500E+02" " -0.120E+03" "  0.500E+03" "  0.200E+07" "  0.100E+07" "  0.000E+00" "  0.500E+00",
    " " "    " "x(IN)" "   " "     4.00  " "     0.00  " "     4.00  " "     8.00  " "     4.00  " "     0.00  "
    "     4.00  " "     4.00  " "     8.00  " "     0.00  " "     0.00  " "     8.00  " "     8.00  ",
    " " "       2" "  " "  0.750E+00" "  0.500E+00" "  0.125E+03" "  0.200E+02" "  0.250E+02" "  0.450E+01"
    "  0.250E+02" "  0.100E-13" "  0.300E+04" "  0.200E+07" "  0.150E+07" "  0.750E+00" "  0.625E-01",
    " " "    " "x(IN)" "   " "     0.00  " "     0.00  " "     4.00  " "     8.00  " "     0.00  " "     4.00  "
    "     4.00  " "     0.00  " "     0.00  " "     0.00  " "     0.00  " "     0.00  " "     0.00  ",
};

// Ends each record with a newline, the last one included, so dropping one element of the vector
// takes exactly one whole record out of the text.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

// A context of two pile groups in English units with its files in memory.
struct SummaryContext {
    // The context sits on the heap, while its file entries point at the strings of this object.
    // The object must therefore stay where it was built: a move would carry the context along and
    // leave its pointers on the strings of the old object.
    std::unique_ptr<AnalysisContext> ctx = std::make_unique<AnalysisContext>();
    std::string summary, runtime, individual;
    // Copies the records into `individual`, then sets just what these tests need for the summary:
    // the units, the number of groups and three files. No input is read and no pile is analysed,
    // so what the summary prints about the piles has to come from the records.
    explicit SummaryContext(const std::string& records) : individual(records) {
        initialise_context(*ctx);
        ctx->model.units = report::unit_labels_for(1);
        // The number of groups settles how many records are expected: with 8 for each group, 2
        // groups need the 16 records of `kRecords`.
        ctx->model.groups.resize(2);
        ctx->files.summary.memory = &summary;
        ctx->files.runtime.memory = &runtime;
        ctx->files.individual_pile.memory = &individual;
    }
};

// Records 1 to 4 of a group feed the four pile-head tables: global displacements and reactions,
// then local ones. Records 5 and 6 feed the table of minimum values along the pile and their
// locations, records 7 and 8 the table of maximum values.
TEST(PileTopSummary, SixTablesFromTheRecordsOfTwoGroups) {
    SummaryContext s(joined(kRecords));
    // The variable can share its name with the namespace, because name lookup in front of `::`
    // passes over variables. `status::kOk` is still the constant, even in the variable's own
    // initialiser.
    int status = status::kOk;
    // The `false` asks for the layout of a load-case run, which leaves the last two of the 13
    // columns of records 5 to 8 unprinted. The combinations test passes `true` and gets them.
    write_pile_top_summary(s.ctx->model, s.ctx->files, false, status);
    ASSERT_EQ(status, status::kOk) << s.runtime;

    // Rows: 5 blanks, the group in I6, 5 blanks, the values read back in 13 columns with 4
    // digits. Extremes over the groups by hand; equal values keep group 1.
    const std::string heads_asterisks =
        "      **********  ***********  ***********  ***********  ***********  ***********  ***********";
    // The reactions have the six columns of the displacements and one more for the stress, so
    // their ruler is the same text with one wider block added.
    const std::string reactions_asterisks = heads_asterisks + "  ****************";
    // Extremes go by signed value, not by size. DISP. Z is 0.5 in group 1 and -0.5 in group 2, so
    // the minimum is -0.5000 from group 2 and the maximum 0.5000 from group 1. FOR. Z is 12 in
    // both groups, so both of its extremes name group 1. The stress is 1.5E+05 against 1500, which
    // gives group 2 for the minimum and group 1 for the maximum.
    const std::vector<std::string> expected = {
        "", "", "       THE GLOBAL STRUCTURAL COORDINATE SYSTEM", "       ---------------------------------------", "",
        "       * PILE TOP DISPLACEMENTS *",
        "", "      PILE GROUP   DISP. X,IN   DISP. Y,IN   DISP. Z,IN   ROT. X,RAD   ROT. Y,RAD   ROT. Z,RAD  ",
        heads_asterisks,
        "     " "     1" "     " "   2.0000E-02" "       0.1250" "       0.5000" "   2.0000E-03" "  -8.0000E-03" "  -4.0000E-03" " ",
        "     " "     2" "     " "   2.0000E-02" "       0.2500" "      -0.5000" "   3.0000E-03" "  -8.0000E-03" "   4.0000E-03" " ",
        "     ",
        "     " "  MINIMUM  " "   2.0000E-02" "       0.1250" "      -0.5000" "   2.0000E-03" "  -8.0000E-03" "  -4.0000E-03" " ",
        "     " "  Pile N. " "    " "     1       " "     1       " "     2       " "     1       " "     1       " "     1       ",
        "     " "  MAXIMUM  " "   2.0000E-02" "       0.2500" "       0.5000" "   3.0000E-03" "  -8.0000E-03" "   4.0000E-03" " ",
        "     " "  Pile N. " "    " "     1       " "     2       " "     1       " "     2       " "     1       " "     2       ",
        "", "       * PILE TOP REACTIONS *",
        "", "      PILE GROUP   FOR. X,LBS   FOR. Y,LBS   FOR. Z,LBS MOM X,LBS-IN MOM Y,LBS-IN MOM Z,LBS-IN  STRESS,LBS/IN**2",
        reactions_asterisks,
        // The stress 1.5E+05 keeps its full value.
        "     " "     1" "     " "       2000.0" "       3.0000" "       12.000" "       50.000" "      -125.00" "      -40.000" "   1.5000E+05" " ",
        "     " "     2" "     " "       2500.0" "      -3.0000" "       12.000" "       75.000" "      -125.00" "       40.000" "       1500.0" " ",
        "     ",
        "     " "  MINIMUM  " "       2000.0" "      -3.0000" "       12.000" "       50.000" "      -125.00" "      -40.000" "       1500.0" " ",
        "     " "  Pile N. " "    " "     1       " "     2       " "     1       " "     1       " "     1       " "     1       " "      2",
        "     " "  MAXIMUM  " "       2500.0" "       3.0000" "       12.000" "       75.000" "      -125.00" "       40.000" "   1.5000E+05" " ",
        "     " "  Pile N. " "    " "     2       " "     1       " "     1       " "     2       " "     1       " "     2       " "      1",
        "", "", "       THE PILE COORDINATE SYSTEM (LOCAL AXES)", "       ---------------------------------------", "",
        "       * PILE TOP DISPLACEMENTS *",
        "", "      PILE GROUP   DISP. x,IN   DISP. y,IN   DISP. z,IN   ROT. x,RAD   ROT. y,RAD   ROT. z,RAD  ",
        heads_asterisks,
        "     " "     1" "     " "   2.0000E-02" "       0.5000" "      -0.1250" "   2.0000E-03" "  -4.0000E-03" "   8.0000E-03" " ",
        "     " "     2" "     " "   2.0000E-02" "      -0.5000" "      -0.2500" "   3.0000E-03" "   4.0000E-03" "   8.0000E-03" " ",
        "     ",
        "     " "  MINIMUM  " "   2.0000E-02" "      -0.5000" "      -0.2500" "   2.0000E-03" "  -4.0000E-03" "   8.0000E-03" " ",
        "     " "  Pile N. " "    " "     1       " "     2       " "     2       " "     1       " "     1       " "     1       ",
        "     " "  MAXIMUM  " "   2.0000E-02" "       0.5000" "      -0.1250" "   3.0000E-03" "   4.0000E-03" "   8.0000E-03" " ",
        "     " "  Pile N. " "    " "     1       " "     1       " "     1       " "     2       " "     2       " "     1       ",
        "", "       * PILE TOP REACTIONS *",
        "", "      PILE GROUP   AXIAL,LBS    LAT. y,LBS   LAT. z,LBS MOM x,LBS-IN MOM y,LBS-IN MOM z,LBS-IN  STRESS,LBS/IN**2",
        reactions_asterisks,
        "     " "     1" "     " "       2000.0" "       12.000" "      -3.0000" "       50.000" "      -40.000" "       125.00" "   1.5000E+05" " ",
        "     " "     2" "     " "       2500.0" "       12.000" "       3.0000" "       75.000" "       40.000" "       125.00" "       1500.0" " ",
        "     ",
        "     " "  MINIMUM  " "       2000.0" "       12.000" "      -3.0000" "       50.000" "      -40.000" "       125.00" "       1500.0" " ",
        "     " "  Pile N. " "    " "     1       " "     1       " "     1       " "     1       " "     1       " "     1       " "      2",
        "     " "  MAXIMUM  " "       2500.0" "       12.000" "       3.0000" "       75.000" "       40.000" "       125.00" "   1.5000E+05" " ",
        "     " "  Pile N. " "    " "     2       " "     1       " "     2       " "     2       " "     2       " "     1       " "      1",
        "", "       * EFFECTS FOR LATERALLY LOADED PILE *   ",
        // A load-case run: the first 11 of the 13 columns. Value rows: 1 blank, the group in
        // I8, 1 blank, 12 columns with 4 digits; location rows after the record's label.
        "", "       * MINIMUM VALUES AND LOCATIONS *",
        "",
        "     PILE         DEFLECTION            BENDING MOMENT            SHEAR FORCE            SOIL REACTION         TOTAL"
        "      FLEXURAL RIGIDITY   ",
        "               y-DIR       z-DIR       z-DIR       y-DIR       y-DIR       z-DIR       y-DIR       z-DIR      STRESS"
        "       z-DIR       y-DIR  ",
        "                IN          IN        LBS-IN      LBS-IN        LBS         LBS       LBS/IN      LBS/IN     LBS/IN**2"
        "   LBS-IN**2   LBS-IN**2",
        "     *****  **********  **********  **********  **********  **********  **********  **********  **********  **********"
        "  **********  **********",
        " " "       1" " " "  1.0000E-14" "     -0.1250" "  1.0000E-14" "     -40.000" "     -6.0000" "     -3.0000"
        "  1.0000E-14" "     -120.00" "      250.00" "  2.0000E+06" "  1.5000E+06" " ",
        "     " "x(IN)" "      8.0000" "      0.0000" "      8.0000" "      0.0000" "      4.0000" "      0.0000"
        "      0.0000" "      4.0000" "      8.0000" "      0.0000" "      0.0000" " ",
        " " "       2" " " "     -0.2500" "     -0.1250" "     -500.00" "     -80.000" "     -6.0000" "     -1.5000"
        "     -50.000" "     -120.00" "      500.00" "  2.0000E+06" "  1.0000E+06" " ",
        "     " "x(IN)" "      4.0000" "      0.0000" "      4.0000" "      8.0000" "      4.0000" "      0.0000"
        "      4.0000" "      4.0000" "      8.0000" "      0.0000" "      0.0000" " ",
        "     ",
        "      Min." "     -0.2500" "     -0.1250" "     -500.00" "     -80.000" "     -6.0000" "     -3.0000"
        "     -50.000" "     -120.00" "      250.00" "  2.0000E+06" "  1.0000E+06" " ",
        "   " "Pile N. " " " "     2      " "     1      " "     2      " "     2      " "     1      " "     1      "
        "     2      " "     1      " "     1      " "     1      " "     2      ",
        "", "       * MAXIMUM VALUES AND LOCATIONS *",
        "",
        "     PILE         DEFLECTION            BENDING MOMENT            SHEAR FORCE            SOIL REACTION         TOTAL"
        "      FLEXURAL RIGIDITY   ",
        "               y-DIR       z-DIR       z-DIR       y-DIR       y-DIR       z-DIR       y-DIR       z-DIR      STRESS"
        "       z-DIR       y-DIR  ",
        "                IN          IN        LBS-IN      LBS-IN        LBS         LBS       LBS/IN      LBS/IN     LBS/IN**2"
        "   LBS-IN**2   LBS-IN**2",
        "     *****  **********  **********  **********  **********  **********  **********  **********  **********  **********"
        "  **********  **********",
        " " "       1" " " "      0.5000" "  1.0000E-14" "      250.00" "      20.000" "      12.000" "      4.5000"
        "      50.000" "  1.0000E-14" "      1500.0" "  2.0000E+06" "  1.5000E+06" " ",
        "     " "x(IN)" "      0.0000" "      4.0000" "      4.0000" "      8.0000" "      0.0000" "      4.0000"
        "      4.0000" "      0.0000" "      0.0000" "      0.0000" "      0.0000" " ",
        " " "       2" " " "      0.7500" "      0.5000" "      125.00" "      20.000" "      25.000" "      4.5000"
        "      25.000" "  1.0000E-14" "      3000.0" "  2.0000E+06" "  1.5000E+06" " ",
        "     " "x(IN)" "      0.0000" "      0.0000" "      4.0000" "      8.0000" "      0.0000" "      4.0000"
        "      4.0000" "      0.0000" "      0.0000" "      0.0000" "      0.0000" " ",
        "     ",
        "      Max." "      0.7500" "      0.5000" "      250.00" "      20.000" "      25.000" "      4.5000"
        "      50.000" "  1.0000E-14" "      3000.0" "  2.0000E+06" "  1.5000E+06" " ",
        "   " "Pile N. " " " "     2      " "     2      " "     1      " "     1      " "     2      " "     1      "
        "     1      " "     1      " "     2      " "     1      " "     1      ",
    };
    // The whole file is compared, blank lines and trailing blanks included, so a change to the
    // spacing of any table shows up here. The combinations test picks its rows by index and
    // depends on the same sequence of lines.
    EXPECT_EQ(lines_of(s.summary), expected);
}

// Runs the same records through the other layout. The line count is checked with an assertion that
// ends the test, because the fixed indices used after it would otherwise reach past the end of a
// shorter summary.
TEST(PileTopSummary, CombinationsShowTheDemandCapacityColumnsAlongThePiles) {
    SummaryContext s(joined(kRecords));
    int status = status::kOk;
    write_pile_top_summary(s.ctx->model, s.ctx->files, true, status);
    ASSERT_EQ(status, status::kOk) << s.runtime;
    const std::vector<std::string> lines = lines_of(s.summary);
    // The head tables are the same; along the piles every row gains the two ratios.
    ASSERT_EQ(lines.size(), 86u);
    // The four head tables fill indices 0 to 55 and the title of the along-pile tables 56 and 57.
    // The minimum and maximum tables then take 14 lines each, which gives 56 + 2 + 28 = 86. Index
    // 61 is thus the first heading line of the minimum table, 65 the row of group 1, and 71 and 85
    // the closing group rows of the two tables.
    EXPECT_EQ(lines[61],
              "     PILE         DEFLECTION            BENDING MOMENT            SHEAR FORCE            SOIL REACTION         TOTAL"
              "      FLEXURAL RIGIDITY         DEMAND/CAPACITY   ");
    // The two added values come from the end of record 5 of group 1, where both are 0.000E+00. The
    // 11 values before them are those of the load-case layout, so the wider row only grows on the
    // right.
    EXPECT_EQ(lines[65], " " "       1" " " "  1.0000E-14" "     -0.1250" "  1.0000E-14" "     -40.000" "     -6.0000"
                         "     -3.0000" "  1.0000E-14" "     -120.00" "      250.00" "  2.0000E+06" "  1.5000E+06"
                         "      0.0000" "      0.0000" " ");
    // The minimum ratios tie at 0 in both groups (group 1); group 2 holds the largest
    // bending ratio, group 1 the largest shear ratio.
    EXPECT_EQ(lines[71], "   " "Pile N. " " " "     2      " "     1      " "     2      " "     2      " "     1      "
                         "     1      " "     2      " "     1      " "     1      " "     1      " "     2      "
                         "     1      " "     1      ");
    // The last two entries are the ratios. For the maximum, the first is 0.5 in group 1 against
    // 0.75 in group 2, so group 2 is named, and the second is 0.125 against 0.0625, so group 1 is
    // named. In the minimum row above, the first is 0 in both groups and the second 0 against 0.5,
    // so group 1 is named twice.
    EXPECT_EQ(lines[85], "   " "Pile N. " " " "     2      " "     2      " "     1      " "     1      " "     2      "
                         "     1      " "     1      " "     1      " "     2      " "     1      " "     1      "
                         "     2      " "     1      ");
}

// Each case spoils one thing and expects its own status and reason. The three cases held in memory
// leave the eight records of group 1 intact and spoil group 2, which shows that no table of group
// 1 gets out before the fault is found.
TEST(PileTopSummary, AnIndividualPileFileItCannotReadStopsTheSummary) {
    // Leaves out the sixteenth record, which is record 8 of group 2, the place that the expected
    // message names.
    std::vector<std::string> short_file(kRecords.begin(), kRecords.end() - 1);
    std::vector<std::string> letters = kRecords;
    // Index 9 is the second record of group 2, since group 1 takes indices 0 to 7. Its first value
    // starts after 5 blanks, 6 columns of group number and 6 blanks, that is at column 17, and is
    // 12 wide. The replacement has the same width, so the fields after it stay in their columns
    // and only the content is at fault.
    letters[9].replace(17, 12, "  ABCDEF    ");
    std::vector<std::string> other_group = kRecords;
    // Index 8 is the first record of group 2, and columns 5 to 10 hold its group number. With 3
    // written there the record is still readable as numbers but belongs to the wrong group. The
    // message names group 2, the group expected at that place, and not the 3 found in it.
    other_group[8].replace(5, 6, "     3");
    struct Row {
        const char* name;
        std::string records;
        // When false, the memory buffer is taken away and the file has to be opened by its name;
        // `records` then plays no part in the outcome.
        bool in_memory;
        int status;
        // The part of the message that the summary and the runtime file share. Their different
        // openings are added where the two texts are compared.
        std::string reason;
    };
    const Row rows[] = {
        {"file that cannot be reopened", "", false, status::kIndividualPileUnreadable,
         "the individual-pile file '/nonexistent/terva.ind' (line 15 of the file list) cannot be reopened for reading"},
        {"one record short", joined(short_file), true, status::kIndividualPileShort,
         "the individual-pile file ends before record 8 of pile group 2; it needs 8 records for each of the 2 pile "
         "groups"},
        {"a value that is not a number", joined(letters), true, status::kIndividualPileMalformed,
         "the individual-pile file cannot be read back at record 2 of pile group 2"},
        {"records of another group", joined(other_group), true, status::kIndividualPileMalformed,
         "the individual-pile file cannot be read back at record 1 of pile group 2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new context for each row keeps the messages of one case out of the files of the next,
        // which matters because both files are compared whole.
        SummaryContext s(row.records);
        if (!row.in_memory) {
            s.ctx->files.individual_pile.memory = nullptr;
            s.ctx->files.names[kFileListLines - 1] = "/nonexistent/terva.ind";
        }
        int status = status::kOk;
        write_pile_top_summary(s.ctx->model, s.ctx->files, false, status);
        // The status tells the three kinds of fault apart: a file that cannot be opened, one that
        // ends too early, and one whose content does not fit. The last two rows share a status and
        // differ only in the record they name.
        EXPECT_EQ(status, row.status);
        // Nothing of the file is printed: the summary holds the message alone.
        EXPECT_EQ(lines_of(s.summary), (std::vector<std::string>{"", "", "     **** FATAL ERROR ****",
                                                                 "     THE PILE-TOP SUMMARY CANNOT BE FORMED: " + row.reason}));
        // The runtime file gets the same reason on a single line with a lower-case opening, while
        // the summary spreads it over a banner and a message line. A change to the wording of a
        // reason has to reach both files to pass.
        EXPECT_EQ(lines_of(s.runtime),
                  std::vector<std::string>{"     *** ERROR: the pile-top summary cannot be formed: " + row.reason});
    }
}

TEST(PileTopSummary, ARunWithoutAnIndividualPileFileEndsTheAnalysis) {
    // The file list names no individual-pile file: the printing pass has nowhere to write its
    // records, so the analysis ends before the first run's tables, as for any file of the set
    // that cannot be opened.
    auto a = std::make_unique<Analysis>();
    // The files are attached by hand here, so that one of them can be left out: seven entries get
    // a buffer and `individual_pile` gets none.
    AnalysisContext& ctx = *a->ctx;
    ctx.files.report.memory = &a->report;
    ctx.files.summary.memory = &a->summary;
    ctx.files.runtime.memory = &a->runtime;
    ctx.files.status.memory = &a->status_file;
    ctx.files.results.memory = &a->results;
    ctx.files.plot.memory = &a->plot;
    ctx.files.axial.memory = &a->axial;
    // The buffers are attached before this call, whereas `SummaryContext` attaches them after it.
    // The checks on the runtime text further down hold only if the pointers survive the
    // initialisation.
    initialise_context(ctx);
    // Two load cases are needed for the checks at the end: the runtime text is searched for case 1
    // of 2 being finished, and the report for the start of case 2.
    const std::string input = linear_group_input({LinearPile{}}, {LinearCase{.py = 100.0}, LinearCase{.py = 50.0}});
    read_input_data(ctx.model, ctx.files, input, a->status);
    // The input has to be read without a fault, so that the failure checked below can only come
    // from the analysis itself.
    ASSERT_EQ(a->status, status::kOk);
    ::testing::internal::CaptureStderr();
    // Standard error is captured around the run and its text dropped, which keeps the expected
    // failure out of the test output. No assertion that leaves the test may stand between the two
    // capture calls, because GoogleTest allows one such capture at a time and an open one would
    // break the next.
    run::analyse_input(ctx, a->status);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(a->status, status::kFileOpenFailed);
    EXPECT_NE(a->runtime.find("cannot open the individual-pile file '' (line 15 of the file list)"), std::string::npos);
    // Together with the next check this fixes where the run stops: case 1 is not reported as
    // finished and case 2 is not begun.
    EXPECT_EQ(a->runtime.find("ANALYSIS FOR LOAD CASE   1/  2 FINISHED"), std::string::npos);
    EXPECT_EQ(a->report.find("LOAD CASE :     2"), std::string::npos);
}

// ------------------------------------------------------------------ a complete run

// The 13 numbers of the results data line after `heading` within pile group `g`.
std::array<double, 13> head_line(const std::string& results, int g, const std::string& heading) {
    const std::vector<std::string> lines = lines_of(results);
    char group[32];
    // Lines are matched whole, so the number must be padded as in the file: group 1 is written
    // with five blanks before the 1. The buffer holds the 14 characters of the text, any `int` and
    // the closing zero.
    std::snprintf(group, sizeof group, "* PILE GROUP *%6d", g);
    // One index serves both searches. The second goes on from the line where the first stopped, so
    // the same heading under an earlier group is passed over.
    std::size_t i = 0;
    while (i < lines.size() && lines[i] != group) ++i;
    while (i < lines.size() && lines[i] != heading) ++i;
    std::array<double, 13> v{};
    if (i + 1 >= lines.size()) return v;
    std::istringstream in(lines[i + 1]);
    // If the line holds fewer than 13 numbers, the first failed read stores 0 and the later ones
    // leave their zeros untouched, so the missing places read as 0.
    for (double& x : v) in >> x;
    return v;
}

// Checks the solution through its printed results, by two laws that do not depend on how it was
// found: the forces on the heads must balance the load, and the heads must move as points of one
// rigid body.
TEST(PileHeadResults, ForcesOnThePilesBalanceTheCapLoadAndHeadsMoveWithTheCap) {
    // Two battered piles and a vertical one under a load in all six components.
    const std::vector<LinearPile> piles = {
        {.y = 4.0, .z = 1.0, .alpha = 0.0, .beta = 75.0},
        {.y = -4.0, .z = 2.0, .alpha = 150.0, .beta = 80.0},
        {.y = 1.0, .z = -3.0},
    };
    // With all six components non-zero, a wrong sign or a swapped axis in one of them cannot hide
    // behind a zero.
    const LinearCase load{.px = 60.0, .py = 10.0, .pz = -8.0, .mx = 30.0, .my = -50.0, .mz = 40.0};
    auto a = analyse(linear_group_input(piles, {load}));
    ASSERT_EQ(a->status, status::kOk);
    ASSERT_EQ(a->ctx->cap_state.outcome, RunOutcome::completed);
    // Places 0 to 2 are the translations of the cap at the origin and 3 to 5 its rotations, which
    // is how the head displacements are formed from them below.
    const Vector6& u = a->ctx->cap_state.cap_disp;
    const std::string global = "       * PILE TOP DISP. AND REACT. GLOBAL";
    const std::string local = "       * PILE TOP DISP. AND REACT. LOCAL";

    // The printed forces are those the cap applies to the pile heads; moved to the origin
    // (M + r x F, r the head at x = 0) they sum to the applied load.
    std::array<double, 6> sum{};
    for (int g = 1; g <= 3; ++g) {
        SCOPED_TRACE("pile group " + std::to_string(g));
        const LinearPile& p = piles[static_cast<std::size_t>(g) - 1];
        const std::array<double, 13> gl = head_line(a->results, g, global);
        const std::array<double, 13> lo = head_line(a->results, g, local);
        const double fx = gl[6], fy = gl[7], fz = gl[8];
        sum[0] += fx;
        sum[1] += fy;
        sum[2] += fz;
        // With r = (0, y, z) the product r x F is (y fz - z fy, z fx, -y fx). Pile 1, at y = 4 and
        // z = 1, thus adds 4 fz - fy to the moment about x, fx to the one about y and -4 fx to the
        // one about z.
        sum[3] += gl[9] + p.y * fz - p.z * fy;
        sum[4] += gl[10] + p.z * fx;
        sum[5] += gl[11] - p.y * fx;

        // A rigid cap: the head translation is u + theta x r, the head rotation the cap's.
        const double head[6] = {u[0] + u[4] * p.z - u[5] * p.y, u[1] - u[3] * p.z, u[2] + u[3] * p.y, u[3], u[4], u[5]};
        // All six components, the rotations too, are held to a band scaled by the x translation of
        // the cap. The added 1e-12 keeps the band open should that translation come close to zero.
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(gl[i], head[i], 1e-7 * std::abs(u[0]) + 1e-12) << "component " << i;

        // The axial displacement is the head translation along the pile axis, whose direction
        // cosines are (sin beta, cos alpha cos beta, sin alpha cos beta); the lengths of the
        // translations, the rotations and the forces are those of the global vectors.
        const double al = p.alpha * std::numbers::pi / 180.0;
        const double be = p.beta * std::numbers::pi / 180.0;
        // The three cosines have length 1, so the dot product below is a true length along the
        // pile. An angle beta of 90 degrees gives (1, 0, 0), a vertical pile; pile 1, with alpha 0
        // and beta 75, gives about (0.966, 0.259, 0).
        const double axis[3] = {std::sin(be), std::cos(al) * std::cos(be), std::sin(al) * std::cos(be)};
        EXPECT_NEAR(lo[0], axis[0] * gl[0] + axis[1] * gl[1] + axis[2] * gl[2], 1e-7 * std::abs(gl[0]));
        // The starts of the four triples: translation, rotation, force and moment. Turning the
        // axes keeps the length of a vector, so this check holds whatever directions the local y
        // and z axes take across the pile.
        for (int first : {0, 3, 6, 9}) {
            EXPECT_NEAR(std::hypot(lo[first], lo[first + 1], lo[first + 2]), std::hypot(gl[first], gl[first + 1], gl[first + 2]),
                        1e-7 * std::hypot(gl[first], gl[first + 1], gl[first + 2]));
        }
        EXPECT_EQ(lo[12], gl[12]);  // the head stress
    }
    const double applied[6] = {load.px, load.py, load.pz, load.mx, load.my, load.mz};
    // The band is 6e-5 for forces and moments alike, with 60 the largest component of the load.
    // The printed forces are rounded, so an exact sum cannot be asked for.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(sum[i], applied[i], 1e-6 * 60.0) << "component " << i;

    // The individual-pile file holds the run's eight records per group, and the summary reads
    // them back: its first row is pile group 1's global displacements to 4 digits.
    EXPECT_EQ(lines_of(a->individual).size(), 24u);
    const std::vector<std::string> summary = lines_of(a->summary);
    // The same title also stands over the local table further down. The search stops at the first
    // one, which is the global table that the comparison needs.
    std::size_t i = 0;
    while (i < summary.size() && summary[i] != "       * PILE TOP DISPLACEMENTS *") ++i;
    // The row of group 1 stands four lines below the title, after a blank line, the column heads
    // and the asterisks. This also stops the test when the title was not found, since the index
    // then equals the number of lines.
    ASSERT_LT(i + 4, summary.size());
    std::istringstream row(summary[i + 4]);
    int group = 0;
    double first = 0.0;
    row >> group >> first;
    EXPECT_EQ(group, 1);
    // The summary rounds to 4 decimals in exponential form. A value printed as 2.0000E-02 can be
    // off by 5e-7, and the band allows 5e-5 x 0.02 = 1e-6.
    EXPECT_NEAR(first, head_line(a->results, 1, global)[0], 5e-5 * std::abs(first));
}

}  // namespace
