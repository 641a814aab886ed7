#include "model/free_format.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>
#include <new>
#include <system_error>

namespace terva::free_format {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_separator(char c) { return is_blank(c) || c == ',' || c == '/'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Stores a text in a fixed width: cut to the width, padded with blanks; tabs and carriage
// returns left inside a line (a line ended by two of them) become blanks, so that the
// fixed-column reports stay aligned and every stored text fits on one line of a written deck.
void store_fixed(std::string& value, std::string_view text, std::size_t width) {
    value.assign(text.substr(0, width));
    for (char& c : value) {
        if (c == '\t' || c == '\r') c = ' ';
    }
    value.resize(width, ' ');
}

// Input text as it is shown in a message, cut when it is very long.
std::string cut(std::string_view text) {
    constexpr std::size_t kShownLength = 40;
    std::string s(text.substr(0, kShownLength));
    if (text.size() > kShownLength) s.append("...");
    return s;
}

// An offending value, in quotes.
std::string shown(std::string_view text) { return "'" + cut(text) + "'"; }

}  // namespace

bool read_bounded(std::FILE* in, std::size_t max_bytes, std::string& text, int& error) {
    error = 0;
    text.clear();
    char buffer[1 << 16];
    try {
        while (text.size() < max_bytes) {
            const std::size_t wanted = std::min(sizeof buffer, max_bytes - text.size());
            errno = 0;
            const std::size_t got = std::fread(buffer, 1, wanted, in);
            text.append(buffer, got);
            if (got == wanted) continue;
            if (std::ferror(in) == 0) return true;  // the end of the file
            error = errno != 0 ? errno : EIO;
            return false;
        }
    } catch (const std::bad_alloc&) {
        text = std::string();
        error = ENOMEM;
        return false;
    }
    return true;
}

bool parse_integer(std::string_view text, int& value) {
    // One sign at most: after a plus sign only digits may follow ("+-5" is not an integer).
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (text.empty() || !is_digit(text.front())) return false;
    }
    if (text.empty()) return false;
    // from_chars takes an optional minus sign and digits only, and refuses values that do not
    // fit a 32-bit integer.
    const char* end = text.data() + text.size();
    int v = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || ptr != end) return false;
    value = v;
    return true;
}

bool parse_real(std::string_view text, double& value) {
    // Check the form first: [sign] digits [. [digits]] or [sign] . digits, then an optional
    // exponent: a letter E, D or Q with an optional sign, or a sign alone, and digits.
    std::size_t i = 0;
    const std::size_t n = text.size();
    std::string normal;  // the same number in the form from_chars reads
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') normal.push_back('-');
        ++i;
    }
    int mantissa_digits = 0;
    while (i < n && is_digit(text[i])) {
        normal.push_back(text[i++]);
        ++mantissa_digits;
    }
    if (i < n && text[i] == '.') {
        normal.push_back(text[i++]);
        while (i < n && is_digit(text[i])) {
            normal.push_back(text[i++]);
            ++mantissa_digits;
        }
    }
    if (mantissa_digits == 0) return false;
    if (i < n) {
        const char c = text[i];
        const bool letter = c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q';
        if (!letter && c != '+' && c != '-') return false;
        if (letter) ++i;
        normal.push_back('e');
        if (i < n && (text[i] == '+' || text[i] == '-')) normal.push_back(text[i++]);
        int exponent_digits = 0;
        while (i < n && is_digit(text[i])) {
            normal.push_back(text[i++]);
            ++exponent_digits;
        }
        if (exponent_digits == 0 || i != n) return false;
    }
    double v = 0.0;
    const char* end = normal.data() + normal.size();
    const auto [ptr, ec] = std::from_chars(normal.data(), end, v);
    if (ec != std::errc() || ptr != end) return false;  // also a value beyond the double range
    value = v;
    return true;
}

