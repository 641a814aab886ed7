// Fuzz target of the input data file (libFuzzer): every input runs through the entry in a
// scratch folder, within the work bound of the fuzz entry. A run must end with a documented
// status and leave no file open; anything else (a sanitizer report, a crash, a run over the
// time or memory limit) is a finding, to be kept in tests/fuzz/regressions/.
//
//     cmake --preset fuzz && cmake --build --preset fuzz
//     mkdir -p build-fuzz/corpus
//     build-fuzz/tests/terva_input_fuzzer -dict=tests/fuzz/input.dict -close_fd_mask=3 \
//         -timeout=20 -rss_limit_mb=2048 -max_len=8192 build-fuzz/corpus tests/fuzz/corpus
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fuzz/input_entry.h"
#include "run/process_probe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int descriptors = terva::testing::open_descriptors();
    const int status = terva::fuzz::run_input(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!terva::fuzz::is_documented_status(status)) {
        std::fprintf(stderr, "terva fuzz: the run ended with status %d\n", status);
        std::abort();
    }
    if (terva::testing::open_descriptors() != descriptors) {
        std::fprintf(stderr, "terva fuzz: the run left a file open\n");
        std::abort();
    }
    return 0;
}
