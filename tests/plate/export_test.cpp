// The cap plate export: the mesh numbering, the two files line by line against lines written
// by hand, the torsion ring, the deck read back in plate axes, the refused plate records and
// the files that an export run leaves.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cap/cap_fixture.h"
#include "plate/export.h"
#include "plate/model_deck.h"
#include "run/run.h"

namespace terva::plate {
namespace {

namespace fs = std::filesystem;
using Nodes = std::array<int, kCapElementNodes>;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(CapPlateMesh, NumberingOfTheSmallestMeshes) {
    // a = 2, c = 1: corner rows of 5 nodes (1-5, 9-13) around a mid-side row of 3 (6-8).
    // a = 1, c = 1: corner rows 1-3 and 6-8 around the mid-side row 4-5.
    struct Row {
        const char* what;
        int a, c, nodes;
        std::vector<Nodes> elements;
    };
    const Row rows[] = {
        {"a = 2, c = 1", 2, 1, 13, {{1, 3, 11, 9, 2, 7, 10, 6}, {3, 5, 13, 11, 4, 8, 12, 7}}},
        {"a = 1, c = 1", 1, 1, 8, {{1, 3, 8, 6, 2, 5, 7, 4}}},
        // a = 1, c = 2: rows 1-3, 4-5, 6-8, 9-10, 11-13; the second element starts at node 6.
        {"a = 1, c = 2", 1, 2, 13, {{1, 3, 8, 6, 2, 5, 7, 4}, {6, 8, 13, 11, 7, 10, 12, 9}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(cap_node_count(row.a, row.c), row.nodes);
        for (std::size_t e = 0; e < row.elements.size(); ++e) {
            EXPECT_EQ(cap_element_nodes(row.a, static_cast<int>(e + 1)), row.elements[e]);
        }
    }
}

// A 1 x 1 cap of 4 x 2 x 0.5 centred at y = 1, z = -0.5 (cap_center_z = 0.5), two piles, a
// load without torque, and a DTMIN that four decimals would lose.
struct SmallModel {
    PileCap cap{4.0, 2.0, 0.5};
    FlexibleCapParameters flexible{1.0, 0.5, 1, 1, 3.0e6, 0.25};
    std::vector<PileGroup> groups;
    SmallModel() {
        PileGroup pinned_vertical;
        pinned_vertical.connection_y = 1;
        pinned_vertical.y = 1.0;
        pinned_vertical.z = -0.5;
        pinned_vertical.beta = std::numbers::pi / 2;
        PileGroup fixed_horizontal;
        fixed_horizontal.connection_y = 2;
        fixed_horizontal.x = 2.0;
        fixed_horizontal.y = -1.0;
        fixed_horizontal.z = 0.5;
        fixed_horizontal.alpha = std::numbers::pi / 2;
        groups = {pinned_vertical, fixed_horizontal};
    }
    CapModelSource source(SixComponents load = {100.0, 20.0, -10.0, 0.0, 5.0, -6.0}) const {
        return {cap, flexible, groups, {.dt = 0.25, .dtmin = 0.00004, .max_iterations = 30, .tolerance = 0.001}, load};
    }
};

// Nodes: y0 = 1 - 4/2 = -1, z0 = 2/2 - 0.5 = 0.5, rows 1 apart in z; corner rows at y = -1,
// 1, 3, the mid-side row at y = -1, 3. Piles: |cos alpha|, |cos beta| and 0 (cosines below
// 1e-10 written as 0), then the fixity, 0 for the pinned head. The time line keeps DTMIN
// as 4.000E-05 in its ten columns.
const std::vector<std::string> kDeckNodes = {
    "       1       1      0.0000     -1.0000      0.5000", "       2       2      0.0000      1.0000      0.5000",
    "       3       3      0.0000      3.0000      0.5000", "       4       4      0.0000     -1.0000     -0.5000",
    "       5       5      0.0000      3.0000     -0.5000", "       6       6      0.0000     -1.0000     -1.5000",
    "       7       7      0.0000      1.0000     -1.5000", "       8       8      0.0000      3.0000     -1.5000",
};
const std::string kTime = "    0.2500    0.0000    1.0000 4.000E-05        30  0.10000E-02";
const std::string kLoad =
    "  0.00000E+00  0.00000E+00  0.00000E+00  0.10000E+03  0.20000E+02 -0.10000E+02  0.00000E+00  0.50000E+01 -0.60000E+01";
const std::string kPile1 =
    "  0.00000E+00  0.10000E+01 -0.50000E+00  0.10000E+01  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00";
const std::string kPile2 =
    "  0.20000E+01 -0.10000E+01  0.50000E+00  0.00000E+00  0.10000E+01  0.00000E+00  0.10000E+01  0.10000E+01  0.10000E+01";

TEST(CapPlateExport, DeckLinesOfASmallModel) {
    const SmallModel small;
    std::vector<std::string> expected = {
        " TEST OF TERVA5_FC",
        "       8       1       1       8       2       0       0       0       0       0       1       0       0       0       2       1",
        kTime,
        "       1       1       1       1       3       8       6       2       5       7       4",
    };
    expected.insert(expected.end(), kDeckNodes.begin(), kDeckNodes.end());
    expected.push_back("       1  0.30000E+07  0.25000E+00  0.50000E+00");
    expected.push_back(kLoad);
    expected.push_back(kPile1);
    expected.push_back(kPile2);
    EXPECT_EQ(lines(cap_model_deck(build_cap_plate_model(small.source()))), expected);
}

TEST(CapPlateExport, KeywordFileLinesOfASmallModel) {
    const SmallModel small;
    std::vector<std::string> expected = {
        " TERVA5_FC", " TITLE", " TEST OF TERVA5_FC", " ELEMENT_DATA", " QUAD8  REDUCED_INTEGRATION",
        "*       1       1       1       3       8       6       2       5       7       4", " END_ELEMENT_DATA",
        " NODE_DATA",
    };
    for (const std::string& node : kDeckNodes) expected.push_back("*" + node.substr(8));
    for (const std::string& line :
         {std::string(" END_NODE_DATA"), std::string(" MATERIAL_DATA"),
          std::string("*    ALL  0.30000E+07  0.25000E+00  0.50000E+00"), std::string(" END_MATERIAL_DATA"),
          std::string(" CONCENTRATED_LOAD_DATA"), "*" + kLoad, std::string(" END_CONCENTRATED_LOAD_DATA"),
          std::string(" TOTAL_CONCENTRATED_STIFFNESS_DATA"), "*" + kPile1, "*" + kPile2,
          std::string(" END_TOTAL_CONCENTRATED_STIFFNESS_DATA"), std::string(" TIME_STEPPING_DATA"), kTime,
          std::string(" END_TIME_STEPPING_DATA"), std::string(" END_DATA")}) {
        expected.push_back(line);
    }
    EXPECT_EQ(lines(cap_keyword_model(build_cap_plate_model(small.source()))), expected);
}

TEST(CapPlateExport, TimeSteppingKeepsFourSignificantDigitsInTenColumns) {
    // F10.4 where four decimals keep the value to four significant digits, 1PE10.3 where they
    // would not (0.00004 would read back as 0, 0.0123 would lose a digit).
    struct Row {
        double dt;
        const char* field;
    };
    const Row rows[] = {{0.25, "    0.2500"}, {0.05, "    0.0500"}, {1.0, "    1.0000"},
                        {0.00004, " 4.000E-05"}, {0.012344, " 1.234E-02"}, {0.0001, "    0.0001"}};
    const SmallModel small;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.field);
        CapModelSource source = small.source();
        source.time.dt = row.dt;
        const std::string time_line = lines(cap_model_deck(build_cap_plate_model(source)))[2];
        EXPECT_EQ(time_line.substr(0, 10), row.field);
    }
}

TEST(CapPlateExport, TorsionRingAppliesExactlyTheTorqueAndNoForce) {
    const SixComponents base = {100.0, 20.0, -10.0, 0.0, 5.0, -6.0};
    // At the threshold the torque is not applied: the cap load alone.
    SixComponents at_threshold = base;
    at_threshold[3] = 1.0e-10;
    const std::vector<CapModelPoint> single = cap_concentrated_loads(at_threshold, 0.8);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].values, base);

