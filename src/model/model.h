// Input model: the analysis context, the reader of the input data file, the checks of its
// references, the derivation of the working tables and the input echo.
#pragma once

#include <string_view>

#include "model/context.h"
#include "model/status.h"

namespace terva {

// Reads the whole input data file, given as its text, into the input tables of the context.
// Writes the reading log to the runtime file. On malformed input, or a count above its
// table's capacity, the runtime file ends with the header line of the section where reading
// stopped and a one-line reason, and `status` is set (kInputMalformed, kCapacityExceeded).
void read_input_data(AnalysisContext& ctx, std::string_view text, int& status);

// The working tables that the model derives from its own input tables, ahead of the input
// echo: the pile groups in analysis form, the per-section properties, the soil profile, the
// cap width of the soil curves (ctx.cap_soil_width) and the default load levels of a load case
// that asks for the foundation stiffness without giving them. The generated axial curves, the
// equivalent loads and the group reduction factors are derived by their own subsystems.
void derive_working_tables(AnalysisContext& ctx);
// Its parts, usable alone in tests.
// Pile groups in analysis form, angles in radians (and pi replaced by 2 asin(1)).
void build_pile_groups(AnalysisContext& ctx);
// Per-section properties of every pile property and the smallest increment count.
void build_section_properties(AnalysisContext& ctx);
// The soil profile, with the properties that a layer's soil type does not use cleared.
void build_soil_profile(AnalysisContext& ctx);

// The input echo: prints the input information into the output report (TABLES B to K) and the
// generated axial curves into the plot output file, from the input and the derived tables
// (derive them first). It computes and changes nothing. The report text that the derivation
// left (ctx.derivation) is printed at the place of its table, and after a stop of the
// derivation the echo ends with the table of the step that stopped.
void write_input_echo(AnalysisContext& ctx);

// Checks every reference that the analysis follows (pile properties, cross sections, curve
// sets, load cases, distributed-load sets, pile ranges, print requests), the values that
// size the node grid, the pile lengths, the section widths that a curve or a stress needs
// and the order of each soil layer's top and bottom. A dangling reference (kDanglingReference)
// or an unusable value (kInvalidValue) stops the run with a message naming the table, the
// entry and the reference or field.
void validate_references(AnalysisContext& ctx, int& status);

// Section (1-based) of pile property `property` (1-based) at distance `s` along the pile from
// its head. The last boundary is taken as 1.2 L so that points just below the tip still fall
// in the last section; a point exactly on a boundary belongs to the deeper section.
int section_at(const AnalysisContext& ctx, int property, double s);

// Section width (diameter) at distance `s`; a width below 1e-5 falls back to the last
// section's width.
double section_width_at(const AnalysisContext& ctx, int property, double s);

// Name of a load type code, padded with blanks to 32 characters for printing.
std::string_view load_type_name(int load_type);

// Writes a one-line reason for a fault that ends the run to the runtime file (when it is
// open, then flushed) and to standard error, and marks the stop as explained.
void report_fault(AnalysisContext& ctx, std::string_view reason);

}  // namespace terva
