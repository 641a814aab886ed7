// Banner, short banner and date stamp, against lines written out by hand.
#include <gtest/gtest.h>

#include <string>

#include "report/report.h"

namespace terva::report {
namespace {

// Compares the text of the report's banner, short banner and date stamp with whole expected
// strings, so each blank and line end counts. A test points a TextFile at its own string, passes
// that file to a writer and reads the string back. The date-stamp tests share a heading and a
// teardown that releases the fixed clock, because the clock setting outlasts the call that makes
// it.
struct MemoryFile {
    std::string text;
    TextFile file;
    MemoryFile() { file.memory = &text; }
};

const std::string kFive(5, ' ');
const std::string kTwenty(20, ' ');

TEST(ReportBanner, FullForm) {
    MemoryFile out;
    // Already eight characters with its two blanks, so the version is neither padded nor cut, and
    // both blanks must show before the line end.
    write_banner(out.file, "2024.1  ");
    const std::string rule = kFive + std::string(73, '=') + "\n";
    EXPECT_EQ(out.text, rule + "\n" +                                            //
                            kTwenty + "  TERVA for Windows, Version 2024.1  \n" +  //
                            "\n" +                                                //
                            kTwenty + "   Analysis of A Group of Piles \n" +      //
                            kTwenty + "Subjected to Axial and Lateral Loading \n" +
                            "\n" +  //
                            rule + "\n\n");
}

TEST(ReportBanner, ShortFormAndVersionOfEightCharacters) {
    // The version is the eight-character text of the file list: a shorter one is padded with
    // blanks after it, a longer one cut.
    MemoryFile out;
    write_short_banner(out.file, "8.0");
    write_short_banner(out.file, "123456789");
    const std::string ten(10, ' ');
    EXPECT_EQ(out.text, "\n" + ten + "  TERVA for Windows, Version 8.0     \n\n" +  //
                            "\n" + ten + "  TERVA for Windows, Version 12345678\n\n");
}

class ReportDateStamp : public ::testing::Test {
protected:
    // Runs even when an assertion has ended the test early, so a fixed time can't leak into the
    // tests that follow.
    void TearDown() override { set_fixed_clock(std::nullopt); }
    const std::string heading_ = kFive + std::string(73, '-') + "\n" + std::string(26, ' ') +
                                 "Time and Date of Analysis\n" + kFive + std::string(73, '-') + "\n\n";
};

TEST_F(ReportDateStamp, FixedClock) {
    // Day, hour and minute have one digit here, which shows the zero padding: 5 prints as 05 and
    // 9:7 as 09:07.
    set_fixed_clock(DateTime{2024, 3, 5, 9, 7, 30});
    const DateTime now = current_date_time();
    MemoryFile out;
    write_date_stamp(out.file, now);
    EXPECT_EQ(out.text, heading_ + std::string(15, ' ') + "Date:  March 05, 2024     Time:  09:07:30\n");
}

TEST_F(ReportDateStamp, MonthNamesAtBothEnds) {
    MemoryFile out;
    write_date_stamp(out.file, DateTime{1999, 12, 31, 23, 59, 59});
    write_date_stamp(out.file, DateTime{2000, 1, 1, 0, 0, 0});
    const std::string margin(15, ' ');
    EXPECT_EQ(out.text, heading_ + margin + "Date:  December 31, 1999     Time:  23:59:59\n" +  //
                            heading_ + margin + "Date:  January 01, 2000     Time:  00:00:00\n");
}

TEST_F(ReportDateStamp, MonthOutsideTheYearWritesNoDateLine) {
    // The nearest values on either side of 1 to 12; the heading is still written in full.
    for (int month : {0, 13}) {
        SCOPED_TRACE(month);
        MemoryFile out;
        write_date_stamp(out.file, DateTime{2024, month, 5, 9, 7, 30});
        EXPECT_EQ(out.text, heading_);
    }
}

TEST_F(ReportDateStamp, SystemClockAgainAfterTheFixedOne) {
    set_fixed_clock(DateTime{1990, 6, 1, 0, 0, 0});
    set_fixed_clock(std::nullopt);
    const DateTime now = current_date_time();
    // A clock still fixed at 1990 would fail here. The bound also requires the machine's own clock
    // to stand at 2024 or later.
    EXPECT_GE(now.year, 2024);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_GE(now.day, 1);
    EXPECT_LE(now.day, 31);
}

}  // namespace
}  // namespace terva::report
