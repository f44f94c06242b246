// The Simplified layout's tab sets and fonts, as data for the kit's routines, and the text of
// its unit costs.
#pragma once

#include "estimateprint/EstimateLayout.h"

#include <string>

namespace contractorprint {

// Sets 1 to 10, 12 and 13 of the Simplified body; an unknown set is empty.
estimateprint::TabSetSpec SimplifiedTabs(int Set);
// Saves those sets (unshaded) and font slots 1 to 7: "Times Roman" 10, 8, 18, 8 bold, 8, then
// "Times Bold" 12 and 10.
void SaveSimplifiedLayout(report::TBaseReport& Report);
// The shortest decimal text that reads back as Value: 12.5, 0.1, 3.
std::string PlainDecimal(double Value);

}  // namespace contractorprint
