// What every field of the input data file means, for the people who write the file: one
// description per (record, field), kept beside the field lists of deck_records.h, and the
// layout of the file (sections, records, repetitions, the options that make a record read)
// whose field names are taken from those lists. The input reference in docs/ is written from
// these tables, and a test holds the tables and the field lists to each other.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace terva::docs {

// The physical dimension of a value. Its unit in each units system is composed from the
// system's force and length labels, so that the reference shows the units the reports print.
enum class Dimension {
    none,               // a count, a code, a factor or a ratio
    text,
    length,
    force,
    moment,             // force x length
    force_per_length,   // a distributed load, a soil resistance p
    stress,             // force / length^2: moduli, strengths, unit side friction
    force_per_volume,   // force / length^3: unit weights, subgrade moduli
    area,
    inertia,            // length^4
    rigidity,           // force x length^2
    rotational_spring,  // force x length per radian
    degrees,
    radians,
    curvature,          // radians per length
    percent,
};

// "length", "force/length²", ... as the reference names the dimension.
std::string_view dimension_name(Dimension d);
// The unit of `d` in `units_system` (1 English, 2 SI, any other free units), from the labels
// of the reports: "LBS/IN**2", "KN/M**2", "F/L**2".
std::string unit_label(Dimension d, int units_system);

struct FieldDoc {
    std::string_view record;     // the record, as the layout names it
    std::string_view field;      // the field name of the record's field list
    std::string_view meaning;    // one line
    Dimension dimension;
    std::string_view values;     // allowed values or range ("" when any value)
    std::string_view when_zero;  // what 0 asks for, where 0 means "generate" or "default" ("" otherwise)
};
std::span<const FieldDoc> field_docs();
// The description of a field, or nullptr.
const FieldDoc* find_field_doc(std::string_view record, std::string_view field);

// One field of a record as a field list gives it.
struct FieldName {
    std::string name;
    std::string_view type;  // "integer", "real", "text", "line"
};

struct RecordLayout {
    std::string_view record;  // key of its field descriptions
    std::string_view repeat;  // how many times it is read ("" once)
    std::string_view when;    // the options that make it read ("" always)
    std::vector<FieldName> fields;
};

struct SectionLayout {
    std::string_view title;
    std::string_view when;     // the options that make the section read ("" always)
    std::string_view summary;  // what the section holds
    bool has_header = true;    // begins with a header line
    std::vector<RecordLayout> records;
};

// The sections of the input data file in file order.
std::vector<SectionLayout> deck_layout();

struct SoilTypeDoc {
    int code;
    std::string_view name;
    std::vector<std::string_view> properties;  // fields of the soil property rows
    std::string_view criterion;
};
std::span<const SoilTypeDoc> soil_type_docs();

// The input reference, as Markdown.
std::string input_reference_markdown();

}  // namespace terva::docs
