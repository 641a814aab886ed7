// The command-line runner: it writes the file list, calls the engine from the output folder
// and exits with 0 only for status 0.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

struct Result {
    int exit_code = -1;
    std::string output;
};

// Runs the runner with `arguments`, from the folder `from` when one is given.
Result run(const std::string& arguments, const fs::path& from = {}) {
    Result r;
    const std::string cd = from.empty() ? "" : "cd '" + from.string() + "' && ";
    const std::string command = cd + TERVA_RUNNER + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return r;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.output.append(buffer, n);
    const int status = pclose(pipe);
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class Runner : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("terva_cli_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(Runner, RunsAnInputAndListsTheFilesWritten) {
    const Result r = run("-q -o " + dir_.string() + " " TERVA_EXAMPLES "/group_3d.dat");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("Status 0: the run went through"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("  group_3d.out\n"), std::string::npos) << r.output;

    // The file list names the input by its absolute path and the outputs in the folder.
    std::ifstream names(dir_ / "Names.dat");
    std::string line;
    for (int i = 1; i <= 5; ++i) std::getline(names, line);
    EXPECT_EQ(line, (dir_ / "group_3d.out").string());
    std::ifstream runtime(dir_ / "group_3d.run");
    std::stringstream text;
    text << runtime.rdbuf();
    EXPECT_NE(text.str().find("     ANALYSIS COMPLETED"), std::string::npos);
}

// A command line of the runner, the exit code it must give and a text its output must hold.
struct ExitCase {
    const char* name;
    std::string arguments;
    int exit_code;
    const char* says;
};

void expect_exits(std::initializer_list<ExitCase> cases) {
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = run(c.arguments);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
}

TEST_F(Runner, ExitCodeFollowsTheStatus) {
    expect_exits({
        {"help", "--help", 0, "Usage: terva"},
        {"wrong handshake", "--handshake 7 -q -o " + dir_.string() + " " TERVA_EXAMPLES "/group_3d.dat", 1,
         "Status 1: the entry was called with the wrong handshake number"},
        {"missing input", "-o " + dir_.string() + " /no/such/input.dat", 2, "not found"},
        {"no input", "", 2, "no input data file given"},
        {"threads not a number", "--threads many -o " + dir_.string() + " " TERVA_EXAMPLES "/group_3d.dat", 2,
         "--threads takes a whole number from 0 to 256"},
        {"too many threads", "-t 257 -o " + dir_.string() + " " TERVA_EXAMPLES "/group_3d.dat", 2,
         "--threads takes a whole number from 0 to 256"},
    });
}

// The thread count reaches the engine through TERVA_THREADS: --threads sets it for the call,
// and a value there that is no count is ignored with a note in the runtime file. Every way
// writes the same report.
TEST_F(Runner, ThreadCountFromTheOptionOrTheEnvironment) {
    const std::string input = TERVA_EXAMPLES "/group_2x3_battered.dat";
    const auto report_and_log = [&](const char* environment, const std::string& option, const std::string& folder) {
        if (environment != nullptr) ::setenv("TERVA_THREADS", environment, 1);
        const Result r = run(option + " -q -o " + (dir_ / folder).string() + " " + input);
        ::unsetenv("TERVA_THREADS");
        EXPECT_EQ(r.exit_code, 0) << r.output;
        return std::pair{read_file(dir_ / folder / "group_2x3_battered.out"),
                         read_file(dir_ / folder / "group_2x3_battered.run")};
    };
    const auto one = report_and_log(nullptr, "--threads 1", "one");
    const auto three = report_and_log("2", "-t 3", "three");
    const auto refused = report_and_log("lots", "", "refused");
    const std::string note = "     *** NOTE: TERVA_THREADS=lots IS NOT A NUMBER OF THREADS FROM 0 TO 256; IGNORED\n";
    EXPECT_EQ(one.second.find("*** NOTE"), std::string::npos);
    EXPECT_NE(refused.second.find(note), std::string::npos) << refused.second;
    // The report carries the date and time of its run: compared from the line after them.
    const auto after_stamp = [](const std::string& text) { return text.substr(text.find("Time:") + 20); };
    EXPECT_TRUE(after_stamp(one.first) == after_stamp(three.first));
    EXPECT_TRUE(after_stamp(one.first) == after_stamp(refused.first));
}

// Only the files that this run wrote are listed: a scratch file left by an earlier run is
// not, a report that the run rewrote is.
TEST_F(Runner, ListsOnlyTheFilesThatTheRunWrote) {
    const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(24);
    // The example asks for no stiffness estimation, so it writes no scratch file.
    for (const char* name : {"group_2x3_battered.sf1", "group_2x3_battered.out"}) {
        std::ofstream(dir_ / name) << "from an earlier run\n";
        fs::last_write_time(dir_ / name, long_ago);
    }
    const Result r = run("-q -o " + dir_.string() + " " TERVA_EXAMPLES "/group_2x3_battered.dat");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("  group_2x3_battered.out\n"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("group_2x3_battered.sf1"), std::string::npos) << r.output;
}

TEST_F(Runner, RefusesWithoutCreatingAnything) {
    // Two folder names of 120 characters: the report's path passes the 255 characters of a
    // file-list line.
    const fs::path outer = dir_ / std::string(120, 'a');
    const fs::path too_long = outer / std::string(120, 'b');
    const Result r = run("-q -o " + too_long.string() + " " TERVA_EXAMPLES "/group_3d.dat");
    EXPECT_EQ(r.exit_code, 2) << r.output;
    EXPECT_NE(r.output.find("is longer than the 255 characters of a file-list line"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(outer));

    // An input named like the file list that the runner writes into the output folder.
    std::ofstream(dir_ / "Names.dat") << "not a file list\n";
    const Result own = run("-q -o " + dir_.string() + " " + (dir_ / "Names.dat").string());
    EXPECT_EQ(own.exit_code, 2) << own.output;
    EXPECT_NE(own.output.find("is the file list that the runner writes"), std::string::npos) << own.output;
    EXPECT_EQ(read_file(dir_ / "Names.dat"), "not a file list\n");
}

// The help names the default output folder where the runner creates it.
TEST_F(Runner, DefaultOutputFolderIsWhereTheHelpSaysItIs) {
    EXPECT_NE(run("--help").output.find("(default: INPUT-results in the current folder)"), std::string::npos);
    const Result r = run("-q " TERVA_EXAMPLES "/group_3d.dat", dir_);
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(fs::exists(dir_ / "group_3d-results" / "group_3d.out"));
}

// During a combination the engine's iteration messages name the load case count; the runner
// shows the combination instead. The stand-in engine holds each message long enough to be seen.
TEST_F(Runner, ProgressOfACombinationIsShownAsTheCombination) {
    // The runtime file of an earlier run, which ended in a combination, tells nothing yet.
    std::ofstream(dir_ / "group_3d.run") << "\n\n\n     LOAD COMB. :     1\n";
    fs::last_write_time(dir_ / "group_3d.run", fs::file_time_type::clock::now() - std::chrono::hours(24));
    const Result r = run("-l " TERVA_FAKE_ENGINE " -o " + dir_.string() + " " TERVA_EXAMPLES "/group_3d.dat");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("[progress] - ANALYSIS FOR LOAD CASE   1/  2\n STEP:    1 TCUR:    0.2500"),
              std::string::npos) << r.output;
    EXPECT_NE(r.output.find("[progress] - ANALYSIS FOR LOAD COMB.   1\n STEP:    2 TCUR:    0.5000 ITERATION:    3\n"),
              std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("LOAD CASE   1/  2\n STEP:    2"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("[progress] - ANALYSIS FOR LOAD COMB.   1/  1 FINISHED\n"), std::string::npos) << r.output;
}

// terva check reads and checks a file without analysing it: the warnings with their places,
// exit 0 unless the file does not read, a reference dangles, or --strict meets a warning.
TEST_F(Runner, CheckPrintsTheWarningsAndExitsNonzeroOnErrors) {
    // The reader's input of every table lays its piles flat (beta 0 and 180).
    const std::string flat = TERVA_TEST_DATA "/reader_full_3d.dat";
    const std::string text = read_file(flat);
    std::string malformed = text;
    malformed.replace(malformed.find("1 3 0 0 1 1 1 1 1 0 1 0"), 23, "1 3 x");
    std::ofstream(dir_ / "malformed.dat") << malformed;
    std::string dangling = text;
    dangling.replace(dangling.find("2 2 1 1 1 1\n"), 12, "2 2 7 1 1 1\n");
    std::ofstream(dir_ / "dangling.dat") << dangling;
    expect_exits({
        {"an example", "check " TERVA_EXAMPLES "/group_stiffness_3d.dat", 0, "group_stiffness_3d.dat: 0 warnings\n"},
        {"warnings", "check " + flat, 0,
         "warning: pile group 2 (beta): beta = 0 lays the pile axis horizontal; beta is the angle of the axis "
         "from the horizontal, 90 for a vertical pile\n"},
        {"warnings counted", "check " + flat, 0, "reader_full_3d.dat: 4 warnings\n"},
        {"warnings under --strict", "check --strict " + flat, 1, "reader_full_3d.dat: 4 warnings\n"},
        {"a file that does not read", "check " + (dir_ / "malformed.dat").string(), 1,
         "control record (cap_embedded): expected an integer, found 'x'"},
        {"a dangling reference", "check " + (dir_ / "dangling.dat").string(), 1,
         "pile group 1 refers to pile property 7, which does not exist (1 given)"},
        {"no input", "check", 2, "no input data file given"},
        {"a missing input", "check " + (dir_ / "none.dat").string(), 2, "cannot read the input data file"},
    });
    // Nothing is analysed: no output file appears beside the input.
    EXPECT_FALSE(fs::exists(dir_ / "dangling.out"));
    EXPECT_FALSE(fs::exists(fs::path(TERVA_EXAMPLES) / "group_stiffness_3d-results"));
}

}  // namespace