bool Reader::fetch_line() {
    if (next_ >= text_.size()) return false;
    const std::size_t end = text_.find('\n', next_);
    const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
    line_ = text_.substr(next_, stop - next_);
    if (!line_.empty() && line_.back() == '\r') line_.remove_suffix(1);
    next_ = end == std::string_view::npos ? text_.size() : end + 1;
    ++line_number_;
    column_ = 0;
    return true;
}

void Reader::fail(std::string_view item, std::string_view expected, std::string found, int line) {
    failed_ = true;
    fault_.line = line;
    fault_.item = item;
    fault_.expected = expected;
    fault_.found = std::move(found);
}

void Reader::fail_at_end_of_file(std::string_view item, std::string_view expected) {
    // The value was looked for on the line after the last one.
    fail(item, expected, "end of file", line_number_ + 1);
}

void Reader::reset_record() {
    have_line_ = false;
    separator_pending_ = false;
    ended_by_slash_ = false;
    repeats_left_ = 0;
    repeated_ = Token{};
}

bool Reader::read_line(std::string& value, std::size_t width, std::string_view item) {
    if (failed_) return false;
    reset_record();
    if (!fetch_line()) {
        fail_at_end_of_file(item, "a line of text");
        return false;
    }
    value_line_ = line_number_;
    store_fixed(value, line_, width);
    return true;
}

void Reader::begin_record() {
    if (failed_) return;
    reset_record();
}

bool Reader::next_token(Token& token, std::string_view item, std::string_view expected) {
    if (ended_by_slash_) {
        token = Token{};
        return true;
    }
    if (repeats_left_ > 0) {
        --repeats_left_;
        token = repeated_;
        return true;
    }
    if (!have_line_) {
        if (!fetch_line()) {
            fail_at_end_of_file(item, expected);
            return false;
        }
        have_line_ = true;
    }
    for (;;) {
        while (column_ < line_.size() && is_blank(line_[column_])) ++column_;
        if (column_ == line_.size()) {
            // The end of a line is one more blank: the record goes on on the next line.
            if (!fetch_line()) {
                fail_at_end_of_file(item, expected);
                return false;
            }
            continue;
        }
        const char c = line_[column_];
        if (c == ',') {
            ++column_;
            if (separator_pending_) {
                separator_pending_ = false;  // the comma closes the value before it
                continue;
            }
            token = Token{};  // a comma with no value before it: a null value
            return true;
        }
        if (c == '/') {
            ended_by_slash_ = true;
            token = Token{};
            return true;
        }
        break;
    }
    value_line_ = line_number_;
    separator_pending_ = true;
    return parse_value(token, item, expected);
}

bool Reader::parse_value(Token& token, std::string_view item, std::string_view expected) {
    const std::size_t start = column_;
    // A repeat factor: digits followed by an asterisk.
    std::size_t i = column_;
    while (i < line_.size() && is_digit(line_[i])) ++i;
    int repeat = 1;
    if (i > start && i < line_.size() && line_[i] == '*') {
        if (!parse_integer(line_.substr(start, i - start), repeat) || repeat < 1) {
            std::size_t stop = i + 1;
            while (stop < line_.size() && !is_separator(line_[stop])) ++stop;
            fail(item, "a repeat count of 1 or more", shown(line_.substr(start, stop - start)),
                 line_number_);
            return false;
        }
        column_ = i + 1;
    }

    if (column_ == line_.size() || is_separator(line_[column_])) {
        // r* alone: r null values (a lone value cannot be empty, as it starts at a non-separator).
        token = Token{};
    } else if (line_[column_] == '\'' || line_[column_] == '"') {
        const char quote = line_[column_++];
        quoted_.clear();
        bool closed = false;
        while (column_ < line_.size()) {
            const char c = line_[column_++];
            if (c != quote) {
                quoted_.push_back(c);
            } else if (column_ < line_.size() && line_[column_] == quote) {
                quoted_.push_back(quote);  // a doubled quote stands for one
                ++column_;
            } else {
                closed = true;
                break;
            }
        }
        if (!closed) {
            fail(item, expected, "an unterminated quoted text " + cut(line_.substr(start)),
                 line_number_);
            return false;
        }
        if (column_ < line_.size() && !is_separator(line_[column_])) {
            std::size_t stop = column_;
            while (stop < line_.size() && !is_separator(line_[stop])) ++stop;
            fail(item, expected, "text after the closing quote in " +
                                     cut(line_.substr(start, stop - start)), line_number_);
            return false;
        }
        token = Token{TokenKind::quoted, quoted_};
    } else {
        const std::size_t value_start = column_;
        while (column_ < line_.size() && !is_separator(line_[column_])) ++column_;
        token = Token{TokenKind::bare, line_.substr(value_start, column_ - value_start)};
    }
    if (repeat > 1) {
        repeated_ = token;
        repeats_left_ = repeat - 1;
    }
    return true;
}

