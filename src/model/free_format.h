// List-directed (free-format) reading of the input data file.
//
// The file is a sequence of lines. A record is one free-format read: it starts on a fresh line,
// takes its values from as many lines as it needs, and the rest of its last line is discarded.
// Inside a record:
//   - values are separated by blanks (tabs count as blanks; a run of blanks is one separator)
//     or by a comma with optional blanks around it; the end of a line acts as a blank;
//   - a comma with no value before it (two commas, or a comma first in the record) is a null
//     value: the item keeps its previous contents;
//   - r*v stands for r copies of v, and r* alone for r null values;
//   - a slash ends the record: the items not yet read keep their previous contents;
//   - a text value is quoted ('...' or "...", a doubled quote stands for one quote) or bare
//     (a run of characters without blanks, commas or slashes).
// Integers must be written as integers; reals may have a decimal point and an exponent
// (E, D or Q, or a bare sign: 1.0+3).
//
// The reader keeps a sticky fault: after the first bad value, every later call does nothing,
// and `fault()` says where reading stopped and why.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace terva::free_format {

struct Fault {
    int line = 0;               // 1-based line of the input where the bad value was met
    std::string_view item;      // name of the item being read (may be empty)
    std::string_view expected;  // "an integer", "a real", "a text value", "a line of text", ...
    std::string found;          // the offending value, quoted, or "end of file", ...
};

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    // Reads the next line as a whole: its first `width` characters, padded with blanks.
    [[nodiscard]] bool read_line(std::string& value, std::size_t width, std::string_view item);

    // One record: begin_record, then one read per item, then end_record. A null value leaves
    // the item unchanged. A record with no items still uses up one line.
    void begin_record();
    void read_integer(int& value, std::string_view item);
    void read_real(double& value, std::string_view item);
    void read_text(std::string& value, std::size_t width, std::string_view item);
    void end_record();

    bool failed() const { return failed_; }
    const Fault& fault() const { return fault_; }
    // Line of the last value taken (0 before any).
    int value_line() const { return value_line_; }

    // What the last record left unread on its last line: the values that follow its last item
    // there (a repeat counting its copies), up to a slash or the first text that is not a
    // number, such as a comment. Set by end_record.
    int unread_values() const { return unread_values_; }
    std::string_view unread_text() const { return unread_text_; }
    int unread_line() const { return unread_line_; }
    std::string_view unread_line_text() const { return line_; }
    // The lines not yet taken, and the number of the last line taken.
    std::string_view rest() const { return text_.substr(next_); }
    int line_number() const { return line_number_; }

private:
    enum class TokenKind { null, quoted, bare };
    struct Token {
        TokenKind kind = TokenKind::null;
        std::string_view text;  // bare: a view into the line; quoted: a view into quoted_
    };

    [[nodiscard]] bool fetch_line();
    [[nodiscard]] bool next_token(Token& token, std::string_view item, std::string_view expected);
    [[nodiscard]] bool parse_value(Token& token, std::string_view item, std::string_view expected);
    void fail(std::string_view item, std::string_view expected, std::string found, int line);
    void fail_at_end_of_file(std::string_view item, std::string_view expected);
    void reset_record();
    void note_unread_values();

    std::string_view text_;
    std::size_t next_ = 0;      // offset of the next unread line
    int line_number_ = 0;       // number of the current line
    std::string_view line_;     // current line, without its line end
    std::size_t column_ = 0;    // position in the current line

    // State of the record being read.
    bool have_line_ = false;          // the record has taken its first line
    bool separator_pending_ = false;  // a value was taken and its separator not yet passed
    bool ended_by_slash_ = false;
    int repeats_left_ = 0;            // further copies of `repeated_` still to hand out
    Token repeated_;
    std::string quoted_;              // contents of the last quoted value
    int value_line_ = 0;
    int unread_values_ = 0;
    std::string_view unread_text_;
    int unread_line_ = 0;

    bool failed_ = false;
    Fault fault_;
};

// Reads what is left of `in` into `text`, but never more than `max_bytes`, so that a file
// that never ends (a device such as /dev/zero, a pipe whose writer goes on) is read only as
// far as the bound; a caller that passes its limit plus one sees a text over the limit. False
// when a read fails or the text finds no memory; `error` then holds the errno value.
[[nodiscard]] bool read_bounded(std::FILE* in, std::size_t max_bytes, std::string& text, int& error);

// Strict conversions of one bare value (exposed for tests and for the plate model deck).
[[nodiscard]] bool parse_integer(std::string_view text, int& value);
[[nodiscard]] bool parse_real(std::string_view text, double& value);

}  // namespace terva::free_format
