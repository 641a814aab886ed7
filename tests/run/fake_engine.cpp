// A stand-in for the engine library, loaded by the runner in its tests. It exports ITERVA8
// alone. Given an input whose first line is "STATUS FILE" and a status, it writes the rest of
// the input as the status file and returns that status. Given any other input, it writes, at
// a pace the runner's display can follow, the runtime lines and progress messages of one load
// case followed by one combination, as the engine writes them, and the status file of both
// completed, and returns status 0.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

void write_message(const std::string& path, const std::string& message) {
    std::ofstream(path) << message << "\n\n";
}

void hold() { std::this_thread::sleep_for(std::chrono::milliseconds(600)); }

}  // namespace

extern "C" __attribute__((visibility("default"))) std::int32_t ITERVA8(std::int32_t) {
    std::ifstream list("Names.dat");
    std::vector<std::string> names;
    for (std::string line; std::getline(list, line);) names.push_back(line);
    if (names.size() < 15) return 101;
    const std::string& runtime = names[7];
    const std::string& progress = names[10];

    std::ifstream input(names[3]);
    std::string first;
    std::getline(input, first);
    constexpr const char* kStatusFile = "STATUS FILE ";
    if (first.rfind(kStatusFile, 0) == 0) {
        std::stringstream rest;
        rest << input.rdbuf();
        std::ofstream(names[8]) << rest.str();
        return static_cast<std::int32_t>(std::atoi(first.c_str() + std::string(kStatusFile).size()));
    }

    // Files of an earlier run stay as they are for a while before this run rewrites them.
    hold();
    std::ofstream log(runtime);
    log << "\n\n\n     LOAD CASE :     1\n     CASE NAME : ONE\n" << std::flush;
    write_message(progress, "- ANALYSIS FOR LOAD CASE   1/  2 STARTED");
    write_message(progress, "- ANALYSIS FOR LOAD CASE   1/  2\n STEP:    1 TCUR:    0.2500 ITERATION:    1");
    hold();
    write_message(progress, "- ANALYSIS FOR LOAD CASE   1/  2 FINISHED");
    log << "     ANALYSIS FOR LOAD CASE   1/  2 FINISHED\n\n" << std::flush;

    // The combination: its heading goes to the runtime file before its first iteration.
    write_message(progress, "- ANALYSIS FOR LOAD COMB.   1/  1 STARTED");
    log << "\n\n\n     LOAD COMB. :     1\n     COMB. NAME : BOTH\n" << std::flush;
    write_message(progress, "- ANALYSIS FOR LOAD CASE   1/  2\n STEP:    2 TCUR:    0.5000 ITERATION:    3");
    hold();
    write_message(progress, "- ANALYSIS FOR LOAD COMB.   1/  1 FINISHED");
    log << "     ANALYSIS FOR LOAD COMB.   1/  1 FINISHED\n\n" << std::flush;
    std::ofstream(names[8]) << "COMPUTATION RESULTS\nTWO RUNS\nLOAD CASES RESULTS \nLOAD CASE :     1\n"
                               "      ANALYSIS DUE TO TOTAL LOAD\n    1 ANALYSIS COMPLETED\n"
                               "LOAD COMBINATIONS RESULTS \nLOAD COMB. :     1\n"
                               "      ANALYSIS DUE TO TOTAL LOAD\n    1 ANALYSIS COMPLETED\n";
    hold();
    return 0;
}
