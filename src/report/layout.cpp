// The layout formatter: compiles the edit-descriptor notation once into a flat list of steps
// and interprets it for every statement written.
#include "report/report.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "report/fields.h"

namespace terva::report {

namespace {

// Deepest nesting of groups inside the outer parentheses; the interpreter keeps one frame per
// level on the stack.
constexpr int kMaxGroupDepth = 8;
// Largest repeat count and scale factor accepted in a layout (73('-') is the longest in use).
constexpr long kMaxRepeat = 1000;
constexpr long kMaxScale = 99;
constexpr long kMaxExponentDigits = 9;

// Collects the output of one statement in a buffer on the stack and hands it to the file in
// large pieces, so that a table row costs one write to the file and no allocation.
class Sink {
public:
    explicit Sink(TextFile& file) : file_(file) {}
    ~Sink() { flush(); }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    // Room for n characters (n <= kSize) at the end of the buffer.
    char* reserve(std::size_t n) {
        if (n > kSize - used_) flush();
        char* p = buffer_ + used_;
        used_ += n;
        return p;
    }
    void put(const char* text, std::size_t n) {
        if (n > kSize - used_) {
            flush();
            if (n > kSize) {
                report::put(file_, std::string_view(text, n));
                return;
            }
        }
        std::memcpy(buffer_ + used_, text, n);
        used_ += n;
    }
    void fill(char c, long n) {
        while (n > 0) {
            const auto chunk = static_cast<std::size_t>(n < static_cast<long>(kSize) ? n : kSize);
            std::memset(reserve(chunk), c, chunk);
            n -= static_cast<long>(chunk);
        }
    }
    void flush() {
        if (used_ == 0) return;
        report::put(file_, std::string_view(buffer_, used_));
        used_ = 0;
    }

private:
    static constexpr std::size_t kSize = 1024;  // above fields::kMaxWidth
    TextFile& file_;
    char buffer_[kSize];
    std::size_t used_ = 0;
};

// Reads an unsigned number at s[i]; false when there is none or it exceeds `limit`.
bool read_number(std::string_view s, std::size_t& i, long limit, long& value) {
    if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    value = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        value = value * 10 + (s[i] - '0');
        if (value > limit) return false;
        ++i;
    }
    return true;
}

void skip_blanks(std::string_view s, std::size_t& i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
}

}  // namespace

Layout::Layout(std::string_view notation) : notation_(notation) {
    valid_ = compile();
    if (!valid_) {
        steps_.clear();
        texts_.clear();
    }
}

Layout::~Layout() = default;

// The notation: "(" list ")" where the list holds descriptors separated by commas (a comma may
// be left out where the next descriptor cannot be mistaken, as in 1PE10.4 or /5X). Blanks
// outside literals are ignored, letters may be in either case.
bool Layout::compile() {
    const std::string_view s = notation_;
    std::size_t i = 0;
    skip_blanks(s, i);
    if (i >= s.size() || s[i] != '(') return false;
    ++i;

    std::int32_t open_groups[kMaxGroupDepth];
    int depth = 0;
    long last_top_group = -1;

    for (;;) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == ',')) ++i;
        if (i >= s.size()) return false;  // the list is not closed

        if (s[i] == ')') {
            ++i;
            if (depth == 0) break;
            const std::int32_t begin = open_groups[--depth];
            Step end;
            end.op = Step::Op::GroupEnd;
            steps_.push_back(end);
            if (depth == 0) last_top_group = begin;
            continue;
        }

        // Optional repeat count, or the signed factor of kP.
        const bool has_sign = s[i] == '-' || s[i] == '+';
        const bool negative = s[i] == '-';
        if (has_sign) ++i;
        long count = 0;
        const bool has_count = read_number(s, i, kMaxRepeat, count);
        if (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) return false;  // too large
        if ((has_sign && !has_count) || i >= s.size()) return false;
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
        if (c != 'P' && (has_sign || (has_count && count == 0))) return false;

        Step step;
        step.count = has_count ? static_cast<std::int32_t>(count) : 1;
        ++i;
        switch (c) {
        case '(':
            if (depth == kMaxGroupDepth) return false;
            step.op = Step::Op::GroupBegin;
            open_groups[depth++] = static_cast<std::int32_t>(steps_.size());
            break;
        case '\'':
        case '"': {
            // Literal text; the delimiter doubled stands for itself.
            step.op = Step::Op::Text;
            step.text_offset = static_cast<std::uint32_t>(texts_.size());
            for (;;) {
                if (i >= s.size()) return false;
                if (s[i] == c) {
                    if (i + 1 < s.size() && s[i + 1] == c) {
                        texts_.push_back(c);
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                texts_.push_back(s[i++]);
            }
            step.text_length = static_cast<std::uint32_t>(texts_.size() - step.text_offset);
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
            keep_line_open_ = true;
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
            const bool has_width = i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]));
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
            if (c != 'D' && i + 1 < s.size() && std::toupper(static_cast<unsigned char>(s[i])) == 'E' &&
                std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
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
        steps_.push_back(step);
    }

    skip_blanks(s, i);
    if (i != s.size()) return false;  // text after the closing parenthesis

    // Leftover items restart the list at its last top-level group, or at its beginning.
    reversion_ = last_top_group < 0 ? 0 : static_cast<std::size_t>(last_top_group);
    for (std::size_t k = reversion_; k < steps_.size(); ++k) {
        const Step::Op op = steps_[k].op;
        if (op == Step::Op::Integer || op == Step::Op::Fixed || op == Step::Op::Exponent ||
            op == Step::Op::General || op == Step::Op::Characters)
            reversion_has_data_ = true;
    }
    return true;
}

