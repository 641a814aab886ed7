// Converged nonlinear solution of a laterally loaded pile in soft clay: 100 increments, the
// soil moduli iterated from the generated soft-clay p-y curves until the deflections settle.
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

#include <benchmark/benchmark.h>

#include "cap/cap.h"
#include "driver/context.h"
#include "model/model.h"
#include "pile/pile.h"

// Every allocation of the program is counted, so that the benchmark can show that a solve
// allocates nothing.
namespace {
std::size_t g_allocations = 0;
}  // namespace

// Kept out of line so that no call site sees the malloc behind the new (or the free behind
// the delete) and takes them for a mismatched pair.
[[gnu::noinline]] void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace terva;

// A 0.6 m steel pipe pile, 20 m long (EI = 3e5 kN m2), in soft clay whose undrained strength
// grows from 20 kPa at the ground line to 60 kPa at 30 m (gamma' = 8 kN/m3, e50 = 0.01).
// SI units throughout (kN, m).
std::unique_ptr<AnalysisContext> soft_clay_pile(int connection) {
    auto ctx = std::make_unique<AnalysisContext>();
    initialise_context(*ctx);
    ctx->model.control.analysis_type = 3;

    CrossSection cs;
    cs.section_type = 1;
    cs.diameter = 0.6;
    cs.inner_diameter = 0.56;
    cs.area = 0.0365;
    cs.inertia_z = cs.inertia_y = 1.5e-3;
    cs.moment_capacity = 1500.0;
    cs.shear_capacity = 2000.0;
    ctx->model.cross_sections.push_back(cs);

    PileProperty prop;
    prop.section_count = 1;
    prop.increments = 100;
    prop.length = 20.0;
    prop.modulus = 2.0e8;
    prop.pile_type = 1;
    prop.sections[0] = PileSection{0.0, prop.length, 1, 0, 0};
    ctx->model.pile_properties.push_back(prop);

    PileGroupRow row;
    row.connection_y = row.connection_z = connection;
    row.property = 1;
    row.axial_force_factor = 1.0;
    row.beta = 90.0;
    ctx->model.pile_groups.push_back(row);

    SoilLayer clay;
    clay.soil_type = 1;
    clay.top = 0.0;
    clay.bottom = 30.0;
    clay.at_top = SoilLayerValues{8.0, 20.0, 0.0, 0.0, 0.0, 0.01, 0.0, 0.0, 0.0};
    clay.at_bottom = SoilLayerValues{8.0, 60.0, 0.0, 0.0, 0.0, 0.01, 0.0, 0.0, 0.0};
    ctx->model.soil_layers.push_back(clay);

    build_pile_groups(ctx->model);
    build_section_properties(ctx->model);
    build_soil_profile(ctx->model);
    size_chain(ctx->chain, ctx->model.groups.size());

    // Node grid of the group, as the per-pile dispatch prepares it.
    int status = 0;
    prepare_pile_nodes(ctx->model, message_files(ctx->files), ctx->workspace.nodes, 1, status);
    if (status != 0) return nullptr;
    ctx->run.max_pile_iterations = 100;
    return ctx;
}

// Argument: the deflection tolerance as a power of ten in metres (5: 0.01 mm, 6: 0.001 mm).
void solve_in_soft_clay(benchmark::State& state, int connection) {
    auto ctx = soft_clay_pile(connection);
    if (!ctx) {
        state.SkipWithError("the node grid could not be prepared");
        return;
    }
    ctx->run.deflection_tolerance = std::pow(10.0, -static_cast<double>(state.range(0)));
    // 20 mm at the head, diagonally across both planes, and 500 kN of compression.
    const PileHeadMotion motion{0.014, 0.0, 0.014, 0.0, 500.0, 0.0};
    PileHeadForces forces;
    int status = 0;
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = g_allocations;
        solve_lateral_pile(pile_context(*ctx), 1, motion, forces, status);
        allocations += g_allocations - before;
        benchmark::DoNotOptimize(forces);
    }
    if (status != 0 || !ctx->workspace.lateral.converged) {
        state.SkipWithError("the pile did not converge");
        return;
    }
    if (allocations != 0) {
        state.SkipWithError("the solver allocated memory");
        return;
    }
    state.counters["iterations"] = ctx->workspace.lateral.iterations;
    state.counters["force_y_kN"] = forces.force_y;
    state.counters["moment_y_kNm"] = forces.moment_y;
}

void BM_LateralPileSoftClayFixedHead(benchmark::State& state) { solve_in_soft_clay(state, 2); }
void BM_LateralPileSoftClayPinnedHead(benchmark::State& state) { solve_in_soft_clay(state, 1); }

BENCHMARK(BM_LateralPileSoftClayFixedHead)->Arg(5)->Arg(6)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LateralPileSoftClayPinnedHead)->Arg(5)->Arg(6)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
