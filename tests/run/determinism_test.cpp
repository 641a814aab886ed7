// Same input, same output: every example and whole-model test input runs three times in this
// process, on one, two and seven threads, and once in a fresh process, with the clock fixed,
// and the runs must write the same files, byte for byte, and return the same status. The later
// runs in the process find every table that the first one left behind; the fresh process has
// other addresses and heap; seven threads are more than some inputs have pile groups.
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "run/example_folder.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace terva;
using namespace terva::testing;

namespace {

// Removes every output of the last run, so that each run is judged by the files it wrote.
void clear_outputs(const fs::path& dir, const fs::path& input) {
    for (const auto& [name, text] : files_written(dir, input)) fs::remove(dir / name);
}

// Runs the input in `dir` in a new process; returns its exit status or -1.
int run_in_other_process(const fs::path& dir) {
    const std::string program = TERVA_FIXED_CLOCK_RUN;
    const std::string folder = dir.string();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(folder.c_str()), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
    int wait_status = 0;
    if (::waitpid(pid, &wait_status, 0) != pid || !WIFEXITED(wait_status)) return -1;
    return WEXITSTATUS(wait_status);
}

void expect_same_files(const std::map<std::string, std::string>& first,
                       const std::map<std::string, std::string>& other, const std::string& which) {
    std::vector<std::string> first_names, other_names;
    for (const auto& [name, text] : first) first_names.push_back(name);
    for (const auto& [name, text] : other) other_names.push_back(name);
    EXPECT_EQ(first_names, other_names) << which << " wrote another set of files";
    for (const auto& [name, text] : first) {
        const auto found = other.find(name);
        if (found == other.end()) continue;
        EXPECT_TRUE(found->second == text) << which << ": " << name << " differs at "
                                           << first_difference(text, found->second);
    }
}

class Determinism : public ::testing::TestWithParam<ExampleInput> {};

TEST_P(Determinism, RunsOnOneTwoAndSevenThreadsAndOneInAnotherProcessWriteTheSameFiles) {
    const ExampleInput& ex = GetParam();
    const fs::path dir = make_example_folder("determinism_" + ex.input.stem().string(), ex.input);

    const int status = run_in_folder(dir, 1);
    const std::map<std::string, std::string> first = files_written(dir, ex.input);
    ASSERT_FALSE(first.empty());
    clear_outputs(dir, ex.input);

    for (const int threads : {2, 7}) {
        const std::string which = "the run in the process on " + std::to_string(threads) + " threads";
        EXPECT_EQ(run_in_folder(dir, threads), status) << which;
        expect_same_files(first, files_written(dir, ex.input), which);
        clear_outputs(dir, ex.input);
    }

    EXPECT_EQ(run_in_other_process(dir), status & 0xff);
    expect_same_files(first, files_written(dir, ex.input), "the run in another process");
    fs::remove_all(dir);
}

std::string input_name(const ::testing::TestParamInfo<ExampleInput>& info) { return input_test_name(info.param); }

INSTANTIATE_TEST_SUITE_P(AllInputs, Determinism, ::testing::ValuesIn(all_inputs()), input_name);

}  // namespace
