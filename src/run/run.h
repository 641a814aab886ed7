// Run control: the run sequence behind the exported entry, the file list and the file set,
// and the progress messages that the front end follows during a run.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "driver/context.h"
#include "report/progress.h"
#include "report/report.h"

namespace terva::run {

// The handshake number agreed with the front end (a build setting).
inline constexpr std::int32_t kHandshake = TERVA_HANDSHAKE_VALUE;

// The options of an analysis that its input does not hold.
struct RunOptions {
    // Pile evaluations made at the same time, on threads of their own: 0 for one per core of
    // the machine. The results are the same, byte for byte, for every number.
    int threads = 0;
};

// The most threads an analysis starts, whatever it is asked for.
inline constexpr int kMaxThreads = 256;

// The environment variable from which ITERVA8 takes RunOptions::threads.
inline constexpr const char* kThreadsVariable = "TERVA_THREADS";

// The options that the environment of the call gives: TERVA_THREADS, a whole number from 0 to
// kMaxThreads, when it is set. A value that is not one is ignored (the default applies) and
// `refused` names it, for the runtime file.
[[nodiscard]] RunOptions options_from_environment(std::string& refused);

// The threads that `options` asks for: the machine's cores for 0 (1 when it does not tell),
// at most kMaxThreads.
[[nodiscard]] int resolved_threads(const RunOptions& options);

// One complete analysis: the body of ITERVA8, with the options of its environment. Returns the
// run's status. Never throws.
std::int32_t run_analysis(std::int32_t argument) noexcept;
// The same with the options given.
std::int32_t run_analysis(std::int32_t argument, const RunOptions& options) noexcept;

// The analysis of a context whose files are open and whose input tables are read, in the
// order of the run sequence: check the references of the input, derive the working tables,
// echo the input into the report, run the load cases and combinations (the driver), and end
// the runtime file with the closing line "    ANALYSIS COMPLETED". The first step that sets a
// nonzero status ends it; a stop of the derivation still lets the echo print up to the table
// of the step that stopped.
void analyse_input(AnalysisContext& ctx, int& status);

// The working tables, in the order the echo prints them: the model's own tables, the
// equivalent loads of the load cases, the generated load-settlement and torque-rotation curves
// (the report text of their warnings held in ctx.model.derivation) and the group reduction factors.
// The first step that sets a nonzero status ends it and is named in ctx.model.derivation.stop.
void derive_model(AnalysisContext& ctx, int& status);

// The file list, a bare name looked up in the working directory.
inline constexpr const char* kFileListName = "Names.dat";

// Reads the file list `Names.dat` of the working directory: the version text (8 characters)
// and the 15 lines with trailing blanks removed. False when the file is missing or short.
[[nodiscard]] bool read_file_list(const std::string& path, Outputs& files);

// Opens the input data file and the output files of the file set and announces the start
// to the context's progress observer. Before anything is opened, a file list in which a
// written file shares its file with another line or with the file list itself is refused
// (kFileListCollision). Returns a status (kOk, kFileListCollision or kFileOpenFailed, with
// the reason reported).
[[nodiscard]] int open_file_set(AnalysisContext& ctx);

// Closes every open file; a write that failed during the run is reported here in one line
// (unless the run has already given its reason) and turns a successful status into
// kFileWriteFailed.
void close_file_set(AnalysisContext& ctx, int& status);

// Writes the file-name block of the output report.
void write_file_name_block(AnalysisContext& ctx);

// A path split as the operating system splits it; POSIX paths have no drive.
struct PathParts {
    std::string drive, directory, name, extension;
};
PathParts split_path(std::string_view path);

// The progress observer of a run: the progress file, opened, written (the message, then an
// empty line) and closed again for every message, so that it always holds the latest message
// and the front end can read it at any time. A file that cannot be opened loses the message
// silently; without a name (an empty line 11 of the file list) every message is dropped.
class ProgressFile final : public report::ProgressObserver {
public:
    // `path` is read at every message: the file set's name of the progress file.
    explicit ProgressFile(const std::string& path) : path_(path) {}
    void message(const report::Layout& layout, std::span<const report::Item> items) override;

private:
    const std::string& path_;
};

}  // namespace terva::run
