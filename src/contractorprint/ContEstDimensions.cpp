#include "contractorprint/ContEstDimensions.h"

#include "platform/text/NumberText.h"

#include <algorithm>

namespace contractorprint {

namespace {

const estimateprint::DimensionWording& wording()
{
    static const estimateprint::DimensionWording w = estimateprint::ContractorDimensionWording();
    return w;
}

}  // namespace

std::string PrintAreaDimensions(const estimateprint::SectionMeasures& Section, bool Main)
{
    return estimateprint::AreaDimensionText(Section, Main ? 1 : 2, wording());
}

void PrintElevationDimensions(const estimateprint::SectionMeasures& Section, bool IsElevation, std::string& Area,
                              std::string& Units, std::string& Shape)
{
    const estimateprint::ElevationDimensions d = estimateprint::ElevationDimensionText(Section, IsElevation, wording());
    Area = d.value;
    Units = d.unit;
    Shape = d.shape;
}

std::string ElevationLabel(const std::string& Description, const std::string& Area)
{
    return Description + (text::readFloat(Area) >= 0 ? ":" : "(DEDUCT):");
}

std::string RoomIndent(int Level)
{
    // Levels come from the archive: a wild one indents no further than the deepest group.
    return std::string(std::size_t(std::clamp(Level - 1, 0, 15)) * 4, ' ');
}

std::string RoomDimensionText(const estimateprint::SectionMeasures& Section)
{
    std::string text = PrintAreaDimensions(Section, true);
    if (!text.empty() && Section.type == 102 && Section.m[3] != 0 && Section.m[4] != 0)
        text += " (Opening: " + PrintAreaDimensions(Section, false) + ")";
    return text;
}

}  // namespace contractorprint
