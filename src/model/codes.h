// The codes of the input that choose what the analysis does, each with the values the input
// gives it. The input records keep the integers as they were read (the reader stores what it
// found, and the checks and the echo show it), so the analysis compares a field with a code
// through `is` and `at_least` rather than with a bare number.
#pragma once

#include "report/report.h"
#include "model/working.h"

namespace terva {

enum class AnalysisType : int { two_dimensional = 2, three_dimensional = 3 };

// How a pile head is joined to the cap in one bending plane.
enum class HeadConnection : int { pinned = 1, fixed = 2, elastic = 3 };

// What a run (or an envelope) prints in the output report: the cap alone, also the pile
// heads, also the results along the piles.
enum class PrintLevel : int { cap = 0, pile_heads = 1, along_piles = 2 };

// 1 English (inches, pounds), 2 SI (metres, kilonewtons), 3 free units (L, F); the unit
// labels belong to the reports.
using report::UnitsSystem;

// The cap: rigid, a flexible plate, or a flexible plate whose model is also exported.
enum class FlexibleCap : int { rigid = 0, plate = 1, exported_plate = 2 };

// Group reduction of the p-y curves: none, factors computed from the arrangement, or the
// factors that the pile rows give.
enum class GroupReduction : int { none = 0, computed = 1, user_factors = 2 };

enum class Loading : int { cyclic = 0, static_loading = 1 };

// Axes of a distributed load: the pile's own, or the global Y and Z.
enum class LoadAxes : int { local = 0, global = 1 };

// An option switch of the input: 1 asks for the option (for a table switch, that its table
// follows in the input); switches of envelopes and stiffness requests take any value from 1 on.
enum class Switch : int { off = 0, on = 1 };

enum class PileType : int { driven = 1, drilled = 2 };

// Cross-section types; any other code is an H section.
enum class SectionType : int { general = 0, circular_pipe = 1, rectangular_pipe = 2, i_section = 3 };

// What the p-y curves are evaluated for: the analysis, or the tables of printed curves.
enum class CurveReportMode : int { analysis = 0, printed_curves = 1 };

// The integer value of a code, as the input writes it.
template <typename Code>
constexpr int code_of(Code code) {
    return static_cast<int>(code);
}

// Whether an input field holds `code`.
template <typename Code>
constexpr bool is(int field, Code code) {
    return field == code_of(code);
}

// Whether an input field holds `code` or a larger value (the options that count up).
template <typename Code>
constexpr bool at_least(int field, Code code) {
    return field >= code_of(code);
}

// The reference of a pile group to an axial curve (load-settlement or torque-rotation): r > 0
// user curve r, r < 0 the generated curve of pile property -r, 0 the generated curve of the
// group's own property (the working pile groups carry it as -property once it is generated).
constexpr bool refers_to_user_curve(int reference) { return reference > 0; }
constexpr bool refers_to_own_generated_curve(int reference) { return reference == 0; }
constexpr bool refers_to_generated_curve_of(int reference) { return reference < 0; }

// The user p-y curve set of a pile group: s >= 0 replaces the p-y curves of every layer along
// the group's piles by set s; s < 0 gives set -s to the layers of user p-y curves only.
constexpr bool py_set_replaces_soil(int py_set) { return py_set >= 0; }

}  // namespace terva
