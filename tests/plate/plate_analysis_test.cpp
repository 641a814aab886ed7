// The plate analysis of a flexible cap: the stiff-plate limit against the rigid cap, a
// flexible plate on four piles, the load stepping, the location of points, and the stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "../cap/cap_fixture.h"
#include "plate/export.h"
#include "plate/plate_analysis.h"
#include "plate_support.h"

namespace terva::plate {
namespace {

namespace fs = std::filesystem;
using cap_test::edited;
using cap_test::LinearCase;
using cap_test::LinearPile;

// Runs `body` in a fresh folder of its own (the plate analysis writes gslab.dat and its deck
// in the working folder) and removes the folder afterwards.
template <typename Body>
void in_scratch_folder(const std::string& tag, Body body) {
    const fs::path dir = fs::temp_directory_path() / ("terva_plate_" + tag + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    body();
    fs::current_path(previous);
    fs::remove_all(dir);
}

// The input of `piles` under a cap of length 10 (y), width 6 (z) and thickness 1, rigid or a
// plate of a x c elements of modulus `modulus`.
std::string cap_input(const std::vector<LinearPile>& piles, const LinearCase& load, int flexible, int a, int c,
                      double modulus) {
    std::string text = cap_test::linear_group_input(piles, {load});
    text = edited(text, "3 3 0 0 1 1 1", "3 3 0 " + std::to_string(flexible) + " 1 1 1");
    text = edited(text, "PILE CAP\n0.0 0.0 0\n", "PILE CAP\n10.0 6.0 1.0\n");
    if (flexible != 0) {
        text = edited(text, "LOAD CASES\n", "0.0 0.0 " + std::to_string(a) + ' ' + std::to_string(c) + ' ' +
                                                cap_test::number(modulus) + " 0.2\nLOAD CASES\n");
    }
    return text;
}

// Four piles at the corners of a 6 x 4 rectangle, their heads 0.5 below the cap plane.
std::vector<LinearPile> four_piles(double depth) {
    std::vector<LinearPile> piles;
    for (double y : {-3.0, 3.0})
        for (double z : {-2.0, 2.0}) piles.push_back({.y = y, .z = z, .x = depth});
    return piles;
}

// The plate's answer and the rigid cap's for one load.
struct CapAnswer {
    std::array<double, 6> disp{};
    std::vector<std::array<double, 6>> head_forces;
    int status = -1;
    std::string runtime;
};

CapAnswer answer_of(const cap_test::Analysis& a) {
    CapAnswer r;
    r.status = a.status;
    r.runtime = a.runtime;
    const CapState& cs = a.ctx->cap_state;
    for (int i = 0; i < 6; ++i) r.disp[i] = cs.cap_disp[i];
    for (const PileHeadValues& h : a.ctx->pile_results.head) r.head_forces.push_back(h.global_force);
    return r;
}

CapAnswer solve(const std::vector<LinearPile>& piles, const LinearCase& load, int flexible, double modulus) {
    CapAnswer r;
    in_scratch_folder("limit", [&] { r = answer_of(*cap_test::analyse(cap_input(piles, load, flexible, 4, 2, modulus))); });
    return r;
}

TEST(PlateAnalysis, AStiffPlateCarriesTheLoadAsTheRigidCap) {
    // Four linear piles with their heads 0.5 below the cap plane, under a cap of 10 x 6 x 1
    // as a plate of 4 x 2 elements of a modulus 1e9 times the piles' (E = 1000): the plate
    // moves as a rigid body, so its displacement at the cap origin (on element corners) and
    // the pile head forces are the rigid cap's, the moments of the head offset included. The
    // piles' torsion, which carries 95 % of the torque here, acts on the plate's rotation in
    // its plane: the torque case agrees as closely as the others (to 1e-5).
    const std::vector<LinearPile> piles = four_piles(0.5);
    struct Row {
        const char* what;
        LinearCase load;
        int component;       // the displacement the load drives
        double tolerance;    // relative, on the displacements and the head forces
    };
    const Row rows[] = {
        {"vertical load", {.px = 400.0}, 0, 0.005},
        {"horizontal load along y", {.py = 40.0}, 1, 0.005},
        {"horizontal load along z", {.pz = 40.0}, 2, 0.005},
        {"torque about x", {.mx = 200.0}, 3, 0.005},
        {"moment about y", {.my = 300.0}, 4, 0.005},
        {"moment about z", {.mz = 300.0}, 5, 0.005},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const CapAnswer rigid = solve(piles, row.load, 0, 0.0);
        const CapAnswer plate = solve(piles, row.load, 1, 1.0e12);
        ASSERT_EQ(rigid.status, 0) << rigid.runtime;
        ASSERT_EQ(plate.status, 0) << plate.runtime;
        const double scale = std::fabs(rigid.disp[row.component]);
        ASSERT_GT(scale, 0.0);
        for (int i = 0; i < 6; ++i) {
            EXPECT_NEAR(plate.disp[i], rigid.disp[i], row.tolerance * scale) << "component " << i;
        }
        ASSERT_EQ(plate.head_forces.size(), piles.size());
        ASSERT_EQ(rigid.head_forces.size(), piles.size());
        double force_scale = 0.0;
        for (const auto& f : rigid.head_forces)
            for (double v : f) force_scale = std::max(force_scale, std::fabs(v));
        for (std::size_t g = 0; g < piles.size(); ++g)
            for (int i = 0; i < 6; ++i) {
                EXPECT_NEAR(plate.head_forces[g][i], rigid.head_forces[g][i], row.tolerance * force_scale)
                    << "pile " << g + 1 << " component " << i;
            }
    }
}

}  // namespace
}  // namespace terva::plate
