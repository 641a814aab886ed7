// terva: command-line runner of the pile-group analysis engine.
//
// It writes the file list Names.dat for one input data file into an output folder, loads the
// engine's shared library, calls ITERVA8 from that folder while it shows the progress messages,
// and at the end prints the status with its meaning and the files written.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "check.h"
#include "model/limits.h"
#include "model/status.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kVersionText = "2026.1  ";  // eight characters, shown in the banner
constexpr long kMaxThreads = 256;                 // the most that the engine starts

struct Options {
    fs::path input;
    fs::path output_dir;
    fs::path library;
    std::int32_t handshake = TERVA_HANDSHAKE_VALUE;
    bool quiet = false;
    std::string threads;  // for TERVA_THREADS during the call; empty: as the environment has it
};

void print_help() {
    std::cout <<
        "Usage: terva [options] INPUT.dat\n"
        "       terva check [--strict] INPUT.dat\n"
        "\n"
        "Runs the pile-group analysis engine on one input data file; terva check only reads\n"
        "and checks it (see terva check --help).\n"
        "\n"
        "The runner writes the file list Names.dat into the output folder, with every output\n"
        "file named after the input (INPUT.out report, .sum summary, .plt plot output, .run\n"
        "runtime log, .sta status records, .res results data, .prg progress, .axl axial curves,\n"
        ".sf1/.sf2 stiffness scratch files, .ind individual-pile file), calls ITERVA8 of the\n"
        "shared library libterva.so from that folder, shows the progress messages while the run\n"
        "goes on, and prints the status with its meaning and the files written.\n"
        "\n"
        "Options:\n"
        "  -o, --output DIR     output folder (default: INPUT-results in the current folder)\n"
        "  -l, --library PATH   engine library (default: libterva.so beside this program)\n"
        "      --handshake N    number passed to ITERVA8 (default: the build's handshake)\n"
        "  -t, --threads N      pile evaluations at the same time, 0 for one per core (the\n"
        "                       default); sets TERVA_THREADS for the call\n"
        "  -q, --quiet          do not show progress messages\n"
        "  -h, --help           this text\n"
        "\n"
        "Exit code: 0 when the engine returns status 0; otherwise 1 (the status is printed).\n";
}

bool parse(int argc, char** argv, Options& opt, int& exit_code) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::cerr << "terva: " << name << " needs a value\n";
                return nullptr;
            }
            return argv[++i];
        };
        if (arg == "-h" || arg == "--help") {
            print_help();
            exit_code = 0;
            return false;
        } else if (arg == "-o" || arg == "--output") {
            const char* v = value("--output");
            if (v == nullptr) return false;
            opt.output_dir = v;
        } else if (arg == "-l" || arg == "--library") {
            const char* v = value("--library");
            if (v == nullptr) return false;
            opt.library = v;
        } else if (arg == "--handshake") {
            const char* v = value("--handshake");
            if (v == nullptr) return false;
            char* end = nullptr;
            const long n = std::strtol(v, &end, 10);
            if (end == v || *end != '\0') {
                std::cerr << "terva: --handshake takes an integer\n";
                return false;
            }
            opt.handshake = static_cast<std::int32_t>(n);
        } else if (arg == "-t" || arg == "--threads") {
            const char* v = value("--threads");
            if (v == nullptr) return false;
            char* end = nullptr;
            const long n = std::strtol(v, &end, 10);
            if (end == v || *end != '\0' || n < 0 || n > kMaxThreads) {
                std::cerr << "terva: --threads takes a whole number from 0 to " << kMaxThreads << '\n';
                return false;
            }
            opt.threads = std::to_string(n);
        } else if (arg == "-q" || arg == "--quiet") {
            opt.quiet = true;
        } else if (!arg.empty() && arg[0] == '-') {
            std::cerr << "terva: unknown option " << arg << " (see terva --help)\n";
            return false;
        } else if (opt.input.empty()) {
            opt.input = arg;
        } else {
            std::cerr << "terva: only one input data file may be given\n";
            return false;
        }
    }
    if (opt.input.empty()) {
        std::cerr << "terva: no input data file given (see terva --help)\n";
        return false;
    }
    return true;
}

fs::path default_library() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path beside = self.parent_path() / TERVA_DEFAULT_LIBRARY;
        if (fs::exists(beside)) return beside;
    }
    return TERVA_DEFAULT_LIBRARY;  // let the dynamic loader search for it
}

// The engine's per-iteration messages name a load case and the number of load cases also
// while a combination is solved. The combinations run after all load cases, and each one
// starts with its heading in the runtime file, which (unlike the progress file) keeps every
// line; once that heading is there, an iteration message is shown as the combination's,
// without the number of load cases.
class CombinationWatch {
public:
    CombinationWatch(fs::path runtime, fs::file_time_type run_start)
        : runtime_(std::move(runtime)), run_start_(run_start) {}

    // Reads what the runtime file gained since the last look.
    void update() {
        if (combinations_) return;
        // A runtime file older than the run is an earlier run's, until the engine rewrites it.
        std::error_code ec;
        const fs::file_time_type written = fs::last_write_time(runtime_, ec);
        if (ec || written < run_start_) return;
        std::ifstream in(runtime_, std::ios::binary);
        if (!in) return;
        in.seekg(read_);
        std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        read_ += static_cast<std::streamoff>(chunk.size());
        tail_ += chunk;
        if (tail_.find(kHeading) != std::string::npos) combinations_ = true;
        // Keep enough of the end for a heading split between two reads.
        if (tail_.size() > kHeading.size()) tail_.erase(0, tail_.size() - kHeading.size());
    }

