// The compiler of the layout notation, usable both when the program is built and when it runs:
// the same rules check every layout of the engine at compile time (a layout whose text does
// not compile is a compile error) and build the steps that the formatter interprets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "report/fields.h"

namespace terva::report::notation {

// Deepest nesting of groups inside the outer parentheses; the interpreter keeps one frame per
// level on the stack.
inline constexpr int kMaxGroupDepth = 8;
// Largest repeat count and scale factor accepted in a layout (73('-') is the longest in use).
inline constexpr long kMaxRepeat = 1000;
inline constexpr long kMaxScale = 99;
inline constexpr long kMaxExponentDigits = 9;

// One compiled step of the list: a descriptor, or the start or end of a group.
struct Step {
    enum class Op : std::uint8_t {
        Text,        // literal text_length characters at text_offset, `count` times
        Blanks,      // `count` blanks (nX)
        LineEnd,     // `count` line ends (n/)
        Colon,       // stop when no items remain
        Scale,       // scale factor `scale` for the exponential forms (kP)
        Integer,     // Iw.m: width, min_digits
        Fixed,       // Fw.d: width, digits
        Exponent,    // Ew.d / Dw.d / Ew.dEe: width, digits, exponent_digits, letter
        General,     // Gw.d / Gw.dEe: width, digits, exponent_digits
        Characters,  // Aw (width > 0) or A (width 0)
        GroupBegin,  // start of n(...): count = n
        GroupEnd,    // its closing parenthesis
    };
    Op op = Op::Text;
    char letter = 'E';                 // exponent letter of an Exponent step (E or D)
    std::int16_t scale = 0;            // the factor k of a Scale step
    std::int32_t count = 1;            // repeat count of data, text, blanks, line ends, groups
    std::int16_t width = 0;            // w
    std::int16_t digits = 0;           // d of F, E, D, G
    std::int16_t min_digits = 1;       // m of Iw.m (1 for plain Iw)
    std::int16_t exponent_digits = 0;  // e of Ew.dEe, 0 for the default exponent
    std::uint32_t text_offset = 0;     // literal: position in the concatenated texts
    std::uint32_t text_length = 0;
};

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Reads an unsigned number at s[i]; false when there is none or it exceeds `limit`.
constexpr bool read_number(std::string_view s, std::size_t& i, long limit, long& value) {
    if (i >= s.size() || !is_digit(s[i])) return false;
    value = 0;
    while (i < s.size() && is_digit(s[i])) {
        value = value * 10 + (s[i] - '0');
        if (value > limit) return false;
        ++i;
    }
    return true;
}

constexpr void skip_blanks(std::string_view s, std::size_t& i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
}

// Compiles the notation "(" list ")" into `out`, which takes the steps (`add_step`, with
// `step_count` of those added so far), the characters of the literals (`add_text`, with
// `text_size`) and the mark of a list that keeps its line open (`keep_line_open`). The list
// holds descriptors separated by commas (a comma may be left out where the next descriptor
// cannot be mistaken, as in 1PE10.4 or /5X). Blanks outside literals are ignored, letters may
// be in either case. `last_top_group` becomes the step of the last top-level group, or -1.
// False when the text does not compile.
template <typename Out>
constexpr bool compile(std::string_view s, Out& out, long& last_top_group) {
    std::size_t i = 0;
    skip_blanks(s, i);
    if (i >= s.size() || s[i] != '(') return false;
    ++i;

    std::int32_t open_groups[kMaxGroupDepth] = {};
    int depth = 0;
    last_top_group = -1;

    for (;;) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == ',')) ++i;
        if (i >= s.size()) return false;  // the list is not closed

        if (s[i] == ')') {
            ++i;
            if (depth == 0) break;
            const std::int32_t begin = open_groups[--depth];
            Step end;
            end.op = Step::Op::GroupEnd;
            out.add_step(end);
            if (depth == 0) last_top_group = begin;
            continue;
        }

        // Optional repeat count, or the signed factor of kP.
        const bool has_sign = s[i] == '-' || s[i] == '+';
        const bool negative = s[i] == '-';
        if (has_sign) ++i;
        long count = 0;
        const bool has_count = read_number(s, i, kMaxRepeat, count);
        if (i < s.size() && is_digit(s[i])) return false;  // too large
        if ((has_sign && !has_count) || i >= s.size()) return false;
        const char c = upper(s[i]);
        if (c != 'P' && (has_sign || (has_count && count == 0))) return false;

        Step step;
        step.count = has_count ? static_cast<std::int32_t>(count) : 1;
        ++i;
        switch (c) {
        case '(':
            if (depth == kMaxGroupDepth) return false;
            step.op = Step::Op::GroupBegin;
            open_groups[depth++] = static_cast<std::int32_t>(out.step_count());
            break;
        case '\'':
        case '"': {
            // Literal text; the delimiter doubled stands for itself.
            step.op = Step::Op::Text;
            step.text_offset = out.text_size();
            for (;;) {
                if (i >= s.size()) return false;
                if (s[i] == c) {
                    if (i + 1 < s.size() && s[i + 1] == c) {
                        out.add_text(c);
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out.add_text(s[i++]);
            }
            step.text_length = out.text_size() - step.text_offset;
            break;
        }
        case 'X':
            step.op = Step::Op::Blanks;
            break;
        case '/':
            step.op = Step::Op::LineEnd;
            break;
        case ':':
            if (has_count) return false;
            step.op = Step::Op::Colon;
            break;
        case '$':
        case '\\':
            if (has_count) return false;
            out.keep_line_open();
            continue;
        case 'P':
            if (!has_count || count > kMaxScale) return false;
            step.op = Step::Op::Scale;
            step.scale = static_cast<std::int16_t>(negative ? -count : count);
            step.count = 1;
            break;
        case 'A': {
            step.op = Step::Op::Characters;
            long width = 0;  // 0: the whole text
            const bool has_width = i < s.size() && is_digit(s[i]);
            if (has_width && (!read_number(s, i, fields::kMaxWidth, width) || width == 0)) return false;
            step.width = static_cast<std::int16_t>(width);
            break;
        }
        case 'I':
        case 'F':
        case 'E':
        case 'D':
        case 'G': {
            long width = 0;
            if (!read_number(s, i, fields::kMaxWidth, width) || width == 0) return false;
            step.width = static_cast<std::int16_t>(width);
            long digits = -1;
            if (i < s.size() && s[i] == '.') {
                ++i;
                if (!read_number(s, i, fields::kMaxDigits, digits)) return false;
            }
            if (c == 'I') {
                step.op = Step::Op::Integer;
                if (digits > width) return false;  // more digits than the field holds
                step.min_digits = static_cast<std::int16_t>(digits < 0 ? 1 : digits);
                break;
            }
            if (digits < 0) return false;  // Fw, Ew, Dw and Gw need their .d
            step.digits = static_cast<std::int16_t>(digits);
            if (c == 'F') {
                step.op = Step::Op::Fixed;
                break;
            }
            if (c == 'G' && digits == 0) return false;
            if (c != 'D' && i + 1 < s.size() && upper(s[i]) == 'E' && is_digit(s[i + 1])) {
                ++i;
                long exponent_digits = 0;
                if (!read_number(s, i, kMaxExponentDigits, exponent_digits) || exponent_digits == 0) return false;
                step.exponent_digits = static_cast<std::int16_t>(exponent_digits);
            }
            step.op = c == 'G' ? Step::Op::General : Step::Op::Exponent;
            step.letter = c == 'D' ? 'D' : 'E';
            break;
        }
        default:
            return false;
        }
        out.add_step(step);
    }

    skip_blanks(s, i);
    return i == s.size();  // nothing after the closing parenthesis
}

// A sink that only counts, for the check of a notation.
struct Counter {
    std::size_t steps = 0;
    std::uint32_t texts = 0;
    constexpr void add_step(const Step&) { ++steps; }
    constexpr std::size_t step_count() const { return steps; }
    constexpr void add_text(char) { ++texts; }
    constexpr std::uint32_t text_size() const { return texts; }
    constexpr void keep_line_open() {}
};

}  // namespace terva::report::notation

namespace terva::report {

// Whether `notation` compiles as a layout.
constexpr bool notation_compiles(std::string_view notation) {
    notation::Counter counter;
    long last_top_group = -1;
    return notation::compile(notation, counter, last_top_group);
}

}  // namespace terva::report
