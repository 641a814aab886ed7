#include "model/outputs.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace terva {
namespace {

void append(report::TextFile& file, std::string& text) {
    if (text.empty()) return;
    report::put(file, text);
    text.clear();
}

}  // namespace

MessageFiles message_files(Outputs& files) {
    return {files.report, files.runtime, files.summary, files.plot, files.console, files.errors, files.fault_reported};
}

std::string file_path(const Outputs& files, const std::string& name) {
    if (files.folder.empty() || name.empty() || std::filesystem::path(name).is_absolute()) return name;
    return (std::filesystem::path(files.folder) / name).string();
}

bool open_run_file(const Outputs& files, const std::string& name, report::TextFile& file) {
    file.path = name;
    file.write_failed = false;
    if (files.memory != nullptr) {
        file.memory = &(*files.memory)[name];
        file.memory->clear();
        return true;
    }
    file.stream = report::open_output(file_path(files, name));
    return file.stream != nullptr;
}

bool read_run_file(const Outputs& files, const std::string& name, std::string& text) {
    if (files.memory != nullptr) {
        const auto found = files.memory->find(name);
        if (found == files.memory->end()) return false;
        text = found->second;
        return true;
    }
    std::ifstream in(file_path(files, name), std::ios::binary);
    if (!in) return false;
    std::ostringstream whole;
    whole << in.rdbuf();
    text = whole.str();
    return !in.bad();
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
    errors_.memory = &errors_text_;
    return {report_, runtime_, summary_, plot_, console_, errors_, fault_reported_};
}

void MessageBuffers::write_to(Outputs& out) {
    append(out.report, report_text_);
    const bool logged = !runtime_text_.empty();
    append(out.runtime, runtime_text_);
    if (logged) report::flush(out.runtime);
    append(out.summary, summary_text_);
    append(out.plot, plot_text_);
    append(out.console, console_text_);
    append(out.errors, errors_text_);
    if (fault_reported_) out.fault_reported = true;
    fault_reported_ = false;
}

bool MessageBuffers::empty() const {
    return report_text_.empty() && runtime_text_.empty() && summary_text_.empty() && plot_text_.empty() &&
           console_text_.empty() && errors_text_.empty() && !fault_reported_;
}

void MessageBuffers::move_to(MessageBuffers& other) {
    other.report_text_ += report_text_;
    other.runtime_text_ += runtime_text_;
    other.summary_text_ += summary_text_;
    other.plot_text_ += plot_text_;
    other.console_text_ += console_text_;
    other.errors_text_ += errors_text_;
    other.fault_reported_ = other.fault_reported_ || fault_reported_;
    clear();
}

void MessageBuffers::clear() {
    for (std::string* text : {&report_text_, &runtime_text_, &summary_text_, &plot_text_, &console_text_, &errors_text_}) {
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
    report::put(files.errors, "terva: ");
    report::put(files.errors, reason);
    report::new_line(files.errors);
    report::flush(files.errors);
    files.fault_reported = true;
}

void report_fault(Outputs& files, std::string_view reason) { report_fault(message_files(files), reason); }

}  // namespace terva
