// The transformation between cap and plate components.
#include "plate/cap_axes.h"

#include <array>

namespace terva::plate {
namespace {

// Plate component i is sign times cap component `cap`.
struct FromCap {
    int cap;
    double sign;
};
constexpr std::array<FromCap, 6> kPlateFromCap = {{
    {2, 1.0},   // u = cap z
    {1, 1.0},   // v = cap y
    {0, -1.0},  // w = -cap x: the plate normal points up while x points down the piles
    {4, -1.0},  // theta1 = dw/dX = -r_y
    {5, 1.0},   // theta2 = dw/dY = +r_z
    {3, -1.0},  // drilling about Z = -r_x
}};

}  // namespace

PlatePoint plate_point(double cap_y, double cap_z) { return {cap_z, cap_y}; }

SixComponents plate_from_cap(const SixComponents& cap) {
    SixComponents plate{};
    // (+ 0.0 turns the -0.0 of a signed zero into 0.0, so that listings show no "-0".)
    for (std::size_t i = 0; i < 6; ++i) plate[i] = kPlateFromCap[i].sign * cap[kPlateFromCap[i].cap] + 0.0;
    return plate;
}

SixComponents cap_from_plate(const SixComponents& plate) {
    SixComponents cap{};
    for (std::size_t i = 0; i < 6; ++i) cap[kPlateFromCap[i].cap] = kPlateFromCap[i].sign * plate[i] + 0.0;
    return cap;
}

numeric::Mat<6> plate_from_cap(const numeric::Mat<6>& cap) {
    numeric::Mat<6> plate{};
    for (std::size_t i = 0; i < 6; ++i)
        for (std::size_t j = 0; j < 6; ++j)
            plate(i, j) = kPlateFromCap[i].sign * kPlateFromCap[j].sign *
                          cap(kPlateFromCap[i].cap, kPlateFromCap[j].cap);
    return plate;
}

}  // namespace terva::plate
