// Reports: the layout formatter, unit labels, field-writing helpers, banner and date stamp.
//
// Every report line of the engine is written from a layout in the classic edit-descriptor
// notation, for example "(/,5X,'LOAD CASE    : ',I5)". A layout is compiled once into a
// `Layout` and interpreted by `write` with the items to print; its text is checked when the
// program is built, so a layout that does not compile is a compile error:
//
//     static const Layout kCaseHeading("(/,5X,'LOAD CASE    : ',I5)");
//     write(ctx.files.report, kCaseHeading, case_number);
//
// Descriptors: 'text' or "text" (a doubled quote stands for one), nX, /, n/, Iw, Iw.m, Fw.d,
// Ew.d, Ew.dEe, Dw.d, Gw.d, Gw.dEe, kP, Aw, A, n(...), n'text', $ (do not end the line) and
// : (stop when no items remain). Data descriptors take a repeat count (3I5, 2F10.2, 20A4).
// A number that does not fit its field prints as asterisks; output stops at the first data
// descriptor without an item; leftover items end the line and restart the list at its last
// top-level group. Reals are rounded half away from zero from their exact binary value. The
// E and D forms always carry the "0." of 0.ddddE+xx (asterisks when it does not fit); kP
// scales only the exponential forms, never fixed point; Gw.d switches to fixed point when the
// value rounded to d significant digits lies in [0.1, 10**d).
//
// Items of the wrong kind: an integer given to F, E, D or G is printed as the equal real; a
// real given to I is rounded to the nearest integer (half away from zero); a text given to a
// numeric descriptor, or a number given to A, fills the field with asterisks (one asterisk for
// A without a width), so the mistake shows in the report.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/notation.h"
#include "report/text_file.h"

namespace terva::report {

// One value to print: an integer, a real or a text.
struct Item {
    enum class Kind : std::uint8_t { Int, Real, Text };
    Kind kind;
    long long integer = 0;
    double real = 0.0;
    std::string_view text;

    Item(int v) : kind(Kind::Int), integer(v) {}              // NOLINT(google-explicit-constructor)
    Item(long long v) : kind(Kind::Int), integer(v) {}        // NOLINT(google-explicit-constructor)
    Item(double v) : kind(Kind::Real), real(v) {}             // NOLINT(google-explicit-constructor)
    Item(std::string_view v) : kind(Kind::Text), text(v) {}   // NOLINT(google-explicit-constructor)
    Item(const char* v) : kind(Kind::Text), text(v) {}        // NOLINT(google-explicit-constructor)
    Item(const std::string& v) : kind(Kind::Text), text(v) {} // NOLINT(google-explicit-constructor)
};

class Layout;
void write(TextFile& file, const Layout& layout, std::span<const Item> items);

// Called where a layout's notation text does not compile; it is never defined, so that a
// layout of the engine with a text that does not compile stops the build at this name.
// clang before 15 does not evaluate the consteval conversion of a layout's text at build time
// in every context and emits it as run-time code instead; there the check is left to g++
// (the release build), and the call does nothing.
#if defined(__clang__) && __clang_major__ < 15
inline void layout_notation_does_not_compile() {}
#else
void layout_notation_does_not_compile();
#endif

// The notation text of a layout, checked when the program is built.
class Notation {
public:
    consteval Notation(const char* text) : Notation(std::string_view(text)) {}  // NOLINT(google-explicit-constructor)
    consteval Notation(std::string_view text) : text_(text) {  // NOLINT(google-explicit-constructor)
        if (!notation_compiles(text_)) layout_notation_does_not_compile();
    }
    constexpr std::string_view text() const { return text_; }

private:
    std::string_view text_;
};

// Marks a layout made from a text formed at run time, which is compiled only then.
struct UncheckedNotation {
    explicit UncheckedNotation() = default;
};
inline constexpr UncheckedNotation unchecked_notation{};

// A layout compiled from its notation text. Compile once (static const) and reuse.
class Layout {
public:
    explicit Layout(Notation notation);
    // A layout from a text formed at run time: valid() tells whether it compiled, and `write`
    // writes nothing through one that did not.
    Layout(UncheckedNotation, std::string_view notation);
    ~Layout();
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    // False when the notation could not be compiled (only a layout made from a text formed
    // at run time).
    bool valid() const { return valid_; }
    const std::string& notation() const { return notation_; }

