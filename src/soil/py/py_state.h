// State of the p-y curve evaluation: the scratch of one evaluation, and what passes from the
// evaluation of one pile to the next (the pile chain state holds it between evaluations).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/limits.h"

namespace terva {

// The deflection-free part of a sand node's curve as the node's last analysis evaluation set
// it up: `key` holds what that part is formed from, `value` the parts themselves. An
// evaluation whose key is the same bit for bit takes the values instead of forming them again.
struct SandNodeSetup {
    std::array<double, 9> key{};
    std::array<double, 13> value{};
    bool valid = false;
    // The profile's friction angle, unit weight and subgrade modulus at the node, as the
    // profile of the model at `profile` gave them at coordinate `profile_at`.
    const void* profile = nullptr;
    std::array<double, 1> profile_at{};
    std::array<double, 3> soil{};
};

// Scratch of one evaluation of the p-y curves, and the mode the caller sets for it.
struct PyScratch {
    // Pile group (1-based) whose p- and y-multipliers apply. Set to the current group by every
    // evaluation during the analysis; set by the caller of the report pass.
    int reduction_group = 1;
    // 1 while curves are tabulated for the report, 0 during the analysis.
    int report_pass = 0;
    // 0 during the analysis; the print switch of the generated curves (1) in the report pass.
    int curve_report_mode = 0;
    // Ground offset of the current group, refreshed at every evaluation.
    double ground_offset = 0.0;

    // Deflections of the report pass: the request's own list, or none (count 0) for the
    // criterion's 17-point schedule.
    int report_deflection_count = 0;
    std::array<double, kMaxPyPrintDeflections> report_deflections{};

    // Running values carried from node to node of a layer by the criteria; each starts at the
    // layer's first node.
    double strength_integral = 0.0;  // clays: integral of the strength from the layer's top node
    double strength_prev = 0.0;      // clays: strength at the node evaluated before
    double strength_x_prev = 0.0;    // clays: coordinate of that node
    double strength_x_first = 0.0;   // clays: coordinate of the layer's first node
    double liquefied_pu_prev = 0.0;  // liquefied sand: pu of the node before
    double rock_integral = 0.0;      // weak rock: integral of half the strength over the layer
    double rock_strength_prev = 0.0; // weak rock: half strength at the node before
    double rock_x_prev = 0.0;
    double rock_x_first = 0.0;

    // Sand set-ups of the nodes (node k at k - 1), kept across evaluations.
    std::array<SandNodeSetup, kMaxIncrements + 1> sand_setup{};
};

// A value that one evaluation of the p-y curves passes to the next. It remembers how the
// evaluation holding it used it: whether its first use was a read (what the evaluation does
// may then depend on the value it was given) and whether it was written, so that an evaluation
// started from another value can be shown to be the same. It reads and writes as a double.
class CarriedValue {
public:
    constexpr CarriedValue() = default;
    constexpr explicit CarriedValue(double value) : value_(value) {}

    operator double() const {
        if (!used_) read_first_ = true;
        used_ = true;
        return value_;
    }
    CarriedValue& operator=(double value) {
        used_ = true;
        written_ = true;
        value_ = value;
        return *this;
    }
    CarriedValue& operator+=(double increment) { return *this = static_cast<double>(*this) + increment; }

    // The value, not counted as a read.
    [[nodiscard]] double value() const { return value_; }
    [[nodiscard]] bool read_first() const { return read_first_; }
    [[nodiscard]] bool written() const { return written_; }
    // A new evaluation takes the value over: nothing read or written yet.
    void forget_use() { used_ = read_first_ = written_ = false; }

