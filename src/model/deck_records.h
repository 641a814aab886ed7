// The records of the input data file as lists of fields: the one description of each record
// that the reader and the writer both follow, field by field in file order, with the name
// that the reader's messages and the writer's comments give the field.
//
// `r` is a record of the reader, whose items take an int& or a double& to fill, or of the
// writer, whose items take the values; `t` is the table entry (const for the writer). Each
// function adds its fields to the record and returns it, for the caller to end.
#pragma once

#include "model/records.h"

namespace terva::deck {

template <typename R, typename T>
auto& control_record(R&& r, T& c) {
    return r.integer(c.units_system, "units_system")
        .integer(c.analysis_type, "analysis_type")
        .integer(c.cap_embedded, "cap_embedded")
        .integer(c.flexible_cap, "flexible_cap")
        .integer(c.user_py_curves, "user_py_curves")
        .integer(c.user_load_settlement, "user_load_settlement")
        .integer(c.user_torque_rotation, "user_torque_rotation")
        .integer(c.group_reduction, "group_reduction")
        .integer(c.nonlinear_bending, "nonlinear_bending")
        .integer(c.reserved_a, "reserved_a")
        .integer(c.print_py_curves, "print_py_curves")
        .integer(c.reserved_b, "reserved_b");
}

template <typename R, typename T>
auto& pile_cap_record(R&& r, T& cap) {
    return r.real(cap.length, "length").real(cap.width, "width").real(cap.thickness, "thickness");
}

template <typename R, typename T>
auto& flexible_cap_record(R&& r, T& f) {
    return r.real(f.cap_center_y, "cap_center_y")
        .real(f.cap_center_z, "cap_center_z")
        .integer(f.divisions_y, "divisions_y")
        .integer(f.divisions_z, "divisions_z")
        .real(f.plate_modulus, "plate_modulus")
        .real(f.plate_poisson, "plate_poisson");
}

template <typename R, typename T>
auto& load_case_set_record(R&& r, T& set) {
    return r.integer(set.count, "count")
        .integer(set.case_envelope, "case_envelope")
        .integer(set.case_envelope_print, "case_envelope_print")
        .integer(set.case_envelope_interval, "case_envelope_interval");
}

template <typename R, typename T>
auto& combination_set_record(R&& r, T& set) {
    return r.integer(set.count, "count")
        .integer(set.combination_envelope, "combination_envelope")
        .integer(set.combination_envelope_print, "combination_envelope_print")
        .integer(set.combination_envelope_interval, "combination_envelope_interval");
}

// Records 1 and 2 of a load case and of a combination: the loading and the iteration limits,
// then the tolerances and the load increments. The name line follows.
template <typename R, typename T>
auto& run_limits_record(R&& r, T& c) {
    return r.integer(c.reserved_1, "reserved_1")
        .integer(c.reserved_2, "reserved_2")
        .integer(c.reserved_3, "reserved_3")
        .integer(c.loading_static, "loading_static")
        .integer(c.cycles, "cycles")
        .integer(c.max_iter_foundation, "max_iter_foundation")
        .integer(c.max_iter_pile, "max_iter_pile");
}

template <typename R, typename T>
auto& run_tolerances_record(R&& r, T& c) {
    return r.real(c.tol_reaction, "tol_reaction")
        .real(c.tol_deflection, "tol_deflection")
        .real(c.load_increment, "load_increment")
        .real(c.load_increment_min, "load_increment_min");
}

template <typename R, typename T>
auto& load_case_options_record(R&& r, T& c) {
    return r.integer(c.load_type, "load_type")
        .integer(c.stiffness_request, "stiffness_request")
        .integer(c.stiffness_switch_a, "stiffness_switch_a")
        .integer(c.stiffness_switch_b, "stiffness_switch_b")
        .integer(c.reserved_4, "reserved_4")
        .integer(c.reserved_5, "reserved_5")
        .integer(c.global_axial_at_head, "global_axial_at_head");
}

template <typename R, typename T>
auto& load_case_print_record(R&& r, T& c) {
    return r.integer(c.print_option, "print_option")
        .integer(c.print_interval, "print_interval")
        .real(c.scale_factor, "scale_factor")
        .integer(c.reserved_6, "reserved_6");
}

template <typename R, typename T>
auto& concentrated_load_record(R&& r, T& p) {
    return r.real(p.px, "px")
        .real(p.py, "py")
        .real(p.mz, "mz")
        .real(p.pz, "pz")
        .real(p.my, "my")
        .real(p.mx, "mx")
        .real(p.x, "x")
        .real(p.y, "y")
        .real(p.z, "z");
}

template <typename R, typename T>
auto& distributed_load_record(R&& r, T& d) {
    return r.integer(d.reserved, "reserved")
        .integer(d.axis, "axis")
        .integer(d.first_pile, "first_pile")
        .integer(d.last_pile, "last_pile")
        .integer(d.pile_step, "pile_step")
        .integer(d.set_y, "set_y")
        .real(d.factor_y, "factor_y")
        .integer(d.set_z, "set_z")
        .real(d.factor_z, "factor_z");
}

// Record 4 of a combination: the two resistance factors and an integer that the member count
// two records later overwrites.
template <typename R, typename T, typename I>
auto& combination_factors_record(R&& r, T& c, I& third_value) {
    return r.real(c.bending_resistance_factor, "bending_resistance_factor")
        .real(c.shear_resistance_factor, "shear_resistance_factor")
        .integer(third_value, "overwritten");
}

template <typename R, typename T>
auto& combination_print_record(R&& r, T& c) {
    return r.integer(c.print_option, "print_option")
        .integer(c.print_interval, "print_interval")
        .integer(c.reserved_4, "reserved_4")
        .integer(c.reserved_5, "reserved_5");
}

template <typename R, typename T>
auto& member_record(R&& r, T& m) {
    return r.integer(m.case_number, "case_number").real(m.case_factor, "case_factor");
}

template <typename R, typename T>
auto& distributed_point_record(R&& r, T& p) {
    return r.real(p.depth, "depth").real(p.load, "load");
}

// The three records of a pile group row of a two-dimensional analysis.
template <typename R, typename T>
auto& pile_row_2d_codes_record(R&& r, T& g) {
    return r.integer(g.connection_y, "connection_y")
        .integer(g.pile_count, "pile_count")
        .integer(g.property, "property")
        .integer(g.py_set, "py_set")
        .integer(g.ls_curve, "ls_curve");
}

template <typename R, typename T>
auto& pile_row_2d_factors_record(R&& r, T& g) {
    return r.real(g.spring_y, "spring_y")
        .real(g.row_spacing, "row_spacing")
        .real(g.p_factor_y, "p_factor_y")
        .real(g.y_factor_y, "y_factor_y")
        .real(g.axial_force_factor, "axial_force_factor");
}

template <typename R, typename T>
auto& pile_row_2d_place_record(R&& r, T& g) {
    return r.real(g.x, "x").real(g.y, "y").real(g.alpha, "alpha").real(g.ground, "ground");
}

// The three records of a pile group row of a three-dimensional analysis.
template <typename R, typename T>
auto& pile_row_3d_codes_record(R&& r, T& g) {
    return r.integer(g.connection_y, "connection_y")
        .integer(g.connection_z, "connection_z")
        .integer(g.property, "property")
        .integer(g.py_set, "py_set")
        .integer(g.ls_curve, "ls_curve")
        .integer(g.tr_curve, "tr_curve");
}

template <typename R, typename T>
auto& pile_row_3d_factors_record(R&& r, T& g) {
    return r.real(g.spring_y, "spring_y")
        .real(g.spring_z, "spring_z")
        .real(g.p_factor_y, "p_factor_y")
        .real(g.y_factor_y, "y_factor_y")
        .real(g.p_factor_z, "p_factor_z")
        .real(g.y_factor_z, "y_factor_z")
        .real(g.axial_force_factor, "axial_force_factor");
}

template <typename R, typename T>
auto& pile_row_3d_place_record(R&& r, T& g) {
    return r.real(g.x, "x")
        .real(g.y, "y")
        .real(g.z, "z")
        .real(g.alpha, "alpha")
        .real(g.beta, "beta")
        .real(g.ground, "ground");
}

template <typename R, typename T>
auto& pile_property_record(R&& r, T& p) {
    return r.integer(p.reserved, "reserved")
        .integer(p.section_count, "section_count")
        .integer(p.increments, "increments")
        .real(p.length, "length")
        .real(p.modulus, "modulus")
        .integer(p.pile_type, "pile_type");
}

template <typename R, typename T>
auto& pile_section_record(R&& r, T& s) {
    return r.real(s.from, "from")
        .real(s.to, "to")
        .integer(s.cross_section, "cross_section")
        .integer(s.bending_set_y, "bending_set_y")
        .integer(s.bending_set_z, "bending_set_z");
}

// Record 1 of a cross section: the first value goes into `reserved` and the second at once
// replaces it.
template <typename R, typename T>
auto& cross_section_type_record(R&& r, T& s) {
    return r.integer(s.reserved, "overwritten").integer(s.reserved, "reserved").integer(s.section_type, "section_type");
}

template <typename R, typename T>
auto& cross_section_dimensions_record(R&& r, T& s) {
    return r.real(s.diameter, "diameter")
        .real(s.inner_diameter, "inner_diameter")
        .real(s.outer_width, "outer_width")
        .real(s.outer_depth, "outer_depth")
        .real(s.inner_width, "inner_width")
        .real(s.inner_depth, "inner_depth")
        .real(s.flange_thickness, "flange_thickness")
        .real(s.web_thickness, "web_thickness");
}

template <typename R, typename T>
auto& cross_section_properties_record(R&& r, T& s) {
    return r.real(s.shear_modulus, "shear_modulus")
        .real(s.area, "area")
        .real(s.inertia_z, "inertia_z")
        .real(s.inertia_y, "inertia_y")
        .real(s.reserved_r1, "reserved_r1")
        .real(s.torsional_rigidity, "torsional_rigidity")
        .real(s.moment_capacity, "moment_capacity")
        .real(s.shear_capacity, "shear_capacity")
        .real(s.reserved_r2, "reserved_r2")
        .real(s.reserved_r3, "reserved_r3");
}

template <typename R, typename T>
auto& soil_layer_type_record(R&& r, T& layer) {
    return r.integer(layer.reserved, "reserved").integer(layer.soil_type, "soil_type");
}

template <typename R, typename T>
auto& soil_layer_bounds_record(R&& r, T& layer) {
    return r.real(layer.top, "top").real(layer.bottom, "bottom");
}

// The properties of a soil layer at one end (a property row of nine values).
template <typename R, typename T>
auto& soil_values_record(R&& r, T& v) {
    return r.real(v.unit_weight, "unit_weight")
        .real(v.cohesion, "cohesion")
        .real(v.friction_angle, "friction_angle")
        .real(v.subgrade_modulus, "subgrade_modulus")
        .real(v.rock_modulus, "rock_modulus")
        .real(v.strain50, "strain50")
        .real(v.rqd, "rqd")
        .real(v.side_friction, "side_friction")
        .real(v.tip_resistance, "tip_resistance");
}

// The shape of a soil layer's property rows: how many rows, and how many values each.
template <typename R, typename I>
auto& soil_row_count_record(R&& r, I& rows, I& values) {
    return r.integer(rows, "property_rows").integer(values, "values_per_row");
}

template <typename R, typename T>
auto& py_print_request_record(R&& r, T& q) {
    return r.integer(q.group, "group").real(q.depth, "depth");
}

// The header record of a user curve set (p-y, moment-curvature) and of a user axial curve.
template <typename R, typename T>
auto& curve_set_record(R&& r, T& s) {
    return r.integer(s.reserved, "reserved").integer(s.curve_count, "curve_count");
}

template <typename R, typename T>
auto& axial_curve_record(R&& r, T& c) {
    return r.integer(c.reserved, "reserved").integer(c.point_count, "point_count");
}

// The point count of a moment-curvature curve: two integers, the second replacing the first.
template <typename R, typename T>
auto& moment_curvature_count_record(R&& r, T& c) {
    return r.integer(c.point_count, "overwritten").integer(c.point_count, "point_count");
}

// A point of a user curve, with the names of its two values.
template <typename R, typename T, typename Name>
auto& curve_point_record(R&& r, T& p, Name first, Name second) {
    return r.real(p.a, first).real(p.b, second);
}

}  // namespace terva::deck
