// The moduli of a pile are evaluated at every soil-modulus update of every pile of every
// iteration: the evaluation must not allocate. The global allocation functions of this test
// program count the allocations made while the flag is up.
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include <gtest/gtest.h>

#include "soil/py/py_fixture.h"

// The replacements pair malloc with free; the compiler cannot see that operator new is
// replaced by malloc here and would warn about the pairing.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace py_test;

TEST(PyEvaluation, AllocatesNothing) {
    // Every generated criterion in one profile, layered so that the equivalent depths are
    // computed during the counted evaluation.
    PileSetup setup;
    setup.length = 22.0;
    setup.increments = 100;
    auto pile = std::make_unique<Pile>(
        std::vector<SoilLayer>{
            layer(SoilType::soft_clay, 0.0, 2.0, values(8.0, 20.0, 0, 0, 0, 0.01)),
            layer(SoilType::sand, 2.0, 4.0, values(10.0, 0, 35.0, 2e4)),
            layer(SoilType::stiff_clay_below_water, 4.0, 6.0, values(9.0, 60.0, 0, 1e5, 0, 0.005)),
            layer(SoilType::stiff_clay_above_water, 6.0, 8.0, values(9.0, 80.0, 0, 0, 0, 0.005)),
            layer(SoilType::api_sand, 8.0, 10.0, values(10.0, 0, 35.0, 2e4)),
            layer(SoilType::silt, 10.0, 12.0, values(9.0, 10.0, 30.0, 2e4)),
            layer(SoilType::stiff_clay_initial_k, 12.0, 14.0, values(9.0, 90.0, 0, 1e5, 0, 0.005)),
            layer(SoilType::liquefied_sand, 14.0, 16.0, values(9.0, 0, 0, 0)),
            layer(SoilType::weak_rock, 16.0, 18.0, values(20.0, 5000.0, 0, 0, 1e6, 0.0005, 20.0)),
            layer(SoilType::vuggy_limestone, 18.0, 23.0, values(20.0, 4000.0, 0, 0)),
        },
        setup);
    pile->ctx.run.loading_type = 0;
    pile->ctx.chain.carry.cycle_count = 10.0;
    allocations = 0;
    counting = true;
    const int first = pile->evaluate(0.002);
    const int second = pile->evaluate(0.02);
    counting = false;
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_TRUE(pile->report.empty());
}

}  // namespace