    // Where the data items of the first line that the layout writes stand, so that a reader
    // can take a written line apart at the layout's own field boundaries: item i starts at
    // column items[i].column (0 the first) and is items[i].width wide. False when the first
    // line holds fewer data items than `items` (a line end or the end of the list comes
    // first) or one of them is an A without a width.
    struct ItemColumns {
        int column = 0;
        int width = 0;
    };
    [[nodiscard]] bool item_columns(std::span<ItemColumns> items) const;

private:
    friend void write(TextFile& file, const Layout& layout, std::span<const Item> items);
    using Step = notation::Step;

    bool compile();

    std::string notation_;
    std::vector<Step> steps_;          // the list in order, groups bracketed by GroupBegin/GroupEnd
    std::string texts_;                // the literal texts, concatenated
    std::size_t reversion_ = 0;        // step where leftover items restart the list
    bool reversion_has_data_ = false;  // the restarted part consumes items (no endless loop)
    bool keep_line_open_ = false;      // the list holds $
    bool valid_ = false;
};

// Writes the items through the layout.
inline void write(TextFile& file, const Layout& layout) { write(file, layout, std::span<const Item>{}); }
template <typename First, typename... Rest>
void write(TextFile& file, const Layout& layout, const First& first, const Rest&... rest) {
    const Item items[] = {Item(first), Item(rest)...};
    write(file, layout, std::span<const Item>(items));
}

// Field-writing helpers: they write into the current line without ending it.
// write_real_field chooses the form by magnitude: zero (also -0.0 and |value| < 1e-50) as an
// unsigned Fwidth.digits zero; |value| <= 10**(3-digits) or >= 10**digits as 1PEwidth.digits;
// otherwise fixed point with digits - k decimals (k the common logarithm truncated toward zero,
// one less when that is negative) or, when that exceeds digits + 2, 1PEwidth.digits again.
// Widths and digit counts are 1 to 99.
void write_real_field(TextFile& file, int width, int digits, double value);
void write_int_field(TextFile& file, int width, int value);
void write_blanks(TextFile& file, int count);
void end_report_line(TextFile& file);  // one blank, then the line end

// Free-format (list-directed) output of a record: one leading blank, then the items separated
// by blanks; texts as they are, integers as I12, reals as 1PE24.15E3. The line is ended.
void write_free(TextFile& file, std::initializer_list<Item> items);

// The units systems of the input: 1 English (inches, pounds), 2 SI (metres, kilonewtons),
// 3 free units (L, F).
enum class UnitsSystem : int { english = 1, si = 2, free_units = 3 };

// Unit labels of the three units systems (any value other than English or SI: free units).
struct UnitLabels {
    std::string length_label;      // 3: " IN", "  M", "  L"
    std::string force_label_wide;  // 4: " LBS", "  KN", "   F"
    std::string length_short;      // 2: "IN", " M", " L"
    std::string force_label;       // 3: "LBS", " KN", "  F"
    std::string slash = "/";
    std::string dash = "-";
    std::string power = "**";
    std::string square = "2";
    std::string cube = "3  ";
    std::string fourth = "4";
    std::string radian_label = "RAD";
    std::string degree_label = "DEG";
};
UnitLabels unit_labels_for(int units_system);
// The word printed after "UNITS SYSTEM  = ": "ENGL", "METR" or "OPEN".
std::string_view units_word(int units_system);

// Banner: the full form to the console and the output report, the short form to the runtime
// file. `version` is the 8-character version text of the file list.
void write_banner(TextFile& file, std::string_view version);
void write_short_banner(TextFile& file, std::string_view version);

// Local date and time, read once per run.
struct DateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
DateTime current_date_time();
// Test seam: a fixed clock for every later call of `current_date_time` in the calling thread,
// or the system clock again with std::nullopt.
void set_fixed_clock(std::optional<DateTime> fixed);
void write_date_stamp(TextFile& file, const DateTime& when);

}  // namespace terva::report
