// Envelopes of the load cases and of the combinations. The envelope tables and their report
// are not built yet; the operations keep their place in the run sequence.
#include "driver/driver.h"

namespace terva {

void reset_envelopes(AnalysisContext& ctx) { (void)ctx; }

void accumulate_cap_envelope(AnalysisContext& ctx, const std::array<double, 6>& load,
                             const std::array<double, 6>& disp) {
    (void)ctx;
    (void)load;
    (void)disp;
}

void write_envelopes(AnalysisContext& ctx, int kind, int part, int& status) {
    (void)ctx;
    (void)kind;
    (void)part;
    (void)status;
}

}  // namespace terva
