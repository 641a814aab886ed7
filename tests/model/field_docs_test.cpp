// Tests of the field descriptions and the input reference: every field of every record has its
// description and no description names a field that no record has; the records of the
// reference are those the deck writer writes; and the committed reference is the one the
// tables give now.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "model/field_docs.h"
#include "model/model.h"
#include "run/example_folder.h"

namespace terva {
namespace {

namespace fs = std::filesystem;

using testing::read_file;
using testing::lines_of;

std::vector<std::string> names_of(const docs::RecordLayout& r) {
    std::vector<std::string> names;
    for (const docs::FieldName& f : r.fields) names.push_back(f.name);
    return names;
}

TEST(FieldDocs, EveryFieldOfEveryRecordHasADescription) {
    for (const docs::SectionLayout& s : docs::deck_layout()) {
        for (const docs::RecordLayout& r : s.records) {
            ASSERT_FALSE(r.fields.empty()) << r.record;
            for (const docs::FieldName& f : r.fields) {
                const docs::FieldDoc* d = docs::find_field_doc(r.record, f.name);
                ASSERT_NE(d, nullptr) << "no description of " << r.record << " (" << f.name << ")";
                EXPECT_FALSE(d->meaning.empty()) << r.record << " (" << f.name << ")";
            }
        }
    }
}

TEST(FieldDocs, EveryDescriptionNamesAFieldOfARecord) {
    std::set<std::pair<std::string, std::string>> fields;
    for (const docs::SectionLayout& s : docs::deck_layout()) {
        for (const docs::RecordLayout& r : s.records) {
            for (const docs::FieldName& f : r.fields) fields.insert({std::string(r.record), f.name});
        }
    }
    std::set<std::pair<std::string, std::string>> described;
    for (const docs::FieldDoc& d : docs::field_docs()) {
        const std::pair<std::string, std::string> key{std::string(d.record), std::string(d.field)};
        EXPECT_TRUE(fields.count(key) == 1) << "the description of " << d.record << " (" << d.field
                                            << ") names no field of a record";
        EXPECT_TRUE(described.insert(key).second) << "two descriptions of " << d.record << " (" << d.field << ")";
    }
}

TEST(FieldDocs, TheSoilTypesNameTheirCodesAndFieldsOfTheSoilRows) {
    std::set<std::string> soil_fields;
    for (const docs::SectionLayout& s : docs::deck_layout()) {
        for (const docs::RecordLayout& r : s.records) {
            if (r.record == "soil properties") {
                for (const docs::FieldName& f : r.fields) soil_fields.insert(f.name);
            }
        }
    }
    ASSERT_EQ(soil_fields.size(), 9u);
    int code = 0;
    for (const docs::SoilTypeDoc& t : docs::soil_type_docs()) {
        EXPECT_EQ(t.code, ++code);
        for (const std::string_view p : t.properties) EXPECT_EQ(soil_fields.count(std::string(p)), 1u) << p;
    }
    EXPECT_EQ(code, 11);
}

// The field names of a writer's comment ("! pile group 1: x y z alpha beta ground"), without
// its note ("; the name on the next line") and with a run of values named once.
std::vector<std::string> comment_fields(const std::string& comment) {
    std::string names = comment.substr(comment.find(": ") + 2);
    names = names.substr(0, names.find(';'));
    std::vector<std::string> fields;
    std::stringstream in(names);
    for (std::string w; in >> w;) {
        if (std::isdigit(static_cast<unsigned char>(w[0]))) break;  // "deflection 1 to 3"
        fields.push_back(w);
    }
    return fields;
}

// Inputs that hold every record: a three-dimensional model with every optional section, a
// flexible cap, stiffness load levels and two-dimensional rows.
const char* const kCoveringExamples[] = {"group_3d.dat", "flexible_cap_3d.dat", "group_stiffness_3d.dat",
                                         "wharf_bent_2d.dat"};

TEST(FieldDocs, EveryRecordThatTheWriterWritesIsARecordOfTheReference) {
    std::vector<std::vector<std::string>> layouts;
    for (const docs::SectionLayout& s : docs::deck_layout()) {
        for (const docs::RecordLayout& r : s.records) layouts.push_back(names_of(r));
    }
    std::set<std::vector<std::string>> written;
    for (const char* name : kCoveringExamples) {
        SCOPED_TRACE(name);
        auto model = std::make_unique<Model>();
        std::string reason, deck;
        ASSERT_EQ(read_input_text(read_file(fs::path(TERVA_EXAMPLES) / name), *model, reason), status::kOk) << reason;
        ASSERT_EQ(write_input_deck(*model, deck, reason), status::kOk) << reason;
        for (const std::string& l : lines_of(deck)) {
            const std::size_t at = l.find(" ! ");
            if (at == std::string::npos) continue;
            const std::vector<std::string> fields = comment_fields(l.substr(at + 3));
            EXPECT_NE(std::find(layouts.begin(), layouts.end(), fields), layouts.end()) << l;
            written.insert(fields);
        }
    }
    // Every record of the reference but the whole lines of text is written by one of them.
    for (const docs::SectionLayout& s : docs::deck_layout()) {
        for (const docs::RecordLayout& r : s.records) {
            if (r.fields.front().type == "line") continue;
            EXPECT_EQ(written.count(names_of(r)), 1u) << r.record << " is written by none of the inputs";
        }
    }
}

TEST(InputReference, TheCommittedReferenceIsTheOneTheTablesGive) {
    const fs::path committed = fs::path(TERVA_EXAMPLES).parent_path() / "docs" / "input_reference.md";
    EXPECT_TRUE(read_file(committed) == docs::input_reference_markdown())
        << committed << " differs from what the field descriptions give now; write it again with\n"
        << "    cmake --build --preset default --target input_reference";
}

TEST(InputReference, UnitsAreComposedFromTheLabelsOfEachSystem) {
    EXPECT_EQ(docs::unit_label(docs::Dimension::stress, 1), "LBS/IN**2");
    EXPECT_EQ(docs::unit_label(docs::Dimension::force_per_volume, 2), "KN/M**3");
    EXPECT_EQ(docs::unit_label(docs::Dimension::moment, 3), "F-L");
    EXPECT_EQ(docs::unit_label(docs::Dimension::rotational_spring, 1), "LBS-IN/RAD");
}

}  // namespace
}  // namespace terva