    for (double mx : {2.5e3, -7.0, 1.1e-10}) {
        SCOPED_TRACE(mx);
        const double d = 0.8;
        SixComponents load = base;
        load[3] = mx;
        const std::vector<CapModelPoint> loads = cap_concentrated_loads(load, d);
        ASSERT_EQ(loads.size(), 9u);
        EXPECT_EQ(loads[0].values, base);  // the torque is carried by the ring alone
        double fy = 0.0, fz = 0.0, moment = 0.0;
        for (std::size_t k = 1; k < loads.size(); ++k) {
            const CapModelPoint& p = loads[k];
            // On the circle of radius d in the cap plane, in the plane, tangent, |Mx| / (8 d).
            EXPECT_EQ(p.x, 0.0);
            EXPECT_NEAR(std::hypot(p.y, p.z), d, 1e-15);
            EXPECT_NEAR(std::hypot(p.values[1], p.values[2]), std::fabs(mx) / (8 * d), 1e-15 * std::fabs(mx));
            EXPECT_NEAR(p.y * p.values[1] + p.z * p.values[2], 0.0, 1e-15 * std::fabs(mx));
            for (int i : {0, 3, 4, 5}) EXPECT_EQ(p.values[i], 0.0);
            fy += p.values[1];
            fz += p.values[2];
            moment += p.y * p.values[2] - p.z * p.values[1];  // (r x F) along x
        }
        EXPECT_NEAR(fy, 0.0, 1e-15 * std::fabs(mx));
        EXPECT_NEAR(fz, 0.0, 1e-15 * std::fabs(mx));
        EXPECT_NEAR(moment, mx, 4e-16 * std::fabs(mx));
    }
    // The ring's layout: loads 2 to 5 at +y, +z, -y, -z, loads 6 to 9 at the diagonals.
    SixComponents load = base;
    load[3] = 800.0;  // f = 800 / (8 * 0.5) = 200
    const std::vector<CapModelPoint> ring = cap_concentrated_loads(load, 0.5);
    const double e = 0.5 * std::sqrt(2.0) * 0.5, g = 200.0 * std::sqrt(2.0) * 0.5;
    const double expected[8][4] = {{0.5, 0, 0, 200},  {0, 0.5, -200, 0}, {-0.5, 0, 0, -200}, {0, -0.5, 200, 0},
                                   {e, e, -g, g},     {-e, e, -g, -g},   {-e, -e, g, -g},    {e, -e, g, g}};
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k + 2);
        EXPECT_DOUBLE_EQ(ring[k + 1].y, expected[k][0]);
        EXPECT_DOUBLE_EQ(ring[k + 1].z, expected[k][1]);
        EXPECT_NEAR(ring[k + 1].values[1], expected[k][2], 1e-12);
        EXPECT_NEAR(ring[k + 1].values[2], expected[k][3], 1e-12);
    }
}

