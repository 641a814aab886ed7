// Working state of the axial and torsional soil curves, kept in the analysis context: the
// t-z curves and the Q-w curve of the pile property being processed, the nine points of the
// latest generator run, and the generated whole-pile curves that the pile-head readers use.
#pragma once

#include <array>

#include "model/limits.h"

namespace terva {

// One t-z curve: unit side load transfer t (a stress on the shaft) against the axial movement
// z of the shaft, at one depth.
struct TzCurve {
    int number = 0;
    int point_count = 0;
    // Coordinate of the curve on the axis of the layer boundaries; the generators make it
    // relative to the pile head (depth below the head) once the curves are written.
    double depth = 0.0;
    int soil_type = 0;            // soil type of the layer the curve belongs to
    double friction_angle = 0.0;  // degrees
    double max_transfer = 0.0;    // f, the ultimate unit side load transfer
    std::array<double, kMaxTzPoints> z{};  // shaft movements, ascending, z[0] = 0
    std::array<double, kMaxTzPoints> t{};  // unit load transfer at z, t[0] = 0
};

struct TzCurveSet {
    int count = 0;
    std::array<TzCurve, kMaxTzCurves> curves{};
};

// The Q-w curve at the pile tip: tip load Q against tip movement w, with the tip values it
// was built from.
struct TipCurve {
    int point_count = 0;
    std::array<double, kMaxTipPoints> w{};  // ascending, w[0] = 0
    std::array<double, kMaxTipPoints> q{};  // q[0] = 0
    int soil_type = 0;         // tip soil type (a cohesive tip is taken as stiff clay above water)
    double capacity = 0.0;     // Qmax, a force
    double e50 = 0.0;          // strain at 50% stress at the tip
    double strength = 0.0;     // cohesion at the tip
    double friction_angle = 0.0;  // radians
};

// Generated load-settlement curve of one pile property: (axial load, settlement) ascending in
// settlement, through the origin.
struct GeneratedLoadSettlement {
    int point_count = 0;
    std::array<double, kMaxGeneratedCurvePoints> load{};
    std::array<double, kMaxGeneratedCurvePoints> settlement{};
};

// Generated torque-rotation curve of one pile property: (torque, rotation in radians)
// ascending in rotation, through the origin.
struct GeneratedTorqueRotation {
    int point_count = 0;
    std::array<double, kMaxGeneratedCurvePoints> torque{};
    std::array<double, kMaxGeneratedCurvePoints> rotation{};
};

// The points of one generator run: (head force, head movement) per tip movement, in the order
// of the tip movements.
struct GeneratorRun {
    int point_count = 0;
    std::array<double, kGeneratorRunPoints> force{};     // head load or head torque
    std::array<double, kGeneratorRunPoints> movement{};  // head settlement or head rotation
};

// Which pile properties received a generated whole-pile curve of one kind: what the input
// echo prints in the generated part of its table.
struct GeneratedCurveMarks {
    bool wanted = false;  // there is soil and some pile group has no curve of its own
    int count = 0;        // properties with a generated curve
    std::array<bool, kMaxPileProperties> property{};  // by pile property (p at index p - 1)
};

struct AxialState {
    // Curves of the property being processed, rebuilt for every generator run.
    TzCurveSet tz;
    TipCurve tip;
    // Latest run of the generators.
    GeneratorRun run;
    // Which pile properties have generated curves of each kind.
    GeneratedCurveMarks load_settlement_marks;
    GeneratedCurveMarks torque_rotation_marks;
    // Properties whose rows were checked for heads at different coordinates, so that the
    // load-settlement and the torque-rotation curves warn once between them.
    std::array<bool, kMaxPileProperties> heads_checked{};
    // Generated whole-pile curves, indexed by pile property (property p at index p - 1).
    // A pile group's reference r < 0 selects the curve of property -r.
    std::array<GeneratedLoadSettlement, kMaxPileProperties> load_settlement{};
    std::array<GeneratedTorqueRotation, kMaxPileProperties> torque_rotation{};
};

}  // namespace terva
