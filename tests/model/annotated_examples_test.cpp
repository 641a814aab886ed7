// Every example carries, after each record, the comment that the deck writer writes for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/model.h"
#include "run/example_folder.h"

namespace terva {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::lines_of;

// A change of a field's name shows in the examples: the comment of each of their records is
// the writer's comment of that record.
TEST(AnnotatedExamples, EveryRecordCarriesTheWritersComment) {
    for (const fs::directory_entry& e : fs::directory_iterator(TERVA_EXAMPLES)) {
        if (e.path().extension() != ".dat") continue;
        SCOPED_TRACE(e.path().filename().string());
        const std::string text = read_file(e.path());
        auto model = std::make_unique<Model>();
        std::string reason, deck;
        ASSERT_EQ(read_input_text(text, *model, reason), status::kOk) << reason;
        ASSERT_EQ(write_input_deck(*model, deck, reason), status::kOk) << reason;
        const std::vector<std::string> have = lines_of(text);
        const std::vector<std::string> want = lines_of(deck);
        ASSERT_EQ(have.size(), want.size()) << "the example holds one record on each line";
        for (std::size_t k = 0; k < want.size(); ++k) {
            const std::size_t at = want[k].find(" ! ");
            if (at == std::string::npos) continue;
            EXPECT_NE(have[k].find(want[k].substr(at)), std::string::npos)
                << "line " << k + 1 << " lacks" << want[k].substr(at);
        }
    }
}

}  // namespace
}  // namespace terva
