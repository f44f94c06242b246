// The dimension texts of one section of a contractor estimate's area: the measured room line and
// the amount, unit and shape of a roof or elevation section, in the contractor wording of the
// estimate layout kit. The area headers, the Simplified body, the summaries and the work order
// print them.
#pragma once

#include "estimateprint/AreaDimensions.h"

#include <string>

namespace contractorprint {

// The room text of a section on one line: Main the measures (a vaulted room's height inline),
// else a type-102 section's opening. Empty when the section has nothing to show.
std::string PrintAreaDimensions(const estimateprint::SectionMeasures& Section, bool Main);
// The amount (wall SF of an elevation, else roofing squares), its unit and the shape text.
void PrintElevationDimensions(const estimateprint::SectionMeasures& Section, bool IsElevation, std::string& Area,
                              std::string& Units, std::string& Shape);
// A roof or elevation section's label: the description and ":", or "(DEDUCT):" after it when
// the amount is negative.
std::string ElevationLabel(const std::string& Description, const std::string& Area);
// A room section's line: four blanks for each level above 1, then the description or, for
// the opening of a door (102), the measures with " (Opening: " ... ")".
std::string RoomIndent(int Level);
std::string RoomDimensionText(const estimateprint::SectionMeasures& Section);

}  // namespace contractorprint
