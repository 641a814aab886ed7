// The parts of the input checks that the reader calls: what it notes of the text for them.
#pragma once

#include <string>
#include <string_view>

#include "model/model.h"

namespace terva {

// After a read that stopped (or left lines unread), the section that appears to be missing:
// the text is read again with an empty section inserted where each section's header was
// taken, and a section whose insertion lets the whole text read is named. Returns the words
// to append to the reason ("; a section appears to be missing: ..."), or nothing.
[[nodiscard]] std::string missing_section_hint(std::string_view text, const Model& read);

// Notes the lines after the last one read that hold more than blanks; `rest` follows line
// `last_line`.
void note_unread_lines(ReadingNotes& notes, std::string_view rest, int last_line);

}  // namespace terva