    std::string shown(const std::string& message) {
        static const std::string kCombination = "- ANALYSIS FOR LOAD COMB.";
        static const std::string kCase = "- ANALYSIS FOR LOAD CASE ";
        if (message.rfind(kCombination, 0) == 0) combinations_ = true;
        const std::size_t line_end = message.find('\n');
        if (!combinations_ || message.rfind(kCase, 0) != 0 || line_end == std::string::npos) return message;
        // "- ANALYSIS FOR LOAD CASE " I3 "/" I3: keep the number, drop the count of load cases.
        return kCombination + " " + message.substr(kCase.size(), 3) + message.substr(line_end);
    }

private:
    static inline const std::string kHeading = "\n     LOAD COMB. : ";
    fs::path runtime_;
    fs::file_time_type run_start_;
    std::streamoff read_ = 0;
    std::string tail_;
    bool combinations_ = false;
};

// Follows the progress file while the engine runs and prints each new message once.
void follow_progress(const fs::path& progress, const fs::path& runtime, fs::file_time_type run_start,
                     const std::atomic<bool>& done) {
    CombinationWatch watch(runtime, run_start);
    std::string last;
    for (;;) {
        const bool finished = done.load();
        // The runtime file first: a combination heading seen there precedes the message.
        watch.update();
        std::ifstream in(progress);
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            std::string message = text.str();
            while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
            if (!message.empty() && message != last) {
                std::cout << "[progress] " << watch.shown(message) << '\n' << std::flush;
                last = message;
            }
        }
        if (finished) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "check") return terva::cli::run_check(argc - 1, argv + 1);
    Options opt;
    int exit_code = 2;
    if (!parse(argc, argv, opt, exit_code)) return exit_code;

    std::error_code ec;
    const fs::path input = fs::absolute(opt.input, ec);
    if (ec || !fs::is_regular_file(input)) {
        std::cerr << "terva: input data file " << opt.input << " not found\n";
        return 2;
    }
    const std::string stem = input.stem().string();
    // The default folder lies in the current folder (a relative path made absolute).
    fs::path out_dir = opt.output_dir.empty() ? fs::path(stem + "-results") : opt.output_dir;
    out_dir = fs::absolute(out_dir, ec).lexically_normal();
    if (!out_dir.has_filename()) out_dir = out_dir.parent_path();  // no trailing separator

    // The file list: version, two free lines, then the files. Output files go into the folder
    // under names derived from the input's name; the input is named by its absolute path.
    // Every name is checked against the width of a file-list line before anything is created.
    const char* extensions[] = {".out", ".sum", ".plt", ".run", ".sta", ".res",
                                ".prg", ".axl", ".sf1", ".sf2", ".ind"};
    std::vector<std::string> lines = {kVersionText, "terva command-line runner", stem, input.string()};
    for (const char* ext : extensions) lines.push_back((out_dir / (stem + ext)).string());
    for (const std::string& line : lines) {
        // The engine cuts a longer line to this width.
        if (line.size() > static_cast<std::size_t>(terva::kFileNameLength)) {
            std::cerr << "terva: the path " << line << " is longer than the " << terva::kFileNameLength
                      << " characters of a file-list line\n";
            return 2;
        }
    }
    const fs::path names_path = out_dir / "Names.dat";
    if (fs::equivalent(input, names_path, ec)) {
        std::cerr << "terva: the input data file " << input << " is the file list that the runner writes\n";
        return 2;
    }
    fs::create_directories(out_dir, ec);
    if (ec) {
        std::cerr << "terva: cannot create the output folder " << out_dir << ": " << ec.message() << '\n';
        return 2;
    }
    if (opt.library.empty()) opt.library = default_library();
    else opt.library = fs::absolute(opt.library);

    {
        std::ofstream names(names_path);
        for (const std::string& line : lines) names << line << '\n';
        if (!names) {
            std::cerr << "terva: cannot write " << names_path << '\n';
            return 2;
        }
    }
    // Files of the run are written after the file list; older files of the same names are
    // left from an earlier run.
    const fs::file_time_type run_start = fs::last_write_time(names_path, ec);

    void* handle = dlopen(opt.library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::cerr << "terva: cannot load the engine library: " << dlerror() << '\n';
        return 2;
    }
    using Entry = std::int32_t (*)(std::int32_t);
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "ITERVA8"));
    if (entry == nullptr) {
        std::cerr << "terva: the library has no entry ITERVA8\n";
        return 2;
    }

    const fs::path previous = fs::current_path();
    fs::current_path(out_dir, ec);
    if (ec) {
        std::cerr << "terva: cannot enter " << out_dir << ": " << ec.message() << '\n';
        return 2;
    }
    // The engine takes its thread count from the environment of the call; set here, before
    // the runner starts a thread of its own.
    if (!opt.threads.empty()) setenv("TERVA_THREADS", opt.threads.c_str(), 1);
    const fs::path progress = out_dir / (stem + ".prg");
    fs::remove(progress, ec);
    std::atomic<bool> done{false};
    std::thread follower;
    if (!opt.quiet) {
        follower = std::thread(follow_progress, progress, out_dir / (stem + ".run"), run_start, std::cref(done));
    }
    const std::int32_t status = entry(opt.handshake);
    done = true;
    if (follower.joinable()) follower.join();
    fs::current_path(previous, ec);

    std::cout << "\nStatus " << status << ": " << terva::status::meaning(status) << '\n';
    std::cout << "Files written in " << out_dir.string() << ":\n";
    for (std::size_t i = 4; i < lines.size(); ++i) {
        const fs::file_time_type written = fs::last_write_time(lines[i], ec);
        if (!ec && written >= run_start) std::cout << "  " << fs::path(lines[i]).filename().string() << '\n';
    }
    dlclose(handle);
    return status == 0 ? 0 : 1;
}
