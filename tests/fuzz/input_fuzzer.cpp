// Fuzz target of the input data file (libFuzzer): every input runs through the entry in a
// scratch folder, within the work bound of the fuzz entry. A run must end with a documented
// status, leave no file open and change no file but its outputs in its folder, and an input that reads must be written by the deck writer
// and read back to the same input tables; anything else (a sanitizer report, a crash, a run
// over the time or memory limit) is a finding, to be kept in tests/fuzz/regressions/.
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

#include <memory>
#include <string>

#include "fuzz/input_entry.h"
#include "model/model.h"
#include "run/process_probe.h"

namespace {

[[noreturn]] void finding(const char* what, const std::string& detail) {
    std::fprintf(stderr, "terva fuzz: %s%s\n", what, detail.c_str());
    std::abort();
}

// An input that reads is written and reads back to the same input tables.
void check_deck_round_trip(std::string_view text) {
    std::string reason;
    const auto first = std::make_unique<terva::Model>();
    if (terva::read_input_text(text, *first, reason) != terva::status::kOk) return;
    std::string deck;
    if (terva::write_input_deck(*first, deck, reason) != terva::status::kOk) finding("the deck writer refused: ", reason);
    const auto second = std::make_unique<terva::Model>();
    if (terva::read_input_text(deck, *second, reason) != terva::status::kOk) {
        finding("the written deck does not read: ", reason);
    }
    if (!terva::same_input_tables(*first, *second)) finding("the written deck reads back to other tables", "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_deck_round_trip(text);
    const int descriptors = terva::testing::open_descriptors();
    const int status = terva::fuzz::run_input(text);
    if (!terva::fuzz::is_documented_status(status)) {
        std::fprintf(stderr, "terva fuzz: the run ended with status %d\n", status);
        std::abort();
    }
    if (terva::testing::open_descriptors() != descriptors) {
        std::fprintf(stderr, "terva fuzz: the run left a file open\n");
        std::abort();
    }
    if (const std::string disturbed = terva::fuzz::disturbed_by_last_run(); !disturbed.empty()) finding(disturbed.c_str(), "");
    return 0;
}