TEST(CapPlateExport, RingRadiusIsTheSmallestCapDimension) {
    SmallModel small;  // 4 x 2 x 0.5: the ring lies at radius 0.5
    const CapPlateModel m = build_cap_plate_model(small.source({0, 0, 0, 12.0, 0, 0}));
    EXPECT_EQ(m.controls[10], 9);
    EXPECT_DOUBLE_EQ(m.loads[1].y, 0.5);
    small.cap.thickness = 3.0;  // now the width, 2
    EXPECT_DOUBLE_EQ(build_cap_plate_model(small.source({0, 0, 0, 12.0, 0, 0})).loads[1].y, 2.0);
}

TEST(CapPlateDeck, ReadsBackToTheExportedModelInPlateAxes) {
    // A 3 x 2 mesh of a 6 x 4 cap off the origin, with the torsion ring: every record read
    // back through the one map (X = z, Y = y, values in plate order).
    SmallModel small;
    small.cap = {6.0, 4.0, 1.0};
    small.flexible = {0.5, -1.0, 3, 2, 2.5e6, 0.3};
    const CapPlateModel m = build_cap_plate_model(small.source({100.0, 20.0, -10.0, 16.0, 5.0, -6.0}));
    PlateModelDeck deck;
    std::string error;
    ASSERT_TRUE(read_cap_model_deck(cap_model_deck(m), deck, error)) << error;

    EXPECT_EQ(deck.title, " TEST OF TERVA5_FC");
    EXPECT_EQ(deck.controls, m.controls);
    EXPECT_DOUBLE_EQ(deck.time.dt, 0.25);
    EXPECT_DOUBLE_EQ(deck.time.tend, 1.0);
    EXPECT_DOUBLE_EQ(deck.time.dtmin, 0.00004);
    EXPECT_EQ(deck.time.max_iterations, 30);
    ASSERT_EQ(deck.elements.size(), 6u);
    for (std::size_t e = 0; e < 6; ++e) {
        EXPECT_EQ(deck.elements[e].label, static_cast<int>(e + 1));
        EXPECT_EQ(deck.elements[e].material, 1);
        EXPECT_EQ(deck.elements[e].nodes, m.elements[e]);
    }
    ASSERT_EQ(deck.nodes.size(), m.nodes.size());
    for (std::size_t n = 0; n < m.nodes.size(); ++n) {
        EXPECT_NEAR(deck.nodes[n].x, m.nodes[n][2], 5e-5);  // plate X = cap z
        EXPECT_NEAR(deck.nodes[n].y, m.nodes[n][1], 5e-5);  // plate Y = cap y
    }
    ASSERT_EQ(deck.materials.size(), 1u);
    EXPECT_DOUBLE_EQ(deck.materials[0].modulus, 2.5e6);
    EXPECT_DOUBLE_EQ(deck.materials[0].poisson, 0.3);
    EXPECT_DOUBLE_EQ(deck.materials[0].thickness, 1.0);
    ASSERT_EQ(deck.loads.size(), 9u);
    for (std::size_t k = 0; k < 9; ++k) {
        const SixComponents plate = plate_from_cap(m.loads[k].values);
        EXPECT_NEAR(deck.loads[k].at.x, m.loads[k].z, 5e-6);
        EXPECT_NEAR(deck.loads[k].at.y, m.loads[k].y, 5e-6);
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(deck.loads[k].values[i], plate[i], 5e-6 * 100.0);
    }
    // The cap load's vertical force is the plate's -w, its y force the plate's v.
    EXPECT_DOUBLE_EQ(deck.loads[0].values[2], -100.0);
    EXPECT_DOUBLE_EQ(deck.loads[0].values[1], 20.0);
    ASSERT_EQ(deck.piles.size(), 2u);
    EXPECT_DOUBLE_EQ(deck.piles[1].x, 0.5);
    EXPECT_DOUBLE_EQ(deck.piles[1].y, -1.0);

    // Every element's corners run counter-clockwise in plate axes: a positive area.
    for (const PlateModelDeck::Element& element : deck.elements) {
        double twice_area = 0.0;
        for (int i = 0; i < 4; ++i) {
            const PlatePoint& p = deck.nodes[element.nodes[i] - 1];
            const PlatePoint& q = deck.nodes[element.nodes[(i + 1) % 4] - 1];
            twice_area += p.x * q.y - q.x * p.y;
        }
        EXPECT_NEAR(twice_area / 2.0, 2.0 * 2.0, 1e-9);  // 6/3 along y by 4/2 along z
    }
}

