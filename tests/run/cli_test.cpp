// The command-line runner: it writes the file list, calls the engine from the output folder
// and exits with 0 only for status 0.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

struct Result {
    int exit_code = -1;
    std::string output;
};

Result run(const std::string& arguments) {
    Result r;
    const std::string command = std::string(TERVA_RUNNER) + " " + arguments + " 2>&1";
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

TEST_F(Runner, ExitCodeFollowsTheStatus) {
    struct Case {
        const char* name;
        std::string arguments;
        int exit_code;
        const char* says;
    };
    const Case cases[] = {
        {"help", "--help", 0, "Usage: terva"},
        {"wrong handshake", "--handshake 7 -q -o " + dir_.string() + " " TERVA_EXAMPLES "/group_3d.dat", 1,
         "Status 1: the entry was called with the wrong handshake number"},
        {"missing input", "-o " + dir_.string() + " /no/such/input.dat", 2, "not found"},
        {"no input", "", 2, "no input data file given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = run(c.arguments);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
}

}  // namespace
