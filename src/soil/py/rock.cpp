// Rock p-y criteria: weak rock (Reese) and vuggy limestone (a trilinear strong-rock curve).
// Both read the uniaxial compressive strength qu from the strength table and work with half
// of it; neither runs a cap pass or uses the equivalent depth.
#include <algorithm>
#include <cmath>

#include "soil/py/criteria.h"

namespace terva::py {
namespace {

using report::write;

const Layout kWeakRockZeroStrength(
    "(/,7X,\"--------------------WARNING----------------------\",/,7X,\"THE UNIAXIAL COMPRESION "
    "STRENGTH IS 0 FOR WEAK ROCK \",/,7X,\"ACCORDING TO THE INPUT DATA.\",/,7X,\"PLEASE ENTER THE "
    "CORRECT VALUE AND RUN IT AGAIN.\")");
const Layout kWeakRockHeader(
    "(/,/,14X,\"DEPTH\",5X,\"DIAM\",7X,\"C\",8X,\" PU \",3X,\"GAMMA AVG\",6X,\"E50\",/,16X,A2,7X,A2,"
    "4X,3(A3,A1,A2,A2,A1,1X),/,10X,F10.2,F10.3,3E10.2,E12.3,/,37X,\"Y\",19X,\"P\",/,37X,A2,16X,A3,"
    "A1,A2)");
const Layout kVuggyHeader(
    "(/,10X,\"DEPTH BELOW GS\",5X,\"DIAM\",8X,\"C\",7X,/,16X,A2,12X,A2,5X,A3,A1,A2,A2,A1,1X,/,10X,"
    "F10.2,5X,F10.3,E10.1,/,38X,\"Y\",19X,\"P\",/,38X,A2,15X,A3,A1,A2)");
const Layout kVuggyPoint("(1X,20X,2D20.3)");
const Layout kVuggyPlotPoint("(1P,1X,2(G15.8,2X))");

// Weak rock: the strength reduction per percent of RQD, (2/3) / 100; the offset that keeps the
// depth into the rock above 0 at the layer's top; pur = 2 ar ca (b + 1.4 xr) down to 3 b and
// 2 ar ca 5.2 b below.
constexpr double kRqdReduction = sp(0.006666667f);
constexpr double kRockDepthOffset = sp(1e-8f);
constexpr double kShallowGrowth = sp(1.4f);
constexpr double kDeepFactor = sp(5.2f);
// Vuggy limestone: the initial line ends at 0.0004 b; the residual is 2 * 1.69 b gamma.
constexpr double kVuggyInitialStrain = sp(0.0004f);
constexpr double kVuggyResidual = sp(1.69f);

// Weak rock: the reference deflections of the report, in multiples of yrm = krm b.
constexpr double kWeakRockSchedule[kSchedulePoints] = {
    sp(0.0005f), sp(0.001f), sp(0.003f), sp(0.006f), sp(0.009f), sp(0.02f), sp(0.04f), sp(0.06f), sp(0.08f),
    sp(0.1f),    0.25,       0.5,        0.75,       1.0,        4.0,        8.0,       12.0};

// ---------------------------------------------------------------- weak rock

struct WeakRock {
    static constexpr bool kCapPass = false;
    static constexpr bool kResetInReportPass = false;

    double half_strength = 0.0;  // C, half of qu
    double gamma = 0.0;
    double krm = 0.0;            // reference strain of the rock mass
    double pur = 0.0;            // ultimate resistance
    double kir = 0.0;            // initial modulus of the rock mass
    double yrm = 0.0;            // reference deflection krm b
    double ya = 0.0;             // end of the initial straight line

    void setup(const PyContext& ctx, const Frame& f, const Site& s, int& status) {
        const double b = s.b;
        PyScratch& st = ctx.py;
        if (ctx.carry.cycle_count == 0.0) ctx.carry.cycle_count = 1.0;
        const double qu = profile_strength(ctx.model, ctx.files, s.x, status);
        if (status != status::kOk) return;
        half_strength = 0.5 * qu;
        gamma = average_unit_weight(ctx.model, ctx.files, s.x, status);
        if (status != status::kOk) return;
        krm = profile_e50(ctx.model, s.x);
        const double rqd = profile_rqd(ctx.model, s.x);
        const double er = profile_rock_modulus(ctx.model, s.x);
        if (!s.first && half_strength < kNearZero) {
            write_report_and_runtime(ctx, kWeakRockZeroStrength);
            status = status::kWeakRockZeroStrength;
            return;
        }
        // Fractured rock carries less: 1 at RQD 0, 1/3 at RQD 100.
        const double reduction = 1.0 - rqd * kRqdReduction;

        double ca = 0.0;  // mean half strength above the node
        if (s.layer == 1) {
            ca = 0.5 * average_strength(ctx.model, ctx.files, s.x);
        } else if (f.report) {
            const double qu_top = profile_strength(ctx.model, ctx.files, s.top, status);
            if (status != status::kOk) return;
            ca = 0.5 * (0.5 * qu_top + half_strength);
        } else if (s.first) {
            st.rock_integral = 0.0;
            st.rock_strength_prev = half_strength;
            st.rock_x_prev = s.x;
            st.rock_x_first = s.x;
            ca = half_strength;
        } else {
            st.rock_integral += 0.5 * (st.rock_strength_prev + half_strength) * (s.x - st.rock_x_prev);
            st.rock_strength_prev = half_strength;
            st.rock_x_prev = s.x;
            ca = st.rock_integral / (s.x - st.rock_x_first);
        }

        const double xr = s.x - s.top + kRockDepthOffset;  // depth into the rock
        if (xr <= 3.0 * b) {
            pur = 2.0 * reduction * ca * (b + kShallowGrowth * xr);
            kir = er * (100.0 + 400.0 * xr / (3.0 * b));
        } else {
            pur = 2.0 * reduction * ca * kDeepFactor * b;
            kir = 500.0 * er;
        }
        yrm = krm * b;
        ya = std::pow(0.5 * pur / (std::pow(yrm, 0.25) * kir), 4.0 / 3.0);

        if (!s.first) {
            CarriedValue& sum = ctx.carry.layer_resistance[s.layer - 1];
            sum += f.first_spacing * pur;
            if (s.last) sum += (s.bottom - s.x) * pur;
            sum += pur * f.increment;
            if (s.last) sum += (s.bottom - s.x) * pur;
        }
    }