TEST(CapPlateDeck, ValuesBeyondTwoExponentDigitsReadBack) {
    // E13.5 writes an exponent of three digits without its letter (0.12346+101): the deck
    // reader takes that form, and the D form, as the input reader does.
    SmallModel small;
    small.flexible.plate_modulus = 1.5e150;
    const CapPlateModel m = build_cap_plate_model(small.source({2.5e-120, 0.0, 0.0, 0.0, -3.0e101, 0.0}));
    const std::string text = cap_model_deck(m);
    ASSERT_NE(text.find("0.25000-119"), std::string::npos) << text;
    PlateModelDeck deck;
    std::string error;
    ASSERT_TRUE(read_cap_model_deck(text, deck, error)) << error;
    EXPECT_DOUBLE_EQ(deck.materials[0].modulus, 1.5e150);
    EXPECT_DOUBLE_EQ(deck.loads[0].values[2], -2.5e-120);  // w = -(cap x)
    EXPECT_DOUBLE_EQ(deck.loads[0].values[3], 3.0e101);    // theta1 = -(about y)
    ASSERT_TRUE(read_cap_model_deck(cap_test::edited(text, "0.15000+151", "1.5D+150"), deck, error)) << error;
    EXPECT_DOUBLE_EQ(deck.materials[0].modulus, 1.5e150);
}

