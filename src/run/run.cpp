#include "run/run.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "cap/group_reduction.h"
#include "driver/driver.h"
#include "model/model.h"
#include "model/status.h"
#include "soil/axial/axial.h"

namespace terva::run {
namespace {

// Reads the whole input data file into memory; the reader then works on the text.
[[nodiscard]] bool read_whole_file(std::FILE* in, std::string& text) {
    char buffer[1 << 16];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
    return std::ferror(in) == 0;
}

const report::Layout kThreadsIgnored("(5X,'*** NOTE: ',A,' IS NOT A NUMBER OF THREADS FROM 0 TO ',I3,'; IGNORED')");

int run_sequence(AnalysisContext& ctx, const RunOptions& options, const std::string& refused) {
    Outputs& f = ctx.files;
    if (!read_file_list(kFileListName, f)) {
        report_fault(ctx.files, "the file list Names.dat is missing from the working directory or has "
                          "fewer than 15 lines");
        return status::kFileListUnreadable;
    }
    int status = open_file_set(ctx);
    if (status != status::kOk) return status;

    f.console.stream = stdout;
    report::write_banner(f.console, f.version);
    report::write_banner(f.report, f.version);
    report::write_short_banner(f.runtime, f.version);
    if (!refused.empty()) report::write(f.runtime, kThreadsIgnored, refused, kMaxThreads);
    report::flush(f.runtime);
    ctx.evaluators->start(resolved_threads(options));

    write_file_name_block(ctx);

    const report::DateTime now = report::current_date_time();
    report::write_date_stamp(f.report, now);
    report::write_date_stamp(f.summary, now);
    report::new_line(f.console);

    initialise_context(ctx);

    std::string text;
    if (!read_whole_file(f.input, text)) {
        report_fault(ctx.files, "reading the input data file '" + f.input_path + "' failed");
        return status::kFileOpenFailed;
    }
    read_input_data(ctx.model, ctx.files, text, status);
    if (status != status::kOk) return status;
    analyse_input(ctx, status);
    return status;
}

// A stage that stops the run with a message of its own in the report or the runtime file
// leaves the one-line reason to the end of the run: every nonzero status leaves the entry
// with a reason on standard error and in the runtime file, and with one only.
void explain_stop(AnalysisContext& ctx, int status) {
    if (status == status::kOk || ctx.files.fault_reported) return;
    report_fault(ctx.files, std::string(status::meaning(status)) + " (status " + std::to_string(status) + ")");
}

// One call of the entry: the analysis context and the observer that writes its progress
// file under the name that the file list gives, which live and end together.
struct Call {
    AnalysisContext ctx;
    ProgressFile progress{ctx.files.progress_path};
    Call() { ctx.files.progress = &progress; }
};

// One call of the entry with its options; `refused` names a value of the environment that was
// ignored.
std::int32_t run_call(std::int32_t argument, const RunOptions& options, const std::string& refused) noexcept {
    if (argument != kHandshake) return status::kHandshakeMismatch;
    int status = status::kOk;
    std::unique_ptr<Call> call;
    try {
        call = std::make_unique<Call>();
        status = run_sequence(call->ctx, options, refused);
    } catch (...) {
        // Nothing in the engine throws on purpose; an allocation failure or a library fault
        // still must not cross the entry into the host process.
        if (call) report_fault(call->ctx.files, "internal error: the analysis stopped unexpectedly");
        else std::fputs("terva: internal error: the analysis could not start\n", stderr);
        status = status::kInternalError;
    }
    if (call) {
        explain_stop(call->ctx, status);
        close_file_set(call->ctx, status);
    }
    return status;
}

}  // namespace

void derive_model(AnalysisContext& ctx, int& status) {
    DerivationNotes& notes = ctx.model.derivation;
    derive_working_tables(ctx.model);
    derive_equivalent_loads(ctx.model);
    // What a curve generator writes to the output report (its warnings) is held in `text`, so
    // that the input echo prints it where the generator's table stands; the generator writes
    // every other file as it goes (the runtime file shows the warnings at once). The working
    // state of the generators lives as long as the derivation.
    const auto work = std::make_unique<AxialState>();
    const auto generate = [&](void (*generator)(const AxialContext&, int&), std::string& text) {
        report::TextFile held;
        held.memory = &text;
        Outputs& f = ctx.files;
        const MessageFiles messages{held, f.runtime, f.summary, f.plot, f.console, f.fault_reported, nullptr};
        generator(AxialContext{ctx.model, *work, messages, f.axial}, status);
    };
    generate(generate_load_settlement_curves, notes.load_settlement);
    if (status != status::kOk) {
        notes.stop = DerivationStop::load_settlement;
        return;
    }
    generate(generate_torque_rotation_curves, notes.torque_rotation);
    if (status != status::kOk) {
        notes.stop = DerivationStop::torque_rotation;
        return;
    }
    derive_reduction_factors(ctx.model, ctx.files, status);
    if (status != status::kOk) notes.stop = DerivationStop::reduction_factors;
}

void analyse_input(AnalysisContext& ctx, int& status) {
    validate_references(ctx.model, ctx.files, status);
    if (status != status::kOk) return;
    derive_model(ctx, status);
    write_input_echo(ctx.model, ctx.files);
    if (status != status::kOk) return;

    // The analysis starts from the group multipliers as derived.
    ctx.multipliers = ctx.model.multipliers;
    run_analysis_driver(ctx, status);
    if (status != status::kOk) return;
    // Free-format output, hence one more leading blank.
    report::write_free(ctx.files.runtime, {"    ANALYSIS COMPLETED"});
    report::flush(ctx.files.runtime);
}

RunOptions options_from_environment(std::string& refused) {
    RunOptions options;
    refused.clear();
    const char* text = std::getenv(kThreadsVariable);
    if (text == nullptr) return options;
    const char* end = text + std::strlen(text);
    int threads = -1;
    const auto [stop, error] = std::from_chars(text, end, threads);
    if (error != std::errc{} || stop != end || threads < 0 || threads > kMaxThreads) {
        refused = std::string(kThreadsVariable) + "=" + text;
        return options;
    }
    options.threads = threads;
    return options;
}

int resolved_threads(const RunOptions& options) {
    int threads = options.threads;
    if (threads <= 0) threads = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(threads, 1, kMaxThreads);
}

std::int32_t run_analysis(std::int32_t argument) noexcept {
    if (argument != kHandshake) return status::kHandshakeMismatch;
    std::string refused;
    const RunOptions options = options_from_environment(refused);
    return run_call(argument, options, refused);
}

std::int32_t run_analysis(std::int32_t argument, const RunOptions& options) noexcept {
    return run_call(argument, options, std::string());
}

}  // namespace terva::run
