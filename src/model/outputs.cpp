#include "model/outputs.h"

#include <cstdio>

namespace terva {
namespace {

void append(report::TextFile& file, std::string& text) {
    if (text.empty()) return;
    report::put(file, text);
    text.clear();
}

}  // namespace

MessageFiles message_files(Outputs& files) {
    return {files.report, files.runtime, files.summary, files.plot, files.console, files.fault_reported, nullptr};
}

MessageBuffers::MessageBuffers(std::size_t reserve) {
    for (std::string* text : {&report_text_, &runtime_text_, &summary_text_}) text->reserve(reserve);
}

MessageFiles MessageBuffers::files() {
    // The sinks are pointed at the buffers here, so that a copy of the buffers writes to its own.
    report_.memory = &report_text_;
    runtime_.memory = &runtime_text_;
    summary_.memory = &summary_text_;
    plot_.memory = &plot_text_;
    console_.memory = &console_text_;
    return {report_, runtime_, summary_, plot_, console_, fault_reported_, &reasons_};
}

void MessageBuffers::write_to(Outputs& out) {
    append(out.report, report_text_);
    const bool logged = !runtime_text_.empty();
    append(out.runtime, runtime_text_);
    if (logged) report::flush(out.runtime);
    append(out.summary, summary_text_);
    append(out.plot, plot_text_);
    append(out.console, console_text_);
    if (!reasons_.empty()) std::fputs(reasons_.c_str(), stderr);
    reasons_.clear();
    if (fault_reported_) out.fault_reported = true;
    fault_reported_ = false;
}

bool MessageBuffers::empty() const {
    return report_text_.empty() && runtime_text_.empty() && summary_text_.empty() && plot_text_.empty() &&
           console_text_.empty() && reasons_.empty() && !fault_reported_;
}

void MessageBuffers::move_to(MessageBuffers& other) {
    other.report_text_ += report_text_;
    other.runtime_text_ += runtime_text_;
    other.summary_text_ += summary_text_;
    other.plot_text_ += plot_text_;
    other.console_text_ += console_text_;
    other.reasons_ += reasons_;
    other.fault_reported_ = other.fault_reported_ || fault_reported_;
    clear();
}

void MessageBuffers::clear() {
    for (std::string* text : {&report_text_, &runtime_text_, &summary_text_, &plot_text_, &console_text_, &reasons_}) {
        text->clear();
    }
    fault_reported_ = false;
}

void report_fault(const MessageFiles& files, std::string_view reason) {
    report::TextFile& log = files.runtime;
    if (report::is_open(log)) {
        report::put(log, "     *** ERROR: ");
        report::put(log, reason);
        report::new_line(log);
        report::flush(log);
    }
    if (files.reasons != nullptr) {
        files.reasons->append("terva: ").append(reason).push_back('\n');
    } else {
        std::fprintf(stderr, "terva: %.*s\n", static_cast<int>(reason.size()), reason.data());
    }
    files.fault_reported = true;
}

void report_fault(Outputs& files, std::string_view reason) { report_fault(message_files(files), reason); }

}  // namespace terva
