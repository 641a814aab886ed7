// The exported entry of the shared library: the only symbols with C linkage and default
// visibility. Everything behind it is hidden.
#include <cstdint>

#include "run/run.h"

extern "C" {

__attribute__((visibility("default"))) std::int32_t ITERVA8(std::int32_t argument) {
    return terva::run::run_analysis(argument);
}

// The same function under its second, underscored name.
__attribute__((visibility("default"), alias("ITERVA8"))) std::int32_t _ITERVA8(std::int32_t argument);

}  // extern "C"
