#include "model/model.h"

#include <array>
#include <string_view>


namespace terva {
namespace {

// Load type names, padded with blanks to the 32 characters they are printed in.
constexpr std::size_t kLoadTypeNameLength = 32;
struct PaddedName {
    std::array<char, kLoadTypeNameLength> text{};
};
constexpr PaddedName padded(std::string_view name) {
    PaddedName p;
    for (std::size_t i = 0; i < kLoadTypeNameLength; ++i) {
        p.text[i] = i < name.size() ? name[i] : ' ';
    }
    return p;
}
// Codes 0 to 11 in order; every other code is a special load.
constexpr std::array<PaddedName, 13> kLoadTypeNames = {
    padded("Dead, DL"),       padded("Live, LL"),    padded("Seismic, EQ"),
    padded("Impact, IM"),     padded("Wind, WN"),    padded("Water, WT"),
    padded("Ice, IC"),        padded("Soils, Hsl"),  padded("Roof Live, Lr"),
    padded("Rain, Rn"),       padded("Snow, Sn"),    padded("Temperature, Tm"),
    padded("Special, Sp"),
};
constexpr int kSpecialLoadType = 12;

}  // namespace

void initialise_model(Model& model) {
    model.constants = SharedConstants{};  // pi as 3.14159 in single precision, the tolerances
    model.multipliers = GroupMultipliers{};
}

std::string_view load_type_name(int load_type) {
    const int index = load_type >= 0 && load_type < kSpecialLoadType ? load_type : kSpecialLoadType;
    const PaddedName& name = kLoadTypeNames[static_cast<std::size_t>(index)];
    return {name.text.data(), name.text.size()};
}

}  // namespace terva