    bool on_initial_line(double y) const {
        // At zero deflection the secant is the initial modulus, also where the rock has no
        // strength at its top (ya = 0).
        return y < ya || y == 0.0;
    }
    double resistance(double y) const {
        if (on_initial_line(y)) return kir * y;
        return std::min(0.5 * pur * std::pow(y / yrm, 0.25), pur);
    }
    double modulus(const PyContext&, const Frame& f, double y, double p) const {
        if (on_initial_line(y)) return kir;
        return p * f.pm / y / f.ym;
    }
    double analysis_deflection(const PyContext&, const Frame&, double r) const { return r; }
    double scheduled_deflection(int j) const { return kWeakRockSchedule[j - 1] * yrm; }
    double report_depth(const Site& s) const { return s.z_raw; }

    void write_header(const PyContext& ctx, const Frame&, const Site& s) const {
        const report::UnitLabels& u = ctx.model.units;
        // Columns: strength (stress), ultimate resistance (force per length), unit weight.
        write(ctx.files.report, kWeakRockHeader, u.length_short, u.length_short, u.force_label, u.slash,
              u.length_short, u.power, u.square, u.force_label, u.slash, u.length_short, "", "",
              u.force_label, u.slash, u.length_short, u.power, u.cube, s.z_raw, s.b, half_strength, pur, gamma,
              krm, u.length_short, u.force_label, u.slash, u.length_short);
    }
    void write_point(const PyContext& ctx, const Frame& f, const Site& s, int, double y, double p) const {
        write_reported_point(ctx, f, s, kExponentPointRow, kWidePlotPointRow, y, p);
    }
};

// ---------------------------------------------------------------- vuggy limestone

struct VuggyLimestone {
    static constexpr bool kCapPass = false;
    static constexpr bool kResetInReportPass = true;

    double su = 0.0;     // half of qu
    double gamma = 0.0;
    double width = 0.0;
    double kir = 0.0;    // initial modulus 2000 Su
    double y1 = 0.0, p1 = 0.0;  // end of the initial line
    double y2 = 0.0;            // where the resistance reaches Su b and breaks off
    double pm = 1.0;            // the group's p-multiplier, inside p on the first two lines

    void setup(const PyContext& ctx, const Frame& f, const Site& s, int& status) {
        const double b = s.b;
        width = b;
        pm = f.pm;
        su = 0.5 * profile_strength(ctx.model, ctx.files, s.x, status);
        if (status != status::kOk) return;
        gamma = average_unit_weight(ctx.model, ctx.files, s.x, status);
        if (status != status::kOk) return;
        if (su < kNoValue) {
            // The second line's length divides by the strength.
            stop_at_layer(ctx, status::kVuggyZeroStrength, s.layer, "THE UNIAXIAL COMPRESSIVE STRENGTH IS 0",
                          s.x, status);
            return;
        }
        kir = 2000.0 * su;
        y1 = kVuggyInitialStrain * b;
        p1 = kir * y1;
        y2 = (su * b - p1) / (100.0 * su) + y1;
    }

    double resistance(double y) const {
        if (y < y1) return kir * y * pm;
        if (y < y2) return (p1 + 100.0 * su * (y - y1)) * pm;
        return 2.0 * kVuggyResidual * width * gamma;  // residual, without the multiplier
    }
    double modulus(const PyContext& ctx, const Frame& f, double y, double p) const {
        if (y < ctx.carry.small_deflection) return kir / f.ym;
        return p / y / f.ym;
    }
    double analysis_deflection(const PyContext&, const Frame&, double r) const { return r; }
    double scheduled_deflection(int j) const { return (j - 1) * (y2 / 15.0); }
    double report_depth(const Site& s) const { return s.z_raw; }

    void write_header(const PyContext& ctx, const Frame&, const Site& s) const {
        const report::UnitLabels& u = ctx.model.units;
        write(ctx.files.report, kVuggyHeader, u.length_short, u.length_short, u.force_label, u.slash,
              u.length_short, u.power, u.square, s.z_raw, s.b, su, u.length_short, u.force_label, u.slash,
              u.length_short);
    }
    void write_point(const PyContext& ctx, const Frame& f, const Site&, int, double y, double p) const {
        // p already carries the p-multiplier where it applies.
        write(ctx.files.report, kVuggyPoint, y * f.ym, p);
        write(ctx.files.plot, kVuggyPlotPoint, y * f.ym, p);
    }
};

}  // namespace

void weak_rock(const PyContext& ctx, const Frame& f, int layer, int& status) {
    run_layer<WeakRock>(ctx, f, layer, status);
}

void vuggy_limestone(const PyContext& ctx, const Frame& f, int layer, int& status) {
    run_layer<VuggyLimestone>(ctx, f, layer, status);
}

}  // namespace terva::py
