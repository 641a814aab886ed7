// Input model: the input tables and the working tables derived from them, the reader of the
// input data file, the checks of its references, the derivation of the working tables and the
// input echo.
#pragma once

#include <array>
#include <atomic>
#include <string_view>
#include <vector>

#include "model/codes.h"
#include "model/limits.h"
#include "model/numeric.h"
#include "model/outputs.h"
#include "model/records.h"
#include "model/status.h"
#include "model/working.h"
#include "report/report.h"

namespace terva {

// The model of one analysis: the input tables as read and the working tables derived from
// them. The reader fills the input tables and the derivation the working ones; from then on
// the analysis reads the model and never changes it (it sees a `const Model&`).
// What the caller of an analysis bounds it by: the work of the laterally loaded pile solver, in
// node iterations (nodes times iterations over every solution), and a flag it may raise to stop
// the analysis at the next iteration of a pile solution.
struct AnalysisBounds {
    long long pile_node_iterations = kMaxPileNodeIterations;
    const std::atomic<bool>* cancel = nullptr;
};

struct Model {
    // Input tables, filled once by the reader.
    RunHeader header;
    ControlParameters control;
    PileCap cap;
    FlexibleCapParameters flexible;
    LoadCaseSet case_set;
    std::vector<LoadCase> load_cases;              // case_set.count entries
    LoadCombinationSet combination_set;
    std::vector<LoadCombination> combinations;     // combination_set.count entries
    std::vector<DistributedLoadSet> distributed_sets;
    std::vector<PileGroupRow> pile_groups;
    std::vector<PileProperty> pile_properties;
    std::vector<CrossSection> cross_sections;
    std::vector<SoilLayer> soil_layers;
    std::vector<PyPrintRequest> py_print_requests;
    std::vector<PyCurveSet> py_sets;
    std::vector<LoadSettlementCurve> ls_curves;
    std::vector<TorqueRotationCurve> tr_curves;
    std::vector<MomentCurvatureSet> mc_sets;

    // Settled as soon as the control record is read: the unit labels of the reports and the
    // tables that the two-dimensional summary repeats.
    report::UnitLabels units;
    bool summary_repeats_load_settlement = false;
    bool summary_repeats_user_py = false;
    SharedConstants constants;
    AnalysisBounds bounds;  // set by the run before the input is read

    // Working tables derived from the input tables.
    std::vector<PileGroup> groups;                   // one per pile group row
    std::vector<PropertySections> section_props;     // one per pile property
    SoilProfile profile;
    int min_increments = 0;      // smallest increment count over the pile properties
    // Width of the cap in the soil curves of an embedded cap: in 3D the cap's diagonal.
    double cap_soil_width = 0.0;
    // Equivalent concentrated load at the origin of every load case, scale factor included.
    std::vector<std::array<double, 6>> equivalent_loads;
    // Generated whole-pile curves, indexed by pile property (property p at index p - 1); a
    // pile group's reference r < 0 selects the curve of property -r. The marks say which
    // properties have one.
    std::array<GeneratedLoadSettlement, kMaxPileProperties> generated_load_settlement{};
    std::array<GeneratedTorqueRotation, kMaxPileProperties> generated_torque_rotation{};
    GeneratedCurveMarks load_settlement_marks;
    GeneratedCurveMarks torque_rotation_marks;
    // The group multipliers as derived: the user factors of the pile rows, or the factors
    // computed for the first load case (what the echo prints in TABLE K).
    GroupMultipliers multipliers;
    DerivationNotes derivation;  // what the derivation leaves for the echo to print
};

// Sets the values that exist before the input is read: the shared constants and every
// multiplier 1.0.
void initialise_model(Model& model);

// Reads the whole input data file, given as its text, into the input tables of the context.
// Writes the reading log to the runtime file. On malformed input, or a count above its
// table's capacity, the runtime file ends with the header line of the section where reading
// stopped and a one-line reason, and `status` is set (kInputMalformed, kCapacityExceeded).
void read_input_data(Model& model, Outputs& files, std::string_view text, int& status);

// The working tables that the model derives from its own input tables, ahead of the input
// echo: the pile groups in analysis form, the per-section properties, the soil profile, the
// cap width of the soil curves (cap_soil_width) and the default load levels of a load case
// that asks for the foundation stiffness without giving them. The generated axial curves, the
// equivalent loads and the group reduction factors are derived by their own subsystems.
void derive_working_tables(Model& model);
// Its parts, usable alone in tests.
// Pile groups in analysis form, angles in radians (and pi replaced by 2 asin(1)).
void build_pile_groups(Model& model);
// Per-section properties of every pile property and the smallest increment count.
void build_section_properties(Model& model);
// The soil profile, with the properties that a layer's soil type does not use cleared.
void build_soil_profile(Model& model);

// The input echo: prints the input information into the output report (TABLES B to K) and the
// generated axial curves into the plot output file, from the input and the derived tables
// (derive them first). It computes and changes nothing. The report text that the derivation
// left (model.derivation) is printed at the place of its table, and after a stop of the
// derivation the echo ends with the table of the step that stopped.
void write_input_echo(const Model& model, Outputs& files);
// The same echo of the input tables to `out` alone (the generated axial curves are not
// repeated in the plot output file): the input echo that a planar run writes again to the
// output report and the output summary.
void write_input_echo_to(const Model& model, report::TextFile& out);

// Checks every reference that the analysis follows (pile properties, cross sections, curve
// sets, load cases, distributed-load sets, pile ranges, print requests), the values that
// size the node grid, the pile lengths, the section widths that a curve or a stress needs
// and the order of each soil layer's top and bottom. A dangling reference (kDanglingReference)
// or an unusable value (kInvalidValue) stops the run with a message naming the table, the
// entry and the reference or field.
void validate_references(const Model& model, Outputs& files, int& status);

// Section (1-based) of pile property `property` (1-based) at distance `s` along the pile from
// its head. The last boundary is taken as 1.2 L so that points just below the tip still fall
// in the last section; a point exactly on a boundary belongs to the deeper section.
int section_at(const Model& model, int property, double s);

// Section width (diameter) at distance `s`; a width below 1e-5 falls back to the last
// section's width.
double section_width_at(const Model& model, int property, double s);

// Nodes of the piles of pile group `group` (1-based): the increments of its pile property plus
// one, or 0 for a group whose property does not exist.
[[nodiscard]] int group_node_count(const Model& model, int group);

// Name of a load type code, padded with blanks to 32 characters for printing.
std::string_view load_type_name(int load_type);

}  // namespace terva
