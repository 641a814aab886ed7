// The one transformation between the axes of the pile cap and those of the cap plate, for
// positions, displacements, loads, pile forces and pile stiffnesses alike.
//
// The cap's axes are x (vertical, along the piles), y and z (in the plane of the cap); its
// six components are the displacements (forces) along x, y, z and the rotations (moments)
// about x, y, z. The plate lies in the cap plane with X along the cap's z and Y along its y,
// so that its normal Z points along -x. Its six components are u, v, w, theta1 = dw/dX,
// theta2 = dw/dY and the drilling rotation about Z. A rigid rotation r of the cap moves the
// plate by w = -(cap x) = -r_y X + r_z Y, so theta1 = -r_y and theta2 = +r_z; in the plane,
// u = r_x Y and v = -r_x X turn it about Z by -r_x:
//
//     cap x = -w,   cap y = v,   cap z = u,
//     cap r_x = -drilling,   cap r_y = -theta1,   cap r_z = +theta2.
//
// The map is a signed permutation, orthogonal, so forces and moments follow it exactly as
// displacements and rotations do, and a stiffness turns by T^T K T.
//
// The cap model deck is written in cap axes and read by the plate through this one map:
//   - a node record (n, label, x, y, z) puts node n at plate (X, Y) = (z, y): plate_point(y, z);
//     x, the cap's normal coordinate, is 0 and not used;
//   - a concentrated-load record (x, y, z, six values in cap order) is a plate load at
//     plate_point(y, z) with the six plate values plate_from_cap(values);
//   - a pile record (x, y, z, six values) is the pile point plate_point(y, z); its six values
//     (the pile's direction cosines and head fixity) are no components and are not mapped.
// With the cap mesh numbered along +y and down in z, every element's corners then run
// counter-clockwise in plate axes (a positive Jacobian).
#pragma once

#include "numeric/linear_algebra.h"

namespace terva::plate {

using SixComponents = numeric::Vec<6>;

struct PlatePoint {
    double x = 0.0;
    double y = 0.0;
};

// The plate position of the cap point (y, z) of the cap plane.
[[nodiscard]] PlatePoint plate_point(double cap_y, double cap_z);

// Six cap components in plate order, and back.
[[nodiscard]] SixComponents plate_from_cap(const SixComponents& cap);
[[nodiscard]] SixComponents cap_from_plate(const SixComponents& plate);

// A 6 x 6 stiffness (or any matrix that maps cap displacements to cap forces) in plate
// components: T^T K T with cap = T plate.
[[nodiscard]] numeric::Mat<6> plate_from_cap(const numeric::Mat<6>& cap);

}  // namespace terva::plate
