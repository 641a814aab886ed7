// Soil moduli of one pile: evaluate_py_moduli for a 100-increment pile in soft clay over sand
// over weak rock, the inner loop of every lateral pile solution. Reports the time per node and
// the allocations per evaluation (none).
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

#include <benchmark/benchmark.h>

#include "driver/context.h"
#include "model/model.h"
#include "soil/py/py.h"

// Every allocation of the program is counted, so that the benchmark shows that an evaluation
// allocates nothing. (The replacements pair malloc with free, which the compiler cannot see.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::size_t g_allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace terva;

SoilLayerValues soil(double gamma, double c, double phi, double k, double er, double e50, double rqd) {
    SoilLayerValues v;
    v.unit_weight = gamma;
    v.cohesion = c;
    v.friction_angle = phi;
    v.subgrade_modulus = k;
    v.rock_modulus = er;
    v.strain50 = e50;
    v.rqd = rqd;
    return v;
}

SoilLayer layer(SoilType type, double top, double bottom, SoilLayerValues at_top, SoilLayerValues at_bottom) {
    SoilLayer l;
    l.soil_type = static_cast<int>(type);
    l.top = top;
    l.bottom = bottom;
    l.at_top = at_top;
    l.at_bottom = at_bottom;
    return l;
}

// A 0.6 m pile, 24 m long in 100 increments (SI units): soft clay to 8 m (c 20 to 40 kPa),
// sand to 16 m (phi 34 degrees), weak rock below (qu 5 MPa, RQD 40).
std::unique_ptr<AnalysisContext> three_layer_pile() {
    auto ctx = std::make_unique<AnalysisContext>();
    initialise_context(*ctx);
    ctx->model.control.units_system = 2;
    ctx->model.control.analysis_type = 3;
    CrossSection cs;
    cs.diameter = 0.6;
    ctx->model.cross_sections.push_back(cs);
    PileProperty prop;
    prop.section_count = 1;
    prop.increments = 100;
    prop.length = 24.0;
    prop.modulus = 2.0e8;
    prop.sections[0] = PileSection{0.0, prop.length, 1, 0, 0};
    ctx->model.pile_properties.push_back(prop);
    PileGroupRow row;
    row.property = 1;
    ctx->model.pile_groups.push_back(row);
    ctx->model.soil_layers = {
        layer(SoilType::soft_clay, 0.0, 8.0, soil(8.0, 20.0, 0, 0, 0, 0.01, 0), soil(8.0, 40.0, 0, 0, 0, 0.01, 0)),
        layer(SoilType::sand, 8.0, 16.0, soil(10.0, 0, 34.0, 2e4, 0, 0, 0), soil(10.0, 0, 34.0, 2e4, 0, 0, 0)),
        layer(SoilType::weak_rock, 16.0, 30.0, soil(20.0, 5000.0, 0, 0, 1e6, 5e-4, 40.0),
              soil(20.0, 5000.0, 0, 0, 1e6, 5e-4, 40.0)),
    };
    build_pile_groups(ctx->model);
    build_section_properties(ctx->model);
    build_soil_profile(ctx->model);
    size_chain(ctx->chain, ctx->model.groups.size());

    // Nodes every 0.24 m; a node on a layer boundary belongs to the lower layer.
    PileNodes& nodes = ctx->workspace.nodes;
    nodes.group = 1;
    nodes.node_count = prop.increments + 1;
    nodes.h = prop.length / prop.increments;
    for (int k = 0; k < nodes.node_count; ++k) {
        nodes.x[k] = k * nodes.h;
        int in = 0;
        for (int i = 0; i < 3; ++i) {
            if (ctx->model.soil_layers[i].top <= nodes.x[k]) in = i;
        }
        if (nodes.first_node[in] == 0) nodes.first_node[in] = k + 1;
        nodes.last_node[in] = k + 1;
        // A deflected shape decaying with depth, as a loaded head gives.
        nodes.node_deflection[k] = 0.02 * std::exp(-nodes.x[k] / 3.0) * std::cos(nodes.x[k] / 3.0);
    }
    return ctx;
}

void BM_EvaluatePyModuli(benchmark::State& state) {
    auto ctx = three_layer_pile();
    int status = 0;
    evaluate_py_moduli(py_context(*ctx), 1, status);  // the equivalent depths are computed here, once
    if (status != 0) {
        state.SkipWithError("the evaluation failed");
        return;
    }
    std::size_t allocations = 0;  // made inside evaluate_py_moduli
    for (auto _ : state) {
        const std::size_t before = g_allocations;
        evaluate_py_moduli(py_context(*ctx), 1, status);
        allocations += g_allocations - before;
        benchmark::DoNotOptimize(ctx->workspace.nodes.soil_modulus.data());
        benchmark::ClobberMemory();
    }
    const double nodes = ctx->workspace.nodes.node_count;
    state.counters["per_node"] = benchmark::Counter(static_cast<double>(state.iterations()) * nodes,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_EvaluatePyModuli);

}  // namespace

BENCHMARK_MAIN();
