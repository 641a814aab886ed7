// The layout formatter: compiles the edit-descriptor notation once into a flat list of steps
// and interprets it for every statement written.
#include "report/report.h"

#include <cmath>
#include <cstring>

#include "report/fields.h"

namespace terva::report {

namespace {

using notation::kMaxGroupDepth;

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

// The compiler's sink of a layout: its steps and its literal texts.
struct Steps {
    std::vector<notation::Step>& steps;
    std::string& texts;
    bool& line_open;
    void add_step(const notation::Step& step) { steps.push_back(step); }
    std::size_t step_count() const { return steps.size(); }
    void add_text(char c) { texts.push_back(c); }
    std::uint32_t text_size() const { return static_cast<std::uint32_t>(texts.size()); }
    void keep_line_open() { line_open = true; }
};

}  // namespace

Layout::Layout(Notation notation) : Layout(unchecked_notation, notation.text()) {}

Layout::Layout(UncheckedNotation, std::string_view notation) : notation_(notation) {
    valid_ = compile();
    if (!valid_) {
        steps_.clear();
        texts_.clear();
        keep_line_open_ = false;
    }
}

Layout::~Layout() = default;

bool Layout::compile() {
    Steps out{steps_, texts_, keep_line_open_};
    long last_top_group = -1;
    if (!notation::compile(notation_, out, last_top_group)) return false;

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