bool Layout::item_columns(std::span<ItemColumns> items) const {
    if (!valid_) return false;
    struct Frame {
        std::size_t begin;  // index of the GroupBegin
        std::int32_t left;  // repetitions still to run, the current one included
    };
    Frame frames[kMaxGroupDepth];
    int depth = 0;
    std::size_t filled = 0;
    int column = 0;
    for (std::size_t pos = 0; pos < steps_.size() && filled < items.size(); ++pos) {
        const Step& step = steps_[pos];
        switch (step.op) {
        case Step::Op::Text:
            column += static_cast<int>(step.text_length) * step.count;
            break;
        case Step::Op::Blanks:
            column += step.count;
            break;
        case Step::Op::LineEnd:
            return false;
        case Step::Op::Colon:
        case Step::Op::Scale:
            break;
        case Step::Op::GroupBegin:
            frames[depth++] = Frame{pos, step.count};
            break;
        case Step::Op::GroupEnd:
            if (--frames[depth - 1].left > 0) pos = frames[depth - 1].begin;  // the loop steps past it
            else --depth;
            break;
        case Step::Op::Characters:
        case Step::Op::Integer:
        case Step::Op::Fixed:
        case Step::Op::Exponent:
        case Step::Op::General:
            if (step.width == 0) return false;  // A takes the width of its text
            for (std::int32_t r = 0; r < step.count && filled < items.size(); ++r) {
                items[filled++] = ItemColumns{column, step.width};
                column += step.width;
            }
            break;
        }
    }
    return filled == items.size();
}

void write(TextFile& file, const Layout& layout, std::span<const Item> items) {
    using Op = Layout::Step::Op;
    using Step = Layout::Step;
    if (!layout.valid_ || !is_open(file)) return;

    Sink out(file);
    int scale = 0;  // kP in force; every statement starts without one

    // One item through one data descriptor.
    auto edit = [&](const Step& step, const Item& item) {
        if (step.op == Op::Characters) {
            if (item.kind != Item::Kind::Text)
                out.fill('*', step.width == 0 ? 1 : step.width);
            else if (step.width == 0)
                out.put(item.text.data(), item.text.size());
            else
                fields::edit_text(out.reserve(static_cast<std::size_t>(step.width)), step.width, item.text);
            return;
        }
        char* field = out.reserve(static_cast<std::size_t>(step.width));
        if (item.kind == Item::Kind::Text) {
            fields::edit_overflow(field, step.width);
            return;
        }
        if (step.op == Op::Integer) {
            long long value = item.integer;
            if (item.kind == Item::Kind::Real) {
                // A real given to I prints its nearest integer (NaN and huge values overflow).
                if (!(std::fabs(item.real) < 9.0e18)) {
                    fields::edit_overflow(field, step.width);
                    return;
                }
                value = std::llround(item.real);
            }
            fields::edit_integer(field, step.width, step.min_digits, value);
            return;
        }
        // An integer given to F, E, D or G prints as the equal real.
        const double value = item.kind == Item::Kind::Real ? item.real : static_cast<double>(item.integer);
        if (step.op == Op::Fixed)
            fields::edit_fixed(field, step.width, step.digits, value);
        else if (step.op == Op::Exponent)
            fields::edit_exponent(field, step.width, step.digits, step.exponent_digits, scale, step.letter, value);
        else
            fields::edit_general(field, step.width, step.digits, step.exponent_digits, scale, value);
    };

    // Walks the list until the items run out where an item or a colon asks for one, or the
    // closing parenthesis is reached with no item left.
    auto interpret = [&] {
        struct Frame {
            std::size_t begin;  // index of the GroupBegin
            std::int32_t left;  // repetitions still to run, the current one included
        };
        Frame frames[kMaxGroupDepth];
        int depth = 0;
        std::size_t next = 0;  // next item
        std::size_t pos = 0;
        const std::size_t end = layout.steps_.size();
        for (;;) {
            if (pos == end) {
                // The closing parenthesis: with items left, end the line and revert.
                if (next == items.size() || !layout.reversion_has_data_) return;
                out.put("\n", 1);
                pos = layout.reversion_;
                continue;
            }
            const Step& step = layout.steps_[pos];
            switch (step.op) {
            case Op::Text:
                for (std::int32_t r = 0; r < step.count; ++r)
                    out.put(layout.texts_.data() + step.text_offset, step.text_length);
                break;
            case Op::Blanks:
                out.fill(' ', step.count);
                break;
            case Op::LineEnd:
                out.fill('\n', step.count);
                break;
            case Op::Colon:
                if (next == items.size()) return;
                break;
            case Op::Scale:
                scale = step.scale;
                break;
            case Op::GroupBegin:
                frames[depth++] = Frame{pos, step.count};
                break;
            case Op::GroupEnd:
                if (--frames[depth - 1].left > 0) {
                    pos = frames[depth - 1].begin + 1;
                    continue;
                }
                --depth;
                break;
            case Op::Integer:
            case Op::Fixed:
            case Op::Exponent:
            case Op::General:
            case Op::Characters:
                for (std::int32_t r = 0; r < step.count; ++r) {
                    if (next == items.size()) return;  // no item for this descriptor
                    edit(step, items[next++]);
                }
                break;
            }
            ++pos;
        }
    };

    interpret();
    if (!layout.keep_line_open_) out.put("\n", 1);
}

}  // namespace terva::report
