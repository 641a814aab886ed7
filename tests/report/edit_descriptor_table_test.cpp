// The formatter against a reference table of edit descriptors printed by gfortran
// (tests/report/oracle), an implementation independent of this one. Rows where the engine
// differs from gfortran on purpose carry the engine's text and say why in their source column.
#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <string>
#include <vector>

#include "report/report.h"

namespace terva::report {
namespace {

// Drives the layout engine from a text table and compares each written line with the row's
// expected text. read_table cuts a table line into five fields and restores the line ends; the
// test then turns the item texts into typed items according to the row's kind, compiles the layout
// at run time and writes into a string. Each row keeps its line number in the table, so that a
// failure can be traced to its place.
struct Row {
    int line = 0;
    std::string layout, kind, items, expected, source;
};

// Cuts at most max_parts - 1 times, and the last part keeps any further separators: "a|b|c" with a
// limit of 2 gives "a" and "b|c". An empty text gives one empty part, not none.
std::vector<std::string> split(const std::string& text, char separator, std::size_t max_parts) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (parts.size() + 1 < max_parts) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string::npos) break;
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// The table writes a line end inside the expected text as the two characters \n.
std::string decode_line_ends(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end, or before another character, is copied as it stands.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::vector<Row> read_table() {
    std::vector<Row> rows;
    std::ifstream in(std::string(TERVA_TEST_DATA) + "/report/edit_descriptors.txt");
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before comments and empty lines are skipped, so the number matches the line in
        // the table file.
        ++number;
        if (line.empty() || line[0] == '#') continue;
        // With the limit of five the source column may itself contain bars; the four columns
        // before it may not.
        const std::vector<std::string> f = split(line, '|', 5);
        if (f.size() != 5) {
            ADD_FAILURE() << "line " << number << " has " << f.size() << " fields";
            continue;
        }
        rows.push_back(Row{number, f[0], f[1], f[2], decode_line_ends(f[3]), f[4]});
    }
    return rows;
}

TEST(ReportEditDescriptors, MatchesTheReferenceRows) {
    const std::vector<Row> rows = read_table();
    // A file that can't be opened yields no rows, and without this check the loop would pass
    // having tested nothing.
    ASSERT_FALSE(rows.empty()) << "reference table not found under " << TERVA_TEST_DATA;
    for (const Row& row : rows) {
        SCOPED_TRACE("line " + std::to_string(row.line) + ": " + row.layout + " <- " + row.items + " (" +
                     row.source + ")");
        // The empty case is handled apart because split would return one empty text, which would
        // become an item instead of no items.
        std::vector<std::string> texts = row.items.empty() ? std::vector<std::string>{} : split(row.items, ';', 100);
        std::vector<Item> items;
        for (const std::string& t : texts) {
            const char* first = t.data();
            const char* last = t.data() + t.size();
            if (row.kind == "R") {
                double v = 0.0;
                // Comparing the end pointer demands that the whole text is a number: "1.5x" stops
                // before the x and fails.
                ASSERT_EQ(std::from_chars(first, last, v).ptr, last);
                items.emplace_back(v);
            } else if (row.kind == "I") {
                int v = 0;
                ASSERT_EQ(std::from_chars(first, last, v).ptr, last);
                items.emplace_back(v);
            } else {
                // The item is built from a view of the string in texts, so texts has to stay
                // unchanged until the write below is done.
                items.emplace_back(std::string_view(t));
            }
        }
        const Layout layout(unchecked_notation, row.layout);
        ASSERT_TRUE(layout.valid());
        std::string text;
        TextFile file;
        file.memory = &text;
        write(file, layout, std::span<const Item>(items));
        EXPECT_EQ(text, row.expected + "\n");
    }
}

}  // namespace
}  // namespace terva::report