void Reader::read_integer(int& value, std::string_view item) {
    if (failed_) return;
    Token t;
    if (!next_token(t, item, "an integer")) return;
    if (t.kind == TokenKind::null) return;
    if (t.kind == TokenKind::quoted) {
        fail(item, "an integer", "the quoted text " + shown(t.text), value_line_);
        return;
    }
    if (!parse_integer(t.text, value)) fail(item, "an integer", shown(t.text), value_line_);
}

void Reader::read_real(double& value, std::string_view item) {
    if (failed_) return;
    Token t;
    if (!next_token(t, item, "a real")) return;
    if (t.kind == TokenKind::null) return;
    if (t.kind == TokenKind::quoted) {
        fail(item, "a real", "the quoted text " + shown(t.text), value_line_);
        return;
    }
    if (!parse_real(t.text, value)) fail(item, "a real", shown(t.text), value_line_);
}

void Reader::read_text(std::string& value, std::size_t width, std::string_view item) {
    if (failed_) return;
    Token t;
    if (!next_token(t, item, "a text value")) return;
    if (t.kind == TokenKind::null) return;
    store_fixed(value, t.text, width);
}

void Reader::end_record() {
    if (failed_) return;
    // A record with no items still takes its line.
    if (!have_line_ && !fetch_line()) {
        fail_at_end_of_file({}, "a record");
        return;
    }
    // Whatever is left on the line after the record's last value is discarded.
    note_unread_values();
    reset_record();
}

void Reader::note_unread_values() {
    unread_values_ = 0;
    unread_text_ = {};
    unread_line_ = line_number_;
    if (ended_by_slash_) return;
    if (repeats_left_ > 0 && repeated_.kind == TokenKind::bare) {
        double v = 0.0;
        if (parse_real(repeated_.text, v)) unread_values_ = repeats_left_;
    }
    std::size_t i = column_;
    std::size_t first = line_.size();
    std::size_t last = column_;
    for (;;) {
        while (i < line_.size() && (is_blank(line_[i]) || line_[i] == ',')) ++i;
        if (i == line_.size() || line_[i] == '/') break;
        std::size_t stop = i;
        while (stop < line_.size() && !is_separator(line_[stop])) ++stop;
        std::string_view token = line_.substr(i, stop - i);
        // r*v stands for r values, r* alone for r null values.
        int repeat = 1;
        const std::size_t star = token.find('*');
        if (star != std::string_view::npos) {
            if (!parse_integer(token.substr(0, star), repeat) || repeat < 1) break;
            token.remove_prefix(star + 1);
        }
        double v = 0.0;
        if (!token.empty()) {
            if (!parse_real(token, v)) break;
            // A repeat factor can be as large as an int: the count saturates there.
            unread_values_ = repeat > std::numeric_limits<int>::max() - unread_values_
                                 ? std::numeric_limits<int>::max()
                                 : unread_values_ + repeat;
        }
        first = std::min(first, i);
        last = stop;
        i = stop;
    }
    if (first < last) unread_text_ = line_.substr(first, last - first);
    if (unread_values_ == 0) unread_text_ = {};
}

}  // namespace terva::free_format
