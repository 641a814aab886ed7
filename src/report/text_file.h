// An output text file of the run. Writes go either to an open C stream or, in tests, to a
// string in memory. A failed write is remembered and reported once when the file is closed,
// so that no stage has to check every line it writes.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace terva::report {

struct TextFile {
    std::FILE* stream = nullptr;   // open stream, or null
    std::string* memory = nullptr; // in-memory sink used by tests (takes precedence)
    std::string path;              // name the file was opened under, for messages
    bool write_failed = false;     // a write or flush failed since the file was opened
    // What the file holds once a successful run closes it, in place of everything written
    // to it (set by replace_at_close); a run that stops keeps what it wrote.
    std::optional<std::string> closing_content;
};

// Opens an output file for writing from its start (an existing file is overwritten). Null when
// it cannot be opened; errno then says why.
[[nodiscard]] std::FILE* open_output(const std::string& path);

// The system's text for the error number `error` (an errno), safe to call from several
// analyses at once, where std::strerror may share one buffer between threads.
[[nodiscard]] std::string error_text(int error);

// `value` in at most six significant digits, as %g writes it in the C locale, for the reasons
// of messages: the locale that the host process sets does not turn its point into a comma.
[[nodiscard]] std::string general_number(double value);

// True when the file accepts output (open stream or memory sink).
bool is_open(const TextFile& file);

// Appends text; no line end is added.
void put(TextFile& file, std::string_view text);
void put_char(TextFile& file, char c);

// Ends the current line.
void new_line(TextFile& file);

// Makes `content` the whole content of the file when the run closes it with success; a later
// call replaces it again.
void replace_at_close(TextFile& file, std::string content);

// Flushes and closes the stream of a file written and closed within the run (a memory sink is
// left as it is). False when a write, the flush or the close failed (the file is then marked
// as failed).
[[nodiscard]] bool close(TextFile& file);

// Commits buffered output to disk (the runtime file is flushed after every group of lines so
// that the front end can follow the run).
void flush(TextFile& file);

// Test hook for fault injection. Every opening of an output file and every write to one (a
// text, a character, a flush; the standard output is not a file of the run) is counted, and
// the one whose number is set fails as on a full disk: the opening returns null with ENOSPC,
// the write is dropped and marks its file as failed. With both numbers 0 nothing fails.
// (A file opened without a name is the progress file, which is opened for every message.)
// Kept per thread (the analysis of a thread writes its files in that thread); a test sets it
// around one run and resets it after.
struct FaultPlan {
    long fail_open = 0;       // number of the opening that fails (from 1), 0 for none
    long fail_write = 0;      // number of the write that fails (from 1), 0 for none
    bool persistent = false;  // every write after the failing one fails too (a disk that stays full)
    long opens = 0;           // openings counted so far
    long writes = 0;          // writes counted so far
    bool injected = false;    // a fault was injected
    std::string failed;       // the file it hit first (empty for one opened without a name)
    std::vector<std::string> cut_short;  // every named file whose write it failed, in order
};
FaultPlan& fault_plan();

}  // namespace terva::report
