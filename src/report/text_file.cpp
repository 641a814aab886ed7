#include "report/text_file.h"

#include <utility>

namespace terva::report {

bool is_open(const TextFile& file) { return file.memory != nullptr || file.stream != nullptr; }

void put(TextFile& file, std::string_view text) {
    if (file.memory != nullptr) {
        file.memory->append(text);
        return;
    }
    if (file.stream == nullptr || text.empty()) return;
    if (std::fwrite(text.data(), 1, text.size(), file.stream) != text.size()) file.write_failed = true;
}

void put_char(TextFile& file, char c) {
    if (file.memory != nullptr) {
        file.memory->push_back(c);
        return;
    }
    if (file.stream == nullptr) return;
    if (std::fputc(c, file.stream) == EOF) file.write_failed = true;
}

void new_line(TextFile& file) { put_char(file, '\n'); }

void replace_at_close(TextFile& file, std::string content) { file.closing_content = std::move(content); }

void flush(TextFile& file) {
    if (file.stream != nullptr && std::fflush(file.stream) != 0) file.write_failed = true;
}

}  // namespace terva::report
