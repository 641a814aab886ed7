// The cap as a plate finite-element model: the mesh, the material, the cap load with its
// torsion ring, the pile lines and the time-stepping values, and the two files that carry
// it to a front end or to the plate analysis: the fixed-column model deck and the keyword
// model file. Both are written in the cap's axes (x vertical, y and z in the plane of the
// cap); the plate reads them through the mapping of cap_axes.h.
//
// The mesh is a rectangle of a x c eight-node elements (a along y, c along z). Nodes lie in
// alternating rows, a corner row of 2a+1 nodes L/(2a) apart and a mid-side row of a+1 nodes
// L/a apart, c+1 corner rows and c mid-side rows W/(2c) apart, numbered row by row along +y
// from the row at z = W/2 - cap_center_z downwards in z.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "model/model.h"
#include "plate/cap_axes.h"
#include "report/text_file.h"

namespace terva::plate {

inline constexpr int kCapElementNodes = 8;   // eight-node quadrilaterals
inline constexpr int kCapModelControls = 16;

// The load stepping of the plate analysis: the level runs from tini to tend in steps of dt,
// halved down to dtmin, each step at most max_iterations iterations.
struct CapTimeStepping {
    double dt = 0.0;
    double tini = 0.0;
    double tend = 1.0;
    double dtmin = 0.0;
    int max_iterations = 0;
    double tolerance = 0.0;  // carried for the front end; the plate uses its own
};

// A point of the cap plane with six values: a concentrated load (cap components) or a pile
// line (the pile's direction cosines along x, y, z and its rotational fixity three times).
struct CapModelPoint {
    double x = 0.0, y = 0.0, z = 0.0;
    SixComponents values{};
};

// The cap plate model in cap axes, as the two files write it.
struct CapPlateModel {
    std::array<int, kCapModelControls> controls{};  // NPOIN, NELEM, NMATS, ... pile switch
    CapTimeStepping time;
    std::vector<std::array<int, kCapElementNodes>> elements;  // element e at [e - 1]
    std::vector<std::array<double, 3>> nodes;                 // cap x, y, z of node n at [n - 1]
    double modulus = 0.0, poisson = 0.0, thickness = 0.0;
    std::vector<CapModelPoint> loads;  // the cap load at the origin, then the torsion ring
    std::vector<CapModelPoint> piles;  // one per pile group, in group order
};

// What the export reads from the model: the cap and its plate record (the input width, not
// the diagonal of the soil curves), the pile groups in analysis form, the control values of
// the run and the run's cap load (x, y, z, about x, y, z).
struct CapModelSource {
    const PileCap& cap;
    const FlexibleCapParameters& flexible;
    std::span<const PileGroup> groups;
    CapTimeStepping time;
    SixComponents cap_load;
    // The plate analysis applies only the loads that lie on the plate: its ring is kept within
    // the largest circle about the origin that the plate holds. The exported files keep the
    // radius of the smallest cap dimension.
    bool ring_on_plate = false;
};

// Nodes of an a x c mesh: (2a+1)(c+1) + (a+1)c.
[[nodiscard]] int cap_node_count(int divisions_y, int divisions_z);
// The eight nodes of element `element` (from 1): corners counter-clockwise in the plate
// (start, end of the row, then the next corner row), then the mid-side nodes.
[[nodiscard]] std::array<int, kCapElementNodes> cap_element_nodes(int divisions_y, int element);

// The concentrated loads of a cap load: the load at the origin without its torque, and,
// when |Mx| exceeds 1e-10, eight forces tangent to the circle of radius `ring_radius` about
// the origin whose moment about x is Mx and whose sum is zero.
[[nodiscard]] std::vector<CapModelPoint> cap_concentrated_loads(const SixComponents& cap_load, double ring_radius);

[[nodiscard]] CapPlateModel build_cap_plate_model(const CapModelSource& source);

// The two files, as texts.
[[nodiscard]] std::string cap_model_deck(const CapPlateModel& model);
[[nodiscard]] std::string cap_keyword_model(const CapPlateModel& model);

// The plate file list `gslab.dat` beside the files of the run (in the folder of the file list's
// relative names, or held in memory with them): lines 9, 5, 6, 7, 8 of the file list, each
// padded with blanks to 75 characters and never cut. Gives the names of lines 5 and 9. A
// status: kOk, kFileOpenFailed with the reason, or kFileWriteFailed with the file among those
// cut short (files.cut_short) and no reason: the close of the file set names it.
inline constexpr const char* kPlateFileListName = "gslab.dat";
[[nodiscard]] int write_plate_file_list(Outputs& files, std::string& deck_name,
                                         std::string& listing_name, std::string& reason);

// Export of one run: writes gslab.dat and hands the model deck to the output report and the
// keyword model file to the status file as their content when the run closes them (the
// names of file-list lines 5 and 9). A later export replaces both. A status: kOk, or that of
// gslab.dat with the reason.
[[nodiscard]] int export_cap_model(const CapModelSource& source, Outputs& files,
                                    report::TextFile& report, report::TextFile& status_file, std::string& reason);

}  // namespace terva::plate
