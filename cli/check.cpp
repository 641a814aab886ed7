// terva check: reads an input data file as the engine does, checks its references as the
// analysis would before it starts, and prints the warnings of the input checks: values that
// are legal but almost surely wrong. Nothing is analysed and no file is written.
#include "check.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "model/free_format.h"
#include "model/model.h"

namespace terva::cli {
namespace {

void print_help() {
    std::cout <<
        "Usage: terva check [--strict] INPUT.dat\n"
        "\n"
        "Reads the input data file, checks every reference and every value that the analysis\n"
        "refuses, and prints a warning for each value that is legal but almost surely wrong\n"
        "(a pile laid flat by beta = 0, a soil layer without unit weight, a pile that does not\n"
        "reach the ground, a load case without load, soil layers that overlap or leave a gap,\n"
        "...), naming the table, the entry and the field. Nothing is analysed or written.\n"
        "\n"
        "Options:\n"
        "      --strict         warnings count as errors for the exit code\n"
        "  -h, --help           this text\n"
        "\n"
        "Exit code: 0 when the file reads and its references hold, with or without warnings;\n"
        "1 when it does not (the reason is printed), or with --strict when there are warnings;\n"
        "2 for a wrong command line or a file that cannot be read.\n";
}

int check(int argc, char** argv) {
    std::string input;
    bool strict = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            print_help();
            return 0;
        }
        if (arg == "--strict") {
            strict = true;
        } else if (!arg.empty() && arg[0] == '-') {
            std::cerr << "terva check: unknown option " << arg << " (see terva check --help)\n";
            return 2;
        } else if (input.empty()) {
            input = arg;
        } else {
            std::cerr << "terva check: only one input data file may be given\n";
            return 2;
        }
    }
    if (input.empty()) {
        std::cerr << "terva check: no input data file given (see terva check --help)\n";
        return 2;
    }
    // The file is read as the run reads it: up to one byte beyond the longest input that the
    // reader takes, so that a file that never ends is refused by the reader as in the run, and
    // a file that cannot be read (a folder) stops the check with the run's status.
    std::string text;
    std::FILE* in = std::fopen(input.c_str(), "rb");
    int error = errno;
    bool read = false;
    if (in != nullptr) {
        read = free_format::read_bounded(in, kMaxInputBytes + 1, text, error);
        std::fclose(in);
    }
    if (!read) {
        std::cerr << "terva check: cannot read the input data file " << input << ": " << report::error_text(error)
                  << " (status " << status::kFileOpenFailed << ")\n";
        return 2;
    }

    // The reader and the reference checks write their reason to standard error ("terva: ...")
    // and to a runtime log, which stays in memory here.
    auto model = std::make_unique<Model>();
    std::string reason;
    int status = read_input_text(text, *model, reason);
    if (status != status::kOk) {
        std::cout << input << ": the file does not read (status " << status << ")\n";
        return 1;
    }
    Outputs files;
    std::string log;
    files.runtime.memory = &log;
    validate_references(*model, files, status);
    const std::vector<InputWarning> warnings = check_input(*model);
    for (const InputWarning& w : warnings) std::cout << "warning: " << warning_line(w) << '\n';
    std::cout << input << ": ";
    if (status != status::kOk) std::cout << "the analysis would stop before it starts (status " << status << "), ";
    std::cout << warnings.size() << (warnings.size() == 1 ? " warning\n" : " warnings\n");
    if (status != status::kOk) return 1;
    return strict && !warnings.empty() ? 1 : 0;
}

}  // namespace

int run_check(int argc, char** argv) {
    // The reader holds at most the bounded text and tables of fixed capacity; should even that
    // find no memory, the check ends with a message, not an abort.
    try {
        return check(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << "terva check: not enough memory to check the input data file\n";
    } catch (...) {
        std::cerr << "terva check: internal error: the check stopped unexpectedly\n";
    }
    return 2;
}

}  // namespace terva::cli