    bool operator==(const CarriedValue& other) const { return value_ == other.value_; }

private:
    double value_ = 0.0;
    mutable bool used_ = false;
    mutable bool read_first_ = false;
    bool written_ = false;
};

// What one evaluation of the p-y curves leaves for the next, whichever pile that is: the
// values that an evaluation reads before it writes them.
struct PyCarry {
    // Deflection below which a criterion uses its initial modulus. The liquefied-sand
    // criterion raises it to 2e-5 times the pile width for the rest of the analysis.
    CarriedValue small_deflection{1e-14};
    // Resistance per unit length found at the cap of an embedded cap by the last evaluation;
    // the passive resistance of the cap reads it.
    CarriedValue cap_resistance{0.0};
    // Number of load cycles: the run's own at its start; the stiff-clay criteria under static
    // loading and the weak-rock criterion with no cycles make it 1 for the rest of the run.
    CarriedValue cycle_count{0.0};
    // Ultimate resistance of each layer summed over its nodes (times the node spacing) at the
    // latest evaluation that reached the layer; the layers below read it for their equivalent
    // depth, so a layer above the head of the pile being evaluated holds what an earlier pile
    // left in it.
    std::array<CarriedValue, kMaxSoilLayers> layer_resistance{};
    // Values of the node evaluated before, which the first node of a layer reads as the last
    // evaluation left them: pc of stiff clay below water and pu of silt (the first layer's
    // resistance sum), and the parabola of sand (slope, exponent and factor) that a node at
    // the ground surface keeps.
    CarriedValue pc_prev{0.0};
    CarriedValue silt_pu_prev{0.0};
    CarriedValue sand_m{0.0};
    CarriedValue sand_n{0.0};
    CarriedValue sand_c{0.0};

    bool operator==(const PyCarry&) const = default;

    // Every value, in a fixed order.
    static constexpr int kValues = 8 + kMaxSoilLayers;
    [[nodiscard]] CarriedValue& at(int i) { return i < 8 ? *scalars()[i] : layer_resistance[i - 8]; }
    [[nodiscard]] const CarriedValue& at(int i) const { return const_cast<PyCarry&>(*this).at(i); }

    // An evaluation takes the values over: nothing read or written by it yet.
    void forget_use() {
        for (int i = 0; i < kValues; ++i) at(i).forget_use();
    }

private:
    std::array<CarriedValue*, 8> scalars() {
        return {&small_deflection, &cap_resistance, &cycle_count, &pc_prev, &silt_pu_prev, &sand_m, &sand_n, &sand_c};
    }
};

// Equal bit for bit: a value formed from either gives the same result (0 and -0 differ).
[[nodiscard]] inline bool same_bits(double u, double v) {
    return std::bit_cast<std::uint64_t>(u) == std::bit_cast<std::uint64_t>(v);
}

// True when an evaluation that started from `given` and left `after` would have done the same
// starting from `actual`: every value whose first use was a read is the same bit for bit.
[[nodiscard]] inline bool same_reads(const PyCarry& after, const PyCarry& given, const PyCarry& actual) {
    for (int i = 0; i < PyCarry::kValues; ++i) {
        if (after.at(i).read_first() && !same_bits(given.at(i).value(), actual.at(i).value())) return false;
    }
    return true;
}

// `carry` := what it was with the values that an evaluation leaving `after` wrote.
inline void take_writes(PyCarry& carry, const PyCarry& after) {
    for (int i = 0; i < PyCarry::kValues; ++i) {
        if (after.at(i).written()) carry.at(i) = after.at(i);
    }
}

// Equivalent depth of the top of each layer for one pile group: the depth in the layer's own
// soil whose integrated ultimate resistance equals that of all layers above. 0 until it is
// computed at the group's first evaluation; then kept for the whole analysis.
using LayerDepths = std::array<double, kMaxSoilLayers>;

// The equivalent depths of pile group `group` (1-based) in a table of one row per group; none
// computed for a group that the table has no row for.
inline LayerDepths equivalent_depths_of(const std::vector<LayerDepths>& table, int group) {
    if (group < 1 || static_cast<std::size_t>(group) > table.size()) return LayerDepths{};
    return table[static_cast<std::size_t>(group) - 1];
}

}  // namespace terva
