#include "model/model.h"

namespace terva {

int section_at(const Model& model, int property, double s) {
    const PileProperty& p = model.pile_properties[property - 1];
    // Boundaries b_j are the lower ends of the sections. The last one would be replaced by
    // 1.2 L, but it never decides the section: only b_1 .. b_(m-1) are counted, so a point
    // below the tip (to 1.2 L and beyond) stays in the last section.
    int section = 1;
    for (int j = 0; j + 1 < p.section_count; ++j) {
        if (p.sections[j].to <= s) ++section;
    }
    return section;
}

double section_width_at(const Model& model, int property, double s) {
    const PileProperty& p = model.pile_properties[property - 1];
    const PropertySections& props = model.section_props[property - 1];
    const double width = props.sections[section_at(model, property, s) - 1].diameter;
    if (width >= model.constants.tolerance || p.section_count < 1) return width;
    return props.sections[p.section_count - 1].diameter;
}

int group_node_count(const Model& model, int group) {
    const int property = model.groups[static_cast<std::size_t>(group) - 1].property;
    const bool known = property >= 1 && property <= static_cast<int>(model.pile_properties.size());
    return known ? model.pile_properties[static_cast<std::size_t>(property) - 1].increments + 1 : 0;
}

}  // namespace terva
