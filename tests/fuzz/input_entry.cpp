#include "fuzz/input_entry.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "model/status.h"
#include "pile/pile.h"
#include "report/report.h"
#include "run/run.h"

namespace terva::fuzz {
namespace {

namespace fs = std::filesystem;

// Work of one input: node iterations of the pile solver, with the axial curves and the plate
// charged in the same unit. A node iteration takes some 4 microseconds in the sanitizer build,
// so that the bound keeps every input within about 80 ms and a minute of fuzzing on two cores
// gets through 10 000 to 12 000 inputs. The seeds (the examples at two to five increments a
// pile, one load step a run) complete within it, except the bored piles and the jetty, which it
// stops in a later run; an input that asks for more work (small load increments, limits of
// 2^31, a model that never settles) ends with kWorkBoundReached instead of looking like a hang.
constexpr long long kNodeIterationsPerInput = 20'000;

constexpr const char* kInputName = "input.dat";
constexpr const char* kOutputNames[] = {"input.out", "input.sum", "input.plt", "input.run",
                                        "input.sta", "input.res", "input.prg", "input.axl",
                                        "input.sf1", "input.sf2", "input.ind"};

struct Scratch {
    fs::path dir;
    Scratch() {
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        dir = base / ("terva_fuzz_" + std::to_string(::getpid()));
        fs::remove_all(dir, ec);
        fs::create_directories(dir);
        std::ofstream list(dir / "Names.dat");
        list << "FUZZ    \nfuzz target\n\n" << kInputName << '\n';
        for (const char* name : kOutputNames) list << name << '\n';
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

}  // namespace

const fs::path& scratch_folder() {
    static const Scratch scratch;
    return scratch.dir;
}

const long long kWorkPerInput = kNodeIterationsPerInput;

int run_input(std::string_view text) { return run_input(text, kWorkPerInput); }

int run_input(std::string_view text, long long work_bound) {
    const fs::path& dir = scratch_folder();
    {
        std::FILE* input = std::fopen((dir / kInputName).c_str(), "wb");
        if (input == nullptr) return status::kInternalError;
        std::fwrite(text.data(), 1, text.size(), input);
        std::fclose(input);
    }
    run::RunSettings settings;
    settings.folder = dir.string();
    settings.clock = [] { return report::DateTime{2024, 3, 5, 9, 7, 30}; };
    settings.pile_node_iteration_bound = work_bound;
    // Two workers: the evaluations made ahead are exercised, and an input costs little more
    // than on one thread however many cores the machine has.
    settings.threads = 2;
    return run::run_analysis(settings);
}

bool is_documented_status(int status) {
    if (status == status::kHandshakeMismatch || status == status::kInternalError) return false;
    return std::string_view(status::meaning(status)) != status::meaning(-1);
}

}  // namespace terva::fuzz
