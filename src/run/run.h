// Run control: the run sequence behind the exported entry, the file list and the file set,
// and the progress messages that the front end follows during a run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/context.h"
#include "report/report.h"

namespace terva::run {

// The handshake number agreed with the front end (a build setting).
inline constexpr std::int32_t kHandshake = TERVA_HANDSHAKE_VALUE;

// One complete analysis: the body of ITERVA8. Returns the run's status. Never throws.
std::int32_t run_analysis(std::int32_t argument) noexcept;

// The file list, a bare name looked up in the working directory.
inline constexpr const char* kFileListName = "Names.dat";

// Reads the file list `Names.dat` of the working directory: the version text (8 characters)
// and the 15 lines with trailing blanks removed. False when the file is missing or short.
[[nodiscard]] bool read_file_list(const std::string& path, FileSet& files);

// Opens the input data file and the output files of the file set and announces the start
// in the progress file. Before anything is opened, a file list in which a written file
// shares its file with another line or with the file list itself is refused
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

// Writes one progress message through a layout: the progress file is opened, written
// (the message, then an empty line) and closed again, so it always holds the latest message.
// A progress file that cannot be opened loses the message silently.
void progress_message(AnalysisContext& ctx, const report::Layout& layout,
                      std::span<const report::Item> items);
template <typename... Args>
void progress(AnalysisContext& ctx, const report::Layout& layout, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        progress_message(ctx, layout, {});
    } else {
        const report::Item items[] = {report::Item(args)...};
        progress_message(ctx, layout, std::span<const report::Item>(items));
    }
}

}  // namespace terva::run
