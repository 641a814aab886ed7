// End to end: every example input and every whole-model test input runs through the entry
// with a fixed clock, and every file that the run writes must equal, byte for byte, the
// expected file committed beside the input (examples/expected/NAME/, tests/data/expected/NAME/),
// together with the returned status (the file "status" there).
//
// After a change that alters a result on purpose, regenerate the expected files with
//     TERVA_UPDATE_EXPECTED=1 ctest --preset default -R examples
// and say in the commit why they changed.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "run/example_folder.h"

namespace fs = std::filesystem;
using namespace terva;
using namespace terva::testing;

namespace {

class Examples : public ::testing::TestWithParam<ExampleInput> {};

TEST_P(Examples, EveryOutputFileMatchesItsExpectedFile) {
    const ExampleInput& ex = GetParam();
    const std::string stem = ex.input.stem().string();
    const fs::path dir = make_example_folder("examples_" + stem, ex.input);
    const std::int32_t status = run_in_folder(dir);
    std::ofstream(dir / "status") << status << '\n';
    const std::map<std::string, std::string> written = files_written(dir, ex.input);

    if (std::getenv("TERVA_UPDATE_EXPECTED") != nullptr) {
        fs::remove_all(ex.expected);
        fs::create_directories(ex.expected);
        for (const auto& [name, text] : written) fs::copy_file(dir / name, ex.expected / name);
        fs::remove_all(dir);
        GTEST_SKIP() << "expected files of " << stem << " written";
    }

    ASSERT_TRUE(fs::is_directory(ex.expected))
        << "no expected files for " << ex.input << " (set TERVA_UPDATE_EXPECTED=1 to write them)";
    const std::map<std::string, std::string> expected = files_written(ex.expected, ex.input);
    std::vector<std::string> written_names, expected_names;
    for (const auto& [name, text] : written) written_names.push_back(name);
    for (const auto& [name, text] : expected) expected_names.push_back(name);
    EXPECT_EQ(written_names, expected_names) << "the set of files written differs";

    for (const auto& [name, want] : expected) {
        const auto got = written.find(name);
        if (got == written.end()) continue;
        EXPECT_TRUE(want == got->second) << stem << "/" << name << " differs at "
                                         << first_difference(want, got->second);
    }
    fs::remove_all(dir);
}

std::string example_name(const ::testing::TestParamInfo<ExampleInput>& info) {
    return input_test_name(info.param);
}

INSTANTIATE_TEST_SUITE_P(AllInputs, Examples, ::testing::ValuesIn(all_inputs()), example_name);

}  // namespace
