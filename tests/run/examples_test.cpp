// End to end: every example input and every whole-model test input runs through the entry
// with a fixed clock, and every file that the run writes must equal, byte for byte, the
// expected file committed beside the input (examples/expected/NAME/, tests/data/expected/NAME/),
// together with the returned status (the file "status" there).
//
// After a change that alters a result on purpose, regenerate the expected files with
//     TERVA_UPDATE_EXPECTED=1 ctest --preset default -R examples
// and say in the commit why they changed.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "report/report.h"
#include "run/run.h"

namespace fs = std::filesystem;
using namespace terva;

namespace {

struct ExampleInput {
    fs::path input;     // the input data file
    fs::path expected;  // the folder of its expected output files
};

void PrintTo(const ExampleInput& ex, std::ostream* os) { *os << ex.input.filename(); }

std::vector<ExampleInput> all_inputs() {
    std::vector<ExampleInput> inputs;
    for (const fs::path& folder : {fs::path(TERVA_EXAMPLES), fs::path(TERVA_TEST_DATA)}) {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.is_regular_file() && entry.path().extension() == ".dat") {
                found.push_back(entry.path());
            }
        }
        std::sort(found.begin(), found.end());
        for (const auto& p : found) {
            inputs.push_back({p, folder / "expected" / p.stem()});
        }
    }
    return inputs;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first line where two texts differ, for a readable failure.
std::string first_difference(const std::string& expected, const std::string& actual) {
    std::istringstream e(expected), a(actual);
    std::string le, la;
    for (int line = 1;; ++line) {
        const bool he = static_cast<bool>(std::getline(e, le));
        const bool ha = static_cast<bool>(std::getline(a, la));
        if (!he && !ha) return "texts differ only in their line ends";
        if (!he || !ha || le != la) {
            return "line " + std::to_string(line) + "\n  expected: " + (he ? le : "<end>") +
                   "\n  actual:   " + (ha ? la : "<end>");
        }
    }
}

class Examples : public ::testing::TestWithParam<ExampleInput> {};

TEST_P(Examples, EveryOutputFileMatchesItsExpectedFile) {
    const ExampleInput& ex = GetParam();
    const std::string stem = ex.input.stem().string();
    const fs::path dir = fs::temp_directory_path() /
                         ("terva_examples_" + std::to_string(::getpid()) + "_" + stem);
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(ex.input, dir / ex.input.filename());

    // Relative names only, so that no output depends on where the checkout lies.
    {
        std::ofstream list(dir / "Names.dat");
        list << "TEST1.0 \nexample\n\n" << ex.input.filename().string() << '\n';
        for (const char* ext : {".out", ".sum", ".plt", ".run", ".sta", ".res", ".prg", ".axl",
                                ".sf1", ".sf2", ".ind"}) {
            list << stem << ext << '\n';
        }
    }

    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    report::set_fixed_clock(report::DateTime{2024, 3, 5, 9, 7, 30});
    const std::int32_t status = run::run_analysis(run::kHandshake);
    report::set_fixed_clock(std::nullopt);
    fs::current_path(previous);
    std::ofstream(dir / "status") << status << '\n';

    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name != "Names.dat" && name != ex.input.filename().string()) written.push_back(name);
    }
    std::sort(written.begin(), written.end());

    if (std::getenv("TERVA_UPDATE_EXPECTED") != nullptr) {
        fs::remove_all(ex.expected);
        fs::create_directories(ex.expected);
        for (const auto& name : written) fs::copy_file(dir / name, ex.expected / name);
        fs::remove_all(dir);
        GTEST_SKIP() << "expected files of " << stem << " written";
    }

    ASSERT_TRUE(fs::is_directory(ex.expected))
        << "no expected files for " << ex.input << " (set TERVA_UPDATE_EXPECTED=1 to write them)";
    std::vector<std::string> expected;
    for (const auto& entry : fs::directory_iterator(ex.expected)) {
        expected.push_back(entry.path().filename().string());
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(written, expected) << "the set of files written differs";

    for (const auto& name : expected) {
        if (!fs::exists(dir / name)) continue;
        const std::string want = read_file(ex.expected / name);
        const std::string got = read_file(dir / name);
        EXPECT_TRUE(want == got) << stem << "/" << name << " differs at "
                                 << first_difference(want, got);
    }
    fs::remove_all(dir);
}

std::string example_name(const ::testing::TestParamInfo<ExampleInput>& info) {
    std::string name = info.param.input.parent_path().filename().string() + "_" +
                       info.param.input.stem().string();
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(AllInputs, Examples, ::testing::ValuesIn(all_inputs()), example_name);

}  // namespace
