// The axial and torsional curve readers: interpolation, the zero-displacement shortcut, the
// failure warnings and where they go, and the generated curves of a pile property.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "driver/context.h"
#include "model/model.h"
#include "pile/axial_readers.h"

namespace {

using namespace terva;

// Checks the two curve readers row by row against values that can be worked out by hand. Each row
// builds its own context through make_readers, calls the reader once for a group number and a
// movement, and then compares the returned force, the failure flag and the full text of the
// outputs. The outputs are strings held next to the context, so a missing, extra or misdirected
// message fails the row.
struct Readers {
    std::unique_ptr<AnalysisContext> ctx = std::make_unique<AnalysisContext>();
    std::string report, runtime, summary;
};

// Group 1 reads user curves 1; group 2 the generated curves of property 1; group 3 the user
// torque-rotation curve 2, of a single point.
std::unique_ptr<Readers> make_readers() {
    auto r = std::make_unique<Readers>();
    AnalysisContext& ctx = *r->ctx;
    // The context keeps addresses of strings inside *r, so Readers must stay where it is;
    // returning the unique_ptr moves only the pointer.
    ctx.files.report.memory = &r->report;
    ctx.files.runtime.memory = &r->runtime;
    ctx.files.summary.memory = &r->summary;
    ctx.model.groups.resize(3);
    ctx.model.groups[0].ls_curve = 1;
    ctx.model.groups[0].tr_curve = 1;
    // A negative number selects the generated curves, a positive one a user curve.
    ctx.model.groups[1].ls_curve = -1;
    ctx.model.groups[1].tr_curve = -1;
    ctx.model.groups[2].ls_curve = 1;
    ctx.model.groups[2].tr_curve = 2;
    // (load, settlement); the curve does not pass through the origin.
    LoadSettlementCurve ls;
    // Settlements ascend and every segment has its own slope (500, 1500, 2500, 750), so reading
    // the wrong segment gives a wrong force. The load at zero settlement is 50, which tells the
    // shortcut's 0 from an interpolated value.
    const CurvePoint ls_points[] = {{-300.0, -0.5}, {-100.0, -0.1}, {50.0, 0.0}, {300.0, 0.1}, {600.0, 0.5}};
    for (const CurvePoint& p : ls_points) ls.points[ls.point_count++] = p;
    ctx.model.ls_curves.push_back(ls);
    TorqueRotationCurve tr;
    const CurvePoint tr_points[] = {{-1000.0, -0.01}, {0.0, 0.0}, {1000.0, 0.01}};
    for (const CurvePoint& p : tr_points) tr.points[tr.point_count++] = p;
    ctx.model.tr_curves.push_back(tr);
    TorqueRotationCurve single;
    single.points[single.point_count++] = {10.0, 0.0};
    ctx.model.tr_curves.push_back(single);
    // Property 1 is held at index 0.
    GeneratedLoadSettlement& gls = ctx.model.generated_load_settlement[0];
    GeneratedTorqueRotation& gtr = ctx.model.generated_torque_rotation[0];
    gls.point_count = gtr.point_count = 3;
    // A straight line of slope 10, so 0.5 reads 5 and 0.25 reads 2.5.
    const double movement[] = {-1.0, 0.0, 1.0};
    const double force[] = {-10.0, 0.0, 10.0};
    for (int i = 0; i < 3; ++i) {
        gls.settlement[i] = gtr.rotation[i] = movement[i];
        gls.load[i] = gtr.torque[i] = force[i];
    }
    return r;
}

// A warning line as its layout writes it: two line ends, then the line.
std::string warning(const std::string& line) { return "\n\n" + line + "\n"; }

TEST(AxialForceFromCurve, InterpolatesAndWarnsOfPullOutAndBearing) {
    struct Row {
        const char* name;
        int group;
        double w;
        double force;
        int flag;             // the failure flag after the reading (it is 1 before)
        std::string message;  // to the report and the runtime file
    };
    // At w = 0.3 the force is 300 + 300 x 0.2 / 0.4 = 450; at -0.3 it is -300 + 200 x 0.2 / 0.4 =
    // -200. The end points still count as on the curve; outside them the force is 0.
    const Row rows[] = {
        {"zero displacement: 0 whatever the curve, flag untouched", 1, 0.0, 0.0, 1, ""},
        {"on a point", 1, 0.1, 300.0, 0, ""},
        {"on the first point", 1, -0.5, -300.0, 0, ""},
        {"between points, compression", 1, 0.3, 450.0, 0, ""},
        {"between points, pull-out branch", 1, -0.3, -200.0, 0, ""},
        {"below the first point", 1, -0.6, 0.0, 1,
         warning("     ** WARNING **  FAILURE IN PULL OUT     PILE GROUP    1  DSP.= -0.6000E+00")},
        {"beyond the last point", 1, 0.7, 0.0, 1,
         warning("     ** WARNING **  FAILURE IN BEARING      PILE GROUP    1  DSP.=  0.7000E+00")},
        {"generated curve of the property", 2, 0.5, 5.0, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto r = make_readers();
        // Starting from 1 shows that a successful reading clears the flag and that the zero
        // shortcut leaves it alone.
        int failure = 1;
        EXPECT_DOUBLE_EQ(
            axial_force_from_curve(r->ctx->model, message_files(r->ctx->files), row.group, row.w, failure), row.force);
        EXPECT_EQ(failure, row.flag);
        EXPECT_EQ(r->report, row.message);
        EXPECT_EQ(r->runtime, row.message);
        EXPECT_EQ(r->summary, "");
    }
}

TEST(TorqueFromCurve, InterpolatesAndWarnsOfTorsionFailure) {
    struct Row {
        const char* name;
        int group;
        double theta;
        double torque;
        int flag;
        std::string message;  // to the report
        bool to_runtime;      // else to the output summary
    };
    const std::string below =
        warning("     ** WARNING **  FAILURE IN TORSION     PILE GROUP,    1  ROT.= -0.2000E-01");
    // Unlike the axial reader, zero twist clears the flag. The one-point curve fails even at the
    // rotation of its point, and returns 0 rather than that point's torque of 10.
    const Row rows[] = {
        {"zero twist is read like any other", 1, 0.0, 0.0, 0, "", false},
        {"between points", 1, 0.005, 500.0, 0, "", false},
        {"generated curve of the property", 2, 0.25, 2.5, 0, "", false},
        {"below the first point", 1, -0.02, 0.0, 1, below, true},
        {"beyond the last point", 1, 0.02, 0.0, 1,
         warning("     ** WARNING **  FAILURE IN TORSION     PILE GROUP,    1  ROT.=  0.2000E-01"), false},
        {"a curve of one point", 3, 0.0, 0.0, 1,
         warning("     ** WARNING **  FAILURE IN TORSION     PILE GROUP,    3  ROT.=  0.0000E+00"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto r = make_readers();
        int failure = 1;
        EXPECT_DOUBLE_EQ(
            torque_from_curve(r->ctx->model, message_files(r->ctx->files), row.group, row.theta, failure), row.torque);
        EXPECT_EQ(failure, row.flag);
        EXPECT_EQ(r->report, row.message);
        // The second copy goes to one file only, so the other must stay empty; rows without a
        // message expect both empty, whatever to_runtime says.
        EXPECT_EQ(r->runtime, row.to_runtime ? row.message : "");
        EXPECT_EQ(r->summary, row.to_runtime ? "" : row.message);
    }
}

}  // namespace
