// An output text file of the run. Writes go either to an open C stream or, in tests, to a
// string in memory. A failed write is remembered and reported once when the file is closed,
// so that no stage has to check every line it writes.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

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

// Commits buffered output to disk (the runtime file is flushed after every group of lines so
// that the front end can follow the run).
void flush(TextFile& file);

}  // namespace terva::report
