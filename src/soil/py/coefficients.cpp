// Empirical coefficient tables of the clay and sand criteria, read at depth over width.
#include <array>

#include "soil/py/criteria.h"

namespace terva::py {
namespace {

template <std::size_t N>
using Row = std::array<double, N>;

// Clay below the water table: As (static) at t = 0 .. 5 and Ac (cyclic) at t = 0 .. 3.
constexpr Row<6> kClayStaticT = {0.0, 1.0, 2.0, 3.0, 4.0, 5.0};
constexpr Row<6> kClayStatic = {sp(0.223f), sp(0.46f), sp(0.55f), sp(0.59f), sp(0.6f), sp(0.6f)};
constexpr Row<4> kClayCyclicT = {0.0, 1.0, 2.0, 3.0};
constexpr Row<4> kClayCyclic = {sp(0.2f), sp(0.29f), sp(0.3f), sp(0.3f)};

// Sand: A and B, static and cyclic, at ten values of t.
constexpr Row<10> kSandT = {0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0};
constexpr Row<10> kSandAStatic = {sp(2.83f), sp(2.48f), sp(2.11f), sp(1.76f), sp(1.48f),
                                  sp(1.23f), sp(1.06f), sp(0.9f),  sp(0.88f), sp(0.88f)};
constexpr Row<10> kSandACyclic = {sp(0.75f), sp(0.93f), sp(1.07f), sp(1.11f), sp(1.03f),
                                  sp(0.98f), sp(0.94f), sp(0.9f),  sp(0.88f), sp(0.88f)};
constexpr Row<10> kSandBStatic = {sp(2.14f), sp(1.83f), sp(1.54f), sp(1.27f), sp(1.05f),
                                  sp(0.86f), sp(0.71f), sp(0.53f), sp(0.5f),  sp(0.5f)};
constexpr Row<10> kSandBCyclic = {sp(0.53f), sp(0.72f), sp(0.83f), sp(0.86f), sp(0.82f),
                                  sp(0.77f), sp(0.7f),  sp(0.55f), sp(0.55f), sp(0.55f)};

// Linear on the segment k of a table, also beyond its ends.
double on_segment(const double* t, const double* v, std::size_t k, double at) {
    return v[k] + (v[k + 1] - v[k]) * (at - t[k]) / (t[k + 1] - t[k]);
}

// The segment of t: the one that starts at the last abscissa not above t, so that a point on
// a listed abscissa belongs to the segment that starts there; before the first point and
// after the last the end segments are extended.
std::size_t segment_of(const double* t, std::size_t n, double at) {
    std::size_t k = 0;
    while (k + 2 < n && t[k + 1] <= at) ++k;
    return k;
}

template <std::size_t N>
double read_table(const Row<N>& t, const Row<N>& v, double at) {
    return on_segment(t.data(), v.data(), segment_of(t.data(), N, at), at);
}

}  // namespace

double clay_coefficient_static(double t) { return read_table(kClayStaticT, kClayStatic, t); }

double clay_coefficient_cyclic(double t) { return read_table(kClayCyclicT, kClayCyclic, t); }

double sand_coefficient(SandTable table, double t) {
    const Row<10>& v = table == SandTable::a_static  ? kSandAStatic
                       : table == SandTable::a_cyclic ? kSandACyclic
                       : table == SandTable::b_static ? kSandBStatic
                                                      : kSandBCyclic;
    // The first segment whose right end exceeds t; every t from 5 on uses the last one.
    return read_table(kSandT, v, t);
}

}  // namespace terva::py
