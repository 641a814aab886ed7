#include "outcomes.h"

#include <cctype>
#include <charconv>
#include <map>

namespace terva::cli {
namespace {

// The lines of the status file that the reading follows.
constexpr std::string_view kFirstLine = "COMPUTATION RESULTS";
constexpr std::string_view kExportFirstLine = " TERVA5_FC";  // the keyword model of an exported cap
constexpr std::string_view kCaseHeading = "LOAD CASE : ";
constexpr std::string_view kCombinationHeading = "LOAD COMB. : ";
constexpr std::string_view kCaseEnvelope = "LOAD CASE ENV : ";
constexpr std::string_view kCombinationEnvelope = "LOAD COMB. ENV : ";
constexpr std::string_view kFinalRun = "      ANALYSIS DUE TO TOTAL LOAD";
constexpr std::string_view kEstimationLevel = "      DOF : ";
constexpr int kCompleted = 1;

// An outcome record: four blanks, a one-digit code, a blank and the text.
bool is_record(std::string_view line) {
    return line.size() >= 6 && line.substr(0, 4) == "    " && std::isdigit(static_cast<unsigned char>(line[4])) &&
           line[5] == ' ';
}

// The text of a record with its runs of blanks made one ("SOLUTION AT    62.50 %" reads
// "SOLUTION AT 62.50 %") and no blank at either end.
std::string record_text(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

int number_after(std::string_view line, std::string_view heading) {
    std::string_view rest = line.substr(heading.size());
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    int n = 0;
    (void)std::from_chars(rest.data(), rest.data() + rest.size(), n);
    return n;
}

const char* kind_plural(RunKind kind) { return kind == RunKind::load_case ? "load cases" : "combinations"; }
const char* kind_singular(RunKind kind) { return kind == RunKind::load_case ? "load case" : "combination"; }

std::string counted(std::size_t n, RunKind kind) {
    return std::to_string(n) + " " + (n == 1 ? kind_singular(kind) : kind_plural(kind));
}

// What an outcome code means, in the words of the list of records.
std::string outcome_name(int code) {
    switch (code) {
        case 0: return "without an outcome record";
        case 1: return "completed";
        case 2: return "solution at part of the load";
        case 3: return "no convergence on the pile cap";
        case 4: return "pile failure in axial or torsion";
        case 5: return "skipped";
        case 6: return "no convergence on piles";
        case 7: return "singular stiffness matrix";
        default: return "outcome " + std::to_string(code);
    }
}

}  // namespace

StatusRecords read_status_records(std::string_view text) {
    StatusRecords records;
    enum class Next { nothing, final_outcome, level_outcome } next = Next::nothing;
    RunOutcome* run = nullptr;
    int line_number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++line_number;
        if (line_number == 1) {
            records.exported_model = line == kExportFirstLine;
            records.outcome_records = line == kFirstLine;
            if (!records.outcome_records) return records;
            continue;
        }
        if (line_number == 2) continue;  // the title, which may read like anything
        if (line.starts_with(kCaseEnvelope) || line.starts_with(kCombinationEnvelope)) {
            records.envelope[line.starts_with(kCaseEnvelope) ? 0 : 1] = true;
            run = nullptr;
            next = Next::nothing;
        } else if (line.starts_with(kCaseHeading) || line.starts_with(kCombinationHeading)) {
            const bool is_case = line.starts_with(kCaseHeading);
            records.runs.push_back({.kind = is_case ? RunKind::load_case : RunKind::combination,
                                    .number = number_after(line, is_case ? kCaseHeading : kCombinationHeading),
                                    .code = 0,
                                    .text = {}});
            run = &records.runs.back();
            next = Next::nothing;
        } else if (line.starts_with(kEstimationLevel)) {
            next = Next::level_outcome;
        } else if (line == kFinalRun) {
            next = Next::final_outcome;
        } else if (is_record(line)) {
            if (next == Next::final_outcome && run != nullptr) {
                run->code = line[4] - '0';
                run->text = record_text(line.substr(6));
            }
            next = Next::nothing;
        }
    }
    return records;
}

std::string run_name(RunKind kind, int number) {
    return std::string(kind_singular(kind)) + " " + std::to_string(number);
}

bool all_runs_completed(const StatusRecords& records) {
    if (records.exported_model) return true;
    if (!records.outcome_records) return false;
    for (const RunOutcome& r : records.runs) {
        if (r.code != kCompleted) return false;
    }
    return true;
}

std::vector<std::string> outcome_report(const StatusRecords& records, bool went_through) {
    std::vector<std::string> lines;
    if (records.exported_model) {
        lines.emplace_back("Cap model exported: the status file holds the keyword model of the cap in place of "
                           "outcome records; no run was solved");
        return lines;
    }
    if (!records.outcome_records) {
        lines.emplace_back("The status file holds no outcome records: the outcomes of the runs are unknown");
        return lines;
    }
    if (records.runs.empty()) {
        lines.emplace_back("No load case or combination was analysed");
        return lines;
    }

    // Only a completed run enters the envelope of its kind.
    for (const RunKind kind : {RunKind::load_case, RunKind::combination}) {
        std::size_t runs = 0, covered = 0;
        std::string left_out;
        std::size_t left_out_count = 0;
        for (const RunOutcome& r : records.runs) {
            if (r.kind != kind) continue;
            ++runs;
            if (r.code == kCompleted) {
                ++covered;
            } else {
                left_out += (left_out_count++ == 0 ? "" : ", ") + std::to_string(r.number);
            }
        }
        if (runs == 0) continue;
        const bool has_envelope = records.envelope[kind == RunKind::load_case ? 0 : 1];
        if (has_envelope) {
            std::string line = std::string("Envelopes of the ") + kind_plural(kind) + ": " + std::to_string(covered) +
                               " of " + counted(runs, kind);
            if (left_out_count > 0) {
                line += std::string(" (left out: ") + (left_out_count == 1 ? kind_singular(kind) : kind_plural(kind)) +
                        " " + left_out + ")";
            }
            lines.push_back(line);
        } else if (covered == 0 && went_through) {
            lines.push_back(std::string("No envelope of the ") + kind_plural(kind) + ": no " + kind_singular(kind) +
                            " completed");
        }
    }

    bool heading = false;
    std::map<int, std::size_t> by_code;
    for (const RunOutcome& r : records.runs) {
        ++by_code[r.code];
        if (r.code == kCompleted) continue;
        if (!heading) lines.emplace_back("Runs that did not complete:");
        heading = true;
        const std::string what =
            r.code == 0 ? std::string("no outcome record (the analysis stopped during this run)")
                        : std::to_string(r.code) + " " + r.text;
        lines.push_back("  " + run_name(r.kind, r.number) + ": " + what);
    }
    const std::size_t total = records.runs.size();
    std::string count = "Outcomes of " + std::to_string(total) + (total == 1 ? " run: " : " runs: ");
    // The completed runs first, then the others in the order of their codes, then the runs
    // that the analysis stopped in.
    bool first = true;
    for (const int code : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}) {
        const auto found = by_code.find(code);
        if (found == by_code.end()) continue;
        count += (first ? "" : ", ") + std::to_string(found->second) + " " + outcome_name(code);
        if (code != 0) count += " (" + std::to_string(code) + ")";
        first = false;
    }
    lines.push_back(count);
    return lines;
}

}  // namespace terva::cli
