// The layout formatter against hand-written lines: descriptor rules, statement structure and
// the handling of bad layouts and mismatched items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/report.h"

namespace terva::report {
namespace {

// An output file that collects its text in memory.
struct MemoryFile {
    std::string text;
    TextFile file;
    MemoryFile() { file.memory = &text; }
};

std::string written(std::string_view notation, std::vector<Item> items) {
    const Layout layout(unchecked_notation, notation);
    EXPECT_TRUE(layout.valid()) << notation;
    MemoryFile out;
    write(out.file, layout, std::span<const Item>(items));
    return out.text;
}

struct Case {
    const char* what;  // what the row checks and where its expected text comes from
    const char* notation;
    std::vector<Item> items;
    const char* expected;
};

TEST(ReportLayout, WritesStatementsAsTheDescriptorsSay) {
    const Case cases[] = {
        // 1234.56 under 1P: one digit before the point, four after: 1.2346E+03 (the stated example).
        {"1PE10.4 worked example", "(1PE10.4)", {1234.56}, "1.2346E+03\n"},
        // D as E with the letter D: -1.23456E+03 rounded to 1 + 4 digits.
        {"1PD12.4", "(1P,D12.4)", {-1234.56}, " -1.2346D+03\n"},
        // Cap dimensions: G fixed form in w-4 = 8 columns with 4 significant digits and four
        // blanks (120.0, 36.00); 0.05 < 0.1 takes the exponential form, scaled by 1P: 5.0000E-02.
        {"G fixed and exponential forms under 1P",
         "(/,5X,'LENGTH,YY    ( ',A2,' ) = ',1P,G12.4,'   ',/,5X,'WIDTH, ZZ    ( ',A2,' ) = ',G12.4,'   ',/,"
         "5X,'THICKNESS,XX ( ',A2,' ) = ',G12.4)",
         {"IN", 120.0, "IN", 0.05, "IN", 36.0},
         "\n"
         "     LENGTH,YY    ( IN ) =    120.0       \n"
         "     WIDTH, ZZ    ( IN ) =   5.0000E-02   \n"
         "     THICKNESS,XX ( IN ) =    36.00    \n"},
        // G of zero: d-1 = 4 decimals in 8 columns, four blanks.
        {"G of zero", "(G12.5)", {0.0}, "  0.0000    \n"},
        // I2.2 pads with a leading zero: 9 -> 09, 7 -> 07.
        {"I2.2", "(I2.2,':',I2.2)", {9, 7}, "09:07\n"},
        // The distributed-load row: 5X, I4, 3X, A6, three times I8 and 2X, 4X; $ keeps the line open.
        {"table row ending with $", "(5X,I4,3X,A6,3(I8,2X),4X,$)", {1, "GLOBAL", 1, 10, 1},
         "        1   GLOBAL       1        10         1      "},
        // No items: the literal before the colon is written, the line is ended.
        {"colon with no items", "(/,5X,'USER DEFINED LOAD-SETTLEMENT CURVE',:)", {},
         "\n     USER DEFINED LOAD-SETTLEMENT CURVE\n"},
        {"colon stops before a literal", "(I3,:,' MORE')", {1}, "  1\n"},
        {"colon passes with items left", "(I3,:,' MORE',I2)", {1, 2}, "  1 MORE 2\n"},
        // No item for I5: the literal after it is not written.
        {"output stops at a data descriptor without item", "(/,5X,'LOAD CASE    : ',I5,' END')", {},
         "\n     LOAD CASE    : \n"},
        // Five items: R 1-- 2-- . then reversion to 2(I1,2('-')): 3--4--. and 5-- (no item for I1).
        {"reversion to the last top-level group", "('R',2(I1,2('-')),'.')", {1, 2, 3, 4, 5},
         "R1--2--.\n3--4--.\n5--\n"},
        // Without a group the list restarts from its beginning, 1P included.
        {"reversion to the beginning", "(1PE10.3)", {1.5, -2.5}, " 1.500E+00\n-2.500E+00\n"},
        {"n(...) nested groups", "(2(2(I1),'/'))", {1, 2, 3, 4}, "12/34/\n"},
        {"repeated literal", "(2X,5('-'))", {}, "  -----\n"},
        {"n/ ends n lines", "('a',3/,'b')", {}, "a\n\n\nb\n"},
        {"doubled quotes", "('It''s',1X,\"say \"\"hi\"\"\")", {}, "It's say \"hi\"\n"},
        // A4 of a shorter text: preceded by blanks; of a longer one: its first four characters.
        {"A shorter and longer", "(A4,'!',A4,'!',A)", {"ab", "abcdef", "whole"}, "  ab!abcd!whole\n"},
        // 1234 needs 4 columns of I3; 1234.50 needs 7 of F6.2; 0.100E+06 needs 9 of E8.3.
        {"overflow to asterisks", "(I3,F6.2,E8.3)", {1234, 1234.5, 1.0e5}, "*****************\n"},
        {"blanks and lower case", "( 2x , i3 )", {7}, "    7\n"},
        // Mismatched kinds: an integer to F prints as the real 3.00; a real to I its nearest
        // integer; a text to F and a number to A fill the field with asterisks.
        {"integer to F", "(F6.2)", {3}, "  3.00\n"},
        {"real to I", "(I4,I4)", {2.6, -2.5}, "   3  -3\n"},
        {"text to F", "(F6.2)", {"x"}, "******\n"},
        {"number to A", "(A3,A)", {7, 7}, "****\n"},
        // The list has no data descriptor: the items are never consumed, the list runs once.
        {"items but no data descriptor", "('x')", {1, 2}, "x\n"},
        // The restarted group holds no data descriptor: stop instead of looping for ever.
        {"reversion into a group without data", "(I2,2('q'))", {1, 2}, " 1qq\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(written(c.notation, c.items), c.expected);
    }
}

TEST(ReportLayout, DollarContinuesTheLineWithTheFieldHelpers) {
    // The scale-factor line of a load case: the label, then real 12.4 of 1.5, then the row end.
    // 1.5 with 4 digits: 10**-1 < 1.5 < 10**4, k = 0, so F12.4: "      1.5000".
    static const Layout kScaleFactor("(5X,'SCALE FACTOR : ',$)");
    MemoryFile out;
    write(out.file, kScaleFactor);
    write_real_field(out.file, 12, 4, 1.5);
    end_report_line(out.file);
    EXPECT_EQ(out.text, "     SCALE FACTOR :       1.5000 \n");
}

TEST(ReportLayout, RepeatedWritesReuseTheCompiledList) {
    static const Layout kRow("(5X,I5,6X,1P,3(G12.5,2X))");
    MemoryFile out;
    for (int i = 1; i <= 3; ++i) write(out.file, kRow, i, 1.0, 123456.0, -0.25);
    // G12.5: 1.0 -> F8.4 "  1.0000" + 4 blanks; 123456 >= 10**5 -> 1PE12.5 " 1.23456E+05";
    // -0.25 -> F8.5 "-0.25000" + 4 blanks.
    const std::string row = "         1        1.0000       1.23456E+05  -0.25000      \n";
    std::string expected;
    for (int i = 1; i <= 3; ++i) {
        std::string r = row;
        r[9] = static_cast<char>('0' + i);
        expected += r;
    }
    EXPECT_EQ(out.text, expected);
}

constexpr const char* kMalformed[] = {
    "",                       // empty
    "I5",                     // no parentheses
    "(I5",                    // not closed
    "(I5))",                  // text after the list
    "(Q5)",                   // unknown descriptor
    "(F5)",                   // F without decimals
    "(I2.3)",                 // more minimum digits than the field holds
    "(G5.0)",                 // G without significant digits
    "('abc)",                 // literal not closed
    "(0X)",                   // zero repeat count
    "(-2X)",                  // sign without P
    "(P,E10.3)",              // P without factor
    "(1001X)",                // repeat count beyond the limit
    "(1(1(1(1(1(1(1(1(1(I1))))))))))",  // nine nested groups, eight allowed
};

// The check made when the program is built refuses every one of them, and accepts the same
// lists once mended (the limits themselves included).
constexpr bool none_compiles() {
    for (const char* notation : kMalformed) {
        if (notation_compiles(notation)) return false;
    }
    return true;
}
static_assert(none_compiles());
static_assert(notation_compiles("(I5)") && notation_compiles("(F5.0)") && notation_compiles("(I2.2)") &&
              notation_compiles("(G5.1)") && notation_compiles("('abc')") && notation_compiles("(1000X)") &&
              notation_compiles("(-2P,E10.3)") && notation_compiles("(1(1(1(1(1(1(1(1(I1)))))))))"));

TEST(ReportLayout, RejectsMalformedNotationAndWritesNothing) {
    for (const char* notation : kMalformed) {
        SCOPED_TRACE(notation);
        const Layout layout(unchecked_notation, notation);
        EXPECT_FALSE(layout.valid());
        MemoryFile out;
        write(out.file, layout, 1, 2.0);
        EXPECT_EQ(out.text, "");
    }
}

TEST(ReportLayout, ItemColumnsAreWhereTheLayoutPutsItsItems) {
    struct Item {
        std::size_t index;
        int column, width;
    };
    struct Row {
        const char* what;
        const char* notation;
        std::size_t items;            // items asked for
        std::vector<Item> expected;  // counted by hand from the notation
    };
    const Row rows[] = {
        // 5 blanks, I6 at 5; 6 blanks and 1P (no width), the first G12.5 at 17, then every 12 + 2.
        {"repeated group", "(5X,I6,6X,1P,6(G12.5,2X))", 7, {{0, 5, 6}, {1, 17, 12}, {2, 31, 12}, {6, 87, 12}}},
        // Literals count their length: 1 + 4 + 2 ("x(") puts A2 at 7; 2 + 1 + 3 more, F9.2 at 13.
        {"literal texts", "(1X,4X,'x(',A2,')',3X,13(F9.2,2X))", 14, {{0, 7, 2}, {1, 13, 9}, {2, 24, 9}, {13, 145, 9}}},
        // A repeat count on a data descriptor: 2 + 3 x I4, then E10.3 after 1 blank at 15.
        {"repeat count", "(2X,3I4,1X,E10.3)", 4, {{0, 2, 4}, {1, 6, 4}, {2, 10, 4}, {3, 15, 10}}},
        // The second group follows the first: the seventh G12.5 at 17 + 6 x 14, then G14.5 at 101.
        {"two groups", "(5X,I6,6X,1P,3(G12.5,2X),3(G12.5,2X),G14.5)", 8, {{3, 45, 12}, {4, 59, 12}, {7, 101, 14}}},
        // Fewer items asked for than the layout holds.
        {"first items only", "(I3,I4,I5)", 2, {{0, 0, 3}, {1, 3, 4}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Layout layout(unchecked_notation, row.notation);
        std::vector<Layout::ItemColumns> found(row.items);
        ASSERT_TRUE(layout.item_columns(found));
        for (const Item& e : row.expected) {
            EXPECT_EQ(found[e.index].column, e.column) << "item " << e.index;
            EXPECT_EQ(found[e.index].width, e.width) << "item " << e.index;
        }
    }
}

TEST(ReportLayout, ItemColumnsOnlyOfTheFirstLineAndOfFixedWidths) {
    const char* rows[] = {
        "(I5,/,I5)",  // the second item is on the next line
        "(I5,A)",     // A takes the width of its text
        "(I5)",       // a single item
        "(I5",        // not a layout
    };
    for (const char* notation : rows) {
        SCOPED_TRACE(notation);
        const Layout layout(unchecked_notation, notation);
        std::vector<Layout::ItemColumns> found(2);
        EXPECT_FALSE(layout.item_columns(found));
    }
}

TEST(ReportLayout, WritesNothingToAClosedFile) {
    static const Layout kLine("('text')");
    TextFile closed;
    write(closed, kLine);
    EXPECT_FALSE(closed.write_failed);
}

}  // namespace
}  // namespace terva::report
