// Field-writing helpers, free-format output and unit labels.
#include <gtest/gtest.h>

#include <string>

#include "report/report.h"

namespace terva::report {
namespace {

// Checks the helpers that print one field at a time, the free-format writer and the unit labels
// against exact text. The field helpers append to an open line and end_report_line closes it, so a
// test can chain several calls on one file and compare the finished row. The unit labels are first
// compared one by one, blanks included, and then joined through a layout into the units of a
// stress and a moment.
struct MemoryFile {
    std::string text;
    TextFile file;
    // Points at this object's own string; a copy of the struct would go on writing into the
    // original's text.
    MemoryFile() { file.memory = &text; }
};

TEST(ReportRealField, ChoosesTheFormByMagnitude) {
    struct Case {
        int width, digits;
        double value;
        const char* expected;
        const char* why;
    };
    // In the fixed form the decimals are digits minus k: 12345.6 has k = 4 and gets 5 - 4 = 1
    // decimal, while 0.05 has k = -2 and gets 5 + 2 = 7.
    const Case cases[] = {
        // The stated examples for digits 5, width 13.
        {13, 5, 5.0, "      5.00000", "stated: k = 0, F13.5"},
        {13, 5, 12345.6, "      12345.6", "stated: k = 4, F13.1"},
        {13, 5, 0.05, "    0.0500000", "stated: log10 = -1.3 -> -1, negative so k = -2, F13.7"},
        {13, 5, 1.0e6, "  1.00000E+06", "stated: >= 10**5, 1PE13.5"},
        {13, 5, 99999.0, "      99999.0", "stated edge: below 10**5, F13.1"},
        {13, 5, 100000.0, "  1.00000E+05", "stated edge: 10**5, 1PE13.5"},
        {13, 5, 0.011, "    0.0110000", "stated edge: above 10**-2, k = -2, seven decimals"},
        {13, 5, 0.001, "  1.00000E-03", "stated edge: <= 10**-2, 1PE13.5"},
        {13, 5, -0.0, "      0.00000", "stated edge: zero form without sign"},
        {13, 5, 1.0e-60, "      0.00000", "stated edge: below 1e-50 prints zero"},
        {13, 5, -1.0e-60, "      0.00000", "below 1e-50 in magnitude, sign dropped"},
        {13, 5, -12345.6, "     -12345.6", "as 12345.6 with its sign"},
        {13, 5, 0.5, "      0.50000", "log10 = -0.3 truncates to 0, not negative: k = 0, F13.5"},
        // digits 8: 0.0005 > 10**-5, log10 = -3.3 -> -3 -> k = -4, d = 12 > 10: 1PE16.8.
        {16, 8, 0.0005, "  5.00000000E-04", "hand: decimals beyond digits + 2"},
        {5, 5, 12345.6, "*****", "F5.1 needs 7 columns: asterisks, never a wider field"},
        {12, 4, 1.5, "      1.5000", "hand: k = 0, F12.4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new file for each case keeps the fields apart, since the helper adds no line end.
        MemoryFile out;
        write_real_field(out.file, c.width, c.digits, c.value);
        EXPECT_EQ(out.text, c.expected);
    }
}

TEST(ReportFieldHelpers, IntegersBlanksAndRowEnd) {
    MemoryFile out;
    write_int_field(out.file, 5, 42);
    write_int_field(out.file, 4, -7);
    write_int_field(out.file, 2, 123);  // three digits in two columns
    write_blanks(out.file, 3);
    // Zero and negative counts add nothing. The four blanks at the end of the expected line are
    // the three asked for above and the one that end_report_line puts before the line end.
    write_blanks(out.file, 0);
    write_blanks(out.file, -2);
    end_report_line(out.file);
    EXPECT_EQ(out.text, "   42  -7**    \n");
}

TEST(ReportFieldHelpers, NumberLine) {
    // Margin 3, width 13, 4 digits: 0.25 -> k = 0, F13.4; 1234.5 -> k = 3, F13.1;
    // 12345.0 >= 10**4 -> 1PE13.4; then the one trailing blank.
    MemoryFile out;
    write_blanks(out.file, 3);
    // The upper limit of the fixed form moves with the digits: 12345.0 turns exponential here at 4
    // digits, whereas 12345.6 stays fixed at 5 digits.
    for (double v : {0.25, 1234.5, 12345.0}) write_real_field(out.file, 13, 4, v);
    end_report_line(out.file);
    EXPECT_EQ(out.text, "          0.2500       1234.5   1.2345E+04 \n");
}

TEST(ReportFreeFormat, LeadingBlankAndOneFormPerKind) {
    MemoryFile out;
    // The text brings four blanks of its own, and the blank that starts each record makes five.
    write_free(out.file, {"    ANALYSIS COMPLETED"});
    // I12 of 5: eleven blanks and 5; 1PE24.15E3 of 1234.56: 1.234560000000000E+003 in 24 columns.
    write_free(out.file, {"N =", 5, 1234.56});
    // One blank also separates neighbouring values. The 5 has twelve blanks before it, one more
    // than I12 gives, and the real has three, one more than its 22 characters leave in 24 columns.
    EXPECT_EQ(out.text,
              "     ANALYSIS COMPLETED\n"
              " N =            5   1.234560000000000E+003\n");
}

TEST(ReportUnitLabels, ThreeSystems) {
    struct Case {
        int system;
        const char *length_label, *force_wide, *length_short, *force, *word;
    };
    // The labels are padded on the left to fixed widths: three and two characters for the length,
    // four and three for the force. Layouts with A3 and A2 rely on these widths to keep their
    // columns.
    const Case cases[] = {
        {1, " IN", " LBS", "IN", "LBS", "ENGL"},
        {2, "  M", "  KN", " M", " KN", "METR"},
        {3, "  L", "   F", " L", "  F", "OPEN"},
        {0, "  L", "   F", " L", "  F", "OPEN"},  // any value other than 1 or 2: free units
        {7, "  L", "   F", " L", "  F", "OPEN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        const UnitLabels u = unit_labels_for(c.system);
        EXPECT_EQ(u.length_label, c.length_label);
        EXPECT_EQ(u.force_label_wide, c.force_wide);
        EXPECT_EQ(u.length_short, c.length_short);
        EXPECT_EQ(u.force_label, c.force);
        EXPECT_EQ(u.cube, "3  ");
        EXPECT_EQ(units_word(c.system), c.word);
    }
}

TEST(ReportUnitLabels, ComposeUnitsThroughLayouts) {
    // A stress is A3,A1,A2,A2,A1 of force, slash, length, power, square; a moment A3,A1,A2.
    static const Layout kStress("(A3,A1,A2,A2,A1,1X,A3,A1,A2)");
    const UnitLabels u = unit_labels_for(1);
    MemoryFile out;
    // Eight items for eight data descriptors, in the same order. One item more would restart the
    // list on a new line, and one fewer would cut the moment's unit short.
    write(out.file, kStress, u.force_label, u.slash, u.length_short, u.power, u.square, u.force_label, u.dash,
          u.length_short);
    EXPECT_EQ(out.text, "LBS/IN**2 LBS-IN\n");
}

}  // namespace
}  // namespace terva::report
