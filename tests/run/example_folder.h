// A scratch working folder in which one input data file runs through the entry as the
// end-to-end tests run it: a file list of relative names, every output named after the input,
// and a fixed clock, so that every output depends on the input alone.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "report/report.h"
#include "run/run.h"

namespace terva::testing {

namespace fs = std::filesystem;

// The outputs of a run, by extension (line 5 to line 15 of the file list).
inline constexpr const char* kOutputExtensions[] = {".out", ".sum", ".plt", ".run", ".sta", ".res",
                                                    ".prg", ".axl", ".sf1", ".sf2", ".ind"};

// The clock of every end-to-end run.
inline constexpr report::DateTime kFixedClock{2024, 3, 5, 9, 7, 30};

// An end-to-end input: every example and every whole-model test input, with the folder of its
// expected output files.
struct ExampleInput {
    fs::path input;     // the input data file
    fs::path expected;  // the folder of its expected output files
};

inline std::vector<ExampleInput> all_inputs() {
    std::vector<ExampleInput> inputs;
    for (const fs::path& folder : {fs::path(TERVA_EXAMPLES), fs::path(TERVA_TEST_DATA)}) {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.is_regular_file() && entry.path().extension() == ".dat") found.push_back(entry.path());
        }
        std::sort(found.begin(), found.end());
        for (const auto& p : found) inputs.push_back({p, folder / "expected" / p.stem()});
    }
    return inputs;
}

inline void PrintTo(const ExampleInput& ex, std::ostream* os) { *os << ex.input.filename(); }

// A test name for an input: its folder and its stem, other characters as underscores.
inline std::string input_test_name(const ExampleInput& ex) {
    std::string name = ex.input.parent_path().filename().string() + "_" + ex.input.stem().string();
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of a text, without their line ends.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// A fresh folder `tag` under the temporary folder (one per process) holding the input data
// file `name` with `text` and a file list that names it.
inline fs::path make_input_folder(const std::string& tag, const fs::path& name, const std::string& text) {
    const fs::path dir = fs::temp_directory_path() / ("terva_" + tag + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary) << text;
    std::ofstream list(dir / "Names.dat");
    list << "TEST1.0 \nexample\n\n" << name.string() << '\n';
    for (const char* ext : kOutputExtensions) list << name.stem().string() << ext << '\n';
    return dir;
}

// The same with a copy of the input data file `input`.
inline fs::path make_example_folder(const std::string& tag, const fs::path& input) {
    return make_input_folder(tag, input.filename(), read_file(input));
}

// Runs the entry in `dir` with the fixed clock, with the options of the environment or with
// `threads` threads; returns its status.
inline std::int32_t run_in_folder(const fs::path& dir, std::optional<int> threads = std::nullopt) {
    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    report::set_fixed_clock(kFixedClock);
    run::RunSettings settings;
    if (threads) settings.threads = *threads;
    else settings.threads_from_environment = true;
    const std::int32_t status = run::run_analysis(settings);
    report::set_fixed_clock(std::nullopt);
    fs::current_path(previous);
    return status;
}

// Every file in `dir` except the file list and the input, by name, with its content.
inline std::map<std::string, std::string> files_written(const fs::path& dir, const fs::path& input) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name != "Names.dat" && name != input.filename().string()) files[name] = read_file(entry.path());
    }
    return files;
}

// The first line where two texts differ, for a readable failure.
inline std::string first_difference(const std::string& expected, const std::string& actual) {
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

}  // namespace terva::testing