TEST(CapPlateDeck, RefusesWhatItCannotRead) {
    const SmallModel small;
    const std::string deck = cap_model_deck(build_cap_plate_model(small.source()));
    struct Row {
        const char* what;
        std::string text;
        const char* reason;
    };
    const std::string controls = "       8       1       1       8       2       0";
    auto with = [&](const std::string& from, const std::string& to) { return cap_test::edited(deck, from, to); };
    const Row rows[] = {
        {"restrained nodes", with(controls, "       8       1       1       8       2       1"), "control value 6"},
        {"four-node elements", with(controls, "       8       1       1       4       2       0"), "8"},
        {"a node outside the mesh", with("       1       1       1       1       3       8",
                                         "       1       1       1       1       3       9"), "node 9"},
        {"a word", with("0.25000E+00", "POISSON"), "'POISSON' is not a number"},
        {"a cut deck", deck.substr(0, deck.size() / 2), "the deck ends"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PlateModelDeck read;
        std::string error;
        EXPECT_FALSE(read_cap_model_deck(row.text, read, error));
        EXPECT_NE(error.find(row.reason), std::string::npos) << error;
    }
}

// ------------------------------------------------------------------ through the analysis

// The single linear pile of the cap tests under a flexible cap of 10 x 6 x 1 exported as a
// 2 x 1 plate.
std::string exported_cap_input(const std::string& plate_record = "0.0 0.0 2 1 3.0E6 0.2",
                               const std::string& cap_record = "10.0 6.0 1.0") {
    using cap_test::edited;
    const std::string base = cap_test::linear_group_input({cap_test::LinearPile{}},
                                                          {cap_test::LinearCase{.py = 100.0, .mx = 40.0}});
    return edited(edited(edited(base, "3 3 0 0 1 1 1", "3 3 0 2 1 1 1"), "PILE CAP\n0.0 0.0 0\n",
                         "PILE CAP\n" + cap_record + "\n"),
                  "LOAD CASES\n", plate_record + "\nLOAD CASES\n");
}

TEST(CapPlateExport, TheRunExportsThePlateOfTheInputWidth) {
    const fs::path dir = fs::temp_directory_path() / ("terva_plate_export_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    auto a = cap_test::analyse(exported_cap_input());
    fs::current_path(previous);
    ASSERT_EQ(a->status, status::kOk) << a->runtime;
    const auto& deck = a->ctx->files.report.closing_content;
    const auto& keywords = a->ctx->files.status.closing_content;
    ASSERT_TRUE(deck && keywords);
    // In three dimensions the soil curves take the diagonal (11.66), the plate the input
    // width: its three rows lie at z = 3, 0 and -3 (W / 2c = 3 apart).
    EXPECT_NEAR(a->ctx->model.cap_soil_width, std::sqrt(136.0), 1e-12);
    const std::vector<std::string> deck_lines = lines(*deck);
    ASSERT_GE(deck_lines.size(), 18u);
    EXPECT_EQ(deck_lines[5], "       1       1      0.0000     -5.0000      3.0000");
    EXPECT_EQ(deck_lines[10], "       6       6      0.0000     -5.0000      0.0000");
    EXPECT_EQ(deck_lines[17], "      13      13      0.0000      5.0000     -3.0000");
    // The torque of 40 goes to the ring of radius 1 (the thickness): 40 / 8 = 5 per force.
    EXPECT_EQ(deck_lines[1].substr(80, 8), "       9");
    EXPECT_EQ(deck_lines[20],
              "  0.00000E+00  0.10000E+01  0.00000E+00  0.00000E+00  0.00000E+00  0.50000E+01  0.00000E+00  0.00000E+00  0.00000E+00");
    EXPECT_EQ(lines(*keywords).front(), " TERVA5_FC");
    // The plate file list names the status, report, summary, plot and runtime files.
    std::ifstream list(dir / kPlateFileListName);
    std::string first;
    std::getline(list, first);
    EXPECT_EQ(first, std::string(75, ' '));  // the fixture's files are in memory, unnamed
    fs::remove_all(dir);
}

TEST(CapPlateExport, AnExportRunLeavesTheModelOfItsLastRunInTheReportAndStatusFiles) {
    // Two load cases, the first with a torque (nine loads), the second without (one); every
    // name longer than 128 characters, so that a name cut at 75 or 128 would open another file.
    const fs::path dir = fs::temp_directory_path() / ("terva_plate_run_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string stem = "cap_" + std::string(140, 'x');
    std::string input = exported_cap_input();
    input = cap_test::edited(input, "LOAD CASES\n1 0 0 0\n", "LOAD CASES\n2 0 0 0\n");
    const std::size_t second = input.find("LOAD COMBINATIONS");
    const std::size_t first = input.find("0 0 0 1 0 30 50");
    input.insert(second, cap_test::edited(input.substr(first, second - first), "0 100 0 0 0 40", "0 100 0 0 0 0"));
    std::ofstream(dir / "cap.dat") << input;
    {
        std::ofstream list(dir / "Names.dat");
        list << "TEST1.0 \nexport\n\ncap.dat\n";
        for (const char* ext : {".out", ".sum", ".plt", ".run", ".sta", ".res", ".prg", ".axl", ".sf1", ".sf2", ".ind"}) {
            list << stem << ext << '\n';
        }
    }
    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    const int status = run::run_analysis(run::kHandshake);
    fs::current_path(previous);
    EXPECT_EQ(status, status::kOk);

    auto read = [&](const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    // The report holds the deck and nothing else: its title first, the last run's one load.
    const std::vector<std::string> deck = lines(read(stem + ".out"));
    ASSERT_GE(deck.size(), 2u);
    EXPECT_EQ(deck[0], " TEST OF TERVA5_FC");
    EXPECT_EQ(deck[1].substr(80, 8), "       1");
    EXPECT_EQ(deck.size(), 3u + 2u + 13u + 1u + 1u + 1u);
    // The status file holds the keyword model file and nothing else.
    const std::vector<std::string> keywords = lines(read(stem + ".sta"));
    ASSERT_FALSE(keywords.empty());
    EXPECT_EQ(keywords.front(), " TERVA5_FC");
    EXPECT_EQ(keywords.back(), " END_DATA");
    // The other files of the run keep their content; the summary its headings.
    EXPECT_NE(read(stem + ".sum").find("LOAD CASES RESULTS"), std::string::npos);
    EXPECT_NE(read(stem + ".run").find("ANALYSIS COMPLETED"), std::string::npos);
    // gslab.dat: lines 9, 5, 6, 7, 8 of the file list, whole.
    EXPECT_EQ(read(kPlateFileListName),
              stem + ".sta\n" + stem + ".out\n" + stem + ".sum\n" + stem + ".plt\n" + stem + ".run\n");
    // No other file: nothing went to a file under a cut name.
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(dir)) written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    std::vector<std::string> expected = {"Names.dat", "cap.dat", kPlateFileListName};
    // (The individual-pile file is opened only by a run that solves the piles.)
    for (const char* ext : {".axl", ".out", ".plt", ".prg", ".res", ".run", ".sta", ".sum"}) {
        expected.push_back(stem + ext);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(written, expected);
    fs::remove_all(dir);
}

TEST(CapPlateExport, AnExportThatCannotWriteTheFileListStopsAndKeepsTheReport) {
    // gslab.dat is a folder: the plate file list cannot be opened, the run ends with 102 and
    // its reason, and the report and status file keep what the run wrote.
    const fs::path dir = fs::temp_directory_path() / ("terva_plate_nolist_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / kPlateFileListName);
    std::ofstream(dir / "cap.dat") << exported_cap_input();
    {
        std::ofstream list(dir / "Names.dat");
        list << "TEST1.0 \nexport\n\ncap.dat\n";
        for (const char* ext : {".out", ".sum", ".plt", ".run", ".sta", ".res", ".prg", ".axl", ".sf1", ".sf2", ".ind"}) {
            list << "cap" << ext << '\n';
        }
    }
    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    const int status = run::run_analysis(run::kHandshake);
    fs::current_path(previous);
    EXPECT_EQ(status, status::kFileOpenFailed);
    auto read = [&](const char* name) {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    EXPECT_NE(read("cap.run").find("cannot open the plate file list gslab.dat"), std::string::npos);
    EXPECT_NE(read("cap.out").find("INPUT INFORMATION"), std::string::npos);
    EXPECT_EQ(read("cap.sta").find("TERVA5_FC"), std::string::npos);
    fs::remove_all(dir);
}

TEST(CapPlateExport, PlateRecordsThatCannotBeAnalysedAreRefused) {
    struct Row {
        const char* what;
        std::string input;
        int status;
        const char* message;
    };
    const Row rows[] = {
        {"no divisions along y", exported_cap_input("0.0 0.0 0 1 3.0E6 0.2"), status::kInvalidValue,
         "divisions_y = 0"},
        {"negative divisions along z", exported_cap_input("0.0 0.0 2 -1 3.0E6 0.2"), status::kInvalidValue,
         "divisions_z = -1"},
        {"more divisions than the plate takes", exported_cap_input("0.0 0.0 101 1 3.0E6 0.2"),
         status::kCapacityExceeded, "divisions_y = 101"},
        {"Poisson's ratio 1", exported_cap_input("0.0 0.0 2 1 3.0E6 1.0"), status::kInvalidValue,
         "plate_poisson = 1"},
        {"Poisson's ratio -1", exported_cap_input("0.0 0.0 2 1 3.0E6 -1.0"), status::kInvalidValue,
         "plate_poisson = -1"},
        {"no modulus", exported_cap_input("0.0 0.0 2 1 0.0 0.2"), status::kInvalidValue, "plate_modulus = 0"},
        {"a negative modulus", exported_cap_input("0.0 0.0 2 1 -3.0E6 0.2"), status::kInvalidValue,
         "plate_modulus = -3"},
        {"no thickness (the ring radius)", exported_cap_input("0.0 0.0 2 1 3.0E6 0.2", "10.0 6.0 0.0"),
         status::kInvalidValue, "thickness = 0"},
        {"no width", exported_cap_input("0.0 0.0 2 1 3.0E6 0.2", "10.0 0.0 1.0"), status::kInvalidValue,
         "width = 0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto a = cap_test::analyse(row.input);
        EXPECT_EQ(a->status, row.status);
        EXPECT_NE(a->runtime.find(row.message), std::string::npos) << a->runtime;
        // Refused before anything of the analysis is written.
        EXPECT_EQ(a->report.find("COMPUTATION RESULTS"), std::string::npos);
        EXPECT_FALSE(a->ctx->files.report.closing_content.has_value());
    }
}

}  // namespace
}  // namespace terva::plate
