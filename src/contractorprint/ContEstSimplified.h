// The Simplified layout's tab sets and fonts, as data for the kit's routines, and the text of
// its unit costs.
#pragma once

#include "contractorprint/ContEstBody.h"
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
// An empty line of six cells in FontName at Size points.
void PrintSixCellSpacer(report::TBaseReport& Report, const std::string& FontName, double Size);
// The area header in this layout: font 1 and set 7 for the name, six-cell spacers, one rule
// under the name block and the measured totals in set 5.
AreaHeaderStyle SimplifiedAreaHeaderStyle(const std::string& FontName);

}  // namespace contractorprint
