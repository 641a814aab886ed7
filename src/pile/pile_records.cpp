// The records of the individual-pile file: the one definition of their layouts, their writers,
// and the reader that takes a record apart at the field boundaries of its own layout.
#include "pile/pile_tables.h"

#include <cmath>

#include "model/free_format.h"
#include "report/report.h"

namespace terva {
namespace {

using report::Layout;
using report::TextFile;
using Columns = Layout::ItemColumns;

// The writers and the reader share these layouts, so a record is cut at the columns it was written
// in. Counting columns from 0, the group number here fills 5 to 10 and the first value starts at
// 17, with the next one 14 further on.
const Layout kDispRecord("(5X,I6,6X,1P,6(G12.5,2X))");
const Layout kForceRecord("(5X,I6,6X,1P,3(G12.5,2X),3(G12.5,2X),G14.5)");
const Layout kExtremeValues("(1X,I8,2X,13E11.3)");
// The label takes the place of the group number. Value i of an extremes record fills columns 11 +
// 11i to 21 + 11i and its distance here ends in the same column 21 + 11i, so each distance stands
// under its value. The planar pair lines up likewise on a pitch of 12.
const Layout kExtremeLocations("(1X,4X,\"x(\",A2,\")\",3X,13(F9.2,2X))");
const Layout kPlanarDispRecord("(5X,I6,6X,1P,3(G12.5,2X))");
const Layout kPlanarForceRecord("(5X,I6,6X,1P,3(G12.5,2X),G14.5)");
const Layout kPlanarExtremeValues("(1X,I8,2X,13E12.4)");
const Layout kPlanarExtremeLocations("(1X,4X,\"x(\",A2,\")\",3X,13(F10.4,2X))");
// Number of node columns that a planar record carries. It is smaller than the repeat count of 13
// in the planar layouts, so only the leading items of those layouts are filled and looked up.
constexpr std::size_t kPlanarColumns = kPlanarNodeColumns.size();

// The items of a record: the group number (the length label in a location record), then the
// values.
template <std::size_t Values>
struct RecordColumns {
    std::array<Columns, Values + 1> items{};
    // Tested by the readers before they use `items`; when the lookup failed, every record of that
    // layout is refused.
    bool found = false;
};

// Asks the layout itself where its first Values + 1 items stand, so a change of a layout moves its
// reader too. Item 0 is the number or label, and value i is item i + 1.
template <std::size_t Values>
RecordColumns<Values> columns_of(const Layout& layout) {
    RecordColumns<Values> c;
    c.found = layout.item_columns(c.items);
    return c;
}

// The template argument of each member is the number of values that its record holds: a force
// record has one more than its displacement record, for the stress at its end.
struct RecordFields {
    RecordColumns<6> disp = columns_of<6>(kDispRecord);
    RecordColumns<7> force = columns_of<7>(kForceRecord);
    RecordColumns<kNodeColumns> extremes = columns_of<kNodeColumns>(kExtremeValues);
    RecordColumns<kNodeColumns> locations = columns_of<kNodeColumns>(kExtremeLocations);
    RecordColumns<3> planar_disp = columns_of<3>(kPlanarDispRecord);
    RecordColumns<4> planar_force = columns_of<4>(kPlanarForceRecord);
    RecordColumns<kPlanarColumns> planar_extremes = columns_of<kPlanarColumns>(kPlanarExtremeValues);
    RecordColumns<kPlanarColumns> planar_locations = columns_of<kPlanarColumns>(kPlanarExtremeLocations);
};

// The fields of every record, found once from the layouts.
const RecordFields& record_fields() {
    // Built on the first call, after which each call returns the same object; the language runs
    // this initialisation once even when several threads arrive together.
    static const RecordFields fields;
    return fields;
}

// The field at `c`; columns beyond the end of the line count as blanks. Leading and trailing
// blanks are dropped.
std::string_view field(std::string_view line, Columns c) {
    const std::size_t a = static_cast<std::size_t>(c.column);
    // Needed before the cut, because substr throws when the start lies beyond the end of the line.
    if (a >= line.size()) return {};
    // substr shortens the count at the end of the line, so a last field whose trailing blanks were
    // lost is still returned.
    std::string_view f = line.substr(a, static_cast<std::size_t>(c.width));
    while (!f.empty() && f.front() == ' ') f.remove_prefix(1);
    while (!f.empty() && f.back() == ' ') f.remove_suffix(1);
    // The result is a view into `line` and lives no longer than the text behind it.
    return f;
}

[[nodiscard]] bool read_int(std::string_view line, Columns c, int& value) {
    const std::string_view f = field(line, c);
    // A blank field is a failure, not a zero. Eleven characters hold the longest 32-bit number,
    // -2147483648, and fit the buffer below with its terminator.
    if (f.empty() || f.size() > 11) return false;
    char text[16];
    f.copy(text, f.size());
    text[f.size()] = '\0';
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // The whole field must be the number: "12A" or "1 2" stops strtol early and is refused.
    if (end != text + f.size()) return false;
    value = static_cast<int>(v);
    return true;
}

// A real as the E, F and G edits write it: a mantissa, and an exponent after E or D, or after
// a bare sign when the exponent has three digits (0.123+105). Read whatever the C locale of
// the host process says the decimal point is.
[[nodiscard]] bool read_real(std::string_view line, Columns c, double& value) {
    double v = 0.0;
    // The value is parsed into a local first, so the caller's variable stays as it was when the
    // field is unreadable, infinite or not a number.
    if (!free_format::parse_real(field(line, c), v) || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// A record of a group number and `count` values.
template <std::size_t Values>
[[nodiscard]] bool read_numbered(std::string_view line, const RecordColumns<Values>& c, int& group, double* values,
                                 std::size_t count) {
    // `count` may not exceed Values, since value i is taken from item i + 1.
    if (!c.found || !read_int(line, c.items[0], group)) return false;
    for (std::size_t i = 0; i < count; ++i) {
        // Values before the failing one are already stored, so after a false return the target is
        // partly filled.
        if (!read_real(line, c.items[i + 1], values[i])) return false;
    }
    return true;
}

// A location record: the length label as written, then the distances from the head.
template <std::size_t Values>
[[nodiscard]] bool read_locations(std::string_view line, const RecordColumns<Values>& c,
                                  std::array<char, 3>& label, std::array<double, kNodeColumns>& x) {
    const Columns at = c.items[0];
    // The label is copied with its blanks, unlike a trimmed field, so the line has to reach the
    // end of it: column 7 plus width 2 asks for at least 9 characters.
    if (!c.found || line.size() < static_cast<std::size_t>(at.column + at.width)) return false;
    // The A2 label fills two of the three characters, and the zero left in the third ends the
    // text.
    label.fill('\0');
    line.copy(label.data(), static_cast<std::size_t>(at.width), static_cast<std::size_t>(at.column));
    // A planar record fills only the first entries of `x`, in planar order; the rest keep what
    // they held.
    for (std::size_t i = 0; i < Values; ++i) {
        if (!read_real(line, c.items[i + 1], x[i])) return false;
    }
    return true;
}

}  // namespace

// Writes four lines in a fixed order: global displacements, global forces, local displacements,
// local forces. read_pile_record knows them by position as records 1 to 4, so the order may not
// change on one side alone. Both force lines end with the same stress.
void write_pile_head_records(TextFile& out, int group, const PileHeadValues& v, TableForm form) {
    if (form == TableForm::planar) {
        constexpr auto c = kPlanarCapComponents;
        for (const auto* pair : {&v.global_disp, &v.local_disp}) {
            const std::array<double, 6>& d = *pair;
            // The address of the displacement vector tells which axes this turn is for, and so
            // which forces belong with it.
            const std::array<double, 6>& f = pair == &v.global_disp ? v.global_force : v.local_force;
            report::write(out, kPlanarDispRecord, group, d[c[0]], d[c[1]], d[c[2]]);
            report::write(out, kPlanarForceRecord, group, f[c[0]], f[c[1]], f[c[2]], v.stress);
        }
        return;
    }
    const auto disp = [&](const std::array<double, 6>& d) {
        report::write(out, kDispRecord, group, d[0], d[1], d[2], d[3], d[4], d[5]);
    };
    const auto force = [&](const std::array<double, 6>& f) {
        report::write(out, kForceRecord, group, f[0], f[1], f[2], f[3], f[4], f[5], v.stress);
    };
    disp(v.global_disp);
    force(v.global_force);
    disp(v.local_disp);
    force(v.local_force);
}

// Writes records 5 to 8: the minima, where they occur, the maxima, where they occur. All 13
// columns go out in the spatial form, the demand/capacity ratios included, whether or not the
// run's tables show them.
void write_profile_extreme_records(TextFile& out, int group, std::string_view length_label,
                                   const ProfileExtremes& e, TableForm form) {
    if (form == TableForm::planar) {
        constexpr auto c = kPlanarNodeColumns;
        const auto values = [&](const std::array<double, kNodeColumns>& v) {
            // The values are picked through the planar column list, so their position in the
            // record is the place in that list and not the node column number.
            report::write(out, kPlanarExtremeValues, group, v[c[0]], v[c[1]], v[c[2]], v[c[3]], v[c[4]], v[c[5]],
                          v[c[6]], v[c[7]]);
        };
        const auto locations = [&](const std::array<double, kNodeColumns>& x) {
            report::write(out, kPlanarExtremeLocations, length_label, x[c[0]], x[c[1]], x[c[2]], x[c[3]], x[c[4]],
                          x[c[5]], x[c[6]], x[c[7]]);
        };
        values(e.minimum);
        locations(e.at_minimum);
        values(e.maximum);
        locations(e.at_maximum);
        return;
    }
    const auto values = [&](const std::array<double, kNodeColumns>& v) {
        report::write(out, kExtremeValues, group, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10],
                      v[11], v[12]);
    };
    const auto locations = [&](const std::array<double, kNodeColumns>& x) {
        report::write(out, kExtremeLocations, length_label, x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7], x[8],
                      x[9], x[10], x[11], x[12]);
    };
    values(e.minimum);
    locations(e.at_minimum);
    values(e.maximum);
    locations(e.at_maximum);
}

// Reads line `record` (1 to 8) of a group's block. The text does not tell the two forms apart, so
// `form` must be the one used in writing.
bool read_pile_record(std::string_view line, int record, PileGroupRecords& out, TableForm form) {
    const RecordFields& f = record_fields();
    // Each record keeps the group number it carried, at index record - 1. Records 6 and 8 have no
    // group number and leave their entries alone.
    int& group = out.group[static_cast<std::size_t>(record) - 1];
    if (form == TableForm::planar) {
        switch (record) {
            case 1: return read_numbered(line, f.planar_disp, group, out.global_disp.data(), 3);
            // In the planar form the stress follows three forces and lands at index 3; in the
            // spatial form it lands at index 6.
            case 2: return read_numbered(line, f.planar_force, group, out.global_force.data(), 4);
            case 3: return read_numbered(line, f.planar_disp, group, out.local_disp.data(), 3);
            case 4: return read_numbered(line, f.planar_force, group, out.local_force.data(), 4);
            case 5: return read_numbered(line, f.planar_extremes, group, out.minima.data(), kPlanarColumns);
            case 6: return read_locations(line, f.planar_locations, out.minima_label, out.minima_at);
            case 7: return read_numbered(line, f.planar_extremes, group, out.maxima.data(), kPlanarColumns);
            default: return read_locations(line, f.planar_locations, out.maxima_label, out.maxima_at);
        }
    }
    switch (record) {
        case 1: return read_numbered(line, f.disp, group, out.global_disp.data(), 6);
        case 2: return read_numbered(line, f.force, group, out.global_force.data(), 7);
        case 3: return read_numbered(line, f.disp, group, out.local_disp.data(), 6);
        case 4: return read_numbered(line, f.force, group, out.local_force.data(), 7);
        case 5: return read_numbered(line, f.extremes, group, out.minima.data(), kNodeColumns);
        case 6: return read_locations(line, f.locations, out.minima_label, out.minima_at);
        case 7: return read_numbered(line, f.extremes, group, out.maxima.data(), kNodeColumns);
        default: return read_locations(line, f.locations, out.maxima_label, out.maxima_at);
    }
}

}  // namespace terva
